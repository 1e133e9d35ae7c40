#include "LogMsg.h"

#include "Paths.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QtDebug>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
const int cFormatBufferSize = 300;
// The log lives in the temporary folder, which is memory on the board: a
// flood of bad input must not fill it.
const qint64 cDefaultLogLimit = 4 * 1024 * 1024;
std::atomic<qint64> sLogLimit{cDefaultLogLimit};

// Moves a log past its limit aside as the one previous file, replacing the
// one before. Once per full log however many threads see it full: each
// looks at the file again under the lock.
void RotateWhenFull(const QString& path)
{
    static QMutex rotation;
    QMutexLocker lock(&rotation);
    if (QFileInfo(path).size() <= sLogLimit)
        return;
    const QString previous = PreviousLogFilePath();
    QFile::remove(previous);
    QFile::rename(path, previous);
}
} // namespace

QString LogFilePath()
{
    // Without a temporary folder the log is lost rather than put elsewhere.
    return TempFilePath(QStringLiteral("Tessra.log"));
}

QString PreviousLogFilePath()
{
    const QString path = LogFilePath();
    return path.isEmpty() ? path : path + QStringLiteral(".1");
}

void SetLogFileLimit(qint64 bytes)
{
    sLogLimit = bytes > 0 ? bytes : cDefaultLogLimit;
}

void LogMsg(const QString& text)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = LogFilePath();
    QFile file(path);
    // Unbuffered append: the whole line reaches the kernel in one write, which
    // an O_APPEND file keeps in one piece even when threads log at once.
    if (!path.isEmpty() && file.open(QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered)) {
        const QString line = now.date().toString(Qt::TextDate) + QLatin1Char('-') +
                             now.time().toString(Qt::TextDate) + QLatin1Char(' ') + text +
                             QLatin1Char('\n');
        file.write(line.toLatin1());
        const qint64 size = file.size();
        file.close();
        if (size > sLogLimit)
            RotateWhenFull(path);
    }
    qWarning().noquote() << text;
}

void LogMsg(const char* format, ...)
{
    char buffer[cFormatBufferSize];
    va_list args;
    va_start(args, format);
    // vsnprintf never writes past the buffer; longer text is cut.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0)
        buffer[0] = '\0';
    LogMsg(QString::fromLatin1(buffer));
}
