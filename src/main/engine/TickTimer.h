#pragma once

#include "TickSchedule.h"

#include <QObject>

class QSocketNotifier;

// Wakes the thread it was started in at the deadlines of a TickSchedule,
// from a periodic kernel timer on the schedule's grid (timerfd on the
// monotonic clock), so a wake-up is late only by the scheduler's latency,
// not by a millisecond rounding, and never drifts.
//
// Lives in one thread: Start, Stop and the Due signal all there.
class TickTimer : public QObject
{
    Q_OBJECT

public:
    explicit TickTimer(int periodMs, QObject* parent = nullptr);
    ~TickTimer() override;

    // Starts the schedule from now; false (and nothing runs) when the
    // kernel timer cannot be made.
    bool Start();
    void Stop();

    // Grid points that passed without a tick since Start.
    quint64 Missed() const { return mSchedule.Missed(); }

    // The monotonic clock the schedule runs on, in nanoseconds.
    static qint64 NowNs();

signals:
    // A deadline was reached: one tick is due.
    void Due();

private:
    void OnWake();
    void Arm();

    TickSchedule mSchedule;
    int mFd = -1;
    QSocketNotifier* mNotifier = nullptr;
};
