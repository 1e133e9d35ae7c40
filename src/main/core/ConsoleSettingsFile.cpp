#include "ConsoleSettingsFile.h"

#include "LogMsg.h"
#include "Paths.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const mode_t cPrivateMode = S_IRUSR | S_IWUSR;
}

ConsoleSettingsFile::ConsoleSettingsFile(E_Use use)
    : FreshIni(Prepared(use))
    , QSettings(FreshIni::Path(), QSettings::IniFormat)
{
    // A sync that cannot replace the file in one rename fails rather than
    // rewriting it in place, where a power cut would leave half a file.
    setAtomicSyncRequired(true);
}

QString ConsoleSettingsFile::Prepared(E_Use use)
{
    const QString path = IniFilePath();
    MakePrivate(path, use);
    return path;
}

bool ConsoleSettingsFile::MakePrivate(const QString& path, E_Use use)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat status;
    if (::stat(file.constData(), &status) == 0) {
        // Only the group's and others' rights go; the owner's stay as they are.
        if ((status.st_mode & 077) == 0)
            return true;
        if (::chmod(file.constData(), status.st_mode & 0700) == 0)
            return true;
        LogMsg(QStringLiteral("[Settings] Cannot make %1 private").arg(path));
        return false;
    }
    if (use == eRead)
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Made with its final mode, so that no moment exists in which another
    // user could open it.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, cPrivateMode);
    if (fd < 0) {
        LogMsg(QStringLiteral("[Settings] Cannot create %1").arg(path));
        return false;
    }
    ::close(fd);
    return true;
}
