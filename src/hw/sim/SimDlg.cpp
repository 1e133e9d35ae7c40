/*
 * Simulates the console's surface on the screen: keys, faders, LEDs, contacts and the power
 * switch. BuildForm makes and names the widgets, and the constructor then gives them the ids under
 * which key presses and fader moves go to HwApi. In the other direction a 40 ms timer, running
 * only while the window is shown, refreshes the DMX cells and key LEDs, and HwApi's fader signals
 * are mirrored onto the sliders. A second timer flashes the processor board's LEDs. The two wing
 * windows are shared pointers in SimShared, made on demand and deleted with this window.
 */
#include "SimDlg.h"

#include "DmxViewWidget.h"
#include "HwApi.h"
#include "LiveWidget.h"
#include "OneShotTimer.h"
#include "OrvDevice.h"
#include "SimLedBtn.h"
#include "SimShared.h"
#include "SimWingDlg.h"
#include "Triggers.h"
#include "WingCtrl.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTimer>
#include <QTimerEvent>

using namespace SimShared;

SimDlg* SimDlg::sInstance = nullptr;
// A QPointer turns null when the window is deleted, which OnPowerOff relies on.
QPointer<QWidget> SimDlg::sConsoleWindow;

namespace
{
const int cRefreshMs = 40;
const int cFlashMs = 150;
const int cRebootDelayMs = 1000;
// Ten steps of 150 ms make one pass through a flash pattern last 1.5 seconds.
const int cFlashSteps = 10;
const int cStatusConnected = 3;
const int cStatusPresent = 2;

QPushButton* NewButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // In a dialog, buttons are auto-default unless told otherwise, and Enter would then press one
    // of them.
    button->setAutoDefault(false);
    return button;
}

}

void SimDlg::Show(E_DeviceType type)
{
    if (type == eWing1 || type == eWing2) {
        // A wing window before the surface window was ever shown: the pair is
        // made here, as the surface window would have made it.
        CreateWingSims();
        SimWingDlg* wing = type == eWing1 ? gSimWing1 : gSimWing2;
        wing->show();
        wing->raise();
        return;
    }
    // Made on the first request and kept when closed, so its state survives. The destructor clears
    // sInstance, after which the next call makes a new window.
    if (!sInstance)
        sInstance = new SimDlg(nullptr);
    sInstance->show();
    sInstance->raise();
    sInstance->activateWindow();
}

void SimDlg::SetConsoleWindow(QWidget* window)
{
    sConsoleWindow = window;
}

SimDlg::SimDlg(QWidget* parent)
    : QDialog(parent)
{
    setStyleSheet(QStringLiteral("font-size: 8pt"));
    BuildForm();
    setWindowTitle(QStringLiteral("Tessra Hardware Simulator"));
    SetRebootTimer(new OneShotTimer(cRebootDelayMs));

    // Index 0 to 2, which OnContact passes on as the number of the contact.
    for (int i = 0; i < 3; ++i)
        btnContact[i]->setProperty("Number", i);

    // The processor-board panel lies below the lower edge until the user
    // makes the window taller.
    resize(width(), 608);
    TarvoLed[0]->setAttribute(Qt::WA_TranslucentBackground);

    // The id property is the key number sent to HwApi. It also marks the button as a surface key:
    // those without one are left out when pressed and released are connected below.
    btnNavigate->setProperty("id", HwApi::eKeyNav);
    btnHelp->setProperty("id", HwApi::eKeyHelp);
    btnRecord->setProperty("id", HwApi::eKeyRecord);
    btnPage->setProperty("id", HwApi::eKeyPage);
    btnUndo->setProperty("id", HwApi::eKeyUndo);
    btnSelect->setProperty("id", HwApi::eKeySelect);
    btnSoftLeft->setProperty("id", HwApi::eKeySoftFirst);
    btnSoftMiddle->setProperty("id", HwApi::eKeySoftFirst + 1);
    btnSoftRight->setProperty("id", HwApi::eKeySoftLast);

    for (int n = 1; n <= 24; ++n) {
        // Found by object name, so the names given in BuildForm must keep to this pattern. dmx01
        // shows channel 0, dmx24 channel 23.
        mDmxCells[n - 1] = findChild<DmxViewWidget*>(QStringLiteral("dmx") + TwoDigits(n));
        if (mDmxCells[n - 1])
            mDmxCells[n - 1]->SetChannel(static_cast<BYTE>(n - 1));
    }

    const QList<QPushButton*> liveKeys = frmLive->findChildren<QPushButton*>();
    // The names count from 1, so key 1 gets eKeyLiveFirst itself.
    for (QPushButton* key : liveKeys)
        key->setProperty("id", NumberAfter(key->objectName(), QStringLiteral("btnLive")) + HwApi::eKeyLiveFirst - 1);
    for (QSlider* fader : Sliders(frmLive)) {
        // Fader ids: 0 is the playback master, 1 the live master, 2 to 25 the live faders and 50
        // to 59 the playbacks. The ini keys and the mirroring of hardware moves subtract or add
        // the same offsets.
        fader->setProperty("id", NumberAfter(fader->objectName(), QStringLiteral("fdrLive")) + 1);
        fader->setStyleSheet(QLatin1String(cLiveFaderStyle));
        SendFader(IdOf(fader), 0);
    }
    const QList<QPushButton*> playKeys = frmPlay->findChildren<QPushButton*>();
    for (QPushButton* key : playKeys) {
        // The frame also holds the record, page and reset buttons, which must not be numbered as
        // playbacks.
        if (key->objectName().startsWith(QStringLiteral("btnPlay")))
            key->setProperty("id",
                             NumberAfter(key->objectName(), QStringLiteral("btnPlay")) + HwApi::eKeyPlayFirst - 1);
    }
    for (QSlider* fader : Sliders(frmPlay)) {
        fader->setProperty("id", NumberAfter(fader->objectName(), QStringLiteral("fdrPlay")) + 49);
        fader->setStyleSheet(QLatin1String(cPlayFaderStyle));
        SendFader(IdOf(fader), 0);
    }

    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        // The reset, full, wing, power, user and contact buttons carry no id and never reach HwApi
        // as keys.
        if (!button->property("id").isValid())
            continue;
        connect(button, &QPushButton::pressed, this, &SimDlg::OnBtnDown);
        connect(button, &QPushButton::released, this, &SimDlg::OnBtnUp);
    }

    fdrLiveMaster->setProperty("id", 1);
    fdrLiveMaster->setStyleSheet(QLatin1String(cLiveFaderStyle));
    fdrPlayMaster->setProperty("id", 0);
    fdrPlayMaster->setStyleSheet(QLatin1String(cPlayFaderStyle));
    // valueChanged is not connected before LoadIni, so moving the masters here sends nothing; the
    // two SendFader calls below report the level instead.
    fdrLiveMaster->setValue(fdrLiveMaster->maximum());
    fdrPlayMaster->setValue(fdrLiveMaster->maximum());
    SendFader(1, cFaderMax);
    SendFader(0, cFaderMax);

    // Collected once all sliders exist: 24 live, 10 playback and 2 masters. OnKz4Connect and
    // Refresh work on this list, so it must be filled before either runs.
    mFaders = findChildren<QSlider*>();
    LoadIni();
    // The signal connected below tells only of later changes; the present state is applied by
    // hand.
    OnKz4Connect(gKz4.mConnected ? cStatusConnected : cStatusPresent);

    connect(&gKz4, &OrvDevice::ConnectionStatus, this, &SimDlg::OnKz4Connect);
    connect(btnWing1, &QPushButton::clicked, this, &SimDlg::OnBtnWing1);
    connect(btnWing2, &QPushButton::clicked, this, &SimDlg::OnBtnWing2);
    connect(btnSetLiveToFull, &QPushButton::clicked, this, &SimDlg::OnSetLiveToFull);
    connect(btnResetLive, &QPushButton::clicked, this, &SimDlg::OnClearLive);
    connect(btnResetPlay, &QPushButton::clicked, this, &SimDlg::OnClearPlay);
    connect(btnPowerOff, &QPushButton::clicked, this, &SimDlg::OnPowerOff);
    for (QPushButton* contact : btnContact)
        connect(contact, &QPushButton::clicked, this, &SimDlg::OnContact);
    connect(&gHwApi, &HwApi::LiveFaderMove, this, &SimDlg::OnLiveHwFaderMove);
    connect(&gHwApi, &HwApi::PlayFaderMove, this, &SimDlg::OnPlayHwFaderMove);
}

SimDlg::~SimDlg()
{
    // A running refresh timer also means that this window is registered as a LED viewer, so both
    // are given up together and only once.
    if (mRefreshTimerId != -1) {
        killTimer(mRefreshTimerId);
        gHwApi.RemoveLedViewer();
    }
    mRefreshTimerId = -1;
    delete gSimWing1;
    // The other methods test these pointers before use, so they must not keep the address of a
    // deleted window.
    gSimWing1 = nullptr;
    delete gSimWing2;
    gSimWing2 = nullptr;
    if (sInstance == this)
        sInstance = nullptr;
}

void SimDlg::BuildForm()
{
    setObjectName(QStringLiteral("SimDlg"));
    QFont formFont = font();
    formFont.setPointSize(8);
    setFont(formFont);
    resize(815, 667);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The live channels: faders, numbers and keys, with a gap after 12.
    frmLive = NewLiveFrame(this, QRect(6, 90, 801, 241));
    auto* gridLayout = new QGridLayout(frmLive);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    for (int n = 1; n <= 24; ++n) {
        // Skips column 12: channel 12 sits in column 11 and channel 13 in column 13.
        const int column = n <= 12 ? n - 1 : n;
        gridLayout->addWidget(NewFader(frmLive, QStringLiteral("fdrLive") + TwoDigits(n)), 0, column, Qt::AlignHCenter);
        gridLayout->addWidget(NewLabel(frmLive, QStringLiteral("ledLive") + TwoDigits(n), QString::number(n), true), 1,
                              column);
        btnLive[n - 1] = NewLedBtn(frmLive, QStringLiteral("btnLive") + TwoDigits(n));
        btnLive[n - 1]->setMinimumSize(27, 27);
        gridLayout->addWidget(btnLive[n - 1], 2, column);
    }
    // An empty label occupies the skipped column, since a grid column without content would shrink
    // to nothing but spacing.
    gridLayout->addWidget(new QLabel(frmLive), 1, 12);

    // The playbacks with RECORD, PAGE and the clear and full buttons above.
    frmPlay = new QFrame(this);
    frmPlay->setObjectName(QStringLiteral("frmPlay"));
    frmPlay->setFrameShape(QFrame::StyledPanel);
    frmPlay->setGeometry(5, 340, 321, 261);
    auto* gridLayout4 = new QGridLayout(frmPlay);
    gridLayout4->setObjectName(QStringLiteral("gridLayout_4"));
    btnRecord = NewLedBtn(frmPlay, QStringLiteral("btnRecord"));
    gridLayout4->addWidget(btnRecord, 0, 0);
    gridLayout4->addWidget(NewLabel(frmPlay, QStringLiteral("lblRec"), QStringLiteral("Rec"), false), 0, 1);
    btnResetPlay = NewButton(frmPlay, QStringLiteral("btnResetPlay"), QStringLiteral("0%"));
    btnResetPlay->setStyleSheet(QStringLiteral("border: 2px solid red"));
    gridLayout4->addWidget(btnResetPlay, 0, 2, 1, 2);
    btnResetLive = NewButton(frmPlay, QStringLiteral("btnResetLive"), QStringLiteral("0%"));
    btnResetLive->setStyleSheet(QStringLiteral("border: 2px solid yellow"));
    gridLayout4->addWidget(btnResetLive, 0, 4, 1, 2);
    btnSetLiveToFull = NewButton(frmPlay, QStringLiteral("btnSetLiveToFull"), QStringLiteral("100%"));
    btnSetLiveToFull->setStyleSheet(QStringLiteral("border: 2px solid yellow"));
    gridLayout4->addWidget(btnSetLiveToFull, 0, 6, 1, 2);
    gridLayout4->addWidget(NewLabel(frmPlay, QStringLiteral("lblPg"), QStringLiteral("Pg"), false), 0, 8);
    btnPage = NewLedBtn(frmPlay, QStringLiteral("btnPage"));
    gridLayout4->addWidget(btnPage, 0, 9);
    for (int p = 1; p <= 10; ++p) {
        gridLayout4->addWidget(NewFader(frmPlay, QStringLiteral("fdrPlay") + TwoDigits(p)), 1, p - 1, Qt::AlignHCenter);
        gridLayout4->addWidget(NewLabel(frmPlay, QStringLiteral("lblPlay") + TwoDigits(p), QString::number(p), true), 2,
                               p - 1);
        btnPlay[p - 1] = NewLedBtn(frmPlay, QStringLiteral("btnPlay") + TwoDigits(p));
        gridLayout4->addWidget(btnPlay[p - 1], 3, p - 1);
    }

    auto* grpSoftButtons = new QGroupBox(QStringLiteral("Soft Buttons"), this);
    grpSoftButtons->setObjectName(QStringLiteral("grpSoftButtons"));
    grpSoftButtons->setGeometry(340, 340, 351, 141);
    auto* gridLayout2 = new QGridLayout(grpSoftButtons);
    gridLayout2->setObjectName(QStringLiteral("gridLayout_2"));
    // The hint takes six lines of the group's height: the keys below it sit
    // close enough for the last line to show whole.
    gridLayout2->setVerticalSpacing(2);
    auto* hint = new QLabel(
        QStringLiteral("There are actions on the real surface that may be achieved by holding one button down, while "
                       "pressing another. Like holding 'Pg' and pressing any of 'Play' buttons 1-10 to jump to a page. "
                       "To simulate this behaviour, hold 'Shift' key on the keyboard while clicking the first button, "
                       "followed by a normal click on the second button."),
        grpSoftButtons);
    hint->setWordWrap(true);
    gridLayout2->addWidget(hint, 0, 0, 1, 3);
    btnSoftLeft = NewButton(grpSoftButtons, QStringLiteral("btnSoftLeft"), QStringLiteral("Left"));
    btnSoftMiddle = NewButton(grpSoftButtons, QStringLiteral("btnSoftMiddle"), QStringLiteral("Middle"));
    btnSoftRight = NewButton(grpSoftButtons, QStringLiteral("btnSoftRight"), QStringLiteral("Right"));
    gridLayout2->addWidget(btnSoftLeft, 1, 0);
    gridLayout2->addWidget(btnSoftMiddle, 1, 1);
    gridLayout2->addWidget(btnSoftRight, 1, 2);

    btnNavigate = NewLedBtn(this, QStringLiteral("btnNavigate"));
    btnNavigate->setIcon(QIcon(QStringLiteral(":/images/home")));
    btnNavigate->setIconSize(QSize(48, 64));
    btnNavigate->setDefault(false);
    btnNavigate->setGeometry(460, 490, 101, 101);
    btnSelect = NewLedBtn(this, QStringLiteral("btnSelect"), QStringLiteral("&Select"));
    btnSelect->setGeometry(340, 500, 101, 27);
    btnUndo = NewLedBtn(this, QStringLiteral("btnUndo"), QStringLiteral("&Undo"));
    btnUndo->setGeometry(340, 530, 101, 28);
    btnHelp = NewLedBtn(this, QStringLiteral("btnHelp"), QStringLiteral("&Help Me!"));
    btnHelp->setGeometry(340, 560, 101, 28);

    fdrLiveMaster = NewFader(this, QStringLiteral("fdrLiveMaster"));
    fdrLiveMaster->setGeometry(700, 370, 30, 231);
    NewLabel(this, QStringLiteral("lblLiveMaster"), QStringLiteral("Live\nMaster"), false)
        ->setGeometry(685, 340, 60, 27);
    fdrPlayMaster = NewFader(this, QStringLiteral("fdrPlayMaster"));
    fdrPlayMaster->setGeometry(760, 370, 30, 231);
    NewLabel(this, QStringLiteral("lblPlayMaster"), QStringLiteral("Playback\nMaster"), false)
        ->setGeometry(745, 340, 60, 27);

    for (int n = 1; n <= 24; ++n) {
        auto* tile = new LiveWidget(this);
        tile->setObjectName(QStringLiteral("live") + TwoDigits(n));
        // Tiles are 32 px wide at a pitch of 33 px: the last starts at 33 * 23 + 12 = 771 and ends
        // inside the 815 px window.
        tile->setGeometry(33 * (n - 1) + 12, 4, 32, 32);
        auto* cell = new DmxViewWidget(this);
        cell->setObjectName(QStringLiteral("dmx") + TwoDigits(n));
        cell->setGeometry(11 + (n - 1) * 33, 50, 32, 34);
    }

    btnWing1 = NewLedBtn(this, QStringLiteral("btnWing1"), QStringLiteral("Wing 1"));
    btnWing1->setGeometry(580, 500, 101, 27);
    btnWing2 = NewLedBtn(this, QStringLiteral("btnWing2"), QStringLiteral("Wing 2"));
    btnWing2->setGeometry(580, 530, 101, 27);
    btnPowerOff = NewButton(this, QStringLiteral("btnPowerOff"), QStringLiteral("&Power Off"));
    btnPowerOff->setShortcut(QKeySequence(QStringLiteral("P")));
    btnPowerOff->setGeometry(580, 560, 101, 27);
    lblPowerOff = NewLabel(this, QStringLiteral("lblPowerOff"), QStringLiteral("Console powered off"), false);
    lblPowerOff->setGeometry(580, 588, 120, 18);
    lblPowerOff->hide();

    // The processor board: its four LEDs, its user button and the contacts.
    auto* grpVexa = new QGroupBox(QStringLiteral("Tessra Vexa"), this);
    grpVexa->setObjectName(QStringLiteral("grpVexa"));
    // The top edge at 610 lies just below the 608 px to which the constructor reduces the window.
    grpVexa->setGeometry(5, 610, 805, 54);
    auto* horizontalLayout = new QHBoxLayout(grpVexa);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // Only the upper and lower margins are cut to 6 px, because the group is just 54 px high; the
    // sides keep the style's margins.
    horizontalLayout->setContentsMargins(horizontalLayout->contentsMargins().left(), 6,
                                         horizontalLayout->contentsMargins().right(), 6);
    for (int i = 0; i < 4; ++i) {
        TarvoLed[i] = NewLabel(grpVexa, QStringLiteral("TarvoLed%1").arg(i + 1), QString(), false);
        TarvoLed[i]->setMinimumSize(15, 15);
        TarvoLed[i]->setMaximumSize(28, 28);
        horizontalLayout->addWidget(TarvoLed[i]);
    }
    horizontalLayout->addStretch();
    // Checkable, so that one click presses the button in and the next lets it out, and a contact
    // can be kept closed.
    const auto checkable = [grpVexa](const QString& name, const QString& text) {
        QPushButton* button = NewButton(grpVexa, name, text);
        button->setCheckable(true);
        button->setMinimumSize(100, 28);
        return button;
    };
    btnUser = checkable(QStringLiteral("btnUser"), QStringLiteral("User"));
    horizontalLayout->addWidget(btnUser);
    horizontalLayout->addSpacing(20);
    for (int i = 0; i < 3; ++i) {
        btnContact[i] = checkable(QStringLiteral("btnContact%1").arg(i + 1), QStringLiteral("Contact #%1").arg(i + 1));
        horizontalLayout->addWidget(btnContact[i]);
    }
    horizontalLayout->addStretch();
}

// Takes ownership of the timer, which must not be null. The one before it is deleted, and its
// connection goes with it; on the first call there is none to delete.
void SimDlg::SetRebootTimer(OneShotTimer* timer)
{
    delete mRebootTimer;
    mRebootTimer = timer;
    mRebootTimer->setParent(this);
    // On the board this reboots; the host build only records the request,
    // and the program runs on.
    connect(mRebootTimer, &OneShotTimer::Timeout, this, [] { gHwApi.Reset(); });
}

QList<QSlider*> SimDlg::Sliders(QWidget* within) const
{
    return within->findChildren<QSlider*>();
}

void SimDlg::SendFader(int faderId, int value)
{
    // The real surface owns the faders while it is connected.
    if (gKz4.mConnected)
        return;
    gHwApi.OnFaderMove(faderId, value);
}

// Needs the fader ids, which form the keys: live ids 2 to 25 read LiveFader0 to LiveFader23,
// playback ids 50 to 59 read PlayFader0 to PlayFader9. SaveIni has to use the same names.
void SimDlg::LoadIni()
{
    QSettings ini(IniPath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Simulator"));
    move(ini.value(QStringLiteral("pos"), QPoint(400, 0)).toPoint());
    // Connected first, so that a restored position reaches HwApi at once.
    for (QSlider* fader : Sliders(frmLive)) {
        connect(fader, &QSlider::valueChanged, this, &SimDlg::OnFaderMove);
        // A stored 0 leaves the slider where it is and emits nothing; the constructor has already
        // sent 0 for it.
        fader->setValue(ini.value(QStringLiteral("LiveFader%1").arg(IdOf(fader) - 2), 0).toInt());
    }
    for (QSlider* fader : Sliders(frmPlay)) {
        connect(fader, &QSlider::valueChanged, this, &SimDlg::OnFaderMove);
        fader->setValue(ini.value(QStringLiteral("PlayFader%1").arg(IdOf(fader) - 50), 0).toInt());
    }
    connect(fdrLiveMaster, &QSlider::valueChanged, this, &SimDlg::OnFaderMove);
    connect(fdrPlayMaster, &QSlider::valueChanged, this, &SimDlg::OnFaderMove);
    fdrLiveMaster->setValue(ini.value(QStringLiteral("LiveMasterFader"), 0).toInt());
    // setValue emits valueChanged only when the value differs, so the master's level is sent once
    // more regardless. Without a stored value the masters go to 0.
    SendFader(IdOf(fdrLiveMaster), fdrLiveMaster->value());
    fdrPlayMaster->setValue(ini.value(QStringLiteral("PlayMasterFader"), 0).toInt());
    SendFader(IdOf(fdrPlayMaster), fdrPlayMaster->value());
    ini.endGroup();
}

void SimDlg::SaveIni()
{
    // A hidden window writes nothing, and the settings of the last save stay in the file.
    if (!isVisible())
        return;
    QSettings ini(IniPath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Simulator"));
    ini.setValue(QStringLiteral("pos"), pos());
    ini.setValue(QStringLiteral("LiveMasterFader"), fdrLiveMaster->value());
    ini.setValue(QStringLiteral("PlayMasterFader"), fdrPlayMaster->value());
    for (QSlider* fader : Sliders(frmLive))
        ini.setValue(QStringLiteral("LiveFader%1").arg(IdOf(fader) - 2), fader->value());
    for (QSlider* fader : Sliders(frmPlay))
        ini.setValue(QStringLiteral("PlayFader%1").arg(IdOf(fader) - 50), fader->value());
    ini.endGroup();
}

void SimDlg::OnBtnDown()
{
    const int id = IdOf(sender());
    if (id == cNoKey)
        return;
    int& held = HeldKey();
    // Only the first key pressed with Shift is held, and Shift must be the only modifier: with
    // Ctrl and Shift together the key acts as a normal one.
    if (held == cNoKey && QApplication::keyboardModifiers() == Qt::ShiftModifier)
        held = id;
    gHwApi.OnButtonDown(id);
}

void SimDlg::OnBtnUp()
{
    const int id = IdOf(sender());
    if (id == cNoKey)
        return;
    int& held = HeldKey();
    if (held == cNoKey) {
        gHwApi.OnButtonUp(id);
    } else if (held != id) {
        // Shift-click on Pg, then a click on Play 3: Pg goes down and its release is swallowed;
        // Play 3 goes down, and its release sends up for Play 3 and then for Pg. The held key goes
        // up last, so the pair is still complete when the second one is released.
        gHwApi.OnButtonUp(id);
        gHwApi.OnButtonUp(held);
        held = cNoKey;
    }
    // The held key's own release keeps it down.
}

void SimDlg::OnFaderMove(int value)
{
    // The slider is known only from sender(), so this slot works only when called through a
    // signal.
    SendFader(IdOf(sender()), value);
}

void SimDlg::OnKz4Connect(int status)
{
    // Each status other than 3 frees the sliders. While the surface is connected they are disabled
    // and merely follow its faders.
    const bool free = status != cStatusConnected;
    for (QSlider* fader : mFaders)
        fader->setEnabled(free);
}

void SimDlg::OnBtnWing1()
{
    CreateWingSims();
    // The button toggles the window, and its LED follows the window's visibility.
    const bool show = !gSimWing1->isVisible();
    gSimWing1->setVisible(show);
    btnWing1->setLedState(show);
}

void SimDlg::OnBtnWing2()
{
    CreateWingSims();
    if (gSimWing2->isVisible()) {
        btnWing2->setLedState(false);
        gSimWing2->hide();
    } else if (WingCtrl::GetInstance()->IsConnected(WingCtrl::eWingSlot1)) {
        btnWing2->setLedState(true);
        gSimWing2->show();
    } else {
        OnBtnWing1();
    }
}

void SimDlg::OnSetLiveToFull()
{
    SetFaders(frmLive, cFaderMax);
    // The wing windows do not exist until CreateWingSims has run, so each is tested separately.
    if (gSimWing1)
        gSimWing1->SetLiveToFull();
    if (gSimWing2)
        gSimWing2->SetLiveToFull();
}

void SimDlg::OnClearLive()
{
    SetFaders(frmLive, 0);
    if (gSimWing1)
        gSimWing1->ClearLive();
    if (gSimWing2)
        gSimWing2->ClearLive();
}

void SimDlg::OnClearPlay()
{
    SetFaders(frmPlay, 0);
    if (gSimWing1)
        gSimWing1->ClearPlay();
    if (gSimWing2)
        gSimWing2->ClearPlay();
}

void SimDlg::OnPowerOff()
{
    // The flag is not cleared again in this class, so the power-fail save and the reboot timer are
    // started once per window.
    if (mPoweredOff)
        return;
    mPoweredOff = true;
    // As when the supply fails: the show's power-fail save and the
    // simulators' settings. The boards' USB port is not switched here.
    emit gHwApi.PowerFail();
    if (sConsoleWindow)
        sConsoleWindow->hide();
    // Blocks all input to this window, including the power button; the refresh timer goes on
    // running.
    setEnabled(false);
    if (gSimWing1)
        gSimWing1->hide();
    if (gSimWing2)
        gSimWing2->hide();
    lblPowerOff->show();
    // HwApi::Reset follows after cRebootDelayMs, one second later.
    mRebootTimer->Start();
    setWindowTitle(QStringLiteral("Tessra Hardware Simulator - console powered off"));
}

void SimDlg::OnLiveHwFaderMove(BYTE liveCh, WORD level)
{
    // Channels count from 0, so channel 0 belongs to the slider with id 2.
    MirrorLevel(this, liveCh + 2, level);
}

void SimDlg::OnPlayHwFaderMove(BYTE playCh, WORD level)
{
    MirrorLevel(this, playCh + 50, level);
}

void SimDlg::OnContact()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button)
        return;
    // Checkable: pressed in is a closed contact.
    Triggers::GetInstance()->OnTarvoGpio(button->property("Number").toInt(), button->isChecked());
}

void SimDlg::OnTarvoLedFlash(WORD pattern)
{
    // Bit n of the pattern is the state during step n. Pattern 5, binary 101, lights the LEDs in
    // steps 0 and 2 and leaves them dark in the other eight. Only bits 0 to 9 are ever shown.
    mLedPattern = pattern;
    mFlashStep = 0;
    // A new pattern replaces a running one: without this the old timer would go on and advance the
    // steps too fast.
    if (mFlashTimerId != -1)
        killTimer(mFlashTimerId);
    mFlashTimerId = -1;
    // A pattern of 0 needs no timer; the single FlashStep below draws the LEDs dark.
    if (pattern != 0)
        mFlashTimerId = startTimer(cFlashMs, Qt::CoarseTimer);
    else
        FlashStep();
}

// Draws the present step on all four LEDs and moves on to the next, wrapping from 9 to 0. Each
// call advances the pattern, whether it comes from the timer or from showEvent.
void SimDlg::FlashStep()
{
    const bool on = (mLedPattern >> mFlashStep) & 1;
    mFlashStep = static_cast<BYTE>((mFlashStep + 1) % cFlashSteps);
    QPixmap image(15, 15);
    image.fill(QColor(35, 31, 32));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::darkGray);
    painter.setBrush(on ? QBrush(Qt::red) : QBrush(Qt::NoBrush));
    painter.drawEllipse(QRect(0, 0, 14, 14));
    // The painter has to let go of the pixmap before the labels take it over.
    painter.end();
    for (QLabel* led : TarvoLed)
        led->setPixmap(image);
}

void SimDlg::UpdateLeds()
{
    bool leds[eNumLeds];
    gHwApi.GetLeds(leds);
    // Stops at eLedHelp, although GetLeds is given room for eNumLeds; numbers without a button
    // here come back null from LedButton and are skipped.
    for (int led = 0; led <= eLedHelp; ++led) {
        if (SimLedBtn* button = LedButton(led))
            button->setLedState(leds[led]);
    }
}

// Maps an LED number to its key: 0 to 23 are the live keys and 48 to 57 the playbacks, so 50 gives
// btnPlay[2], the key of playback 3. The caller must expect null for the others.
SimLedBtn* SimDlg::LedButton(int led) const
{
    if (led >= 0 && led < 24)
        return btnLive[led];
    if (led >= 48 && led < 58)
        return btnPlay[led - 48];
    switch (led) {
    case 78:
        return btnSelect;
    case 79:
        return btnRecord;
    case 82:
        return btnUndo;
    case 83:
        return btnHelp;
    default:
        return nullptr;
    }
}

void SimDlg::timerEvent(QTimerEvent* event)
{
    // The window starts just two timers itself, so an id that is not the refresh timer's is taken
    // for the flash timer.
    if (event->timerId() != mRefreshTimerId) {
        FlashStep();
        return;
    }
    Refresh();
}

void SimDlg::Refresh()
{
    if (isVisible()) {
        for (LiveWidget* tile : mLiveTiles) {
            if (tile)
                tile->Refresh();
        }
        for (DmxViewWidget* cell : mDmxCells) {
            if (cell)
                cell->Refresh();
        }
        UpdateLeds();
        // HwApi reports only changes, so this costs nothing while no fader
        // moves, and brings the faders back after the surface went away.
        for (QSlider* fader : mFaders)
            SendFader(IdOf(fader), fader->value());
    }
    const WingCtrl* wings = WingCtrl::GetInstance();
    // A wing can lose its slot without its button being pressed here, so the LED is switched off
    // from the slot's state. It is switched on only by the button handlers.
    if (!wings->IsConnected(WingCtrl::eWingSlot1))
        btnWing1->setLedState(false);
    if (!wings->IsConnected(WingCtrl::eWingSlot2))
        btnWing2->setLedState(false);
}

void SimDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    PlaceTiles(this, mLiveTiles, 24, 0);
    // Runs on every show; UniqueConnection keeps SaveIni from being called once for each time the
    // window was opened.
    connect(&gHwApi, &HwApi::PowerFail, this, &SimDlg::SaveIni, Qt::UniqueConnection);
    CreateWingSims();
    // A show event can arrive without a hide before it. The test keeps a second timer from
    // starting and the viewer from being counted twice.
    if (mRefreshTimerId == -1) {
        mRefreshTimerId = startTimer(cRefreshMs, Qt::CoarseTimer);
        gHwApi.AddLedViewer();
    }
    // The LED labels have no picture until FlashStep has run, and without a flashing pattern no
    // timer would draw one.
    FlashStep();
}

void SimDlg::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Undoes what showEvent registered, so that a hidden window takes no LED updates. The flash
    // timer is left running and the pattern goes on.
    if (mRefreshTimerId != -1) {
        killTimer(mRefreshTimerId);
        gHwApi.RemoveLedViewer();
    }
    mRefreshTimerId = -1;
}
