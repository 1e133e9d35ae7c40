#pragma once

#include <QtGlobal>

#include <atomic>

// The engine's paused flag, set and cleared by the show loader (GUI thread)
// and read once per tick by the ticking thread. Besides the flag it counts
// the pauses, so that the tick can tell that one came since it last ran
// although it may never have seen the flag set (a resting engine sleeps
// through a short load).
//
// Flag and count are one atomic word (bit 0 the flag, the rest the count),
// read by the tick in one load and changed by the loader in one step: a
// pause that begins while a tick reads cannot be half seen (the flag clear
// but the new count taken), which would let the tick after the load take
// itself for an ordinary one and send the frame from before the pause.
class PauseFlag
{
public:
    // What one read gives: the flag and the pauses begun so far.
    struct T_State
    {
        bool paused = false;
        quint32 pauses = 0;
    };

    explicit PauseFlag(bool paused)
        : mWord(paused ? cOnePause | cPausedBit : 0)
    {
    }

    PauseFlag& operator=(bool paused)
    {
        if (!paused) {
            mWord.fetch_and(~cPausedBit);
            return *this;
        }
        // One more pause and the flag, together.
        quint32 word = mWord.load();
        while (!mWord.compare_exchange_weak(word, (word + cOnePause) | cPausedBit)) {
        }
        return *this;
    }
    operator bool() const { return (mWord.load() & cPausedBit) != 0; }

    // Flag and count as of one moment.
    T_State Read() const
    {
        const quint32 word = mWord.load();
        return {(word & cPausedBit) != 0, word >> 1};
    }
    // Pauses begun so far (modulo 2^31; compare only for inequality).
    quint32 Pauses() const { return Read().pauses; }

private:
    static constexpr quint32 cPausedBit = 1;
    static constexpr quint32 cOnePause = 2;

    // Written by the GUI thread (the loader), read by the ticking thread.
    std::atomic<quint32> mWord;
};
