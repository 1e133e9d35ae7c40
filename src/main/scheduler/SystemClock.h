#pragma once

#include "SchedulerClock.h"

#include <QHash>

class QTimer;

// The scheduler's clock in the running console: the system clock and
// whole-second Qt timers of the thread that owns it (the GUI thread).
class SystemClock : public SchedulerClock
{
public:
    SystemClock() = default;
    ~SystemClock() override;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;

    QDateTime NowUtc() const override;
    int StartTimer(qint64 ms, std::function<void()> due) override;
    void CancelTimer(int handle) override;

private:
    QHash<int, QTimer*> mTimers;
    int mLastHandle = 0;
};
