/*
 * Waits on one single-shot Qt timer per request, kept in mTimers under its handle until it runs
 * out, is cancelled or the clock is destroyed.
 */
#include "SystemClock.h"

#include <QTimer>

#include <limits>

SystemClock::~SystemClock()
{
    qDeleteAll(mTimers);
}

QDateTime SystemClock::NowUtc() const
{
    return QDateTime::currentDateTimeUtc();
}

int SystemClock::StartTimer(qint64 ms, std::function<void()> due)
{
    const int handle = ++mLastHandle;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::VeryCoarseTimer);
    // A negative delay becomes 0; one beyond the int range is cut to about 24.8 days.
    timer->setInterval(int(qBound<qint64>(0, ms, std::numeric_limits<int>::max())));
    QObject::connect(timer, &QTimer::timeout, timer, [this, handle, due] {
        // Gone from the table before it runs: due may start or cancel timers.
        if (QTimer* expired = mTimers.take(handle))
            expired->deleteLater();
        // deleteLater keeps the timer, and with it this lambda and its captures, alive while due
        // runs.
        due();
    });
    mTimers.insert(handle, timer);
    timer->start();
    return handle;
}

void SystemClock::CancelTimer(int handle)
{
    if (QTimer* timer = mTimers.take(handle)) {
        timer->stop();
        timer->deleteLater();
    }
}
