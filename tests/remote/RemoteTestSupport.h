#pragma once

#include "LogMsg.h"
#include "Paths.h"

#include <QDir>
#include <QFile>

// The log as it stands, and a fresh one.
inline QByteArray ReadLog()
{
    QFile file(LogFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void ClearLog()
{
    QFile::remove(LogFilePath());
}

// An empty shows folder, made afresh.
inline QString FreshShowsFolder()
{
    QDir(ShowsPath()).removeRecursively();
    QDir().mkpath(ShowsPath());
    return QDir(ShowsPath()).canonicalPath();
}

inline bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
