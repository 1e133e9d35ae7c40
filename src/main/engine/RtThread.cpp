#include "RtThread.h"

#include "DmxFrameSource.h"
#include "FinalOutput.h"
#include "FreeMemory.h"
#include "MemoryStore.h"
#include "Merger.h"
#include "Scene.h"
#include "TickSchedule.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <time.h>

namespace
{
constexpr qint64 cNsPerSecond = 1000000000;
constexpr qint64 cNsPerMs = 1000000;

qint64 NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * cNsPerSecond + now.tv_nsec;
}

// Sleeps to an absolute time of the monotonic clock: a wake-up is late only
// by the scheduler's latency, and never drifts.
void SleepUntil(qint64 deadlineNs)
{
    timespec at{};
    at.tv_sec = time_t(deadlineNs / cNsPerSecond);
    at.tv_nsec = long(deadlineNs % cNsPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}
}  // namespace

RtThread* RtThread::GetInstance()
{
    static RtThread sRtThread;
    return &sRtThread;
}

RtThread::RtThread()
{
    // Built before this object, so it is destroyed after the thread that
    // uses it has been joined.
    FinalOutput* output = FinalOutput::GetInstance();
    // Every change of what the tick reads marks a memory or a scene busy;
    // override input goes to the final output.
    // The output scene is marked by the merge itself.
    MemoryStore::SetBusyHook([](WORD number) {
        if (number != MemoryStore::cOutputNumber)
            RtThread::GetInstance()->Wake();
    });
    output->SetInputHook([] { RtThread::GetInstance()->Wake(); });
}

RtThread::~RtThread()
{
    MemoryStore::SetBusyHook(nullptr);
    FinalOutput::GetInstance()->SetInputHook(nullptr);
    Stop();
}

bool RtThread::Tick()
{
    // Published before the pause is read: a loader that pauses after this
    // either is seen here or waits for this tick to end (WaitForTickEnd).
    mInTick.store(true);
    const auto endTick = qScopeGuard([this] { EndTick(); });
    // The flag and the pauses in one read: a pause that begins now is
    // either wholly seen (nothing ticks) or not at all (this tick is an
    // ordinary one, and the first after the load knows itself as such).
    const PauseFlag::T_State pause = mPaused.Read();
    if (void (*seam)() = mPauseReadSeam.load())
        seam();
    if (pause.paused) {
        mQuietTicks = 0;
        return false;
    }
    // The network output first: it sends the previous tick's final frame,
    // so its packets leave at the tick's deadline whatever the merge costs.
    // Not after a pause: that frame is the one before the show load, which
    // an evacuation may have covered until the load ended it.
    const bool afterPause = pause.pauses != mPausesSeen;
    mPausesSeen = pause.pauses;
    if (!afterPause)
        emit RtTick();
    gMemoryStore.RtTick();
    const QByteArray frame = gMerger.Merge();
    // Looked at before the final output shares the frame with the threads
    // that read it: what the engine keeps and compares is its own.
    const bool same = KeepFrame(frame);
    FinalOutput::GetInstance()->OnRtTick(frame);
    if (afterPause)
        emit RtTick();
    mTickCount.fetch_add(1);
    DmxFrameSource::FrameReady();
    mQuietTicks.store(same && Quiet() ? mQuietTicks.load() + 1 : 0);
    return true;
}

void RtThread::EndTick()
{
    {
        std::lock_guard<std::mutex> lock(mTickEndMutex);
        mInTick.store(false);
    }
    mTickEnd.notify_all();
}

void RtThread::WaitForTickEnd()
{
    // The pause is set: a tick that begins from now on sees it and does
    // nothing, so only one that began before can still be running.
    Q_ASSERT_X(mPaused, "RtThread", "waiting for the tick without a pause");
    std::unique_lock<std::mutex> lock(mTickEndMutex);
    mTickEnd.wait(lock, [this] { return !mInTick.load(); });
}

bool RtThread::KeepFrame(const QByteArray& frame)
{
    const size_t size = size_t(frame.size());
    if (size == mLastFrame.size() && std::memcmp(mLastFrame.data(), frame.constData(), size) == 0)
        return true;
    mLastFrame.assign(frame.constData(), frame.constData() + size);
    return false;
}

bool RtThread::OutputsExpected() const
{
    if (DmxFrameSource::HasListeners())
        return true;
    bool (*query)() = mOutputQuery.load();
    return query != nullptr && query();
}

bool RtThread::Quiet() const
{
    if (mPaused || OutputsExpected() || MemoryStore::AnyBusy())
        return false;
    const Scene* live = GetLiveScene();
    const Scene* output = gMemoryStore.OutputScene();
    return (!live || live->IsSettled()) && (!output || output->IsSettled()) && FinalOutput::GetInstance()->IsSteady();
}

bool RtThread::Rest()
{
    if (mResting)
        return true;
    if (mQuietTicks < cQuietTicks)
        return false;
    // Published before the last look: a change made from now on wakes the
    // engine, one made before shows in that look.
    mResting.store(true);
    if (!Quiet()) {
        mQuietTicks = 0;
        // Whoever looked at the flag meanwhile saw a rest: a wake that took
        // it back has told so; otherwise this does.
        if (mResting.exchange(false))
            emit RestChanged(false);
        return false;
    }
    emit RestChanged(true);
    return true;
}

void RtThread::Wake()
{
    // Pairs with the store in Rest: either the waker sees the rest, or the
    // engine's last look sees what the waker changed before it called.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!mResting.load(std::memory_order_relaxed) || !mResting.exchange(false))
        return;
    mQuietTicks.store(0);
    if (QAbstractEventDispatcher* events = mEvents.load())
        events->wakeUp();
    emit RestChanged(false);
}

void RtThread::Run()
{
    mPolicy = sched_getscheduler(0);
    FinalOutput::GetInstance()->StartTimers();
    QAbstractEventDispatcher* events = QThread::currentThread()->eventDispatcher();
    mEvents.store(events);
    TickSchedule schedule(qint64(cTickMs) * cNsPerMs);
    schedule.Start(NowNs());
    while (!mStopping) {
        if (mResting) {
            ReturnAskedMemory();
            events->processEvents(QEventLoop::WaitForMoreEvents);
            // What this thread itself handled (network input, an output
            // line switched on) can end the rest as well.
            if (mResting && !Quiet())
                Wake();
            if (!mResting)
                schedule.Start(NowNs());
            continue;
        }
        SleepUntil(schedule.Deadline());
        if (mStopping)
            break;
        if (schedule.Due(NowNs()))
            Tick();
        ReturnAskedMemory();
        events->processEvents(QEventLoop::AllEvents);
        Rest();
    }
    mEvents.store(nullptr);
    emit Finishing();
    FinalOutput::GetInstance()->StopTimers();
}

void RtThread::ReturnFreedMemory()
{
    if (!IsRunning() || mResting) {
        GiveMemoryBack();
        return;
    }
    mMemoryAsked.store(true);
    // A resting engine thread takes the request as it wakes; a ticking one
    // after its tick.
    if (QAbstractEventDispatcher* events = mEvents.load())
        events->wakeUp();
}

void RtThread::ReturnAskedMemory()
{
    if (mMemoryAsked.exchange(false))
        GiveMemoryBack();
}

void RtThread::GiveMemoryBack() const
{
    if (void (*give)() = mMemoryReturn.load())
        give();
    else
        FreeMemory::ReturnToSystem();
}

void RtThread::Start()
{
    if (mThread)
        return;
    mStopping = false;
    mResting = false;
    mQuietTicks = 0;
    mThread.reset(QThread::create([this]() { Run(); }));
    mThread->setObjectName(QStringLiteral("RtThread"));
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &RtThread::Stop,
                Qt::UniqueConnection);
    // At the latest when the application object goes, which is before any
    // global object: this object's own destructor would come only after the
    // function-local statics made later than it, some of which the tick uses.
    static const bool sStopsWithTheApplication = [] {
        qAddPostRoutine([] { RtThread::GetInstance()->Stop(); });
        return true;
    }();
    Q_UNUSED(sStopsWithTheApplication);
#if defined(TESSRA_BOARD)
    mThread->start(QThread::TimeCriticalPriority);
#else
    // The host is a shared machine: the engine keeps the caller's priority.
    mThread->start();
#endif
}

void RtThread::Stop()
{
    if (!mThread)
        return;
    mStopping = true;
    if (QAbstractEventDispatcher* events = mEvents.load())
        events->wakeUp();
    mThread->wait();
    mThread.reset();
    mStopping = false;
}

QThread* RtThread::Thread() const
{
    return mThread.get();
}

bool RtThread::IsRunning() const
{
    return mThread && mThread->isRunning();
}
