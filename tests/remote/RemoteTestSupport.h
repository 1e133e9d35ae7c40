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

// A whole show file as a console writes it: its version and an end marker
// holding its exact length; body goes in the General group.
inline QByteArray WholeShow(const QByteArray& body = QByteArray("FadeTime=2000\n"))
{
    const QByteArray head = "[General]\nVersion=v12858\n" + body + "\n[ZZ_FileEnd]\nSize=";
    qint64 size = head.size() + 2;
    for (int round = 0; round < 4; ++round)
        size = head.size() + QByteArray::number(size).size() + 1;
    return head + QByteArray::number(size) + "\n";
}
