#pragma once

#include "Types.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <atomic>

// The one facade through which the console sees the control surface and the
// fader wings: keys, faders and touches come in through the handlers (called
// from the device threads, the simulators and on-screen keys) and go out as
// signals on gHwApi; LEDs, power fail and the board scripts go the other way.
class HwApi : public QObject
{
    Q_OBJECT

public:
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

    // Start-up: forgets the fader positions, follows the surface's connection
    // status and starts the surface's device thread.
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

    // Screen backlight of the surface board: level 0..255, on or off.
    void SetBacklight(BYTE level, bool on);

    int mTimerId = -1;
    std::atomic<bool> mNavHeld{false};
    bool mAllLedsOff = false;

public slots:
    void ResetFaders();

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
    void LiveFaderMove(BYTE liveCh, WORD value);
    void PlayFaderMove(BYTE liveCh, WORD value);
    void LiveMasterMove(WORD value, int diff);
    void PlayMasterMove(WORD value, int diff);
    void BtnDown(int buttonId);
    void BtnUp(int buttonId);
    void FaderChange(BYTE faderId, WORD pos);
    void PowerFail();
    void PowerGood();
    void WingViewButton(E_DeviceType device, bool down);

private:
    // Reports a move when the level moved by cMoveStep or reached an end;
    // true when it did, with the previous level (0 when unknown) in previous.
    static bool TakeMove(std::atomic<WORD>& stored, WORD level, int& previous);

    // Written by the device threads (each only its own fader ids), read by
    // the GUI thread: atomics, so that no reader sees a torn value.
    std::atomic<WORD> mLiveLevel[cNumLiveFaders];
    std::atomic<WORD> mPlayLevel[cNumPlayFaders];
    std::atomic<WORD> mLiveMaster{0};
    std::atomic<WORD> mPlayMaster{0};
    std::atomic<WORD> mChangeRef[cNumFaderIds];
};

extern HwApi gHwApi;
