/*
 * Keeps the waiting requests in a deque: Request appends at the back, and Drain hands them from
 * the front to the runner until a Busy scope is alive or none is left. A request that finds
 * nothing busy, or the end of the last scope, posts a drain through DrainLater. CanTake reserves
 * no place, so Request checks the bound again.
 */
#include "ShowLoadQueue.h"

#include "Failure.h"
#include "LogMsg.h"

#include <QFileInfo>
#include <QMetaObject>

namespace
{
bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (fa.absoluteFilePath() == fb.absoluteFilePath())
        return true;
    // Resolves links, so that two names of one file match. It is empty for a file that does not
    // exist, and two missing files must not match through it.
    const QString ca = fa.canonicalFilePath();
    return !ca.isEmpty() && ca == fb.canonicalFilePath();
}
} // namespace

ShowLoadQueue& ShowLoadQueue::Instance()
{
    static ShowLoadQueue sQueue;
    return sQueue;
}

void ShowLoadQueue::SetRunner(Runner runner)
{
    mRunner = std::move(runner);
}

ShowLoadQueue::Busy::Busy(const QString& path)
    : mPath(path)
{
    Instance().mBusyPaths.append(path);
}

ShowLoadQueue::Busy::~Busy()
{
    ShowLoadQueue& queue = Instance();
    // Nested scopes may name the same path: one entry goes, and the outer scope's keeps the queue
    // busy.
    queue.mBusyPaths.removeOne(mPath);
    if (!queue.IsBusy() && !queue.mWaiting.empty())
        queue.DrainLater();
}

bool ShowLoadQueue::Request(const QString& path, bool sent, QString* why)
{
    if (int(mWaiting.size()) >= cMaxWaiting) {
        const QString reason = QStringLiteral("%1 show loads wait already").arg(cMaxWaiting);
        LogMsg(QStringLiteral("[MainFrame] Load of received show %1 refused: ").arg(path) + reason);
        return Fail(why, reason);
    }
    mWaiting.push_back({path, sent});
    if (IsBusy())
        LogMsg(QStringLiteral("[MainFrame] Load of received show %1 waits for the save or load under way").arg(path));
    else
        DrainLater();
    return true;
}

bool ShowLoadQueue::CanTake(const QString& path, QString* why) const
{
    if (int(mWaiting.size()) >= cMaxWaiting)
        return Fail(why, QStringLiteral("%1 show loads wait already").arg(cMaxWaiting));
    for (const QString& busy : mBusyPaths) {
        if (SameFile(busy, path))
            return Fail(why, QStringLiteral("the show is being saved or loaded"));
    }
    return true;
}

void ShowLoadQueue::DrainLater()
{
    if (mDrainPosted)
        return;
    mDrainPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the drain, so that a scope ending inside the runner can post another.
            mDrainPosted = false;
            Drain();
        },
        Qt::QueuedConnection);
}

void ShowLoadQueue::Drain()
{
    // One load at a time: a load that lets events through marks itself
    // busy, and what arrives meanwhile waits behind the rest.
    while (!IsBusy() && !mWaiting.empty()) {
        // Copied and taken out before it runs: events let through by the runner may change the
        // queue.
        const T_Request next = mWaiting.front();
        mWaiting.pop_front();
        if (mRunner)
            mRunner(next.path, next.sent);
    }
}
