#include "KeepAside.h"

#include "Failure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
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
const QString cStampPattern = QStringLiteral("(\\d{8}-\\d{6})(?:-(\\d+))?");

struct T_Kept
{
    QString path;
    QString stamp;
    qint64 number = 0;
};

// The files kept of path under tag, in no order.
QList<T_Kept> FindKept(const QString& path, const QString& tag)
{
    const QFileInfo info(path);
    // Listed without a name filter: Qt's filters ignore case and read
    // "[", "]", "*" and "?" in the name as wildcards.
    const QDir folder = info.absoluteDir();
    const QRegularExpression kept(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName() + QLatin1Char('.') + tag + QLatin1Char('-')) + cStampPattern));
    QList<T_Kept> found;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = kept.match(name);
        if (match.hasMatch())
            found.append({folder.absoluteFilePath(name), match.captured(1), match.captured(2).toLongLong()});
    }
    return found;
}
} // namespace

QString KeepAside::Move(const QString& path, const QString& tag, const QStringList& companions, QStringList* left,
                        QString* why)
{
    if (left)
        left->clear();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // Past every file kept under this time, never in a name one of them
    // left: the names keep the order in which the files came.
    qint64 first = 0;
    for (const T_Kept& kept : FindKept(path, tag)) {
        if (kept.stamp == stamp)
            first = qMax(first, kept.number + 1);
    }
    const int cAttempts = 100;
    for (qint64 attempt = first; attempt < first + cAttempts; ++attempt) {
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
    QList<T_Kept> kept = FindKept(path, tag);
    std::sort(kept.begin(), kept.end(), [](const T_Kept& a, const T_Kept& b) {
        if (a.stamp != b.stamp)
            return a.stamp < b.stamp;
        return a.number != b.number ? a.number < b.number : a.path < b.path;
    });
    QStringList paths;
    for (const T_Kept& file : qAsConst(kept))
        paths << file.path;
    return paths;
}
