#include "FileTransferClient.h"

FileTransferClient* FileTransferClient::GetInstance()
{
    static FileTransferClient sClient;
    return &sClient;
}

bool FileTransferClient::Download(const QString& host, const QString& name, const QString& localPath, QString* why)
{
    Q_UNUSED(localPath)
    if (why)
        *why = tr("Cannot fetch %2 from %1: this console cannot exchange shows yet.").arg(host, name);
    return false;
}

bool FileTransferClient::Upload(const QString& host, const QString& name, const QString& localPath, QString* why)
{
    Q_UNUSED(localPath)
    if (why)
        *why = tr("Cannot send %2 to %1: this console cannot exchange shows yet.").arg(host, name);
    return false;
}
