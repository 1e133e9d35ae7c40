#pragma once

#include <QString>
#include <QStringList>

// A duration as the pages show it: "1:05.50 min", "59.99 sec", "0 sec".
QString FormatTime(unsigned int ms);

// The whole file as UTF-8 text, or "" when it cannot be opened.
QString ReadTextFile(const QString& path);

// Names (not paths) of the firmware images in folder. With checkVersion the
// images below the version in the data folder's "min_version" are left out.
QStringList FindFirmwareImage(const QString& folder, bool checkVersion);

// Text from outside the console made safe to quote in a log line: control
// characters written as \n, \r, \t or \xNN (so no peer can forge a line),
// a backslash doubled, and cut to maxChars with "...".
QString LogQuote(const QString& text, int maxChars = 120);
