/*
 * Simulates the two wings, each in a window with twelve live channels, ten playbacks and the View
 * and Page keys. Both windows are built from the same form; the constructor then renumbers names,
 * ids and labels for its wing, and the later lookups rely on that numbering. Key and fader signals
 * go to gHwApi, while fader reports and LED states come back from it and are shown on the widgets
 * with the matching id or name. A 40 ms timer, which runs from show to hide, drives the tiles,
 * cells and LEDs. Positions are kept in the shared settings file, one group per wing.
 */
#include "SimWingDlg.h"

#include "DmxViewWidget.h"
#include "HwApi.h"
#include "LiveWidget.h"
#include "OrvDevice.h"
#include "SimLedBtn.h"
#include "SimShared.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QSlider>
#include <QThread>
#include <QTimerEvent>

using namespace SimShared;

SimWingDlg* gSimWing1 = nullptr;
SimWingDlg* gSimWing2 = nullptr;

namespace
{
const int cRefreshMs = 40;
const int cShowSettleMs = 100;
// Left edges of the twelve DMX cells. A cell is 32 wide, so neighbours are at most one pixel
// apart.
const int cCellX[12] = {11, 44, 77, 110, 142, 175, 208, 241, 274, 307, 340, 372};

SimLedBtn* NewKey(QWidget* parent, const QString& name)
{
    SimLedBtn* key = NewLedBtn(parent, name);
    key->setMinimumSize(27, 27);
    return key;
}

}

// Fills in only the pointers that are null, so repeated calls keep the existing windows. The
// windows have no parent to delete them. Nothing is shown here, yet the constructors already
// restore the faders and report them.
void CreateWingSims()
{
    if (!gSimWing1)
        gSimWing1 = new SimWingDlg(1, nullptr);
    if (!gSimWing2)
        gSimWing2 = new SimWingDlg(2, nullptr);
}

// Any wing number but 1 is taken as 2. The other initialisers read mWing, so it has to be declared
// before those members in the class. Channel and playback numbers count from 1, LED numbers are
// indexes into the LED array: wing 1 starts at channel 25 and LED 24, wing 2 at channel 37 and LED
// 36.
SimWingDlg::SimWingDlg(int wing, QWidget* parent)
    : QDialog(parent)
    , mWing(wing == 1 ? 1 : 2)
    , mFirstLiveChannel(mWing == 1 ? 25 : 37)
    , mFirstPlayback(mWing == 1 ? 11 : 21)
    , mFirstLiveLed(mWing == 1 ? 24 : 36)
    , mFirstPlayLed(mWing == 1 ? 58 : 68)
    , mDevice(mWing == 1 ? &gWingA : &gWingB)
{
    setStyleSheet(QStringLiteral("font-size: 8pt"));
    BuildForm();
    setWindowTitle(QStringLiteral("Tessra Wing %1 Simulator").arg(mWing));

    btnViewW->setProperty("id", mWing == 1 ? HwApi::eKeyWing1View : HwApi::eKeyWing2View);
    btnPageW->setProperty("id", mWing == 1 ? HwApi::eKeyWing1Page : HwApi::eKeyWing2Page);

    for (int k = 25; k <= 36; ++k) {
        // The cells are named dmx25 to dmx36 in both windows; only the zero-based channel differs.
        // dmx25 shows 24 on wing 1 and 36 on wing 2.
        DmxViewWidget* cell = findChild<DmxViewWidget*>(QStringLiteral("dmx") + TwoDigits(k));
        mDmxCells[k - 25] = cell;
        if (cell)
            cell->SetChannel(static_cast<BYTE>(mFirstLiveChannel - 1 + (k - 25)));
    }

    // The form's number is read from the name before the name is replaced, so this may run only
    // once per window. For wing 2, btnLive1 gives c = 37 - 2 + 1 = 36 and becomes btnLive37.
    const QList<QPushButton*> liveKeys = frmLive->findChildren<QPushButton*>();
    for (QPushButton* key : liveKeys) {
        const int c = mFirstLiveChannel - 2 + NumberAfter(key->objectName(), QStringLiteral("btnLive"));
        key->setProperty("id", HwApi::eKeyLiveFirst + c);
        key->setObjectName(QStringLiteral("btnLive%1").arg(c + 1));
    }
    const QList<QSlider*> liveFaders = frmLive->findChildren<QSlider*>();
    for (QSlider* fader : liveFaders) {
        const int c = mFirstLiveChannel - 2 + NumberAfter(fader->objectName(), QStringLiteral("fdrLive"));
        // Live fader ids are the zero-based channel plus 2: 26 to 37 on wing 1, 38 to 49 on wing
        // 2. The settings keys and the mirroring count on this offset.
        fader->setProperty("id", 2 + c);
        fader->setObjectName(QStringLiteral("fdrLive%1").arg(c + 1));
        fader->setStyleSheet(QLatin1String(cLiveFaderStyle));
    }
    const QList<QPushButton*> playKeys = frmPlay->findChildren<QPushButton*>();
    for (QPushButton* key : playKeys) {
        if (!key->objectName().startsWith(QStringLiteral("btnPlay")))
            continue;
        const int q = mFirstPlayback - 2 + NumberAfter(key->objectName(), QStringLiteral("btnPlay"));
        key->setProperty("id", HwApi::eKeyPlayFirst + q);
        key->setObjectName(QStringLiteral("btnPlay%1").arg(q + 1));
    }
    const QList<QSlider*> playFaders = frmPlay->findChildren<QSlider*>();
    for (QSlider* fader : playFaders) {
        const int q = mFirstPlayback - 2 + NumberAfter(fader->objectName(), QStringLiteral("fdrPlay"));
        // Playback fader ids are the zero-based playback plus 50: 60 to 69 on wing 1, 70 to 79 on
        // wing 2.
        fader->setProperty("id", 50 + q);
        fader->setObjectName(QStringLiteral("fdrPlay%1").arg(q + 1));
        fader->setStyleSheet(QLatin1String(cPlayFaderStyle));
    }

    // VIEW acts while held, as on the board; the other keys go down and up
    // together when the click completes.
    const QList<QPushButton*> keys = findChildren<QPushButton*>();
    for (QPushButton* key : keys) {
        if (key == btnViewW) {
            connect(key, &QPushButton::pressed, this, &SimWingDlg::OnBtnDown);
            connect(key, &QPushButton::released, this, &SimWingDlg::OnBtnUp);
        } else {
            connect(key, &QPushButton::clicked, this, &SimWingDlg::OnBtnClick);
        }
    }

    // BuildForm writes wing 1's numbers, 25 to 36 and 11 to 20. The label names stay 01 and up on
    // both wings, so they can still be found here.
    if (mWing == 2) {
        for (int n = 1; n <= 12; ++n) {
            if (auto* label = findChild<QLabel*>(QStringLiteral("lblLive") + TwoDigits(n)))
                label->setText(QString::number(36 + n));
        }
        for (int p = 1; p <= 10; ++p) {
            if (auto* label = findChild<QLabel*>(QStringLiteral("lblPlay") + TwoDigits(p)))
                label->setText(QString::number(20 + p));
        }
    }

    // Needs the final fader ids, which form the settings keys, and mDevice for the guard in
    // SendFader. The mirror slots are connected afterwards, so the restored positions are not
    // mirrored back while loading.
    LoadIni();

    connect(mDevice, &OrvDevice::ConnectionStatus, this, &SimWingDlg::OnKz4WConnect);
    connect(&gHwApi, &HwApi::PowerFail, this, &SimWingDlg::SaveIni);
    connect(&gHwApi, &HwApi::LiveFaderMove, this, &SimWingDlg::OnLiveHwFaderMove);
    connect(&gHwApi, &HwApi::PlayFaderMove, this, &SimWingDlg::OnPlayHwFaderMove);
}

SimWingDlg::~SimWingDlg()
{
    // A window destroyed while shown gets no hideEvent of this class, since the base destructor
    // runs after this part is gone. The timer and the LED viewer are therefore released here.
    if (mTimerId != -1) {
        killTimer(mTimerId);
        gHwApi.RemoveLedViewer();
    }
    mTimerId = -1;
    SaveIni();
}

// Creates the widgets with form numbers from 1, which the constructor reads back out of the names.
// It must therefore run before any lookup or renumbering.
void SimWingDlg::BuildForm()
{
    setObjectName(QStringLiteral("SimWingDlg"));
    QFont formFont = font();
    formFont.setPointSize(8);
    setFont(formFont);
    setFixedSize(420, 608);

    for (int n = 1; n <= 12; ++n) {
        auto* tile = new LiveWidget(this);
        tile->setObjectName(QStringLiteral("live") + TwoDigits(n));
        tile->setGeometry(12 + 33 * (n - 1), 4, 32, 32);
        auto* cell = new DmxViewWidget(this);
        cell->setObjectName(QStringLiteral("dmx") + TwoDigits(24 + n));
        cell->setGeometry(cCellX[n - 1], 50, 32, 34);
    }

    frmLive = NewLiveFrame(this, QRect(6, 90, 401, 241));
    auto* gridLayout = new QGridLayout(frmLive);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    for (int n = 1; n <= 12; ++n) {
        gridLayout->addWidget(NewFader(frmLive, QStringLiteral("fdrLive%1").arg(n)), 0, n - 1, Qt::AlignHCenter);
        gridLayout->addWidget(
            NewLabel(frmLive, QStringLiteral("lblLive") + TwoDigits(n), QString::number(24 + n), true), 1, n - 1);
        gridLayout->addWidget(NewKey(frmLive, QStringLiteral("btnLive%1").arg(n)), 2, n - 1);
    }

    frmPlay = new QFrame(this);
    frmPlay->setObjectName(QStringLiteral("frmPlay"));
    frmPlay->setGeometry(5, 370, 321, 231);
    frmPlay->setFrameShape(QFrame::StyledPanel);
    auto* gridLayout4 = new QGridLayout(frmPlay);
    gridLayout4->setObjectName(QStringLiteral("gridLayout_4"));
    for (int p = 1; p <= 10; ++p) {
        QSlider* fader = NewFader(frmPlay, QStringLiteral("fdrPlay%1").arg(p));
        QLabel* label = NewLabel(frmPlay, QStringLiteral("lblPlay") + TwoDigits(p), QString::number(10 + p), true);
        for (QWidget* widget : {static_cast<QWidget*>(fader), static_cast<QWidget*>(label)}) {
            QFont font = widget->font();
            font.setPointSize(10);
            widget->setFont(font);
        }
        gridLayout4->addWidget(fader, 1, p - 1, Qt::AlignHCenter);
        gridLayout4->addWidget(label, 2, p - 1);
        gridLayout4->addWidget(NewKey(frmPlay, QStringLiteral("btnPlay%1").arg(p)), 3, p - 1);
    }

    btnViewW = NewLedBtn(this, QStringLiteral("btnViewW"), QStringLiteral("View"));
    btnViewW->setGeometry(350, 490, 41, 41);
    btnPageW = NewLedBtn(this, QStringLiteral("btnPageW"), QStringLiteral("Page"));
    btnPageW->setGeometry(350, 400, 41, 41);
}

QString SimWingDlg::Group() const
{
    return QStringLiteral("SimWing%1").arg(mWing);
}

// The keys keep wing 1's offsets: fader id 26 reads LiveFader0, and wing 2's first fader, id 38,
// reads LiveFader12. SaveIni has to use the same arithmetic. A missing entry gives 0, which emits
// no change on a new fader.
void SimWingDlg::LoadIni()
{
    QSettings ini(IniPath(), QSettings::IniFormat);
    ini.beginGroup(Group());
    move(ini.value(QStringLiteral("pos"), QPoint(400, 0)).toPoint());
    // Connected first: a restored position reaches HwApi at once, even before
    // the window is ever shown.
    const QList<QSlider*> liveFaders = frmLive->findChildren<QSlider*>();
    for (QSlider* fader : liveFaders) {
        connect(fader, &QSlider::valueChanged, this, &SimWingDlg::OnFaderMove);
        fader->setValue(ini.value(QStringLiteral("LiveFader%1").arg(IdOf(fader) - 26), 0).toInt());
    }
    const QList<QSlider*> playFaders = frmPlay->findChildren<QSlider*>();
    for (QSlider* fader : playFaders) {
        connect(fader, &QSlider::valueChanged, this, &SimWingDlg::OnFaderMove);
        fader->setValue(ini.value(QStringLiteral("PlayFader%1").arg(IdOf(fader) - 60), 0).toInt());
    }
    ini.endGroup();
}

// Writes only while the window is visible, so a power failure or destruction with the window
// hidden leaves the stored values as they are.
void SimWingDlg::SaveIni()
{
    if (!isVisible())
        return;
    QSettings ini(IniPath(), QSettings::IniFormat);
    ini.beginGroup(Group());
    ini.setValue(QStringLiteral("pos"), pos());
    const QList<QSlider*> liveFaders = frmLive->findChildren<QSlider*>();
    for (QSlider* fader : liveFaders)
        ini.setValue(QStringLiteral("LiveFader%1").arg(IdOf(fader) - 26), fader->value());
    const QList<QSlider*> playFaders = frmPlay->findChildren<QSlider*>();
    for (QSlider* fader : playFaders)
        ini.setValue(QStringLiteral("PlayFader%1").arg(IdOf(fader) - 60), fader->value());
    ini.endGroup();
}

// Each fader that actually moves emits valueChanged and reaches HwApi through OnFaderMove; those
// already at 0 send nothing.
void SimWingDlg::ClearLive()
{
    SetFaders(frmLive, 0);
}

void SimWingDlg::ClearPlay()
{
    SetFaders(frmPlay, 0);
}

void SimWingDlg::SetLiveToFull()
{
    SetFaders(frmLive, cFaderMax);
}

// User moves, restored positions, mirrored levels and the report on show all pass through here, so
// this one test keeps them from competing with the connected wing.
void SimWingDlg::SendFader(int faderId, int value)
{
    // The real wing owns its faders while its port is open.
    if (mDevice->mConnected)
        return;
    gHwApi.OnFaderMove(faderId, value);
}

// Shift-click on A sends A down and keeps it. A plain click on B then sends B down, B up and A up,
// in that order, so A is down for the whole of B's press. The held key may come from another
// simulator window.
void SimWingDlg::OnBtnClick()
{
    const int id = IdOf(sender());
    if (id == cNoKey)
        return;
    gHwApi.OnButtonDown(id);
    int& held = HeldKey();
    // Shift must be the only modifier. With a key already held, a second Shift-click does not hold
    // another one but completes and releases the first.
    if (held == cNoKey && QApplication::keyboardModifiers() == Qt::ShiftModifier) {
        held = id;
        return;
    }
    gHwApi.OnButtonUp(id);
    if (held != cNoKey) {
        gHwApi.OnButtonUp(held);
        held = cNoKey;
    }
}

void SimWingDlg::OnBtnDown()
{
    const int id = IdOf(sender());
    if (id != cNoKey)
        gHwApi.OnButtonDown(id);
}

void SimWingDlg::OnBtnUp()
{
    const int id = IdOf(sender());
    if (id != cNoKey)
        gHwApi.OnButtonUp(id);
}

void SimWingDlg::OnFaderMove(int value)
{
    SendFader(IdOf(sender()), value);
}

void SimWingDlg::OnKz4WConnect(int)
{
    // The window follows its wing through the fader guard and the mirror;
    // the connection status itself changes nothing here.
}

// Channels arrive zero-based: liveCh 24 becomes id 26, the fader of channel 25. Both wing windows
// get each report, and the one without that id ignores it.
void SimWingDlg::OnLiveHwFaderMove(BYTE liveCh, WORD level)
{
    MirrorLevel(this, liveCh + 2, level);
}

void SimWingDlg::OnPlayHwFaderMove(BYTE playCh, WORD level)
{
    MirrorLevel(this, playCh + 50, level);
}

// Takes one set of LED states and shows this wing's part of it: 24 to 35 and 58 to 67 for wing 1,
// 36 to 47 and 68 to 77 for wing 2, plus the Page and View keys.
void SimWingDlg::UpdateLeds()
{
    bool leds[eNumLeds];
    gHwApi.GetLeds(leds);
    const auto show = [this, &leds](int led) {
        if (SimLedBtn* key = LedButton(led))
            key->setLedState(leds[led]);
    };
    for (int led = mFirstLiveLed; led <= mFirstLiveLed + 11; ++led)
        show(led);
    for (int led = mFirstPlayLed; led <= mFirstPlayLed + 9; ++led)
        show(led);
    show(mWing == 1 ? eLedWing1Slot38 : eLedWing2Slot38);
    show(mWing == 1 ? eLedWing1View : eLedWing2View);
}

// Maps either wing's LED to the key at the same place in this window: LEDs 24 and 36 both give
// btnLive25 on wing 1 and btnLive37 on wing 2. A caller that wants only this wing's LEDs must
// choose them itself, as UpdateLeds does. Other numbers give null.
SimLedBtn* SimWingDlg::LedButton(int led) const
{
    QString name;
    if ((led >= 24 && led <= 35) || (led >= 36 && led <= 47))
        name = QStringLiteral("btnLive%1").arg(mFirstLiveChannel + (led - 24) % 12);
    else if ((led >= 58 && led <= 67) || (led >= 68 && led <= 77))
        name = QStringLiteral("btnPlay%1").arg(mFirstPlayback + (led - 58) % 10);
    else if (led == 84 || led == 89)
        return btnPageW;
    else if (led == 85 || led == 90)
        return btnViewW;
    else
        return nullptr;
    return findChild<SimLedBtn*>(name);
}

void SimWingDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setObjectName(mWing == 1 ? QStringLiteral("Wing1Sim") : QStringLiteral("Wing2Sim"));
    PlaceTiles(this, mLiveTiles, 12, mFirstLiveChannel - 1);
    OnKz4WConnect(3);
    // Blocks the GUI thread, so the window does not repaint or take input during this wait.
    QThread::msleep(cShowSettleMs);
    // Reports all positions, including faders that never emitted a change, such as those restored
    // at 0. SendFader drops them if the wing is connected.
    const QList<QSlider*> faders = findChildren<QSlider*>();
    for (QSlider* fader : faders)
        SendFader(IdOf(fader), fader->value());
    // Show events can repeat, for instance after minimising. The test keeps one timer and one LED
    // viewer per window, which hideEvent or the destructor gives back once.
    if (mTimerId == -1) {
        mTimerId = startTimer(cRefreshMs);
        gHwApi.AddLedViewer();
    }
}

void SimWingDlg::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    setObjectName(QStringLiteral("DisconnectedWingSim"));
    if (mTimerId != -1) {
        killTimer(mTimerId);
        gHwApi.RemoveLedViewer();
    }
    mTimerId = -1;
    // Emitted on the device's behalf, so whatever listens to this wing's status receives 2. This
    // window's own slot does nothing with it.
    emit mDevice->ConnectionStatus(2);
}

void SimWingDlg::closeEvent(QCloseEvent* event)
{
    // Saved before the base class closes the dialog, because SaveIni writes nothing once the
    // window is hidden.
    SaveIni();
    QDialog::closeEvent(event);
}

void SimWingDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == mTimerId)
        Refresh();
}

void SimWingDlg::Refresh()
{
    if (!isVisible())
        return;
    // The tile array is filled by PlaceTiles in showEvent, and an entry stays null where no tile
    // was found.
    for (LiveWidget* tile : mLiveTiles) {
        if (tile)
            tile->Refresh();
    }
    for (DmxViewWidget* cell : mDmxCells) {
        if (cell)
            cell->Refresh();
    }
    UpdateLeds();
}
