#include "FileCopy.h"

#include "Failure.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <unistd.h>

namespace
{
const qint64 cBlock = 64 * 1024;
} // namespace

QString FileCopy::TempPrefix()
{
    return QStringLiteral("tessra-copy-");
}

bool FileCopy::Copy(const QString& from, const QString& to, QString* why)
{
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return Fail(why, to + QStringLiteral(" exists already"));
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return Fail(why, QStringLiteral("cannot read ") + from + QStringLiteral(": ") + source.errorString());
    QTemporaryFile copy(QFileInfo(to).absolutePath() + QLatin1Char('/') + TempPrefix() +
                        QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX"));
    if (!copy.open())
        return Fail(why, QStringLiteral("cannot write beside ") + to + QStringLiteral(": ") + copy.errorString());
    QByteArray block(int(cBlock), Qt::Uninitialized);
    while (true) {
        const qint64 read = source.read(block.data(), cBlock);
        if (read < 0)
            return Fail(why, QStringLiteral("read error in ") + from + QStringLiteral(": ") + source.errorString());
        if (read == 0)
            break;
        if (copy.write(block.constData(), read) != read)
            return Fail(why,
                        QStringLiteral("cannot write ") + copy.fileName() + QStringLiteral(": ") + copy.errorString());
    }
    if (!copy.flush() || ::fsync(copy.handle()) != 0)
        return Fail(why, QStringLiteral("cannot write ") + copy.fileName());
    // The permissions QFile::copy gives its copies: those of the source.
    copy.setPermissions(source.permissions());
    if (!copy.rename(to))
        return Fail(why, QStringLiteral("cannot rename the copy to ") + to + QStringLiteral(": ") + copy.errorString());
    copy.setAutoRemove(false);
    return true;
}
