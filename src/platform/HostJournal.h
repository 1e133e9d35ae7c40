#pragma once

#include "HostAction.h"

#include <QList>
#include <QMutex>

// The host build's record of every request to change the machine. Kept in
// memory for tests in the same process and appended, one line a request, to
// "tessra-host-actions.log" in the temporary folder for tests that run the
// program as a separate process.
class HostJournal
{
public:
    static HostJournal& Instance();

    void Record(const T_HostRequest& request);
    QList<T_HostRequest> Entries() const;
    QList<T_HostRequest> Entries(E_HostAction action) const;
    void Clear();

    static QString FilePath();

private:
    HostJournal() = default;

    mutable QMutex mMutex;
    QList<T_HostRequest> mEntries;
};
