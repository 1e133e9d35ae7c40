#include "SafePath.h"

#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafePath
{
namespace
{
// The segments of a relative path: empty ones and "." dropped; false for
// ".." or a zero character.
bool Segments(const QString& relative, QStringList* segments, QString* why)
{
    if (relative.contains(QChar(0)))
        return Fail(why, QStringLiteral("the path holds a zero character"));
    for (const QString& segment : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".."))
            return Fail(why, QStringLiteral("the path leads up with \"..\""));
        if (segment != QLatin1String("."))
            *segments << segment;
    }
    return true;
}

bool LinkStat(const QString& path, struct stat* status)
{
    return ::lstat(QFile::encodeName(path).constData(), status) == 0;
}
} // namespace

bool Below(const QString& root, const QString& relative, QString* absolute, QString* why)
{
    QStringList segments;
    if (!Segments(relative, &segments, why))
        return false;
    const QString base = QDir(root).canonicalPath();
    if (base.isEmpty())
        return Fail(why, QStringLiteral("the folder %1 does not exist").arg(root));
    QString path = base;
    bool exists = true;
    for (int i = 0; i < segments.size(); ++i) {
        path += QLatin1Char('/') + segments.at(i);
        if (!exists)
            continue;
        struct stat status;
        if (!LinkStat(path, &status)) {
            // Nothing below a part that is not there can be there either.
            exists = false;
            continue;
        }
        if (S_ISLNK(status.st_mode))
            return Fail(why, QStringLiteral("%1 is a symbolic link").arg(segments.mid(0, i + 1).join('/')));
        if (i + 1 < segments.size() && !S_ISDIR(status.st_mode))
            return Fail(why, QStringLiteral("%1 is no folder").arg(segments.mid(0, i + 1).join('/')));
    }
    if (absolute)
        *absolute = path;
    return true;
}

bool IsBelow(const QString& root, const QString& path, QString* why)
{
    const QString top = QDir::cleanPath(root);
    // The raw text decides: a ".." after a link would lead elsewhere than
    // the cleaned text says.
    QString rest;
    if (path.startsWith(top + QLatin1Char('/')))
        rest = path.mid(top.size() + 1);
    else if (QDir::cleanPath(path) != top)
        return Fail(why, QStringLiteral("%1 is not inside %2").arg(path, root));
    return Below(root, rest, nullptr, why);
}

E_Kind KindOf(const QString& path)
{
    struct stat status;
    if (!LinkStat(path, &status))
        return E_Kind::Missing;
    if (S_ISLNK(status.st_mode))
        return E_Kind::Link;
    if (S_ISDIR(status.st_mode))
        return E_Kind::Folder;
    if (S_ISREG(status.st_mode))
        return E_Kind::File;
    return E_Kind::Special;
}

namespace
{
QStringList Entries(const QString& folder, QDir::Filters filter, E_Kind kind)
{
    const QDir dir(folder);
    QStringList kept;
    // Without QDir::System no FIFO, socket or device is listed; lstat says
    // what each name is at the moment.
    const QStringList names =
        dir.entryList(filter | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        if (!name.startsWith(QLatin1Char('.')) && KindOf(dir.filePath(name)) == kind)
            kept << name;
    }
    return kept;
}
} // namespace

QStringList Files(const QString& folder)
{
    return Entries(folder, QDir::Files, E_Kind::File);
}

QStringList Folders(const QString& folder)
{
    return Entries(folder, QDir::Dirs, E_Kind::Folder);
}

bool OpenForReading(QFile& file, const QString& path, QString* why)
{
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer, a
    // device for its driver; a regular file reads the same either way.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Fail(why,
                    errno == ELOOP
                        ? QStringLiteral("%1 is a symbolic link").arg(path)
                        : QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Fail(why, QStringLiteral("%1 is not a regular file").arg(path));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(why, QStringLiteral("cannot open %1").arg(path));
    }
    return true;
}
} // namespace SafePath
