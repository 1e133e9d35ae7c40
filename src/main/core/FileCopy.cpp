#include "FileCopy.h"

#include "Failure.h"
#include "LineReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const int cBlock = 64 * 1024;

QString TempTemplate(const QString& besideOf)
{
    return QFileInfo(besideOf).absolutePath() + QLatin1Char('/') + FileCopy::TempPrefix() +
           QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-');
}

// Opens copy beside to, has write fill it and puts it on the medium.
bool WriteBeside(const QString& to, QTemporaryFile& copy, const FileCopy::T_Writer& write, QString* why)
{
    copy.setFileTemplate(TempTemplate(to) + QStringLiteral("XXXXXX"));
    if (!copy.open())
        return Fail(why, QStringLiteral("cannot write beside ") + to + QStringLiteral(": ") + copy.errorString());
    if (!write(copy, why))
        return false;
    if (!copy.flush() || ::fsync(copy.handle()) != 0)
        return Fail(why, QStringLiteral("cannot write ") + copy.fileName());
    return true;
}

// Writes the whole of from into copy (opened beside to) and puts it on the
// medium, with the source's permissions, as QFile::copy gives its copies.
bool WriteCopy(const QString& from, const QString& to, QTemporaryFile& copy, QString* why, bool* readFailed = nullptr)
{
    if (readFailed)
        *readFailed = false;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (readFailed)
            *readFailed = true;
        return Fail(why, QStringLiteral("cannot read ") + from + QStringLiteral(": ") + source.errorString());
    }
    const auto copyAll = [&](QIODevice& file, QString* failure) {
        LineReader reader(source, cBlock);
        QByteArray block;
        while (reader.NextBlock(&block)) {
            if (file.write(block) != block.size())
                return Fail(failure, QStringLiteral("cannot write ") + copy.fileName() + QStringLiteral(": ") +
                                         file.errorString());
        }
        if (reader.Failed()) {
            if (readFailed)
                *readFailed = true;
            return Fail(failure, QStringLiteral("read error in ") + from + QStringLiteral(": ") + reader.Error());
        }
        return true;
    };
    if (!WriteBeside(to, copy, copyAll, why))
        return false;
    copy.setPermissions(source.permissions());
    return true;
}

// A rename is on the medium once its folder is.
bool SyncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY |
                                                                                             O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}
} // namespace

QString FileCopy::TempPrefix()
{
    return QStringLiteral("tessra-copy-");
}

bool FileCopy::Copy(const QString& from, const QString& to, QString* why, bool* readFailed)
{
    if (readFailed)
        *readFailed = false;
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return Fail(why, to + QStringLiteral(" exists already"));
    QTemporaryFile copy;
    if (!WriteCopy(from, to, copy, why, readFailed))
        return false;
    if (!copy.rename(to))
        return Fail(why, QStringLiteral("cannot rename the copy to ") + to + QStringLiteral(": ") + copy.errorString());
    copy.setAutoRemove(false);
    return true;
}

namespace
{
// The process's umask, read without setting it (umask(2) would, for every
// thread at once); the usual 022 where the system does not tell.
mode_t ProcessUmask()
{
    static const mode_t sMask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("Umask:")) {
                    bool ok = false;
                    const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok)
                        return mode_t(mask & 0777);
                }
            }
        }
        return mode_t(022);
    }();
    return sMask;
}

// Names a copy written beside besideOf for the rename that follows (the
// temporary may be unnamed so far), never over another file.
bool NameStaged(QTemporaryFile& copy, const QString& besideOf, QString* staged, QString* why)
{
    const QString chars = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = TempTemplate(besideOf);
        for (int i = 0; i < 6; ++i)
            name += chars.at(int(QRandomGenerator::global()->bounded(chars.size())));
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
            continue;
        if (copy.rename(name)) {
            copy.setAutoRemove(false);
            *staged = name;
            return true;
        }
    }
    return Fail(why, QStringLiteral("cannot name the copy beside ") + besideOf + QStringLiteral(": ") +
                         copy.errorString());
}
} // namespace

bool FileCopy::Stage(const QString& from, const QString& besideOf, QString* staged, QString* why)
{
    staged->clear();
    QTemporaryFile copy;
    return WriteCopy(from, besideOf, copy, why) && NameStaged(copy, besideOf, staged, why);
}

bool FileCopy::StageWritten(const T_Writer& write, const QString& besideOf, QString* staged, QString* why)
{
    staged->clear();
    QTemporaryFile copy;
    if (!WriteBeside(besideOf, copy, write, why))
        return false;
    // As a file the program makes itself (a temporary one is its owner's
    // only); the umask has its say as for any new file.
    ::fchmod(copy.handle(), 0666 & ~ProcessUmask());
    return NameStaged(copy, besideOf, staged, why);
}

bool FileCopy::PutInPlace(const QString& staged, const QString& to, QString* why)
{
    // rename(2) replaces to in one step, where QFile::rename would refuse.
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(to).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(staged);
        return Fail(why, QStringLiteral("cannot rename the copy to ") + to + QStringLiteral(": ") + reason);
    }
    if (!SyncFolder(to))
        return Fail(why, QStringLiteral("cannot put the rename to ") + to + QStringLiteral(" on the medium"));
    return true;
}
