#pragma once

#include <QString>
#include <QStringList>

// A show file as the loader reads it: a copy in which no line is longer
// than cMaxLineBytes and no name longer than cMaxNameLength characters, so
// that a show of any size (one with a name of megabytes among them) costs
// the load a few times its bounded size in memory and the screens that show
// its names no time to speak of. The longest line a whole show holds (a
// DMX snapshot, a list of start addresses) is a few kilobytes; a name is
// shown on one line of a screen (a longer one runs as a marquee), and 255
// characters is also the longest file name a show name can become.
class BoundedShowFile
{
public:
    static const int cMaxNameLength = 255;
    static const int cMaxLineBytes = 64 * 1024;

    // Copies the show at from to to with its lines and names cut to the
    // bounds; *cuts gets one text for each line or name that was cut
    // ("Memory3-Cue1/Name cut to 255 characters"). from is read only when
    // it is a regular file. False, and why, when it cannot be read or the
    // copy cannot be written; readFailed tells a read that failed part-way
    // (a card error) from the rest: the copy then holds only a part.
    static bool Copy(const QString& from, const QString& to, QStringList* cuts, QString* why = nullptr,
                     bool* readFailed = nullptr);

    // Whether a key of the show file holds a name: "Name", and keys ending
    // in "_Name", "_Vendor", "_Make" or "_Model".
    static bool IsNameKey(const QString& key);
    // The raw INI value (as QSettings writes it, escapes and quotes
    // included) cut after maxChars characters of the text it stands for;
    // the value itself when it is not longer.
    static QByteArray CutValue(const QByteArray& raw, int maxChars);
};
