#pragma once

#include <QString>
#include <QStringList>

class QFile;

// Paths below one folder that must stay below it: what another console,
// the companion app or the operator names there is looked at component by
// component without following links (lstat), so that no symbolic link below
// the folder is taken, whether it points inside, outside or nowhere. The
// folder itself may be reached through links (the storage card mounted
// elsewhere). Files are opened only when they are regular files, and never
// in a way that could wait: a FIFO, a device or a socket is refused like a
// missing file.
namespace SafePath
{
// The path of relative below root ("a.kvt", "/A/b.kvt", "." for root
// itself) in *absolute, built on root's canonical path. False, and why, when
// a segment is "..", holds a zero character, or names a symbolic link, or
// when a part before the last exists and is no folder. The last part need
// not exist.
bool Below(const QString& root, const QString& relative, QString* absolute, QString* why = nullptr);
// The same check for a path built by joining root and a relative path (as
// the file page builds its paths); false when the path does not lie below
// root at all.
bool IsBelow(const QString& root, const QString& path, QString* why = nullptr);

// What is at a path, links not followed.
enum class E_Kind
{
    Missing,
    File, // a regular file
    Folder,
    Link,
    Special // a FIFO, socket or device
};
E_Kind KindOf(const QString& path);

// The regular files and the folders of a folder, by name ignoring case;
// links and special files are left out, and so are names starting with ".".
QStringList Files(const QString& folder);
QStringList Folders(const QString& folder);

// Opens the file at path for reading when it is a regular file, without
// following a link and without waiting on a FIFO or a device; false, and
// why, otherwise.
bool OpenForReading(QFile& file, const QString& path, QString* why = nullptr);
} // namespace SafePath
