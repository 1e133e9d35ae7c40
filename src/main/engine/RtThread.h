#pragma once

#include "PauseFlag.h"

#include <QByteArray>
#include <QObject>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class QAbstractEventDispatcher;
class QThread;

// The engine tick and the engine thread.
//
// Tick() is the whole tick as one plain function on the caller's thread: the
// engine thread calls it every cTickMs, tests call it directly, as often as
// they like, without waiting. A tick runs, in this order: the RtTick signal
// (the network output, which so sends the previous tick's final frame, at
// the tick's deadline whatever the rest costs), the memories' share
// (levels, chase steps, fades), the merge into the DMX frame, the final
// output, then the tick counter. The first tick after a pause (a show load)
// emits RtTick after the final output instead: the frame before the pause
// is the old show's, and no packet may carry it once the new show runs.
//
// The engine thread sleeps to each tick's deadline on the monotonic clock;
// the deadlines keep a fixed timetable (TickSchedule): each is a whole number
// of periods from the start, a late tick does not delay the next, and ticks
// missed while the thread could not run are dropped, not run in a burst.
// After each tick the thread takes, without waiting, what was queued to it
// meanwhile (received network data, queued calls, its timers): input waits
// in the queues that exist for the next tick, and no wake-up of the event
// loop stands between a deadline and its tick.
//
// Resting: while no board takes a frame and no network output runs, and
// nothing moves (no busy memory, the live and output scenes settled, no
// override, the same frame for cQuietTicks ticks), the engine thread stops
// ticking and sleeps in its event loop until something can change: a mark
// of a memory or scene (every change of what the tick reads makes one), a
// wake (Wake: the faders, keys and touches), or what its own event loop
// handles (network input, a line switched on). The first tick after a wake
// comes one period later. RestChanged tells the pages.
//
// mTickCount moves by one at the end of every tick that is not skipped,
// after the final frame of that tick is complete, and the boards' device
// threads are woken (DmxFrameSource::FrameReady, one wake for all); they
// compare it with the count they last sent and send a new DMX frame when it
// moved.
//
// Start() starts the engine thread ("RtThread"); Stop() ends it and waits
// for it. The thread is always stopped and joined before the process's
// global objects go: at shutdown, when the application quits, and at the
// latest when the application object is destroyed.
class RtThread : public QObject
{
    Q_OBJECT

public:
    static constexpr int cTickMs = 40;
    // Quiet ticks in a row before the engine rests.
    static constexpr int cQuietTicks = 3;

    static RtThread* GetInstance();
    ~RtThread() override;

    // One tick; nothing while paused, false then.
    bool Tick();
    // Returns once no tick is running. The caller has set mPaused first, so
    // that no tick begins meanwhile: the show loader's wait for a tick that
    // was under way as it paused. Never from inside a tick.
    void WaitForTickEnd();
    // For tests: called by every tick right after it read the pause, where
    // a pause beginning on another thread could fall; null for none.
    void SetPauseReadSeam(void (*seam)()) { mPauseReadSeam.store(seam); }

    // The engine rests when the ticks so far have been quiet and nothing
    // moves now; true when it rests (then or already). The engine thread
    // asks after each tick; tests ask on their own thread.
    bool Rest();
    bool IsResting() const { return mResting.load(); }
    // Something the tick reads may have changed: ends a rest. Any thread;
    // one load of a flag while the engine does not rest.
    void Wake();

    // Whether something outside the boards expects a frame every tick (the
    // network output); none by default. Any thread.
    void SetOutputQuery(bool (*query)()) { mOutputQuery.store(query); }

    // Gives the heap the program freed back to the system
    // (FreeMemory::ReturnToSystem) where the walk of the allocator cannot
    // delay a tick: at once while no tick is due (the engine rests or does
    // not run), else in the engine thread right after its next tick, long
    // before the next deadline. A tick that allocated while another thread
    // walked the allocator would wait for the walk. Any thread.
    void ReturnFreedMemory();
    // What gives the memory back, for tests; FreeMemory::ReturnToSystem by
    // default, null for it again.
    void SetMemoryReturn(void (*give)()) { mMemoryReturn.store(give); }

    // Starts the engine thread and its timetable; nothing when it runs.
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
    // show has loaded, and by the show loader while it swaps a show in;
    // written by the GUI thread, read once per tick (with its pause count,
    // in one load: PauseFlag).
    PauseFlag mPaused{true};

signals:
    // Emitted in the ticking thread once per tick that runs, first, before
    // the memories and the merge (after the final output on the first tick
    // after a pause). Receivers connect directly (they live in the engine
    // thread).
    void RtTick();
    // Emitted in the engine thread as it ends, before anything that waits
    // for its end goes on: what lives in the thread is handed back here.
    // Receivers connect directly.
    void Finishing();
    // The engine began to rest (true: no tick until a wake) or woke
    // (false). Emitted by the resting thread or the waking one: receivers
    // in other threads connect queued.
    void RestChanged(bool resting);

private:
    RtThread();

    // The engine thread's loop.
    void Run();
    // Nothing expects or makes a new frame now.
    bool Quiet() const;
    // A return of freed memory asked for meanwhile (engine thread).
    void ReturnAskedMemory();
    void GiveMemoryBack() const;
    bool OutputsExpected() const;

    std::unique_ptr<QThread> mThread;
    std::atomic<QAbstractEventDispatcher*> mEvents{nullptr};
    std::atomic<bool> mStopping{false};
    std::atomic<bool> mResting{false};
    std::atomic<int> mPolicy{-1};
    std::atomic<bool (*)()> mOutputQuery{nullptr};
    std::atomic<void (*)()> mMemoryReturn{nullptr};
    std::atomic<bool> mMemoryAsked{false};
    // Whether the merged frame is the last one; keeps it otherwise.
    bool KeepFrame(const QByteArray& frame);

    // The ticking thread only: a copy of the last frame, never shared with
    // another thread. The quiet ticks since a change or a wake.
    std::vector<char> mLastFrame;
    std::atomic<int> mQuietTicks{0};
    // The ticking thread only: the pauses counted when it last ticked.
    quint32 mPausesSeen = 0;
    // A tick is running: set by the ticking thread before it reads the
    // pause, cleared (under mTickEndMutex, then mTickEnd told) as it ends;
    // WaitForTickEnd (GUI thread) waits on it. mTickEndMutex guards only
    // that hand-over and is taken with no engine lock held.
    void EndTick();
    std::atomic<bool> mInTick{false};
    std::mutex mTickEndMutex;
    std::condition_variable mTickEnd;
    std::atomic<void (*)()> mPauseReadSeam{nullptr};
};
