/*
 * Logs the first lines of a window, counts those beyond the limit, and turns that count into one
 * report line when the timer fires.
 */
#include "PeerLogLimiter.h"

#include "IntervalTimer.h"
#include "LogMsg.h"

PeerLogLimiter::PeerLogLimiter(IntervalTimer* timer, const QString& prefix)
    : mTimer(timer)
    , mPrefix(prefix)
{
    QObject::connect(mTimer, &IntervalTimer::timeout, mTimer, [this] { EndWindow(); });
}

void PeerLogLimiter::Touch()
{
    mActive = true;
    if (!mTimer->IsActive())
        mTimer->Start(cWindowMs);
}

void PeerLogLimiter::Log(const QString& line)
{
    Touch();
    if (mLines >= cLinesPerWindow) {
        ++mSuppressed;
        return;
    }
    ++mLines;
    LogMsg(line);
}

void PeerLogLimiter::EndWindow()
{
    if (mSuppressed > 0)
        LogMsg(mPrefix + QStringLiteral("%1 log lines caused by other hosts suppressed").arg(mSuppressed));
    // Both counts are cleared before the hook runs, so whatever the hook logs through Log() counts
    // against the next window.
    mSuppressed = 0;
    mLines = 0;
    if (mOnEnd)
        mOnEnd();
    // A quiet window ends the watch until the next line.
    if (!mActive)
        mTimer->Stop();
    mActive = false;
}
