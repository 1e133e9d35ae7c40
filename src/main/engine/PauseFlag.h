#pragma once

#include <QtGlobal>

#include <atomic>

// The engine's paused flag, set and cleared by the show loader (GUI thread)
// and read once per tick by the ticking thread. Besides the flag it counts
// the pauses, so that the tick can tell that one came since it last ran
// although it may never have seen the flag set (a resting engine sleeps
// through a short load).
class PauseFlag
{
public:
    explicit PauseFlag(bool paused)
        : mPaused(paused)
        , mPauses(paused ? 1 : 0)
    {
    }

    PauseFlag& operator=(bool paused)
    {
        if (paused)
            mPauses.fetch_add(1);
        mPaused.store(paused);
        return *this;
    }
    operator bool() const { return mPaused.load(); }

    // Pauses begun so far.
    quint32 Pauses() const { return mPauses.load(); }

private:
    std::atomic<bool> mPaused;
    std::atomic<quint32> mPauses;
};
