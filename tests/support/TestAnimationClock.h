#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

#include <algorithm>

// The animation clock of the test's thread: while it is installed, Qt's
// animations (the page slides among them) move only when the test advances
// it, so a check in the middle of a slide sees the same positions on a fast
// machine and a slow one. The program itself is unchanged: Qt lets a test
// put its own driver under every animation of the thread.
class TestAnimationClock : public QAnimationDriver
{
public:
    // One frame of the clock, as a display would tick.
    static constexpr int cFrameMs = 16;

    TestAnimationClock()
    {
        install();
        sInstalled = this;
    }

    ~TestAnimationClock() override
    {
        if (sInstalled == this)
            sInstalled = nullptr;
        uninstall();
    }

    // The clock installed for the test's thread; null while the animations
    // run on the real time (the screenshot programs).
    static TestAnimationClock* Installed() { return sInstalled; }

    qint64 elapsed() const override { return mNow - mStarted; }

    // Moves the clock on by ms, one frame at a time; before each frame the
    // events already queued run (an animation that was just started joins
    // the clock that way).
    void Advance(int ms)
    {
        while (ms > 0) {
            QCoreApplication::sendPostedEvents();
            const int step = std::min(ms, cFrameMs);
            mNow += step;
            ms -= step;
            if (isRunning())
                advance();
        }
        QCoreApplication::sendPostedEvents();
    }

    // Advances frame by frame until done() holds, for at most limitMs of
    // clock time; whether it holds.
    template <typename Done>
    bool AdvanceUntil(Done done, int limitMs = 5000)
    {
        QCoreApplication::sendPostedEvents();
        for (int spent = 0; !done(); spent += cFrameMs) {
            if (spent >= limitMs)
                return false;
            Advance(cFrameMs);
        }
        return true;
    }

protected:
    void start() override
    {
        // Qt counts the driver's time from its start.
        mStarted = mNow;
        QAnimationDriver::start();
    }

private:
    qint64 mNow = 0;
    qint64 mStarted = 0;
    static inline TestAnimationClock* sInstalled = nullptr;
};
