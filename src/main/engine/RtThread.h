#pragma once

#include <QObject>
#include <QtGlobal>

#include <atomic>
#include <memory>

class QThread;
class TickTimer;

// The engine tick and the engine thread.
//
// Tick() is the whole tick as one plain function on the caller's thread: the
// engine thread calls it every cTickMs, tests call it directly, as often as
// they like, without waiting. A tick runs, in this order: the RtTick signal
// (the network output, which so sends the previous tick's final frame, at
// the tick's deadline whatever the rest costs), the memories' share
// (levels, chase steps, fades), the merge into the DMX frame, the final
// output, then the tick counter.
//
// The engine thread's ticks keep a fixed timetable (TickSchedule): each
// deadline is a whole number of periods from the start, a late tick does
// not delay the next, and ticks missed while the thread could not run are
// dropped, not run in a burst.
//
// mTickCount moves by one at the end of every tick that is not skipped,
// after the final frame of that tick is complete, and the boards' device
// threads are woken (DmxFrameSource::FrameReady); they compare it with the
// count they last sent and send a new DMX frame when it moved.
//
// Start() starts the engine thread ("RtThread") with its 40 ms timer; Stop()
// ends it and waits for it. The thread is always stopped and joined before
// the process's global objects go: at shutdown, when the application quits,
// and at the latest when the application object is destroyed.
class RtThread : public QObject
{
    Q_OBJECT

public:
    static constexpr int cTickMs = 40;

    static RtThread* GetInstance();
    ~RtThread() override;

    // One tick; nothing while paused, false then.
    bool Tick();

    // Starts the engine thread and its timer; nothing when it runs.
    void Start();
    // Ends the engine thread and waits for it; the final output's override
    // timers go with it. Nothing when it does not run.
    void Stop();
    bool IsRunning() const;
    // The engine thread while it runs (objects that the tick drives live in
    // it), null otherwise.
    QThread* Thread() const;

    // The scheduling policy the engine thread runs under (as
    // sched_getscheduler gives it), -1 before it started. The host build
    // never asks for a real-time class.
    int ThreadPolicy() const { return mPolicy; }

    // Read by the device threads on every loop turn, without a lock.
    std::atomic<quint32> mTickCount{0};
    // While set no tick does anything. Set from the start until the first
    // show has loaded, and by the show loader while it clears and reads a
    // show; written by the GUI thread, read once per tick.
    std::atomic<bool> mPaused{true};

signals:
    // Emitted in the ticking thread once per tick that runs, first, before
    // the memories and the merge. Receivers connect directly (they live in
    // the engine thread).
    void RtTick();
    // Emitted in the engine thread as it ends, before anything that waits
    // for its end goes on: what lives in the thread is handed back here.
    // Receivers connect directly.
    void Finishing();

private:
    RtThread();

    std::unique_ptr<QThread> mThread;
    // Lives in the engine thread; touched only there.
    TickTimer* mTimer = nullptr;
    std::atomic<int> mPolicy{-1};
};
