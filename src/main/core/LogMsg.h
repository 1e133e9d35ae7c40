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
// Full path of the show record, "Tessra-shows.log" beside the log, and of
// its previous one (see LogShowRecord).
QString ShowRecordFilePath();
QString PreviousShowRecordFilePath();

// Size past which the log is moved aside; 0 restores the 4 MiB default
// (tests lower it).
void SetLogFileLimit(qint64 bytes);

// A line that records a change of state (settings applied, a folder made
// or deleted at another host's word). Inside a PeerLogScope it counts
// against a budget of its own per host (cStateLinesPerWindow), so that
// neither the host's junk nor another host's flood silences it; what a
// flood of changes leaves out is counted and the count logged.
void LogStateChange(const QString& text);

// A line that records a show received, saved, loaded or deleted at another
// host's word: written to the log and to the show record, a small file of
// its own (moved aside as "Tessra-shows.log.1" past 256 KiB), which no
// flood of other lines can move aside. Inside a PeerLogScope it counts
// against a small budget of its own per host (cShowLinesPerWindow).
void LogShowRecord(const QString& text);

// Marks, while it lives, the lines LogMsg writes on its thread as lines
// another host caused (a datagram, a request, a connection). Each host has
// a budget of cLinesPerWindow such lines a window of cWindowMs, and budgets
// of its own for its changes of state and its show records; so many hosts
// (cMaxPeers) are told apart in a window, and the lines of any further
// ones, and of scopes that name no host, share one set of budgets more. The
// lines beyond a budget reach neither the log nor the debug output; they
// are counted, and the count is logged once the window is over (at the next
// such line, or at ReportSuppressed, which the application calls every
// window).
// The log lives in memory on the board and is moved aside when full: a
// flood of bad input must not wash out what an operator needs to read after
// a show, nor one host's flood the lines of another. Scopes nest; the
// innermost names the host.
class PeerLogScope
{
public:
    static const int cWindowMs = 5000;
    static const int cLinesPerWindow = 20;
    static const int cStateLinesPerWindow = 20;
    static const int cShowLinesPerWindow = 10;
    static const int cMaxPeers = 16;

    // Lines of a host that is not told apart (the shared budget).
    PeerLogScope();
    // Lines of the host named peer (its address as text).
    explicit PeerLogScope(const QString& peer);
    ~PeerLogScope();
    PeerLogScope(const PeerLogScope&) = delete;
    PeerLogScope& operator=(const PeerLogScope&) = delete;

    // Whether a scope is alive on the calling thread.
    static bool IsActive();
    // Logs the counts of a window that is over, if lines were left out.
    // Any thread.
    static void ReportSuppressed();
    // The monotonic clock (ms) windows are measured on; an empty function
    // restores the machine's. The budgets start afresh. Tests.
    static void SetClock(std::function<qint64()> clockMs);

private:
    QString mOuterPeer;
};
