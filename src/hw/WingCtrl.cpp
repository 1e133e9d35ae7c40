#include "WingCtrl.h"

#include <QTimerEvent>

WingCtrl::WingCtrl()
{
}

WingCtrl* WingCtrl::GetInstance()
{
    static WingCtrl sWingCtrl;
    return &sWingCtrl;
}

OrvDevice* WingCtrl::GetWing(int wing) const
{
    if (wing < 0 || wing >= cMaxNumWings)
        return nullptr;
    const T_WingSlot& slot = mWings[wing];
    return slot.connected ? slot.device.load() : nullptr;
}

bool WingCtrl::IsConnected(int wing) const
{
    return GetWing(wing) != nullptr;
}

void WingCtrl::OnWingChange(bool on, BYTE slot)
{
    Q_ASSERT_X(slot < cMaxNumWings, "src/hw/WingCtrl.cpp", "wing slot out of range");
    if (slot >= cMaxNumWings)
        return;
    T_WingSlot& wing = mWings[slot];
    if (on) {
        if (wing.connected)
            return;
        if (wing.timerId != -1)
            killTimer(wing.timerId);
        wing.timerId = -1;
        wing.connected = true;
        emit WingOn(slot);
    } else {
        if (!wing.connected)
            return;
        wing.connected = false;
        wing.timerId = startTimer(cWingTimeOut, Qt::CoarseTimer);
        emit WingLeaving(slot);
    }
}

void WingCtrl::OnWingDisconnected(BYTE slot)
{
    Q_ASSERT_X(slot < cMaxNumWings, "src/hw/WingCtrl.cpp", "wing slot out of range");
    if (slot >= cMaxNumWings)
        return;
    T_WingSlot& wing = mWings[slot];
    wing.device = nullptr;
    if (wing.timerId != -1)
        killTimer(wing.timerId);
    wing.timerId = -1;
    emit WingOff(slot);
}

void WingCtrl::timerEvent(QTimerEvent* event)
{
    for (BYTE slot = 0; slot < cMaxNumWings; ++slot) {
        if (event->timerId() == mWings[slot].timerId) {
            OnWingDisconnected(slot);
            return;
        }
    }
}

int NumLiveChannels()
{
    const WingCtrl* wings = WingCtrl::GetInstance();
    if (wings->IsConnected(WingCtrl::eWing2))
        return 48;
    return wings->IsConnected(WingCtrl::eWing1) ? 36 : 24;
}

int NumPlaybacks()
{
    const WingCtrl* wings = WingCtrl::GetInstance();
    if (wings->IsConnected(WingCtrl::eWing2))
        return 30;
    return wings->IsConnected(WingCtrl::eWing1) ? 20 : 10;
}

int NumDmxSlots()
{
    const WingCtrl* wings = WingCtrl::GetInstance();
    if (wings->IsConnected(WingCtrl::eWing2))
        return 1536;
    return wings->IsConnected(WingCtrl::eWing1) ? 1024 : 512;
}
