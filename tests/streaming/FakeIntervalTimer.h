#pragma once

#include "IntervalTimer.h"

// A timer that fires only when the test says so.
class FakeIntervalTimer : public IntervalTimer
{
    Q_OBJECT

public:
    using IntervalTimer::IntervalTimer;

    void Start(int ms) override
    {
        intervalMs = ms;
        active = true;
    }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }

    void Fire() { emit timeout(); }

    int intervalMs = 0;
    bool active = false;
};
