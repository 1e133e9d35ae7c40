#pragma once

#include <QObject>
#include <QString>

// Fetches shows from and sends shows to other consoles. For now there is no
// transfer between consoles: every request fails with a reason the show
// code can put in front of the operator.
class FileTransferClient : public QObject
{
    Q_OBJECT

public:
    static FileTransferClient* GetInstance();

    // Fetches file name from the console at host into localPath; false, with
    // the reason in why, when it fails.
    bool Download(const QString& host, const QString& name, const QString& localPath, QString* why = nullptr);
    // Sends the file at localPath to the console at host, stored there as
    // name; false, with the reason in why, when it fails.
    bool Upload(const QString& host, const QString& name, const QString& localPath, QString* why = nullptr);
};
