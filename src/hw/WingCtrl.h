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
    enum E_Wing : int
    {
        eWing1 = 0,
        eWing2 = 1
    };

    static const BYTE cMaxNumWings = 2;
    static const quint16 cWingTimeOut = 5000;  // grace period of a lost wing, ms

    static WingCtrl* GetInstance();

    // The slot's device while the wing is connected; null for an empty or
    // leaving slot, or an index above 1.
    OrvDevice* GetWing(int wing) const;
    bool IsConnected(int wing) const;

signals:
    void WingOn(BYTE wingNum);
    void WingLeaving(BYTE wingNum);
    void WingOff(BYTE wingNum);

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

    void OnWingChange(bool on, BYTE slot);
    void OnWingDisconnected(BYTE slot);

    T_WingSlot mWings[cMaxNumWings];
    bool mSaveSerials = false;
};

// Capacity of the connected hardware; callable from any thread.
int NumLiveChannels();  // 24, 36 or 48
int NumPlaybacks();     // 10, 20 or 30
int NumDmxSlots();      // 512, 1024 or 1536
