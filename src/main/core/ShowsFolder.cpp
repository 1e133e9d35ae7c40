/*
 * Checks names and paths that a peer sends and turns them into paths inside the shows folder. The
 * checks build on each other: ResolveReceivedShow tests the text first, IsTransferName putting
 * each part through IsPlainName, then has Resolve make the absolute path through SafePath, and
 * last asks whether the show's file name fits.
 */
#include "ShowsFolder.h"

#include "Failure.h"
#include "Paths.h"
#include "SafePath.h"
#include "ShowFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <climits>
#include <unistd.h>

namespace ShowsFolder
{
bool Resolve(const QString& peerPath, QString* absolute, QString* why)
{
    QString relative = peerPath;
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char('\\')))
        return Fail(why, QStringLiteral("not a path inside the shows folder"));
    // "." stands for the folder itself: consoles ask for the top of the
    // shows folder as ".". No part may be a link, wherever it points.
    return SafePath::Below(ShowsPath(), relative, absolute, why);
}

bool FitsPathLimit(const QString& peerPath)
{
    const QByteArray root = QFile::encodeName(ShowsPath());
    long limit = ::pathconf(root.constData(), _PC_PATH_MAX);
    // pathconf gives -1 when it knows no limit or the folder cannot be asked; PATH_MAX then stands
    // in.
    if (limit <= 0)
        limit = PATH_MAX;
    // Counted in encoded bytes, not characters: a letter that UTF-8 writes in two bytes counts
    // twice.
    return root.size() + QFile::encodeName(peerPath).size() < limit;
}

bool IsPlainName(const QString& name)
{
    // A control character would forge lines wherever the name is written.
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QStringLiteral(", ")) && !name.contains(QStringLiteral(":::"));
}

bool IsTransferName(const QString& name)
{
    QString relative = name;
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        // split keeps empty parts and IsPlainName refuses an empty name, so "a//b", "a/" and ""
        // all fail here.
        if (!IsPlainName(part))
            return false;
    }
    return true;
}

bool IsShowFile(const QString& name)
{
    return name.endsWith(QStringLiteral(".kvt"));
}

bool ResolveReceivedShow(const QString& name, QString* absolute, QString* why)
{
    if (!IsShowFile(name))
        return Fail(why, QStringLiteral("not a show file name"));
    if (name.contains(QLatin1Char(';')))
        return Fail(why, QStringLiteral("the name holds the list separator ';'"));
    // A hidden name would lie in the folder unseen: no list shows it.
    if (name.startsWith(QLatin1Char('.')) || name.contains(QStringLiteral("/.")))
        return Fail(why, QStringLiteral("a name starting with \".\" is hidden"));
    // Resolve writes into a local, so absolute stays untouched when a later check refuses the
    // name.
    QString path;
    if (!IsTransferName(name))
        return Fail(why, QStringLiteral("not a name inside the shows folder"));
    QString refused;
    if (!Resolve(name, &path, &refused))
        return Fail(why, refused);
    if (!ShowFileNameFits(path))
        return Fail(why, QStringLiteral("name too long to save the show under"));
    *absolute = path;
    return true;
}
} // namespace ShowsFolder
