#pragma once

#include "OneShotTimer.h"

// A one-shot timer that runs out only when the test says so: handed to the
// code under test in place of the real one, it makes a double press, a long
// press or a delayed action a matter of the test's order, not of the
// machine's speed.
class ManualTimer : public OneShotTimer
{
public:
    explicit ManualTimer(int intervalMs, QObject* parent = nullptr)
        : OneShotTimer(intervalMs, parent)
    {
    }

    void Start() override
    {
        mActive = true;
        ++mStarts;
    }
    void Stop() override { mActive = false; }
    bool IsActive() const override { return mActive; }

    // The time has run out: a running timer stops and times out. A stopped
    // one does nothing and answers false.
    bool Expire()
    {
        if (!mActive)
            return false;
        mActive = false;
        emit Timeout();
        return true;
    }

    // How often the code under test has started it.
    int Starts() const { return mStarts; }

private:
    bool mActive = false;
    int mStarts = 0;
};
