#pragma once

#include <QString>

#include <functional>

// Appends one line to "Tessra.log" in the temporary folder and repeats the
// text on the debug output. Callable from any thread without a lock: each
// line goes out in a single append, so lines of different threads never
// interleave. A log grown past its limit (4 MiB) becomes the previous log,
// "Tessra.log.1", and a new one is begun.
void LogMsg(const QString& text);

// printf-style overload. The formatted text is cut at 299 characters.
void LogMsg(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Full path of the log file, and of the previous one.
QString LogFilePath();
QString PreviousLogFilePath();

// Size past which the log is moved aside; 0 restores the 4 MiB default
// (tests lower it).
void SetLogFileLimit(qint64 bytes);

// Marks, while it lives, the lines LogMsg writes on its thread as lines
// another host caused (a datagram, a request, a connection). All such lines
// of the process share one budget: cLinesPerWindow lines a window of
// cWindowMs. The lines beyond it reach neither the log nor the debug
// output; they are counted, and the count is logged once the window is over
// (at the next such line, or at ReportSuppressed, which the application
// calls every window). The log lives in memory on the board and is moved
// aside when full: a flood of bad input must not wash out what an operator
// needs to read after a show. Scopes nest.
class PeerLogScope
{
public:
    static const int cWindowMs = 5000;
    static const int cLinesPerWindow = 20;

    PeerLogScope();
    ~PeerLogScope();
    PeerLogScope(const PeerLogScope&) = delete;
    PeerLogScope& operator=(const PeerLogScope&) = delete;

    // Whether a scope is alive on the calling thread.
    static bool IsActive();
    // Logs the count of a window that is over, if lines were left out.
    // Any thread.
    static void ReportSuppressed();
    // The monotonic clock (ms) windows are measured on; an empty function
    // restores the machine's. The budget starts afresh. Tests.
    static void SetClock(std::function<qint64()> clockMs);
};
