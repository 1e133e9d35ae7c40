#pragma once

#include <QString>

// Copies a file the way the program's own left-overs can be told apart from
// anyone else's: through a temporary file beside the destination named
// "tessra-copy-<pid>-XXXXXX" (the program's prefix and its process id), on
// the medium before it is renamed to the destination. (Where the file system
// has unnamed temporary files, Qt writes it unnamed and names it only then.) A run cut off during a
// copy leaves only such a file, which a later start removes once that
// process is gone (StaleFiles); a file of any other name is never taken for
// one.
class FileCopy
{
public:
    // Like QFile::copy: false when to exists already, when from cannot be
    // read to its end (a read error is never taken for the end of the file)
    // or the copy cannot be written; why says which.
    static bool Copy(const QString& from, const QString& to, QString* why = nullptr);

    // The start of every temporary file name of a copy; the process id and
    // "-" follow it.
    static QString TempPrefix();
};
