#pragma once

#include "Types.h"

#include <QByteArray>
#include <QList>
#include <QObject>

// The one facade through which the console sees the control surface and the
// fader wings: keys, faders and touches come in through the handlers (called
// from the device threads, the simulators and on-screen keys) and go out as
// signals on gHwApi; LEDs, power fail and the board scripts go the other way.
class HwApi : public QObject
{
    Q_OBJECT

public:
    HwApi();
    ~HwApi() override;

    // Input handlers.
    void OnButtonDown(int buttonId);
    void OnButtonUp(int buttonId);
    void OnFaderMove(int faderId, int raw);
    void OnTouch(const T_TouchEvent& tev);

    // Last reported 16-bit level of a fader.
    int GetFaderPos(int faderId);
    // Makes the current fader levels the reference of FaderChange.
    void SnapFaderLevels();

    bool mNavHeld = false;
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
};

extern HwApi gHwApi;
