#pragma once

#include "OrvDevice.h"
#include "WingCtrl.h"

// Puts wings into WingCtrl's slots without boards, for tests of everything
// that reads the channel capacity. Header-only: include it from tests that
// link the hardware library.
class WingCtrlTest
{
public:
    // A slot that is connected holds a device: an idle wing device whose
    // thread never runs, so that code which suspends, resumes, stops or
    // feeds LEDs to the slots' devices works on it harmlessly.
    static void SetConnected(int slot, bool connected)
    {
        WingCtrl* wings = WingCtrl::GetInstance();
        wings->mWings[slot].device = connected ? FakeDevice(slot) : nullptr;
        wings->mWings[slot].connected = connected;
    }

    static OrvDevice* FakeDevice(int slot)
    {
        static OrvDevice sWing1(eWing1);
        static OrvDevice sWing2(eWing2);
        return slot == 0 ? &sWing1 : &sWing2;
    }

    // Puts a real device into a slot (or empties it with nullptr).
    static void SetDevice(int slot, OrvDevice* device)
    {
        WingCtrl* wings = WingCtrl::GetInstance();
        wings->mWings[slot].device = device;
        wings->mWings[slot].connected = device != nullptr;
    }

    static void ChangeSlot(bool on, BYTE slot) { WingCtrl::GetInstance()->OnWingChange(on, slot); }

    // The slot's leave timer, -1 while none runs.
    static int TimerId(int slot) { return WingCtrl::GetInstance()->mWings[slot].timerId; }
    static OrvDevice* SlotDevice(int slot) { return WingCtrl::GetInstance()->mWings[slot].device; }
    static DWORD SlotSerial(int slot) { return WingCtrl::GetInstance()->mWings[slot].serialNumber; }
    static bool SavesSerials() { return WingCtrl::GetInstance()->mSaveSerials; }

    static void Reset()
    {
        for (int slot = 0; slot < WingCtrl::cMaxNumWings; ++slot) {
            WingCtrl* wings = WingCtrl::GetInstance();
            if (wings->mWings[slot].timerId != -1)
                wings->killTimer(wings->mWings[slot].timerId);
            wings->mWings[slot].timerId = -1;
            wings->mWings[slot].serialNumber = 0;
            SetConnected(slot, false);
        }
        WingCtrl::GetInstance()->mSaveSerials = false;
    }
};
