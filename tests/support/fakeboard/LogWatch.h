#pragma once

#include "LogMsg.h"

#include <QFile>
#include <QStringList>

// The log lines written since the watch was made (or last reset).
class LogWatch
{
public:
    LogWatch() { Reset(); }

    void Reset() { mStart = QFile(LogFilePath()).size(); }

    QStringList Lines() const
    {
        QFile file(LogFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        file.seek(qMax<qint64>(0, mStart));
        QStringList lines;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                lines << QString::fromLatin1(line);
        }
        return lines;
    }

    // Lines that contain text.
    QStringList Matching(const QString& text) const { return Lines().filter(text); }
    int Count(const QString& text) const { return Matching(text).size(); }

private:
    qint64 mStart = 0;
};
