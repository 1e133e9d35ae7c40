#include "RtThread.h"

#include "DmxFrameSource.h"
#include "FinalOutput.h"
#include "LogMsg.h"
#include "MemoryStore.h"
#include "Merger.h"
#include "TickTimer.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <sched.h>

RtThread* RtThread::GetInstance()
{
    static RtThread sRtThread;
    return &sRtThread;
}

RtThread::RtThread()
{
    // Built before this object, so it is destroyed after the thread that
    // uses it has been joined.
    FinalOutput::GetInstance();
}

RtThread::~RtThread()
{
    Stop();
}

bool RtThread::Tick()
{
    if (mPaused)
        return false;
    // The network output first: it sends the previous tick's final frame,
    // so its packets leave at the tick's deadline whatever the merge costs.
    emit RtTick();
    gMemoryStore.RtTick();
    const QByteArray frame = gMerger.Merge();
    FinalOutput::GetInstance()->OnRtTick(frame);
    mTickCount.fetch_add(1);
    DmxFrameSource::FrameReady();
    return true;
}

void RtThread::Start()
{
    if (mThread)
        return;
    mThread = std::make_unique<QThread>();
    mThread->setObjectName(QStringLiteral("RtThread"));
    // Set up and torn down inside the thread, so that the timers belong to it.
    connect(
        mThread.get(), &QThread::started, mThread.get(),
        [this]() {
            mPolicy = sched_getscheduler(0);
            FinalOutput::GetInstance()->StartTimers();
            mTimer = new TickTimer(cTickMs);
            connect(mTimer, &TickTimer::Due, mTimer, [this]() { Tick(); });
            if (!mTimer->Start()) {
                // Without the kernel timer a Qt timer keeps the period, to
                // the millisecond.
                LogMsg(QStringLiteral("[RtThread] No tick timer: falling back to a Qt timer"));
                auto* fallback = new QTimer(mTimer);
                fallback->setTimerType(Qt::PreciseTimer);
                connect(fallback, &QTimer::timeout, mTimer, [this]() { Tick(); });
                fallback->start(cTickMs);
            }
        },
        Qt::DirectConnection);
    connect(
        mThread.get(), &QThread::finished, mThread.get(),
        [this]() {
            emit Finishing();
            delete mTimer;
            mTimer = nullptr;
            FinalOutput::GetInstance()->StopTimers();
        },
        Qt::DirectConnection);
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
    mThread->quit();
    mThread->wait();
    mThread.reset();
}

QThread* RtThread::Thread() const
{
    return mThread.get();
}

bool RtThread::IsRunning() const
{
    return mThread && mThread->isRunning();
}
