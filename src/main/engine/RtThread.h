#pragma once

#include <QtGlobal>

#include <atomic>

// The engine tick. Tick() is the whole tick as one plain function on the
// caller's thread: the engine thread calls it every 40 ms, tests call it
// directly, as often as they like, without waiting.
//
// mTickCount moves by one at the end of every tick that is not skipped; the
// boards' device threads compare it with the count they last sent and send a
// new DMX frame when it moved.
class RtThread
{
public:
    static RtThread* GetInstance();

    // One tick: the memories' share (levels, chase steps, fades), the merge
    // into the DMX frame, the final output, then the tick counter. Nothing
    // while paused; false then.
    bool Tick();

    // Ends a tick: the final output holds the new frame.
    void FinishTick() { mTickCount.fetch_add(1); }

    // Read by the device threads on every loop turn, without a lock.
    std::atomic<quint32> mTickCount{0};
    // While set no tick does anything. Set from the start until the first
    // show has loaded, and by the show loader while it clears and reads a
    // show; written by the GUI thread, read once per tick.
    std::atomic<bool> mPaused{true};

private:
    RtThread() = default;
};
