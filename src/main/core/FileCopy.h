#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Copies a file the way the program's own left-overs can be told apart from
// anyone else's: through a temporary file beside the destination named
// "tessra-copy-<pid>-XXXXXX" (the program's prefix and its process id), on
// the medium before it is renamed to the destination. (Where the file system
// has unnamed temporary files, Qt writes it unnamed and names it only then.) A run cut off during a
// copy leaves only such a file, which a later start removes once that
// process is gone (StaleFiles); a file of any other name is never taken for
// one. The source is read through LineReader: a read error is never taken
// for the end of the file.
class FileCopy
{
public:
    // Like QFile::copy: false when to exists already, when from cannot be
    // read to its end (a read error is never taken for the end of the file)
    // or the copy cannot be written; why says which, and readFailed, when
    // given, whether it was the reading of from.
    static bool Copy(const QString& from, const QString& to, QString* why = nullptr, bool* readFailed = nullptr);

    // A file that replaces another in one step, so that a cut at any moment
    // leaves either the old file or the new one whole under the name: first
    // Stage writes the copy of from beside besideOf, on the medium, under a
    // temporary name of the program's (*staged); then PutInPlace renames it
    // over to and puts the rename itself on the medium. A staged copy that
    // is not put in place is removed by PutInPlace's failure, or by a later
    // start when the run was cut off.
    static bool Stage(const QString& from, const QString& besideOf, QString* staged, QString* why = nullptr);
    static bool PutInPlace(const QString& staged, const QString& to, QString* why = nullptr);
    // Stage for a file made on the spot: write puts its bytes into the file
    // it is given (false, with why, when it could not); the file then goes
    // on the medium with the permissions a new file of the program gets.
    using T_Writer = std::function<bool(QIODevice& file, QString* why)>;
    static bool StageWritten(const T_Writer& write, const QString& besideOf, QString* staged, QString* why = nullptr);

    // The start of every temporary file name of a copy; the process id and
    // "-" follow it.
    static QString TempPrefix();
};
