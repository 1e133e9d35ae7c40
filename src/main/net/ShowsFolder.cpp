/*
 * Turns the paths and names that other consoles send into absolute paths under ShowsPath(), or
 * refuses them. Resolve judges a path against the folders and links on disk at the moment of the
 * call, while the name checks look at the text alone and are stricter. ResolveReceivedShow runs
 * both kinds in turn.
 */
#include "ShowsFolder.h"

#include "Failure.h"
#include "Paths.h"
#include "ShowFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <climits>
#include <unistd.h>

namespace ShowsFolder
{
namespace
{
// Both paths must be canonical. The added slash keeps out a sibling: with the root /a/shows,
// /a/shows2/x begins with the root's text but not with "/a/shows/".
bool Inside(const QString& canonical, const QString& root)
{
    return canonical == root || canonical.startsWith(root + QLatin1Char('/'));
}
}  // namespace

bool Resolve(const QString& peerPath, QString* absolute)
{
    QString relative = peerPath;
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char('\\')) ||
        relative.contains(QChar(0)))
        return false;
    // "." stands for the folder itself: consoles ask for the top of the
    // shows folder as ".". Only ".." could lead out.
    QStringList segments;
    for (const QString& segment : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".."))
            return false;
        if (segment != QLatin1String("."))
            segments << segment;
    }
    // Empty when the shows folder does not exist; then no path resolves.
    const QString root = QDir(ShowsPath()).canonicalPath();
    if (root.isEmpty())
        return false;
    const QString candidate = segments.isEmpty() ? root : root + QLatin1Char('/') + segments.join(QLatin1Char('/'));

    // The deepest existing part decides, with its links resolved; a link
    // that points nowhere is judged by its own folder.
    QString probe = candidate;
    // Climbs one folder a round, so a path still to be created resolves too: for new/x.kvt with
    // neither part there, the probe goes from root/new/x.kvt to root/new to root, which exists and
    // passes.
    while (true) {
        const QFileInfo info(probe);
        if (info.exists()) {
            if (!Inside(info.canonicalFilePath(), root))
                return false;
            break;
        }
        if (info.isSymLink() && !Inside(QFileInfo(info.absolutePath()).canonicalFilePath(), root))
            return false;
        const int slash = probe.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0 || probe.size() <= root.size())
            return false;
        probe = probe.left(slash);
    }
    *absolute = candidate;
    return true;
}

bool FitsPathLimit(const QString& peerPath)
{
    // Counted in encoded bytes, not characters, as the system counts: in UTF-8 an "ä" takes two.
    // The strict comparison leaves room for the closing zero.
    const QByteArray root = QFile::encodeName(ShowsPath());
    long limit = ::pathconf(root.constData(), _PC_PATH_MAX);
    if (limit <= 0)
        limit = PATH_MAX;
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
    // Empty parts are kept by the split, so "a//b", "a/" and an empty name are refused by
    // IsPlainName, as is the "." that Resolve lets pass.
    QString relative = name;
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (const QString& part : parts) {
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
    // A local path, so that *absolute stays untouched when the length check after Resolve refuses
    // the name.
    QString path;
    if (!IsTransferName(name) || !Resolve(name, &path))
        return Fail(why, QStringLiteral("not a name inside the shows folder"));
    if (!ShowFileNameFits(path))
        return Fail(why, QStringLiteral("name too long to save the show under"));
    *absolute = path;
    return true;
}
}  // namespace ShowsFolder
