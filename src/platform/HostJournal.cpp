/*
 * Collects the requests passed to Record in a list and appends a description of each to a log file
 * when that file can be opened; one mutex covers both steps, so list and log keep the same order
 * within a process.
 */
#include "HostJournal.h"

#include "Paths.h"

#include <QFile>
#include <QMutexLocker>

HostJournal& HostJournal::Instance()
{
    static HostJournal sJournal;
    return sJournal;
}

QString HostJournal::FilePath()
{
    return TempFilePath(QStringLiteral("tessra-host-actions.log"));
}

void HostJournal::Record(const T_HostRequest& request)
{
    QMutexLocker lock(&mMutex);
    mEntries << request;
    const QString path = FilePath();
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
        file.write(request.Describe().toUtf8() + '\n');
}

QList<T_HostRequest> HostJournal::Entries() const
{
    QMutexLocker lock(&mMutex);
    return mEntries;
}

QList<T_HostRequest> HostJournal::Entries(E_HostAction action) const
{
    QMutexLocker lock(&mMutex);
    QList<T_HostRequest> matching;
    for (const T_HostRequest& entry : mEntries) {
        if (entry.action == action)
            matching << entry;
    }
    return matching;
}

// Empties the list alone; lines already appended to the log file stay there.
void HostJournal::Clear()
{
    QMutexLocker lock(&mMutex);
    mEntries.clear();
}
