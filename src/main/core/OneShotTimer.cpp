/*
 * Wraps a single-shot QTimer and passes its expiry on as Timeout; calling Start while it runs
 * begins the interval again.
 */
#include "OneShotTimer.h"

OneShotTimer::OneShotTimer(int intervalMs, QObject* parent)
    : QObject(parent)
    , mInterval(intervalMs)
{
    mTimer.setSingleShot(true);
    mTimer.setInterval(intervalMs);
    connect(&mTimer, &QTimer::timeout, this, &OneShotTimer::Timeout);
}

void OneShotTimer::Start()
{
    mTimer.start();
}

void OneShotTimer::Stop()
{
    mTimer.stop();
}

bool OneShotTimer::IsActive() const
{
    return mTimer.isActive();
}
