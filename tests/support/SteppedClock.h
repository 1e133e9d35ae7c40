#pragma once

#include "SchedulerClock.h"

#include <QMap>
#include <QPair>

// A scheduler clock that the test moves by hand. Advance runs out, in time
// order, every timer that falls due on the way, with the clock standing at
// that timer's moment while it runs; Set moves the clock as setting the
// system clock would, without running anything: a timer measures a span of
// time, so the pending ones move along with it.
class SteppedClock : public SchedulerClock
{
public:
    explicit SteppedClock(const QDateTime& utc)
        : mNow(utc.toUTC())
    {
    }

    QDateTime NowUtc() const override { return mNow; }

    int StartTimer(qint64 ms, std::function<void()> due) override
    {
        const int handle = ++mLastHandle;
        mTimers.insert(qMakePair(mNow.addMSecs(ms), handle), due);
        return handle;
    }

    void CancelTimer(int handle) override
    {
        for (auto it = mTimers.begin(); it != mTimers.end(); ++it) {
            if (it.key().second == handle) {
                mTimers.erase(it);
                return;
            }
        }
    }

    void Set(const QDateTime& utc)
    {
        const qint64 jump = mNow.msecsTo(utc);
        QMap<QPair<QDateTime, int>, std::function<void()>> moved;
        for (auto it = mTimers.cbegin(); it != mTimers.cend(); ++it)
            moved.insert(qMakePair(it.key().first.addMSecs(jump), it.key().second), it.value());
        mTimers = moved;
        mNow = utc.toUTC();
    }

    void Advance(qint64 secs) { RunUntil(mNow.addSecs(secs)); }

    void RunUntil(const QDateTime& utc)
    {
        const QDateTime target = utc.toUTC();
        while (!mTimers.isEmpty() && mTimers.firstKey().first <= target) {
            const auto first = mTimers.begin();
            mNow = first.key().first;
            const std::function<void()> due = first.value();
            mTimers.erase(first);
            due();
        }
        mNow = target;
    }

    int PendingTimers() const { return mTimers.size(); }
    // The moment the earliest timer falls due; invalid when none runs.
    QDateTime NextDue() const { return mTimers.isEmpty() ? QDateTime() : mTimers.firstKey().first; }

private:
    QDateTime mNow;
    // By due moment, then by start order.
    QMap<QPair<QDateTime, int>, std::function<void()>> mTimers;
    int mLastHandle = 0;
};
