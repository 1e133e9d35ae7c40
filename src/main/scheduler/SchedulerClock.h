#pragma once

#include <QDateTime>

#include <functional>

// Where the scheduler takes the time from and how it waits: the console runs
// on the system clock and Qt timers (SystemClock); a test installs a clock
// it steps by hand, which also runs out the timers that fall due on the way.
class SchedulerClock
{
public:
    virtual ~SchedulerClock() = default;

    // The current instant, in UTC.
    virtual QDateTime NowUtc() const = 0;
    // Calls due once, ms milliseconds from now (to the second is enough);
    // returns a handle for CancelTimer, never 0.
    virtual int StartTimer(qint64 ms, std::function<void()> due) = 0;
    // A timer that has not run out yet never will; an unknown handle or 0
    // is ignored.
    virtual void CancelTimer(int handle) = 0;
};
