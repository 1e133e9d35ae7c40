/*
 * Hands the two wing devices out to two slots and reports what becomes of each slot. A device's
 * WingConnected signal runs through OnWingConnect to WingConnect, where ChooseSlot picks the slot
 * and OnWingChange announces it. A loss only starts a timer: the slot counts as leaving until the
 * same wing returns or timerEvent lets OnWingDisconnected empty it. CheckWingSwap runs once after
 * start-up, compares the order with the stored serial numbers and from then on lets new serials be
 * announced. The capacity functions at the end derive their numbers from the connected flags
 * alone.
 */
#include "WingCtrl.h"

#include "ConsoleSettingsFile.h"
#include "HwApi.h"
#include "LinkProfile.h"
#include "LogMsg.h"
#include "OrvDevice.h"

#include <QTimer>
#include <QTimerEvent>

WingCtrl::WingCtrl()
{
}

WingCtrl* WingCtrl::GetInstance()
{
    // Built on the first call. The object, and with it the slot timers, belongs to the thread that
    // makes this call.
    static WingCtrl sWingCtrl;
    return &sWingCtrl;
}

void WingCtrl::Start()
{
    gWingA.start();
    gWingB.start();
    // UniqueConnection keeps a second Start from connecting twice, which would deliver each report
    // two times.
    for (OrvDevice* device : {&gWingA, &gWingB})
        connect(device, &OrvDevice::WingConnected, this, &WingCtrl::OnWingConnect, Qt::UniqueConnection);
    QTimer::singleShot(cSwapCheckMs, this, &WingCtrl::CheckWingSwap);
}

void WingCtrl::DisconnectWings()
{
    // The flag is cleared directly, because OnWingChange would start the leave timer and emit
    // WingLeaving. A disconnect reported later finds connected already false and changes nothing
    // in the slot.
    for (T_WingSlot& wing : mWings) {
        wing.connected = false;
        if (OrvDevice* device = wing.device.load())
            device->Suspend();
    }
}

void WingCtrl::OnWingConnect(bool onOrOff, DWORD serialNumber)
{
    // sender() is set only while a signal is being delivered; a plain call of this slot does
    // nothing.
    if (auto* device = qobject_cast<OrvDevice*>(sender()))
        WingConnect(device, onOrOff, serialNumber);
}

bool WingCtrl::IsLeaving(int slot) const
{
    // An empty slot is also not connected, but its timerId is -1; a running timer is what marks a
    // slot as leaving.
    return !mWings[slot].connected && mWings[slot].timerId != -1;
}

BYTE WingCtrl::ChooseSlot(OrvDevice* device, DWORD serialNumber) const
{
    // A wing coming back within its grace period takes its own slot back,
    // whichever device object serves it now, so that no wing ever holds both
    // slots.
    for (BYTE slot = 0; slot < cMaxNumWings; ++slot) {
        if (IsLeaving(slot) && (mWings[slot].device == device || mWings[slot].serialNumber == serialNumber))
            return slot;
    }
    // Reached when no leaving slot matched. If gWingA is leaving slot 0, the newcomer is therefore
    // another device with another serial number, and it takes the slot over; in all remaining
    // cases the answer is slot 1.
    if (mWings[0].device == nullptr || (mWings[0].device == &gWingA && IsLeaving(0)))
        return 0;
    return 1;
}

void WingCtrl::WingConnect(OrvDevice* device, bool onOrOff, DWORD serialNumber)
{
    if (!onOrOff) {
        // Every disconnect of a wing device lands here, whether or not the
        // wing ever had a slot; the device stays in its slot until the
        // slot's leave timer expires.
        for (BYTE slot = 0; slot < cMaxNumWings; ++slot) {
            if (mWings[slot].device == device) {
                OnWingChange(false, slot);
                break;
            }
        }
        device->mWingAccepted = false;
        return;
    }

    const BYTE slot = ChooseSlot(device, serialNumber);
    E_DeviceType type = eWing1;
    if (slot == 0) {
        // The wing in slot 0 drives universe 2 (type 1), the other object
        // universe 3.
        OrvDevice* other = device == &gWingA ? &gWingB : &gWingA;
        other->SetWingType(eWing2);
        gHwApi.SetLed(eLedWing1Green, true);
        gHwApi.SetLed(eLedWing1Blue, false);
    } else {
        type = eWing2;
        gHwApi.SetLed(eLedWing2Green, false);
        gHwApi.SetLed(eLedWing2Blue, true);
        // Before CheckWingSwap has run, the order of arrival must not replace the stored order.
        // The new serial is passed from the parameter because the slot receives it only below.
        if (mSaveSerials)
            emit WingSerialsChanged(mWings[0].serialNumber, serialNumber);
    }
    // Serial and device go in before OnWingChange sets connected: from that moment GetWing hands
    // the device to other threads, and the receivers of WingOn may ask for it.
    mWings[slot].serialNumber = serialNumber;
    mWings[slot].device = device;
    device->SetWingType(type);
    OnWingChange(true, slot);
    device->mWingAccepted = true;
    LogMsg(device->objectName() + QStringLiteral(" connected as ") +
           (slot == 0 ? QStringLiteral("'Wing 1 (green)'") : QStringLiteral("'Wing 2 (blue) '")) +
           QStringLiteral(" (serial# 0x%1)").arg(serialNumber, 8, 16, QLatin1Char('0')));
}

// Exchanges the slots field by field, since atomics cannot be copied or moved as part of the
// struct. A running leave timer moves along with its wing and later expires for the new slot. No
// signal is emitted.
void WingCtrl::SwapSlots()
{
    T_WingSlot& first = mWings[0];
    T_WingSlot& second = mWings[1];
    const bool connected = first.connected;
    const int timerId = first.timerId;
    OrvDevice* device = first.device;
    const DWORD serial = first.serialNumber;
    first.connected = second.connected.load();
    first.timerId = second.timerId;
    first.device = second.device.load();
    first.serialNumber = second.serialNumber;
    second.connected = connected;
    second.timerId = timerId;
    second.device = device;
    second.serialNumber = serial;
}

void WingCtrl::CheckWingSwap()
{
    // The test program keeps the order in which the wings connect and never
    // stores their serial numbers.
    if constexpr (!LinkProfile::cKeepWingOrder)
        return;
    if (gWingA.mConnected && gWingB.mConnected) {
        ConsoleSettingsFile settings(ConsoleSettingsFile::eRead);
        const DWORD wing1 = DWORD(settings.value(QStringLiteral("WingSerials/Wing1"), 0).toULongLong());
        const DWORD wing2 = DWORD(settings.value(QStringLiteral("WingSerials/Wing2"), 0).toULongLong());
        const DWORD a = gWingA.mSerialNumber;
        const DWORD b = gWingB.mSerialNumber;
        if (wing1 == a && wing2 == b) {
            LogMsg("[WingCtrl] Wings 1 & 2 connected.");
        } else if (wing2 == a && wing1 == b) {
            // With 5 and 9 stored, gWingA reporting 9 and gWingB reporting 5 leads here: the types
            // are exchanged along with the slot contents.
            gWingA.SetWingType(eWing2);
            gWingB.SetWingType(eWing1);
            SwapSlots();
            LogMsg("[WingCtrl] Wing2 connected before Wing1 connected. Swapping");
        }
        // A serial that was never stored reads as 0, so the present order is announced for
        // storing. Two stored numbers that match neither order change nothing.
        if (wing1 == 0 || wing2 == 0)
            emit WingSerialsChanged(mWings[0].serialNumber, mWings[1].serialNumber);
    }
    mSaveSerials = true;
}

OrvDevice* WingCtrl::GetWing(int wing) const
{
    if (wing < 0 || wing >= cMaxNumWings)
        return nullptr;
    const T_WingSlot& slot = mWings[wing];
    // The flag decides, not the pointer: a leaving slot keeps its device for the whole grace
    // period.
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
        // A repeated report ends here, so WingOn goes out once per connection. A return within the
        // grace period stops the timer, and WingOff is never emitted for that loss.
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
        // A coarse timer may be off by 5 percent, so the 5000 ms end somewhere between 4750 and
        // 5250 ms.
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
    // Keys still held on the board are released and its faders go to 0
    // before the rest of the console hears that the wing is gone.
    if (OrvDevice* device = wing.device.load())
        device->ResetSurfaceData();
    wing.device = nullptr;
    if (wing.timerId != -1)
        killTimer(wing.timerId);
    // With no device and no timer the slot is empty again. The old serial number stays, but
    // ChooseSlot compares it only while a slot is leaving.
    wing.timerId = -1;
    emit WingOff(slot);
}

void WingCtrl::timerEvent(QTimerEvent* event)
{
    for (BYTE slot = 0; slot < cMaxNumWings; ++slot) {
        // Real timer ids are never -1, so a slot without a timer cannot match. The timer would
        // repeat; OnWingDisconnected kills it.
        if (event->timerId() == mWings[slot].timerId) {
            OnWingDisconnected(slot);
            return;
        }
    }
}

// Slot 2 is asked first, so wing 2 alone still gives 48 channels while wing 1 is away. The number
// drops when a loss is reported, not when the grace period ends.
int NumLiveChannels()
{
    const WingCtrl* wings = WingCtrl::GetInstance();
    if (wings->IsConnected(WingCtrl::eWingSlot2))
        return 48;
    return wings->IsConnected(WingCtrl::eWingSlot1) ? 36 : 24;
}

int NumPlaybacks()
{
    const WingCtrl* wings = WingCtrl::GetInstance();
    if (wings->IsConnected(WingCtrl::eWingSlot2))
        return 30;
    return wings->IsConnected(WingCtrl::eWingSlot1) ? 20 : 10;
}

// 512 slots per universe: one universe without wings, two with wing 1 and three with wing 2, 3 x
// 512 = 1536.
int NumDmxSlots()
{
    const WingCtrl* wings = WingCtrl::GetInstance();
    if (wings->IsConnected(WingCtrl::eWingSlot2))
        return 1536;
    return wings->IsConnected(WingCtrl::eWingSlot1) ? 1024 : 512;
}
