/*
 * Drives the test window by polling and by signals. The constructor numbers the form's widgets and
 * stores them in arrays, so that a key or fader id becomes an array index by subtraction. Showing
 * the window starts the link and three timers, which poll fader positions, board data and the
 * chase, while key, touch, status and sniff signals arrive as slot calls. Two kinds of button
 * state are kept apart: checked means the hardware key is held, the LED state follows clicks in
 * the window. Sending and sniffing DMX exclude each other, and their slots keep the two check
 * boxes so.
 */
#include "MainWindow.h"

#include "FaderStyles.h"
#include "HwApi.h"
#include "Mocks.h"
#include "SimLedBtn.h"
#include "UsbLister.h"
#include "WingCtrl.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTimerEvent>

namespace
{
// Key ids of the fixed keys, and where the live and playback keys start.
enum E_KeyId : int
{
    // These ids arrive with BtnDown and BtnUp and are also stored in the buttons' id property, so
    // both directions use the same numbers.
    eKeyNav = 0,
    eKeyHelp = 1,
    eKeyRecord = 2,
    eKeyPage = 3,
    eKeyUndo = 4,
    eKeySelect = 5,
    eKeySoftLeft = 6,
    eKeySoftMiddle = 7,
    eKeySoftRight = 8,
    eKeyLiveFirst = 20,
    eKeyLiveLast = 67,  // of the second wing; the window shows up to 55
    // Thirty playback ids have an LED, but the window has buttons for the first cNumPlay only, 100
    // to 119.
    eKeyPlayFirst = 100,
    eKeyPlayLast = 129,
    eKeyWingView = 200,
    eKeyWingPage = 201
};

// Fader ids.
const int cFaderPlayMaster = 0;
// Live faders follow the two masters directly: fdrLive1 has id 2, and fdrPlay1 has id 50.
const int cFaderLiveMaster = 1;
const int cFaderLiveFirst = 2;
const int cFaderPlayFirst = 50;

// Family names are a 7-character prefix and the number.
const int cPrefixLength = 7;
// Messages for one sweep of the receive bar.
const int cReceiveSteps = 200;
const int cLampSize = 16;
const QSize cTouchSize(800, 480);

// Dynamic property that holds a button's key id or a fader's fader id; OnHwBtnClick reads it back
// from the sender.
const char* const cIdProperty = "id";

// Calls take(widget, n) for every widget of the type whose name matches
// pattern, in the frames' order; n is the number after the prefix.
template <typename Widget, typename Take>
void ForFamily(std::initializer_list<QWidget*> frames, const QString& pattern, Take take)
{
    // The pattern is a regular expression, not a wildcard, and may match anywhere in the name: in
    // "btnLive*" the star repeats the "e". Names such as fdrLiveMaster therefore match too; their
    // number reads as 0, and the callers drop them with InRange.
    const QRegularExpression names(pattern);
    for (QWidget* frame : frames) {
        const QList<Widget*> members = frame->findChildren<Widget*>(names);
        // "btnLive12" gives 12. Text that is no number gives 0.
        for (Widget* member : members)
            take(member, member->objectName().mid(cPrefixLength).toInt());
    }
}

// Family numbers start at 1, so n is valid from 1 up to the array's size and is stored at index n
// - 1.
template <typename Array>
bool InRange(int n, const Array& array)
{
    return n >= 1 && n <= int(std::size(array));
}

QString VersionText(quint32 version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version >> 24 & 0xFF)
        .arg(version >> 16 & 0xFF)
        .arg(version >> 8 & 0xFF)
        .arg(version & 0xFF);
}

// Six significant digits hold every quint16 value exactly, and trailing zeros fall away: 12034
// gives "12.034", 12000 gives "12".
QString VoltText(quint16 millivolts)
{
    return QString::number(millivolts / 1000.0, 'g', 6);
}

// Pads to at least two digits but cuts nothing: 7 gives "07", 123 gives "123".
QString TwoDigits(quint32 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
}

// ChaseStep casts each entry to E_Leds. Keep as many entries as cChaseSteps says: with fewer, the
// rest would be zero and light LED 0 again.
const int MainWindow::cChaseTable[cChaseSteps] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 78, 12,
                                                  13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 79, 80, 83,
                                                  82, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 81};

// The order matters: setupUi creates the widgets that everything after it uses, and
// CollectFamilies must fill the arrays before the first fader turn reads them.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , mUi(new Ui_MainWindow)
{
    mUi->setupUi(this);
    mUi->tabWidget->setCurrentIndex(eTabDmx);
    mUi->tabWidget->setTabShape(QTabWidget::Triangular);
    mUi->lblTouch->setFixedSize(cTouchSize);
    // The label sits off the window's corner; DrawTouch allows for that by mapping window
    // coordinates into the label.
    mUi->lblTouch->move(-20, 0);
    setWindowTitle(QStringLiteral("TessraTest"));

    // Ctrl+1 .. Ctrl+4 show the first four tabs; the Wing tab has none.
    using TabSlot = void (MainWindow::*)();
    const TabSlot tabSlots[] = {&MainWindow::OnShowTab0, &MainWindow::OnShowTab1, &MainWindow::OnShowTab2,
                                &MainWindow::OnShowTab3};
    for (int tab = 0; tab < 4; ++tab) {
        auto* action = new QAction(this);
        // Key_1 to Key_4 have consecutive codes, so adding tab gives the digit.
        action->setShortcut(QKeySequence(int(Qt::CTRL) + Qt::Key_1 + tab));
        connect(action, &QAction::triggered, this, tabSlots[tab]);
        addAction(action);
    }

    // Created without a parent; the status bar takes ownership when the label is added below.
    mLamp = new QLabel;
    mReceiveBar = new QProgressBar(this);
    mReceiveBar->setMaximum(cReceiveSteps);
    mReceiveBar->setTextVisible(false);
    mUi->statusBar->addPermanentWidget(new QLabel(QStringLiteral("Connected")), 0);
    mUi->statusBar->addPermanentWidget(mLamp, 0);
    mUi->statusBar->addPermanentWidget(new QLabel(QStringLiteral("Receive")), 0);
    mUi->statusBar->addPermanentWidget(mReceiveBar, 0);

    // The families get their ids in CollectFamilies; these keys have no number in their names and
    // are listed by hand. SetHwBtnState holds the same pairs the other way round, so a new key
    // belongs in both.
    const std::pair<QWidget*, int> fixedKeys[] = {
        {mUi->btnNavigate, eKeyNav},       {mUi->btnHelp, eKeyHelp},           {mUi->btnRecord, eKeyRecord},
        {mUi->btnPage, eKeyPage},          {mUi->btnUndo, eKeyUndo},           {mUi->btnSelect, eKeySelect},
        {mUi->btnSoftLeft, eKeySoftLeft},  {mUi->btnSoftMiddle, eKeySoftMiddle}, {mUi->btnSoftRight, eKeySoftRight},
        {mUi->btnPageWing, eKeyWingPage},  {mUi->btnViewWing, eKeyWingView},
    };
    for (const auto& key : fixedKeys)
        key.first->setProperty(cIdProperty, key.second);
    CollectFamilies();

    mTouchPicture = QPixmap(cTouchSize);
    mTxPicture = QPixmap(mUi->lblTxView->size());
    // Given its full length here, because UpdateDmx writes the slots by index.
    mDmxFrame = QByteArray(cDmxSlots, '\0');
    // The painter stays open on the picture from here to the destructor, so the pen is set just
    // once.
    mTxPainter.begin(&mTxPicture);
    mTxPainter.setPen(Qt::green);

    mUsbLister = new UsbLister(this);
    connect(mUsbLister, &UsbLister::Listed, this, &MainWindow::ShowUsbList);

    connect(mUi->sliderBacklight, &QSlider::valueChanged, this, &MainWindow::OnBackightMove);
    connect(mUi->btnExit, &QPushButton::clicked, this, &MainWindow::OnBtnExit);
    connect(mUi->chkAutoConnect, &QCheckBox::clicked, this, &MainWindow::OnAutoConnect);
    connect(mUi->btnConnect, &QPushButton::clicked, this, &MainWindow::OnBtnConnect);
    connect(mUi->btnReset, &QPushButton::clicked, this, &MainWindow::OnBtnReset);
    connect(mUi->btnBootload, &QPushButton::clicked, this, &MainWindow::OnBtnBootload);
    // The casts give the list one element type, which the braces need when the buttons are of
    // different classes.
    for (QAbstractButton* key : {static_cast<QAbstractButton*>(mUi->btnNavigate), static_cast<QAbstractButton*>(mUi->btnPage),
                                 static_cast<QAbstractButton*>(mUi->btnRecord), static_cast<QAbstractButton*>(mUi->btnHelp),
                                 static_cast<QAbstractButton*>(mUi->btnUndo), static_cast<QAbstractButton*>(mUi->btnSelect)})
        connect(key, &QAbstractButton::clicked, this, &MainWindow::OnHwBtnClick);
    connect(mUi->btnLedsOn, &QPushButton::clicked, this, &MainWindow::OnAllLedsOn);
    connect(mUi->btnLedsOff, &QPushButton::clicked, this, &MainWindow::OnAllLedsOff);
    connect(mUi->btnChase, &QPushButton::clicked, this, &MainWindow::OnLedChase);
    connect(mUi->chkRxSniff, &QCheckBox::clicked, this, &MainWindow::OnSniffClick);
    connect(mUi->chkDmxTxOn, &QCheckBox::clicked, this, &MainWindow::OnDmxTxOnClick);
    connect(mUi->btnPageWing, &QPushButton::clicked, this, &MainWindow::OnHwBtnClick);
    connect(mUi->btnViewWing, &QPushButton::clicked, this, &MainWindow::OnHwBtnClick);
    connect(&gKz4, &OrvDevice::ConnectionStatus, this, &MainWindow::OnConnectStatus);
    connect(&gKz4, &OrvDevice::MessageReceived, this, &MainWindow::OnUsbReceive);
    connect(&gKz4, &OrvDevice::SniffData, this, &MainWindow::OnRxSniff);
    connect(&gHwApi, &HwApi::BtnDown, this, &MainWindow::OnHwBtnDown);
    connect(&gHwApi, &HwApi::BtnUp, this, &MainWindow::OnHwBtnUp);
    connect(&gHwApi, &HwApi::TouchEvent, this, &MainWindow::OnTouchEvent);

    // Without a frame, pos() is also the corner of the window's contents, which OnTouchEvent
    // relies on when it turns touch points into screen points.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

// The painter must let go of mTxPicture before the picture is destroyed. Deleting mUi frees only
// the struct of pointers; the widgets are children of the window and go with it.
MainWindow::~MainWindow()
{
    StopTimers();
    mTxPainter.end();
    delete mUi;
}

// Fills the six widget arrays and sets ids and styles. UpdateFaders uses the entries without a
// null check, so the form needs a fader and a label for each number from 1 to cNumLive and from 1
// to cNumPlay.
void MainWindow::CollectFamilies()
{
    // Each family from the Surface frame first, then from the Wing frame.
    const std::initializer_list<QWidget*> liveFrames = {mUi->frmLive, mUi->frmLiveWing};
    const std::initializer_list<QWidget*> playFrames = {mUi->frmPlay, mUi->frmPlayWing};

    ForFamily<SimLedBtn>(liveFrames, QStringLiteral("btnLive*"), [this](SimLedBtn* button, int n) {
        if (!InRange(n, mLiveBtns))
            return;
        mLiveBtns[n - 1] = button;
        // Puts btnLive1 at eKeyLiveFirst, 20. The offsets 19, 99, 1 and 49 in this method are each
        // the family's first id less one and must change along with those constants.
        button->setProperty(cIdProperty, n + 19);
        connect(button, &QPushButton::clicked, this, &MainWindow::OnHwBtnClick);
    });
    ForFamily<SimLedBtn>(playFrames, QStringLiteral("btnPlay*"), [this](SimLedBtn* button, int n) {
        if (!InRange(n, mPlayBtns))
            return;
        mPlayBtns[n - 1] = button;
        button->setProperty(cIdProperty, n + 99);
        connect(button, &QPushButton::clicked, this, &MainWindow::OnHwBtnClick);
    });
    ForFamily<QSlider>(liveFrames, QStringLiteral("fdrLive*"), [this](QSlider* fader, int n) {
        if (!InRange(n, mLiveFaders))
            return;
        mLiveFaders[n - 1] = fader;
        fader->setProperty(cIdProperty, n + 1);
        fader->setStyleSheet(LiveFaderStyle);
    });
    ForFamily<QLabel>(liveFrames, QStringLiteral("lblLive*"), [this](QLabel* label, int n) {
        if (InRange(n, mLiveLabels))
            mLiveLabels[n - 1] = label;
    });
    // The masters carry no number, so the loops above and below pass them over and they are styled
    // by name.
    mUi->fdrLiveMaster->setStyleSheet(LiveFaderStyle);
    ForFamily<QSlider>(playFrames, QStringLiteral("fdrPlay*"), [this](QSlider* fader, int n) {
        if (!InRange(n, mPlayFaders))
            return;
        mPlayFaders[n - 1] = fader;
        fader->setProperty(cIdProperty, n + 49);
        fader->setStyleSheet(PlayFaderStyle);
    });
    ForFamily<QLabel>(playFrames, QStringLiteral("lblPlay*"), [this](QLabel* label, int n) {
        if (InRange(n, mPlayLabels))
            mPlayLabels[n - 1] = label;
    });
    mUi->fdrPlayMaster->setStyleSheet(PlayFaderStyle);
}

// Shell --------------------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Runs at every show, not just the first, since hiding the window leaves the link running.
    gHwApi.Init();
    WingCtrl::GetInstance()->Start();
    gKz4.start();
    // A timer that already runs is kept. Starting another would overwrite its id, and StopTimers
    // could no longer kill the old one.
    if (mFaderTimer == -1)
        mFaderTimer = startTimer(cFaderTimerMs, Qt::CoarseTimer);
    if (mInfoTimer == -1)
        mInfoTimer = startTimer(cInfoTimerMs, Qt::CoarseTimer);
    if (mChaseTimer == -1)
        mChaseTimer = startTimer(cChaseTimerMs, Qt::CoarseTimer);
    mChaseStep = 0;
    OnShowTab0();
}

void MainWindow::hideEvent(QHideEvent* event)
{
    // The device threads and HwApi's timer go on.
    StopTimers();
    QMainWindow::hideEvent(event);
}

// Resets each id to -1, which showEvent takes as "not running". A second call, as when the
// destructor follows a hide, finds nothing to kill.
void MainWindow::StopTimers()
{
    for (int* timer : {&mInfoTimer, &mFaderTimer, &mChaseTimer}) {
        if (*timer != -1)
            killTimer(*timer);
        *timer = -1;
    }
}

void MainWindow::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == mInfoTimer)
        OnInfoTimer();
    else if (id == mChaseTimer)
        OnChaseTimer();
    else if (id == mFaderTimer)
        OnFaderTimer();
    else
        QMainWindow::timerEvent(event);
}

void MainWindow::OnInfoTimer()
{
    UpdateBoardInfo();
    UpdateUsbList();
}

void MainWindow::OnChaseTimer()
{
    if (mChaseOn && gKz4.mConnected)
        ChaseStep();
}

// With neither the surface nor the first wing connected, faders and DMX stand still, the ramp's
// phase included. The touch picture needs no connection.
void MainWindow::OnFaderTimer()
{
    if (gKz4.mConnected || WingCtrl::GetInstance()->IsConnected(WingCtrl::eWingSlot1)) {
        UpdateFaders();
        UpdateDmx();
    }
    if (mUi->tabWidget->currentIndex() == eTabTouch)
        DrawTouch();
}

void MainWindow::OnShowTab0()
{
    mUi->tabWidget->setCurrentIndex(eTabStatus);
}

void MainWindow::OnShowTab1()
{
    mUi->tabWidget->setCurrentIndex(eTabDmx);
}

void MainWindow::OnShowTab2()
{
    mUi->tabWidget->setCurrentIndex(eTabTouch);
}

void MainWindow::OnShowTab3()
{
    mUi->tabWidget->setCurrentIndex(eTabSurface);
}

// Status tab -----------------------------------------------------------------------

void MainWindow::OnBtnExit()
{
    // The device threads stop before the window and the link's globals go.
    gHwApi.Close();
    QCoreApplication::quit();
}

// In automatic mode the manual button is disabled, so the two ways of connecting do not compete.
void MainWindow::OnAutoConnect()
{
    const bool automatic = mUi->chkAutoConnect->isChecked();
    mUi->btnConnect->setEnabled(!automatic);
    gKz4.mAutoConnect = automatic;
}

void MainWindow::OnBtnConnect()
{
    // The click has already toggled the button, so its state is the wanted one. OnConnectStatus
    // later sets it to what the link reports.
    if (mUi->btnConnect->isChecked()) {
        gKz4.Resume();
        gKz4.RequestConnect();
    } else {
        gKz4.Suspend();
    }
}

void MainWindow::OnBtnReset()
{
    gKz4.Reset(eResetRestart);
}

void MainWindow::OnBtnBootload()
{
    gKz4.Reset(eResetBootLoader);
}

void MainWindow::OnConnectStatus(int status)
{
    QString text;
    switch (status) {
    case OrvDevice::eStatusNotPresent:
        text = QStringLiteral("Not Present");
        break;
    case OrvDevice::eStatusPresent:
        text = QStringLiteral("Present (Not Connected)");
        break;
    case OrvDevice::eStatusConnected:
        text = QStringLiteral("Connected");
        break;
    default:
        text = QStringLiteral("Unknown");
        break;
    }
    const bool connected = status == OrvDevice::eStatusConnected;
    mUi->edtCommStatus->setText(text);
    // The slots for both controls listen to clicked, which setChecked does not emit. So this only
    // updates the display: it neither connects or suspends the link nor changes the board's sniff
    // mode.
    mUi->btnConnect->setChecked(connected);
    mUi->chkRxSniff->setChecked(false);
    QPixmap lamp(cLampSize, cLampSize);
    lamp.fill(connected ? Qt::green : Qt::darkGray);
    mLamp->setPixmap(lamp);
}

void MainWindow::OnBackightMove(int percent)
{
    gHwApi.SetBacklight(BYTE(percent), true);
}

void MainWindow::OnUsbReceive()
{
    // A sign of life rather than a measure: each message moves the bar one step, and 199 is
    // followed by 0.
    mReceiveBar->setValue((mReceiveBar->value() + 1) % mReceiveBar->maximum());
}

void MainWindow::UpdateBoardInfo()
{
    QLineEdit* const fields[] = {mUi->edtSerNum, mUi->edtHwRev,   mUi->edtBootVer,
                                 mUi->edtAppVer, mUi->edtVolt_12, mUi->edtVolt_5};
    if (!gKz4.mConnected) {
        // Shown again in full when the board comes back.
        mShownInfo.serialNumber = 0;
        for (QLineEdit* field : fields)
            field->clear();
        return;
    }
    // One copy serves both the comparison and the display, so the fields belong together.
    const OrvDevice::T_BoardInfo info = gKz4.BoardInfo();
    // The identity fields are rewritten only when something changed; the voltages and the run time
    // below are written on every turn.
    if (info.serialNumber != mShownInfo.serialNumber || info.hwRevision != mShownInfo.hwRevision ||
        info.bootVersion != mShownInfo.bootVersion || info.fwVersion != mShownInfo.fwVersion) {
        mShownInfo = info;
        // The prefix is added outside toUpper, so the digits are upper case and the x stays small,
        // as in 0xAB12.
        mUi->edtSerNum->setText(QStringLiteral("0x") + QString::number(info.serialNumber, 16).toUpper());
        mUi->edtHwRev->setText(QString::number(info.hwRevision));
        mUi->edtBootVer->setText(VersionText(info.bootVersion));
        mUi->edtAppVer->setText(VersionText(info.fwVersion));
    }
    const OrvDevice::T_BoardStatus status = gKz4.BoardStatus();
    mUi->edtVolt_12->setText(VoltText(status.volt12));
    mUi->edtVolt_5->setText(VoltText(status.volt5));
    const quint32 seconds = status.runTime;
    // 3725 seconds show as 01:02:05. From 100 hours on, the first part simply grows wider.
    mUi->edtRuntime->setText(QStringLiteral("%1:%2:%3")
                                 .arg(TwoDigits(quint16(seconds / 3600)))
                                 .arg(TwoDigits(seconds % 3600 / 60))
                                 .arg(TwoDigits(seconds % 60)));
}

// Only starts a listing. The lines come later through Listed to ShowUsbList, and a call during a
// running listing does nothing.
void MainWindow::UpdateUsbList()
{
    mUsbLister->Start();
}

void MainWindow::ShowUsbList(const QStringList& lines)
{
    mUi->lstUsb->clear();
    mUi->lstUsb->addItems(lines);
}

// Surface and Wing tabs ------------------------------------------------------------

void MainWindow::OnHwBtnDown(int id)
{
    SetHwBtnState(BYTE(id), true);
}

void MainWindow::OnHwBtnUp(int id)
{
    SetHwBtnState(BYTE(id), false);
}

// Shows a hardware key as its button's checked state. setChecked emits no clicked signal, so
// OnHwBtnClick does not run and the key's LED is left alone.
void MainWindow::SetHwBtnState(BYTE id, bool down)
{
    QAbstractButton* button = nullptr;
    // The button arrays cover ids 20 to 55 and 100 to 119, less than the LED ranges in LedOfKey,
    // which include the second wing.
    if (id >= eKeyLiveFirst && id < eKeyLiveFirst + cNumLive) {
        button = mLiveBtns[id - eKeyLiveFirst];
    } else if (id >= eKeyPlayFirst && id < eKeyPlayFirst + cNumPlay) {
        button = mPlayBtns[id - eKeyPlayFirst];
    } else {
        const std::pair<int, QAbstractButton*> fixedKeys[] = {
            {eKeyNav, mUi->btnNavigate},        {eKeyHelp, mUi->btnHelp},
            {eKeyRecord, mUi->btnRecord},       {eKeyPage, mUi->btnPage},
            {eKeyUndo, mUi->btnUndo},           {eKeySelect, mUi->btnSelect},
            {eKeySoftLeft, mUi->btnSoftLeft},   {eKeySoftMiddle, mUi->btnSoftMiddle},
            {eKeySoftRight, mUi->btnSoftRight}, {eKeyWingView, mUi->btnViewWing},
            {eKeyWingPage, mUi->btnPageWing},
        };
        for (const auto& key : fixedKeys) {
            if (key.first == id)
                button = key.second;
        }
    }
    // Keys of a second wing have no button.
    if (button == nullptr)
        return;
    button->setChecked(down);

    // Middle soft key held: left and right turn the tabs.
    if (!down || !mUi->btnSoftMiddle->isChecked() || (id != eKeySoftLeft && id != eKeySoftRight))
        return;
    QTabWidget* tabs = mUi->tabWidget;
    const int count = tabs->count();
    if (id == eKeySoftLeft) {
        // Adding count - 1 steps back without a negative operand for %: with five tabs, tab 0 goes
        // to (0 + 4) % 5 = 4.
        tabs->setCurrentIndex((tabs->currentIndex() + count - 1) % count);
    } else {
        qDebug("Go to Next tab");
        tabs->setCurrentIndex((tabs->currentIndex() + 1) % count);
    }
}

// Keys of a family map to LEDs in the same order: key 25 gives eLedLiveFirst + 5. The fixed keys
// have no such order and are matched one by one; the soft and wing keys fall to the default.
int MainWindow::LedOfKey(int id)
{
    if (id >= eKeyLiveFirst && id <= eKeyLiveLast)
        return eLedLiveFirst + id - eKeyLiveFirst;
    if (id >= eKeyPlayFirst && id <= eKeyPlayLast)
        return eLedPlayFirst + id - eKeyPlayFirst;
    switch (id) {
    case eKeyNav:
        return eLedNav;
    case eKeyPage:
        return eLedPage;
    case eKeyRecord:
        return eLedRecord;
    case eKeyUndo:
        return eLedUndo;
    case eKeyHelp:
        return eLedHelp;
    case eKeySelect:
        return eLedSelect;
    default:
        return eNumLeds;
    }
}

void MainWindow::OnHwBtnClick()
{
    auto* button = qobject_cast<QAbstractButton*>(sender());
    // There is no sender when the slot is called directly instead of through a signal.
    if (button == nullptr)
        return;
    // A button without the id property would read as 0, which is eKeyNav, so set the property
    // before connecting a button here.
    const E_Leds led = E_Leds(LedOfKey(button->property(cIdProperty).toInt()));
    // The new state comes from HwApi's LED state and not from the button, so a click also inverts
    // an LED that the chase or SetAllLeds changed.
    const bool on = !gHwApi.GetLedState(led);
    gHwApi.SetLed(led, on);
    if (auto* ledButton = qobject_cast<SimLedBtn*>(button))
        ledButton->setLedState(on);
    // The click toggled the button; its checked state shows the hardware key.
    button->setChecked(!button->isChecked());
}

// Collects all LEDs into one list, so that HwApi gets a single call instead of one for each LED.
void MainWindow::SetAllLeds(bool on)
{
    QList<E_Leds> leds;
    for (int led = 0; led < eNumLeds; ++led)
        leds << E_Leds(led);
    gHwApi.SetLeds(leds, on);
    const QList<SimLedBtn*> buttons = mUi->tabSurface->findChildren<SimLedBtn*>();
    for (SimLedBtn* button : buttons)
        button->setLedState(on);
}

void MainWindow::OnAllLedsOn()
{
    SetAllLeds(true);
}

void MainWindow::OnAllLedsOff()
{
    SetAllLeds(false);
}

void MainWindow::OnLedChase()
{
    mChaseOn = mUi->btnChase->isChecked();
    if (!mChaseOn)
        OnAllLedsOff();
    // Whether switched on or off, the next chase begins at the table's first entry.
    mChaseStep = 0;
}

void MainWindow::ChaseStep()
{
    OnAllLedsOff();
    const QList<E_Leds> led{E_Leds(cChaseTable[mChaseStep])};
    // Advanced after the entry is read; 39 is followed by 0, so the index stays inside the table.
    mChaseStep = BYTE((mChaseStep + 1) % cChaseSteps);
    gHwApi.SetLeds(led, true);
}

void MainWindow::UpdateFaders()
{
    const auto show = [](QSlider* fader, QLabel* label, int position) {
        // Drops the low eight bits, so a position of 32768 shows as 128 and 65535 as 255.
        const int value = position >> 8;
        fader->setValue(value);
        label->setText(QString::number(value));
    };
    for (int channel = 0; channel < cNumLive; ++channel)
        show(mLiveFaders[channel], mLiveLabels[channel], gHwApi.GetFaderPos(cFaderLiveFirst + channel));
    for (int playback = 0; playback < cNumPlay; ++playback)
        show(mPlayFaders[playback], mPlayLabels[playback], gHwApi.GetFaderPos(cFaderPlayFirst + playback));
    show(mUi->fdrLiveMaster, mUi->lblLiveMaster, gHwApi.GetFaderPos(cFaderLiveMaster));
    show(mUi->fdrPlayMaster, mUi->lblPlayMaster, gHwApi.GetFaderPos(cFaderPlayMaster));
}

// DMX tab ----------------------------------------------------------------------------

void MainWindow::UpdateDmx()
{
    // While sniffing, the output buffer keeps its last frame and the phase stands still.
    if (mUi->chkRxSniff->isChecked())
        return;
    const bool sending = mUi->chkDmxTxOn->isChecked();
    if (sending) {
        // The BYTE cast wraps the ramp: at phase 250, slot 5 holds 255 and slot 6 holds 0. The 512
        // slots thus carry two full ramps. If the output buffer still shares the previous frame's
        // data, the first write here detaches, so that frame stays as it was.
        for (int slot = 0; slot < cDmxSlots; ++slot)
            mDmxFrame[slot] = char(BYTE(mDmxPhase + slot));
        gFinalOutput.SetDmx(mDmxFrame);
    } else {
        // Hands over a frame of length zero, not 512 slots of zero.
        gFinalOutput.SetDmx(mEmptyFrame);
    }
    DrawDmxTx();
    // Moved on only after drawing, so the picture shows the frame just handed over. One step per
    // fader turn of 40 ms makes a full cycle of 256 steps take about ten seconds.
    if (sending && mUi->chkDmxChase->isChecked())
        ++mDmxPhase;
}

void MainWindow::DrawSlot(QPainter& painter, int x, int height, int value)
{
    // For height 100, value 51 gives 100 - 20 = 80, and 255 gives 0. Going through float rounds
    // off tiny errors of the double arithmetic, which int would otherwise turn into a row less.
    const int top = int(float(height - value / 255.0 * height));
    painter.drawLine(x, height, x, top);
}

void MainWindow::DrawDmxTx()
{
    // Spares the drawing while the DMX tab is hidden; the frame itself has already been handed
    // over.
    if (mUi->tabWidget->currentIndex() != eTabDmx)
        return;
    const QRect all = mTxPicture.rect();
    if (mUi->chkDmxTxOn->isChecked()) {
        mTxPainter.fillRect(all, Qt::black);
        // Computes the values by the same formula as UpdateDmx, one pixel column for each slot.
        // Change both together, or the picture no longer matches the output.
        for (int slot = 0; slot < cDmxSlots; ++slot)
            DrawSlot(mTxPainter, slot, all.height(), BYTE(mDmxPhase + slot));
    } else {
        mTxPainter.fillRect(all, Qt::yellow);
    }
    mUi->lblTxView->setPixmap(mTxPicture);
}

void MainWindow::OnDmxTxOnClick()
{
    // Switching off needs no action here, since the next UpdateDmx hands over the empty frame.
    if (!mUi->chkDmxTxOn->isChecked())
        return;
    // Sending needs the board out of sniff mode: a board left sniffing would
    // send nothing while the screen shows Activate on.
    if (mUi->chkRxSniff->isChecked() || gKz4.mSniffMode) {
        mUi->chkRxSniff->setChecked(false);
        gKz4.SetSniffMode(false);
    }
}

void MainWindow::OnSniffClick()
{
    const bool sniff = mUi->chkRxSniff->isChecked();
    // Clearing the box this way emits no clicked signal, so OnDmxTxOnClick does not run in
    // between.
    if (sniff && mUi->chkDmxTxOn->isChecked())
        mUi->chkDmxTxOn->setChecked(false);
    gKz4.SetSniffMode(sniff);
}

void MainWindow::OnRxSniff(QByteArray sniffData)
{
    QPixmap picture(mUi->lblTxView->size());
    picture.fill(Qt::black);
    {
        // The inner block ends the painter before the label takes the picture.
        QPainter painter(&picture);
        painter.setPen(Qt::green);
        for (int i = 0; i < sniffData.size(); ++i)
            DrawSlot(painter, i, picture.height(), BYTE(sniffData[i]));
    }
    mUi->lblRxView->setPixmap(picture);
}

// Touchscreen tab ------------------------------------------------------------------

void MainWindow::OnTouchEvent(T_TouchEvent tev)
{
    // Type 1 is a press and 2 a move; other types are passed on as a release.
    if (tev.reserved != 0)
        return;
    // Of a run of releases only the first counts.
    if (tev.type == 0 && mLastTouchType == 0)
        return;
    // Starts at 0, so a release that comes before any press is dropped as well.
    mLastTouchType = tev.type;

    const QPoint inWindow(tev.x, tev.y);
    const QPoint global = pos() + inWindow;
    QCursor::setPos(global);
    if (QWidget* target = QApplication::widgetAt(global)) {
        QEvent::Type type = QEvent::MouseButtonRelease;
        if (tev.type == 1)
            type = QEvent::MouseButtonPress;
        else if (tev.type == 2)
            type = QEvent::MouseMove;
        // Mouse events carry positions relative to their widget: a touch at (300, 200) on a widget
        // whose corner lies at (250, 180) in the window becomes (50, 20).
        const QPointF at(inWindow - target->mapTo(this, QPoint(0, 0)));
        QMouseEvent mouse(type, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &mouse);
    }
    // Kept for DrawTouch even when no widget lies under the point.
    mLastTouch = tev;
}

void MainWindow::DrawTouch()
{
    mTouchPicture.fill(Qt::white);
    {
        QPainter painter(&mTouchPicture);
        // Touches come in window (screen) coordinates, and the grid is
        // numbered in them: drawn where the label sits, a good panel's
        // cross-hair lies under the finger.
        painter.translate(mUi->lblTouch->mapFrom(this, QPoint(0, 0)));
        painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        for (int y = 50; y <= 450; y += 50) {
            painter.drawLine(0, y, cTouchSize.width(), y);
            // Text is placed by its baseline, so five pixels down roughly centres the number on
            // its line.
            painter.drawText(220, y + 5, QString::number(y));
        }
        for (int x = 50; x <= 750; x += 50) {
            painter.drawLine(x, 0, x, cTouchSize.width());
            painter.drawText(x - 10, 230, QString::number(x));
        }
        // A release ends the cross-hair; the grid stays.
        if (mLastTouch.type != 0) {
            painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
            painter.drawLine(mLastTouch.x, 0, mLastTouch.x, cTouchSize.height());
            painter.drawLine(0, mLastTouch.y, cTouchSize.width(), mLastTouch.y);
            painter.drawText(701, 15, QStringLiteral("%1 : %2").arg(mLastTouch.x).arg(mLastTouch.y));
        }
    }
    mUi->lblTouch->setPixmap(mTouchPicture);
}
