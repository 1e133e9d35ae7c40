#include "KeepAside.h"

#include "Failure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <unistd.h>

namespace
{
bool Taken(const QString& name)
{
    return QFileInfo::exists(name) || QFileInfo(name).isSymLink();
}

bool MoveWithoutReplacing(const QString& from, const QString& to)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return QFile::remove(from);
    return errno != EEXIST && !Taken(to) && QFile::rename(from, to);
}

// What Move puts behind "<name>.<tag>-": its stamp, and the number of an
// attempt past the first.
const QString cStampPattern = QStringLiteral("\\d{8}-\\d{6}(-\\d+)?");
} // namespace

QString KeepAside::Move(const QString& path, const QString& tag, const QStringList& companions, QStringList* left,
                        QString* why)
{
    if (left)
        left->clear();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const int cAttempts = 100;
    for (int attempt = 0; attempt < cAttempts; ++attempt) {
        const QString aside = path + QLatin1Char('.') + tag + QLatin1Char('-') + stamp +
                              (attempt > 0 ? QStringLiteral("-%1").arg(attempt) : QString());
        bool free = !Taken(aside);
        for (const QString& suffix : companions)
            free = free && !Taken(aside + suffix);
        if (!free || !MoveWithoutReplacing(path, aside))
            continue;
        for (const QString& suffix : companions) {
            if (Taken(path + suffix) && !MoveWithoutReplacing(path + suffix, aside + suffix) && left)
                *left << path + suffix;
        }
        return aside;
    }
    Fail(why, QStringLiteral("no free name to keep it under"));
    return QString();
}

QStringList KeepAside::Kept(const QString& path, const QString& tag)
{
    const QFileInfo info(path);
    // Listed without a name filter: Qt's filters ignore case and read
    // "[", "]", "*" and "?" in the name as wildcards.
    const QDir folder = info.absoluteDir();
    const QRegularExpression kept(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName() + QLatin1Char('.') + tag + QLatin1Char('-')) + cStampPattern));
    QStringList found;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (kept.match(name).hasMatch())
            found << folder.absoluteFilePath(name);
    }
    return found;
}
