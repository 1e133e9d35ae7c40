#pragma once

#include <QString>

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
