#pragma once

#include <QString>

// Appends one line to "Tessra.log" in the temporary folder and repeats the
// text on the debug output. Callable from any thread without a lock: each
// line goes out in a single append, so lines of different threads never
// interleave.
void LogMsg(const QString& text);

// printf-style overload. The formatted text is cut at 299 characters.
void LogMsg(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Full path of the log file.
QString LogFilePath();
