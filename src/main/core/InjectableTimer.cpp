#include "InjectableTimer.h"

InjectableTimer::InjectableTimer(int intervalMs, bool singleShot, QObject* parent)
    : QObject(parent)
    , mInterval(intervalMs)
{
    mTimer.setSingleShot(singleShot);
    mTimer.setInterval(intervalMs);
    // A hold of a second must not end a twentieth early; a refresh may
    // keep the coarse timer's freedom.
    if (singleShot)
        mTimer.setTimerType(Qt::PreciseTimer);
    connect(&mTimer, &QTimer::timeout, this, &InjectableTimer::Timeout);
}

void InjectableTimer::Start()
{
    mTimer.start();
}

void InjectableTimer::Stop()
{
    mTimer.stop();
}

bool InjectableTimer::IsActive() const
{
    return mTimer.isActive();
}
