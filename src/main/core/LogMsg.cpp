#include "LogMsg.h"

#include "Paths.h"

#include <QDateTime>
#include <QFile>
#include <QtDebug>

#include <cstdarg>
#include <cstdio>

namespace
{
const int cFormatBufferSize = 300;
}

QString LogFilePath()
{
    // Without a temporary folder the log is lost rather than put elsewhere.
    return TempFilePath(QStringLiteral("Tessra.log"));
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
        file.close();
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
