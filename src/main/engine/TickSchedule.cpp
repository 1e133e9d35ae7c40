#include "TickSchedule.h"

TickSchedule::TickSchedule(qint64 periodNs)
    : mPeriod(qMax<qint64>(1, periodNs))
{
}

void TickSchedule::Start(qint64 nowNs)
{
    mDeadline = nowNs + mPeriod;
    mMissed = 0;
}

bool TickSchedule::Due(qint64 nowNs)
{
    if (nowNs < mDeadline)
        return false;
    // The grid points up to now: the one this tick stands for, and any
    // passed while the thread did not run.
    const qint64 passed = (nowNs - mDeadline) / mPeriod + 1;
    mMissed += quint64(passed - 1);
    mDeadline += passed * mPeriod;
    return true;
}
