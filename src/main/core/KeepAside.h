#pragma once

#include <QString>
#include <QStringList>

// Moves a file that must not be lost out of the way of what replaces it,
// under a name no other file has: "<path>.<tag>-yyyyMMdd-hhmmss", with "-n"
// after it when a file was kept under that time already (n above every
// number kept under it, so that the names tell the order in which the files
// were kept). Files that belong to it (a database's journal) go with it,
// each keeping its suffix behind the new name. Never over another file: a
// hard link takes no name that is there, and where the file system has
// none, a rename to a name found free.
class KeepAside
{
public:
    // The new name, or "" when the file could not be moved (why says so);
    // left lists the companions that exist but stayed.
    static QString Move(const QString& path, const QString& tag, const QStringList& companions = {},
                        QStringList* left = nullptr, QString* why = nullptr);
    // The files Move kept of path under tag, found by their exact names:
    // another file's (a name that differs in case only, or holds wildcard
    // characters) never counts. Absolute paths, the oldest first: by the
    // time in the name, then by its number. Two names never tie; the order
    // is that of the clock, which a file's own times (whole seconds on some
    // file systems) would not tell apart.
    static QStringList Kept(const QString& path, const QString& tag);
};
