#pragma once

#include "Types.h"

#include <QObject>

#include <atomic>

class OrvDevice;

// The two fader-wing slots (slot 0 = wing 1, slot 1 = wing 2) and the channel
// capacity that follows from them. The slots change only in the GUI thread;
// the queries are read from the device and engine threads without a lock.
class WingCtrl : public QObject
{
    Q_OBJECT

public:
    // The slots, named apart from the device types eWing1 and eWing2: a
    // device of either type can sit in either slot.
    enum E_WingSlot : int
    {
        eWingSlot1 = 0,
        eWingSlot2 = 1
    };

    static const BYTE cMaxNumWings = 2;
    static const quint16 cWingTimeOut = 5000;  // grace period of a lost wing, ms

    static const int cSwapCheckMs = 500;

    static WingCtrl* GetInstance();

    // Start-up, after HwApi::Init: starts both wing threads, follows their
    // identification and checks the wing order after cSwapCheckMs.
    void Start();
    // Takes both slots off the link for a firmware update: not connected,
    // no signal, no timer, their devices suspended.
    void DisconnectWings();

    // The slot's device while the wing is connected; null for an empty or
    // leaving slot, or an index above 1.
    OrvDevice* GetWing(int wing) const;
    bool IsConnected(int wing) const;

public slots:
    // A wing device identified its board (true) or lost it (false); the
    // sending device is the wing in question.
    void OnWingConnect(bool onOrOff, DWORD serialNumber);
    // Puts the two wings back in the order stored in the settings file.
    void CheckWingSwap();

signals:
    void WingOn(BYTE wingNum);
    void WingLeaving(BYTE wingNum);
    void WingOff(BYTE wingNum);
    // The serial numbers of wing 1 and wing 2 are to be stored (or removed
    // when either is 0). Wired by the application to the system settings.
    void WingSerialsChanged(DWORD wing1, DWORD wing2);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    friend class WingCtrlTest;

    // connected and device are atomics because the device and engine
    // threads read them while the GUI thread changes them.
    struct T_WingSlot
    {
        std::atomic<bool> connected{false};
        int timerId = -1;
        std::atomic<OrvDevice*> device{nullptr};
        DWORD serialNumber = 0;
    };

    WingCtrl();

    void WingConnect(OrvDevice* device, bool onOrOff, DWORD serialNumber);
    BYTE ChooseSlot(OrvDevice* device, DWORD serialNumber) const;
    bool IsLeaving(int slot) const;
    void SwapSlots();
    void OnWingChange(bool on, BYTE slot);
    void OnWingDisconnected(BYTE slot);

    T_WingSlot mWings[cMaxNumWings];
    bool mSaveSerials = false;
};

// Capacity of the connected hardware; callable from any thread.
int NumLiveChannels();  // 24, 36 or 48
int NumPlaybacks();     // 10, 20 or 30
int NumDmxSlots();      // 512, 1024 or 1536
