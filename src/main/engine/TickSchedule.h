#pragma once

#include <QtGlobal>

// The engine tick's timetable: deadlines on a fixed grid of one period from
// the start, in nanoseconds of a monotonic clock the caller reads.
//
// A timer that is re-armed a period after each tick ran drifts by every
// wake-up's lateness; here every deadline is start + n * period, so a late
// tick does not move the ones after it. A wake-up runs at most one tick:
// grid points that passed while the thread could not run are dropped, never
// caught up by ticks in a burst.
//
// Pure arithmetic on the times it is given, so that a test drives it with a
// clock of its own.
class TickSchedule
{
public:
    explicit TickSchedule(qint64 periodNs);

    // The first deadline is one period after now.
    void Start(qint64 nowNs);

    // The next deadline.
    qint64 Deadline() const { return mDeadline; }
    qint64 Period() const { return mPeriod; }

    // A wake-up at now: true when a tick is due (now has reached the
    // deadline); the deadline then moves to the first grid point after now.
    // An early wake-up changes nothing.
    bool Due(qint64 nowNs);

    // Grid points passed without a tick since Start.
    quint64 Missed() const { return mMissed; }

private:
    qint64 mPeriod;
    qint64 mDeadline = 0;
    quint64 mMissed = 0;
};
