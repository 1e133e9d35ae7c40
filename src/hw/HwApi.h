#pragma once

#include "Types.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QProcess;

// The logical LEDs of the surface and the wings. Each board shows only the
// LEDs of its own map: the surface 0..23, 48..57 and 78..83, a type-1 wing
// 24..35, 58..67 and 84..88, a type-2 wing 36..47, 68..77 and 89..93.
enum E_Leds : int
{
    eLedLiveFirst = 0,     // 0..47: live-channel keys of channels 0..47
    eLedPlayFirst = 48,    // 48..77: playback keys of slots 0..29
    eLedSelect = 78,
    eLedRecord = 79,
    eLedPage = 80,
    eLedNav = 81,
    eLedUndo = 82,
    eLedHelp = 83,
    eLedWing1Slot38 = 84,
    eLedWing1View = 85,
    eLedWing1Slot21 = 86,
    eLedWing1Green = 87,
    eLedWing1Blue = 88,
    eLedWing2Slot38 = 89,
    eLedWing2View = 90,
    eLedWing2Slot21 = 91,
    eLedWing2Green = 92,
    eLedWing2Blue = 93,
    eNumLeds = 94
};

// The one facade through which the console sees the control surface and the
// fader wings: keys, faders and touches come in through the handlers (called
// from the device threads, the simulators and on-screen keys) and go out as
// signals on gHwApi; LEDs, power fail and the board scripts go the other way.
class HwApi : public QObject
{
    Q_OBJECT

public:
    // Key ids as the boards and the simulator report them: the fixed keys,
    // and where the live and playback keys of the surface and wings lie.
    enum E_KeyId : int
    {
        eKeyNav = 0,
        eKeyHelp = 1,
        eKeyRecord = 2,
        eKeyPage = 3,
        eKeyUndo = 4,
        eKeySelect = 5,
        eKeySoftFirst = 6,
        eKeySoftLast = 8,
        eKeyLiveFirst = 20,
        eKeyLiveLast = 67,
        eKeyPlayFirst = 100,
        eKeyPlayLast = 129,
        eKeyWing1View = 200,
        eKeyWing1Page = 201,
        eKeyWing2View = 202,
        eKeyWing2Page = 203
    };

    // Fader positions are kept as 16-bit levels; this mark means "not known
    // since the last reset". It is never a level: no 12-bit raw value scales
    // to it, and every query answers 0 for it.
    static constexpr WORD cUnknownLevel = 0x66DD;
    static constexpr int cNumFaderIds = 80;
    static constexpr int cNumLiveFaders = 48;
    static constexpr int cNumPlayFaders = 30;
    // Movement that the move signals and the coarse FaderChange report.
    static constexpr int cMoveStep = 50;
    static constexpr int cChangeStep = 3277;

    HwApi();
    ~HwApi() override;

    // The power-fail input: level 1 means the supply is failing.
    static const int cPowerFailPin = 22;
    // Good checks after a failure that are still counted as failing: the
    // check after them (about a second later) reports the power good.
    static const quint8 cPowerGoodChecks = 25;
    static const int cTimerMs = 40;

    // Start-up: maps the board's GPIO, starts the 40 ms timer (LEDs, power
    // check), forgets the fader positions, follows the surface's connection
    // status and starts the surface's device thread.
    //
    // The timer runs only while it has something to serve: a board's port
    // open (its LED image), a power-fail input to poll, a power failure whose
    // recovery is being counted, or an on-screen copy of the LEDs. Otherwise
    // it rests. The power-fail marker file is watched, never polled,
    // so that a console without boards does not wake 25 times a second.
    void Init();
    // Suspend, resume or stop the surface and the connected wings.
    void Suspend();
    void Resume();
    void Close();

    // Input handlers, called in whatever thread delivers the input (device
    // threads, simulators, on-screen keys).
    void OnButtonDown(int buttonId);
    void OnButtonUp(int buttonId);
    void OnFaderMove(int faderId, int raw);
    void OnTouch(const T_TouchEvent& tev);

    // Last reported 16-bit level of a fader; 0 for a fader that has not
    // reported since the last reset, for a wing fader while its wing is away
    // and for an unknown id.
    int GetFaderPos(int faderId);
    // Makes the current fader levels the reference of FaderChange.
    void SnapFaderLevels();

    // LEDs (GUI thread).
    void SetLed(E_Leds led, bool on);
    // Live-channel LEDs of the listed channels within the capacity.
    void SetLiveLeds(const QByteArray& channels, bool on);
    // Playback LEDs within the capacity: lit when listed, dark otherwise.
    void SetPlayLeds(const QByteArray& playbacks);
    // Replace the blinking set of the live (or playback) LEDs within the
    // capacity; blinking LEDs beyond it are left as they are.
    void SetLiveLedsBlink(const QByteArray& channels);
    void SetPlayLedsBlink(const QByteArray& playbacks);
    // The LED states as the boards show them now, blinking included.
    void GetLeds(bool out[eNumLeds]) const;
    void SetLeds(const QList<E_Leds>& leds, bool on);
    bool GetLedState(E_Leds led) const;
    // The LEDs that blink, in the order they were set blinking.
    QList<E_Leds> GetBlinkLeds() const { return mBlinkLeds; }
    // An on-screen copy of the LEDs (a simulator window) keeps the timer,
    // and so the blinking, going while it is shown.
    void AddLedViewer();
    void RemoveLedViewer();

    // The 40 ms tick: the power-fail input (and the marker file only when
    // its folder could not be watched), then the LED image to the surface and the
    // connected wings. Public: the power-fail save calls it directly so that
    // the dark image goes out at once.
    void timerEvent(QTimerEvent* event) override;
    // One check of the power-fail input and the marker file.
    void CheckPower();
    // True while a marker file that appears is seen by the watch, without
    // the tick looking for it.
    bool MarkerWatched() const { return mMarkerWatched; }
    // Powers the boards' USB port down or up; up also remounts the storage
    // card and asks for the wired network to be set up again.
    void UsbOnOff(bool on);
    // Screen backlight of the surface board: level 0..255, on or off.
    void SetBacklight(BYTE level, bool on);
#ifndef TESSRA_TEST_LINK
    // The test program never reboots the board computer nor updates its
    // firmware: its build of the link has neither.

    // Reboots the processor board.
    void Reset();
    // Checks the archive and its signature, unpacks it into a fresh private
    // folder and starts its update script (see FirmwareUpdate). *process gets
    // the running script, which the caller owns and watches (exit code 0:
    // updated; progress.log in FirmwareFolder), or null in the host build,
    // which only records the start. False, with the reason in why, when the
    // archive was refused or could not be set up; nothing runs then.
    bool UpdateFirmware(const QString& archive, std::unique_ptr<QProcess>* process, QString* why = nullptr);
    // The private folder of the last update started (its progress and log
    // files are written there), or "".
    QString FirmwareFolder() const { return mFirmwareFolder; }
#endif

    int mTimerId = -1;
    std::atomic<bool> mNavHeld{false};
    bool mAllLedsOff = false;

public slots:
    void ResetFaders();

private slots:
    // Starts or rests the 40 ms timer as there is something to serve.
    void UpdateTimer();

signals:
    void TouchEvent(T_TouchEvent tev);
    void LiveBtnDown(BYTE liveCh);
    void LiveBtnUp(BYTE liveCh);
    void PlayBtnDown(BYTE liveCh);
    void PlayBtnUp(BYTE liveCh);
    void SelectBtnDown();
    void SelectBtnUp();
    void UndoBtnDown();
    void UndoBtnUp();
    void SoftBtnDown(BYTE softBtnNum);
    void SoftBtnUp(BYTE softBtnNum);
    void RecordBtnDown();
    void RecordBtnUp();
    void PageBtnDown(E_DeviceType device);
    void PageBtnUp(E_DeviceType device);
    void NavBtnDown();
    void NavBtnUp();
#ifdef TESSRA_TEST_LINK
    // The test program's build also carries the change since the last report.
    void LiveFaderMove(BYTE liveCh, WORD value, int diff);
    void PlayFaderMove(BYTE liveCh, WORD value, int diff);
#else
    void LiveFaderMove(BYTE liveCh, WORD value);
    void PlayFaderMove(BYTE liveCh, WORD value);
#endif
    void LiveMasterMove(WORD value, int diff);
    void PlayMasterMove(WORD value, int diff);
    // ResetFaders has run: the next report of each fader is its first.
    void FadersForgotten();
    void BtnDown(int buttonId);
    void BtnUp(int buttonId);
    void FaderChange(BYTE faderId, WORD pos);
    void PowerFail();
    void PowerGood();
    void WingViewButton(E_DeviceType device, bool down);
    // The USB port is powered again after a power failure: the wired network
    // is to be set up anew with its current settings. Wired by the
    // application to the network service.
    void ReconfigureNetwork();

private:
    bool TimerNeeded() const;
    // From Init to Close: a power-fail marker file that appears is checked
    // at once.
    void WatchMarker(bool on);
    // One check's outcome: reports a failure once and counts the good checks
    // of its recovery.
    void ReportPower(bool failed);

    // Adds or removes LED led in the blink list (never twice).
    void SetBlink(int led, bool blink);

    // Reports a move when the level moved by cMoveStep or (console build)
    // reached an end; true when it did, with the previous level (0 when unknown) in previous.
    static bool TakeMove(std::atomic<WORD>& stored, WORD level, int& previous);

    // Written by the device threads (each only its own fader ids), read by
    // the GUI thread: atomics, so that no reader sees a torn value.
    std::atomic<WORD> mLiveLevel[cNumLiveFaders];
    std::atomic<WORD> mPlayLevel[cNumPlayFaders];
    std::atomic<WORD> mLiveMaster{0};
    std::atomic<WORD> mPlayMaster{0};
    std::atomic<WORD> mChangeRef[cNumFaderIds];

    bool mLeds[eNumLeds] = {};
    bool mBlinkOn = false;
    QList<E_Leds> mBlinkLeds;
    // The timer's tick count and the power-fail state. Members rather than
    // statics so that a fresh HwApi (tests) starts from a known state.
    quint32 mTickCount = 0;
    bool mPowerFailReported = false;
    quint8 mHysteresisCount = 0;

    bool mStarted = false;  // between Init and Close
    int mLedViewers = 0;
    QFileSystemWatcher* mMarkerWatch = nullptr;
    bool mMarkerWatched = false;

#ifndef TESSRA_TEST_LINK
    QString mFirmwareFolder;
#endif
};

extern HwApi gHwApi;
