#pragma once

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Makes a folder read-only for this thread while it lives. The suite runs as
// root, which writes anywhere: the thread also gives up, for that time, the
// capabilities that pass over file modes (they stay permitted and come back).
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& folder)
        : mFolder(folder)
        , mPermissions(QFile::permissions(folder))
    {
        QFile::setPermissions(mFolder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::ExeOther);
        mHeader.version = _LINUX_CAPABILITY_VERSION_3;
        mHeader.pid = 0;
        if (::syscall(SYS_capget, &mHeader, mSaved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {mSaved[0], mSaved[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        mDropped = ::syscall(SYS_capset, &mHeader, reduced) == 0;
    }

    ~ReadOnlyFolder()
    {
        if (mDropped)
            ::syscall(SYS_capset, &mHeader, mSaved);
        QFile::setPermissions(mFolder, mPermissions);
    }

    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    QString mFolder;
    QFile::Permissions mPermissions;
    __user_cap_header_struct mHeader{};
    __user_cap_data_struct mSaved[2]{};
    bool mDropped = false;
};
