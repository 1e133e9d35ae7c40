#include "StaleFiles.h"

#include "FileCopy.h"
#include "SafePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QSysInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace StaleFiles
{
namespace
{
// The random part Qt gives its temporary files and folders.
const QString cRandom = QStringLiteral("[A-Za-z0-9]{6}");

QByteArray CommandOf(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QByteArray();
    return comm.readAll().trimmed();
}

QByteArray OwnCommand()
{
    static const QByteArray sOwn = CommandOf(QCoreApplication::applicationPid());
    return sOwn;
}

bool RemoveFile(const QString& path)
{
    return SafePath::KindOf(path) == SafePath::E_Kind::File && QFile::remove(path);
}

// The program's name as QLockFile writes it into its locks.
QString OwnProgramName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// A lock file QLockFile wrote for this program on this machine ("pid",
// program, host, machine id and boot id, a line each) whose process is
// gone, or which an earlier boot left; with the temporary files of the
// write it guarded.
void RemoveIfStaleLock(const QString& path, T_Removed* removed)
{
    QFile reader;
    if (!SafePath::OpenForReading(reader, path))
        return;
    QList<QByteArray> lines;
    for (int i = 0; i < 5 && !reader.atEnd(); ++i)
        lines << reader.readLine(256).trimmed();
    reader.close();
    while (lines.size() < 5)
        lines << QByteArray();
    bool number = false;
    const qint64 pid = lines.at(0).toLongLong(&number);
    if (!number || QString::fromUtf8(lines.at(1)) != OwnProgramName())
        return;
    if (!lines.at(2).isEmpty() && QString::fromUtf8(lines.at(2)) != QSysInfo::machineHostName())
        return;
    if (!lines.at(3).isEmpty() && lines.at(3) != QSysInfo::machineUniqueId())
        return;
    const bool earlierBoot = !lines.at(4).isEmpty() && lines.at(4) != QSysInfo::bootUniqueId();
    if (!earlierBoot && IsProgramRunning(pid))
        return;
    if (!RemoveFile(path))
        return;
    ++removed->locks;
    const QFileInfo locked(path.left(path.size() - int(qstrlen(".lock"))));
    const QRegularExpression temporary(QStringLiteral("^") + QRegularExpression::escape(locked.fileName()) +
                                       QStringLiteral("\\.") + cRandom + QStringLiteral("$"));
    const QStringList beside = locked.dir().entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : beside) {
        if (temporary.match(name).hasMatch() && RemoveFile(locked.dir().filePath(name)))
            ++removed->files;
    }
}
} // namespace

QString TempFolderPrefix()
{
    return QStringLiteral("tessra-files-");
}

bool IsProgramRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
    const QByteArray command = CommandOf(pid);
    // Gone, or an id taken over by another program.
    return !command.isEmpty() && command == OwnCommand();
}

T_Removed RemoveLeftovers(const QString& showsFolder, const QString& tempFolder)
{
    T_Removed removed;
    if (!showsFolder.isEmpty() && QFileInfo(showsFolder).isDir()) {
        // Only the program's own, named with its process id: another name
        // (an operator's file, another program's temporary) is never one.
        const QRegularExpression copyTemporary(QStringLiteral("^") +
                                               QRegularExpression::escape(FileCopy::TempPrefix()) +
                                               QStringLiteral("(\\d+)-") + cRandom + QStringLiteral("$"));
        QStringList locks;
        QStringList copies;
        QDirIterator it(showsFolder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = it.fileName();
            if (name.endsWith(QLatin1String(".lock"))) {
                locks << path;
                continue;
            }
            const QRegularExpressionMatch copy = copyTemporary.match(name);
            if (copy.hasMatch() && !IsProgramRunning(copy.captured(1).toLongLong()))
                copies << path;
        }
        for (const QString& path : qAsConst(locks))
            RemoveIfStaleLock(path, &removed);
        for (const QString& path : qAsConst(copies)) {
            if (RemoveFile(path))
                ++removed.files;
        }
    }
    if (!tempFolder.isEmpty()) {
        // Only this user's own folders of this program, never through a link.
        const QRegularExpression own(QStringLiteral("^") + QRegularExpression::escape(TempFolderPrefix()) +
                                     QStringLiteral("(\\d+)-") + cRandom + QStringLiteral("$"));
        const QDir temp(tempFolder);
        const QStringList folders = temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QString& name : folders) {
            const QRegularExpressionMatch match = own.match(name);
            if (!match.hasMatch())
                continue;
            const QString path = temp.filePath(name);
            struct stat status;
            if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
                status.st_uid != ::getuid())
                continue;
            if (IsProgramRunning(match.captured(1).toLongLong()))
                continue;
            if (QDir(path).removeRecursively())
                ++removed.folders;
        }
    }
    return removed;
}
} // namespace StaleFiles
