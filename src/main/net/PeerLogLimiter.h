#pragma once

#include <QString>

#include <functional>

class IntervalTimer;

// Keeps the log lines that other hosts can cause within bounds: at most
// cLinesPerWindow lines a window of cWindowMs; the lines beyond are counted
// and reported as one line when the window ends. The log lives in a folder
// that is RAM on the board, so a peer that floods the console with bad
// datagrams must not fill it. The window runs on the given timer (fake in
// tests) only while lines come.
class PeerLogLimiter
{
public:
    static const int cWindowMs = 5000;
    static const int cLinesPerWindow = 20;

    // prefix starts the report line ("[VexaProtocol] "). The timer is the
    // caller's; the limiter connects to it.
    PeerLogLimiter(IntervalTimer* timer, const QString& prefix);

    // Logs line unless this window's lines are used up.
    void Log(const QString& line);
    // Runs at the end of every window (after the report).
    void SetWindowEnd(std::function<void()> onEnd) { mOnEnd = std::move(onEnd); }
    // Starts a window unless one runs, so that SetWindowEnd's hook follows.
    void Touch();
    int Suppressed() const { return mSuppressed; }

private:
    void EndWindow();

    IntervalTimer* mTimer;
    QString mPrefix;
    int mLines = 0;
    int mSuppressed = 0;
    bool mActive = false;  // something happened in this window
    std::function<void()> mOnEnd;
};
