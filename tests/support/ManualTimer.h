#pragma once

#include "OneShotTimer.h"
#include "RepeatingTimer.h"

// A timer of either kind that runs only when the test says so: Start, Stop
// and IsActive are bookkeeping, and nothing times out by itself.
template <typename Timer>
class HandRunTimer : public Timer
{
public:
    explicit HandRunTimer(int intervalMs, QObject* parent = nullptr)
        : Timer(intervalMs, parent)
    {
    }

    void Start() override
    {
        mActive = true;
        ++mStarts;
    }
    void Stop() override { mActive = false; }
    bool IsActive() const override { return mActive; }

    // How often the code under test has started it.
    int Starts() const { return mStarts; }

protected:
    bool mActive = false;

private:
    int mStarts = 0;
};

// A one-shot timer that runs out only when the test says so: handed to the
// code under test in place of the real one, it makes a double press, a long
// press or a delayed action a matter of the test's order, not of the
// machine's speed.
class ManualTimer : public HandRunTimer<OneShotTimer>
{
public:
    using HandRunTimer<OneShotTimer>::HandRunTimer;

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
};

// A repeating timer whose periods pass only when the test says so: handed to
// a page or a poll in place of the real one (RepeatingTimer::Replace), it
// makes a refresh happen exactly as often as the test runs it.
class ManualRepeatingTimer : public HandRunTimer<RepeatingTimer>
{
public:
    using HandRunTimer<RepeatingTimer>::HandRunTimer;

    // Runs n periods: each times out while the timer is running, so a
    // receiver that stops it ends the run there. Answers how many timed out.
    int Fire(int n = 1)
    {
        int fired = 0;
        while (fired < n && mActive) {
            ++fired;
            emit Timeout();
        }
        return fired;
    }
};
