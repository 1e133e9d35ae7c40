#pragma once

#include <atomic>
#include <thread>

// The engine ticking in a thread of its own, as fast as it can, while the
// test edits the show on its own thread: what the two-thread tests of the
// engine's lock order stand on. Starts when made; Stop ends it and says how
// many ticks ran (the destructor stops it too).
class EngineTicker
{
public:
    EngineTicker();
    ~EngineTicker();
    EngineTicker(const EngineTicker&) = delete;
    EngineTicker& operator=(const EngineTicker&) = delete;

    // Ticks run so far.
    int Ticks() const { return mTicks; }
    int Stop();

private:
    std::atomic<bool> mStop{false};
    std::atomic<int> mTicks{0};
    std::thread mThread;
};
