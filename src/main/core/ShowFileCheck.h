#pragma once

#include <QByteArray>
#include <QString>

// Whether a show file is whole: files of newer builds end with a marker
// holding the file's exact length; older ones must at least hold the groups
// that such builds always wrote last. A file cut short by a pulled stick, a
// failing supply or a broken transfer, or one that is no show at all, fails.
namespace ShowFileCheck
{
constexpr const char* cEndGroup = "ZZ_FileEnd";
constexpr const char* cEndKey = "Size";
// Files from this build on carry the end marker.
constexpr int cFirstBuildWithEndMarker = 8493;

// path is read as a show; fileLength is the length the file should have
// (the one it was copied from, for a copy). why, when given, gets the
// reason a file is not whole, for the log.
// The file is read only when it is a regular file (SafePath), and a line
// at a time, so that a show of any size costs the check no memory.
// readFailed, when given, is set when a read of the file failed: then
// nothing is known of the file's end, and it is not whole either.
bool IsWhole(const QString& path, qint64 fileLength, QString* why = nullptr, bool* readFailed = nullptr);
// The same check of a show held in memory (a received one), its length
// being that of data.
bool IsWholeData(const QByteArray& data, QString* why = nullptr);
}  // namespace ShowFileCheck
