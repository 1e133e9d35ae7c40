#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A show file's sections moved into files of their own, so that a reader can
// parse a few of them at a time instead of holding the whole parsed file
// (a large show's memories parse to three or four times their text).
//
// Each section keeps its lines in file order, and every section of one name
// (a name may come back further down the file) goes to the same part, so a
// part read with QSettings gives exactly what the whole file gives for those
// sections. The lines are told apart as QSettings tells them: a quoted value
// may run over several lines, a backslash at a line's end continues it, ";"
// begins a comment, "[General]" is the file's top level. A line moved ends
// with a line end QSettings cannot read as part of it.
class ShowFileSections
{
public:
    // Roughly the text a part holds (several keys share one part).
    static const int cPartBytes = 512 * 1024;

    // The key of a section's part (its name as QSettings reads it, escapes
    // undone); below 0 it stays in the file.
    using PartOf = std::function<int(const QString& section)>;

    // Moves the sections partOf gives a key into part files beside path, in
    // ascending key order with all sections of one key in one file; *parts
    // gets their paths. The rest stays in path, in its order. False, with
    // path untouched and no part left behind, when the file cannot be read or
    // written, or when it holds something a part could read differently:
    // a byte-order mark, a line that reaches past the top level into a group,
    // a section name whose escapes or slashes this does not undo as QSettings
    // does, a quote left open at the end, a backslash as the last byte. The
    // caller then reads it whole.
    static bool Split(const QString& path, const PartOf& partOf, QStringList* parts, QString* why = nullptr);
};
