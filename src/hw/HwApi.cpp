#include "HwApi.h"

#include "Gpio.h"
#include "LinkProfile.h"
#include "LogMsg.h"
#include "OrvDevice.h"
#include "Platform.h"
#include "WingCtrl.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimerEvent>

#include <cstdlib>

#ifndef TESSRA_TEST_LINK
#include "FirmwareUpdate.h"
#endif

static_assert(int(eNumLeds) == cNumLogicalLeds, "HwApi and the devices count the LEDs alike");

namespace
{
// Fader ids.
const int cFaderPlayMaster = 0;
const int cFaderLiveMaster = 1;
const int cFaderLiveFirst = 2;
const int cFaderLiveLast = 49;
const int cFaderPlayFirst = 50;
const int cFaderPlayLast = 79;

// Blinking: lit for cBlinkLitTicks of every cBlinkPeriod ticks.
const quint32 cBlinkPeriod = 10;
const quint32 cBlinkLitTicks = 4;

// A level as readers see it: the unknown mark counts as 0.
int Known(WORD level)
{
    return level == HwApi::cUnknownLevel ? 0 : level;
}

// A master's first report after a reset carries its difference from the
// unknown mark, not its level: "level equals difference" means that the
// master has just left 0, and a reconnect with the master up must not read
// as that.
int MasterPrevious(WORD stored, int known)
{
    return stored == HwApi::cUnknownLevel ? int(HwApi::cUnknownLevel) : known;
}

// Calls action for the device of every connected wing.
template <typename Action>
void ForConnectedWings(Action action)
{
    for (int wing = 0; wing < WingCtrl::cMaxNumWings; ++wing) {
        if (OrvDevice* device = WingCtrl::GetInstance()->GetWing(wing))
            action(device);
    }
}
}

HwApi::HwApi()
{
    // A global object starts with every level at zero.
    for (auto& level : mLiveLevel)
        level = 0;
    for (auto& level : mPlayLevel)
        level = 0;
    for (auto& level : mChangeRef)
        level = 0;
    RegisterSharedMetaTypes();
}

HwApi::~HwApi()
{
    if (mTimerId != -1)
        killTimer(mTimerId);
    mTimerId = -1;
    // The wing slots may already be gone at process exit; the wing devices
    // stop in their own destructors.
    gKz4.Stop();
}

void HwApi::Init()
{
    // The board's GPIO is mapped here, when the hardware starts, and never
    // from the global object's constructor.
    gpioInit();
    mStarted = true;
    // The marker is watched whether the timer runs or not: a tick then
    // costs the GPIO read alone, no look at the file system.
    WatchMarker(true);
    UpdateTimer();
    ResetFaders();
    connect(&gKz4, SIGNAL(ConnectionStatus(int)), this, SLOT(ResetFaders()), Qt::UniqueConnection);
    // A port opened or closed starts or rests the timer.
    for (OrvDevice* device : {&gKz4, &gWingA, &gWingB})
        connect(device, SIGNAL(ConnectionStatus(int)), this, SLOT(UpdateTimer()), Qt::UniqueConnection);
    gKz4.start();
}

bool HwApi::TimerNeeded() const
{
    if (mPowerFailReported || mLedViewers > 0 || gpioRead(cPowerFailPin) != -1)
        return true;
    bool connected = gKz4.mConnected || gWingA.mConnected || gWingB.mConnected;
    ForConnectedWings([&connected](OrvDevice* device) { connected = connected || device->mConnected; });
    return connected;
}

void HwApi::UpdateTimer()
{
    if (!mStarted)
        return;
    const bool needed = TimerNeeded();
    if (needed && mTimerId == -1)
        mTimerId = startTimer(cTimerMs, Qt::CoarseTimer);
    else if (!needed && mTimerId != -1) {
        killTimer(mTimerId);
        mTimerId = -1;
    }
}

void HwApi::WatchMarker(bool on)
{
    if (!on) {
        if (mMarkerWatch && !mMarkerWatch->directories().isEmpty())
            mMarkerWatch->removePaths(mMarkerWatch->directories());
        mMarkerWatched = false;
        return;
    }
    const QString marker = Platform::Get().PowerFailMarkerPath();
    const QString folder = QFileInfo(marker).absolutePath();
    if (mMarkerWatch == nullptr) {
        mMarkerWatch = new QFileSystemWatcher(this);
        connect(mMarkerWatch, &QFileSystemWatcher::directoryChanged, this, [this] {
            // Only an appearing marker counts: the removal of a marker, or
            // any other file of the folder, is no check of the power.
            if (QFile::exists(Platform::Get().PowerFailMarkerPath()))
                CheckPower();
        });
    }
    const QStringList watched = mMarkerWatch->directories();
    if (!watched.contains(folder)) {
        if (!watched.isEmpty())
            mMarkerWatch->removePaths(watched);
        mMarkerWatch->addPath(folder);
    }
    // A folder that cannot be watched leaves the marker to the tick.
    mMarkerWatched = mMarkerWatch->directories().contains(folder);
    // One that came before the watch.
    if (QFile::exists(marker))
        CheckPower();
}

void HwApi::AddLedViewer()
{
    ++mLedViewers;
    UpdateTimer();
}

void HwApi::RemoveLedViewer()
{
    if (mLedViewers > 0)
        --mLedViewers;
    UpdateTimer();
}

void HwApi::Suspend()
{
    gKz4.Suspend();
    ForConnectedWings([](OrvDevice* device) { device->Suspend(); });
}

void HwApi::Resume()
{
    gKz4.Resume();
    ForConnectedWings([](OrvDevice* device) { device->Resume(); });
}

void HwApi::Close()
{
    mStarted = false;
    WatchMarker(false);
    if (mTimerId != -1)
        killTimer(mTimerId);
    mTimerId = -1;
    gKz4.Stop();
    ForConnectedWings([](OrvDevice* device) { device->Stop(); });
    // A wing thread still looking for its board holds no slot, yet it must
    // stop too: left running, it would use the wing table after the program
    // has destroyed it at exit.
    gWingA.Stop();
    gWingB.Stop();
}

void HwApi::OnButtonDown(int id)
{
    if (id >= eKeyLiveFirst && id <= eKeyLiveFirst - 1 + NumLiveChannels()) {
        emit LiveBtnDown(BYTE(id - eKeyLiveFirst));
    } else if (id >= eKeyPlayFirst && id <= eKeyPlayFirst - 1 + NumPlaybacks()) {
        emit PlayBtnDown(BYTE(id - eKeyPlayFirst));
    } else if (id == eKeyNav) {
        mNavHeld = true;
        emit NavBtnDown();
    } else if (id == eKeyRecord) {
        emit RecordBtnDown();
    } else if (id == eKeyPage) {
        emit PageBtnDown(eSurface);
    } else if (id == eKeyUndo) {
        emit UndoBtnDown();
    } else if (id == eKeySelect) {
        emit SelectBtnDown();
    } else if (id >= eKeySoftFirst && id <= eKeySoftLast) {
        emit SoftBtnDown(BYTE(id - eKeySoftFirst));
    } else if (id == eKeyWing1View) {
        emit WingViewButton(eWing1, true);
    } else if (id == eKeyWing1Page) {
        emit PageBtnDown(eWing1);
    } else if (id == eKeyWing2View) {
        emit WingViewButton(eWing2, true);
    } else if (id == eKeyWing2Page) {
        emit PageBtnDown(eWing2);
    }
    // HELP, and live or playback keys beyond the capacity: only BtnDown.
    emit BtnDown(id);
}

void HwApi::OnButtonUp(int id)
{
    // Releases are passed on whatever the capacity, so that a key held while
    // its wing went away is still released.
    if (id >= eKeyLiveFirst && id <= eKeyLiveLast) {
        emit LiveBtnUp(BYTE(id - eKeyLiveFirst));
    } else if (id >= eKeyPlayFirst && id <= eKeyPlayLast) {
        emit PlayBtnUp(BYTE(id - eKeyPlayFirst));
    } else if (id == eKeyNav) {
        mNavHeld = false;
        emit NavBtnUp();
    } else if (id == eKeyRecord) {
        emit RecordBtnUp();
    } else if (id == eKeyPage) {
        emit PageBtnUp(eSurface);
    } else if (id == eKeyUndo) {
        emit UndoBtnUp();
    } else if (id == eKeySelect) {
        emit SelectBtnUp();
    } else if (id >= eKeySoftFirst && id <= eKeySoftLast) {
        emit SoftBtnUp(BYTE(id - eKeySoftFirst));
    } else if (id == eKeyWing1View) {
        emit WingViewButton(eWing1, false);
    } else if (id == eKeyWing1Page) {
        emit PageBtnUp(eWing1);
    } else if (id == eKeyWing2View) {
        emit WingViewButton(eWing2, false);
    } else if (id == eKeyWing2Page) {
        emit PageBtnUp(eWing2);
    }
    emit BtnUp(id);
}

bool HwApi::TakeMove(std::atomic<WORD>& stored, WORD level, int& previous)
{
    const WORD last = stored.load(std::memory_order_relaxed);
    previous = Known(last);
    // The first report after a reset always goes out: the position is news,
    // whatever it is.
    const bool end = LinkProfile::cReportFaderEnds && ((level == 0 && last != 0) || (level == 65535 && last != 65535));
    const bool report = last == cUnknownLevel || std::abs(int(level) - int(last)) >= cMoveStep || end;
    if (report)
        stored.store(level, std::memory_order_relaxed);
    return report;
}

void HwApi::OnFaderMove(int id, int raw)
{
    if (id < 0 || id >= cNumFaderIds)
        return;
    const WORD level = WORD((raw & 0xFFF) * 65535 / 4095);

    const WORD reference = mChangeRef[id].load(std::memory_order_relaxed);
    if (std::abs(int(level) - int(reference)) >= cChangeStep || (level == 0 && reference != 0)) {
        mChangeRef[id].store(level, std::memory_order_relaxed);
        emit FaderChange(BYTE(id), level);
    }

    int previous = 0;
    if (id >= cFaderLiveFirst && id <= cFaderLiveLast) {
        if (TakeMove(mLiveLevel[id - cFaderLiveFirst], level, previous)) {
#ifdef TESSRA_TEST_LINK
            emit LiveFaderMove(BYTE(id - cFaderLiveFirst), level, int(level) - previous);
#else
            emit LiveFaderMove(BYTE(id - cFaderLiveFirst), level);
#endif
        }
    } else if (id >= cFaderPlayFirst && id <= cFaderPlayLast) {
        if (TakeMove(mPlayLevel[id - cFaderPlayFirst], level, previous)) {
#ifdef TESSRA_TEST_LINK
            emit PlayFaderMove(BYTE(id - cFaderPlayFirst), level, int(level) - previous);
#else
            emit PlayFaderMove(BYTE(id - cFaderPlayFirst), level);
#endif
        }
    } else if (id == cFaderLiveMaster) {
        const WORD mark = mLiveMaster.load(std::memory_order_relaxed);
        if (TakeMove(mLiveMaster, level, previous))
            emit LiveMasterMove(level, int(level) - MasterPrevious(mark, previous));
    } else if (id == cFaderPlayMaster) {
        const WORD mark = mPlayMaster.load(std::memory_order_relaxed);
        if (TakeMove(mPlayMaster, level, previous))
            emit PlayMasterMove(level, int(level) - MasterPrevious(mark, previous));
    }
}

void HwApi::OnTouch(const T_TouchEvent& tev)
{
    emit TouchEvent(tev);
}

int HwApi::GetFaderPos(int id)
{
    const WingCtrl* wings = WingCtrl::GetInstance();
    if (id == cFaderPlayMaster)
        return Known(mPlayMaster);
    if (id == cFaderLiveMaster)
        return Known(mLiveMaster);
    if (id >= cFaderLiveFirst && id <= cFaderLiveLast) {
        const int channel = id - cFaderLiveFirst;
        if ((channel >= 24 && channel < 36 && !wings->IsConnected(WingCtrl::eWingSlot1)) ||
            (channel >= 36 && !wings->IsConnected(WingCtrl::eWingSlot2)))
            return 0;
        return Known(mLiveLevel[channel]);
    }
    if (id >= cFaderPlayFirst && id <= cFaderPlayLast) {
        const int slot = id - cFaderPlayFirst;
        if ((slot >= 10 && slot < 20 && !wings->IsConnected(WingCtrl::eWingSlot1)) ||
            (slot >= 20 && !wings->IsConnected(WingCtrl::eWingSlot2)))
            return 0;
        return Known(mPlayLevel[slot]);
    }
    return 0;
}

void HwApi::SnapFaderLevels()
{
    mChangeRef[cFaderLiveMaster] = mLiveMaster.load();
    mChangeRef[cFaderPlayMaster] = mPlayMaster.load();
    const int liveChannels = NumLiveChannels();
    for (int channel = 0; channel < liveChannels; ++channel)
        mChangeRef[cFaderLiveFirst + channel] = mLiveLevel[channel].load();
    for (int slot = 0; slot < 10; ++slot)
        mChangeRef[cFaderPlayFirst + slot] = mPlayLevel[slot].load();
}

void HwApi::ResetFaders()
{
    for (auto& level : mLiveLevel)
        level = cUnknownLevel;
    for (auto& level : mPlayLevel)
        level = cUnknownLevel;
    mLiveMaster = cUnknownLevel;
    mPlayMaster = cUnknownLevel;
    for (auto& level : mChangeRef)
        level = cUnknownLevel;
    mNavHeld = false;
    emit FadersForgotten();
}

void HwApi::SetLed(E_Leds led, bool on)
{
    if (led >= 0 && led < eNumLeds)
        mLeds[led] = on;
}

void HwApi::SetLiveLeds(const QByteArray& channels, bool on)
{
    const int capacity = NumLiveChannels();
    for (const char channel : channels) {
        if (BYTE(channel) < capacity)
            mLeds[eLedLiveFirst + BYTE(channel)] = on;
    }
}

void HwApi::SetPlayLeds(const QByteArray& playbacks)
{
    const int capacity = NumPlaybacks();
    for (int slot = 0; slot < capacity; ++slot)
        mLeds[eLedPlayFirst + slot] = playbacks.contains(char(slot));
}

void HwApi::SetBlink(int led, bool blink)
{
    mBlinkLeds.removeAll(E_Leds(led));
    if (blink)
        mBlinkLeds.append(E_Leds(led));
}

void HwApi::SetLiveLedsBlink(const QByteArray& channels)
{
    const int capacity = NumLiveChannels();
    for (int channel = 0; channel < capacity; ++channel)
        SetBlink(eLedLiveFirst + channel, channels.contains(char(channel)));
}

void HwApi::SetPlayLedsBlink(const QByteArray& playbacks)
{
    const int capacity = NumPlaybacks();
    for (int slot = 0; slot < capacity; ++slot)
        SetBlink(eLedPlayFirst + slot, playbacks.contains(char(slot)));
}

void HwApi::GetLeds(bool out[eNumLeds]) const
{
    for (int led = 0; led < eNumLeds; ++led)
        out[led] = mLeds[led];
    for (const E_Leds led : mBlinkLeds)
        out[led] = mBlinkOn;
}

void HwApi::SetLeds(const QList<E_Leds>& leds, bool on)
{
    for (const E_Leds led : leds)
        SetLed(led, on);
}

bool HwApi::GetLedState(E_Leds led) const
{
    return led >= 0 && led < eNumLeds && mLeds[led];
}

void HwApi::timerEvent(QTimerEvent* event)
{
    // Other timers of the object are not ours to serve.
    if (event != nullptr && event->timerId() != mTimerId)
        return;
    if (mMarkerWatched)
        ReportPower(gpioRead(cPowerFailPin) == 1);
    else
        CheckPower();

    bool image[eNumLeds];
    if (mAllLedsOff) {
        // The boards go dark but for NAV, and the blink phase stands still.
        for (bool& led : image)
            led = false;
        image[eLedNav] = true;
    } else {
        ++mTickCount;
        mBlinkOn = mTickCount % cBlinkPeriod < cBlinkLitTicks;
        GetLeds(image);
    }

    gKz4.UpdateLeds(image);
    ForConnectedWings([&image](OrvDevice* device) { device->UpdateLeds(image); });
    UpdateTimer();
}

void HwApi::CheckPower()
{
    // No GPIO (-1) counts as a good supply: then only the marker file can
    // signal a failure.
    bool failed = gpioRead(cPowerFailPin) == 1;
    const QString marker = Platform::Get().PowerFailMarkerPath();
    if (QFile::exists(marker)) {
        QFile::remove(marker);  // a marker counts once
        failed = true;
    }
    ReportPower(failed);
}

void HwApi::ReportPower(bool failed)
{
    if (failed) {
        mHysteresisCount = 0;
        if (!mPowerFailReported) {
            // Set first: the power-fail save runs inside the signal and may
            // come back here; nothing is reported twice.
            mPowerFailReported = true;
            UsbOnOff(false);
            emit PowerFail();
            LogMsg("Power fail condition detected");
            UpdateTimer();  // the recovery is counted in ticks
        }
    } else if (mPowerFailReported) {
        if (mHysteresisCount < cPowerGoodChecks) {
            ++mHysteresisCount;
        } else {
            mHysteresisCount = 0;
            mPowerFailReported = false;
            emit PowerGood();
            LogMsg("Power fail condition gone");
            UsbOnOff(true);
        }
    }
}

void HwApi::UsbOnOff(bool on)
{
    // The test program leaves the USB port, the card and the network alone.
    if constexpr (!LinkProfile::cSwitchUsb)
        return;
    Platform& platform = Platform::Get();
    const QString script = QStringLiteral("tessra_script.sh");
    if (!on) {
        platform.RunScript(E_HostAction::Usb, QStringLiteral("echo 1-1 > /sys/bus/usb/drivers/usb/unbind\n"), script);
        return;
    }
    platform.RunScript(E_HostAction::Usb, QStringLiteral("echo 1-1 > /sys/bus/usb/drivers/usb/bind\nsleep 1\n"), script);
    platform.RunScript(E_HostAction::Mount,
                       QStringLiteral("mount /dev/mmcblk0p1 -o sync %1\n").arg(platform.CardMountPoint()), script);
    emit ReconfigureNetwork();
}

void HwApi::SetBacklight(BYTE level, bool on)
{
    gKz4.SetBacklight(level, on);
}

#ifndef TESSRA_TEST_LINK
void HwApi::Reset()
{
    const int result = Platform::Get().RunScript(E_HostAction::Reboot, QStringLiteral("reboot -f\n"),
                                                 QStringLiteral("rebooter.sh"));
    LogMsg(QStringLiteral("Reboot did not happen (%1)").arg(result));
}

bool HwApi::UpdateFirmware(const QString& archive, std::unique_ptr<QProcess>* process, QString* why)
{
    process->reset();
    FirmwareUpdate update;
    if (!update.Prepare(archive, why))
        return false;
    // The surface and the connected wings stop talking to their boards while
    // the update runs; an update that does not start gives them back.
    Suspend();
    if (!update.Start(process, why)) {
        Resume();
        mFirmwareFolder.clear();
        return false;
    }
    mFirmwareFolder = update.Folder();
    return true;
}
#endif
