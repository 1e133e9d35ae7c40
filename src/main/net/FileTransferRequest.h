#pragma once

#include <QByteArray>
#include <QString>

// The request that opens a show-file transfer on TCP port 11111: "Load, " +
// name + ", 0" or "Save, " + name + ", " + size, with no terminator. A Save's
// file bytes follow the request on the same stream and may arrive in the
// same read, so the request is taken from the head of what has arrived: it
// ends with the run of digits after the second ", ".
class FileTransferRequest
{
public:
    enum E_Kind
    {
        eIncomplete,  // more bytes are needed to read the request
        eRefused,     // not a request, a name or size that is not accepted
        eLoad,
        eSave
    };

    // Announced sizes above this are refused: a show file is small.
    static const qint64 cMaxSize = 8 * 1024 * 1024;
    static const int cMaxNameLength = 255;

    static FileTransferRequest Parse(const QByteArray& head);

    static QByteArray LoadRequest(const QString& name);
    static QByteArray SaveRequest(const QString& name, qint64 size);

    E_Kind kind = eIncomplete;
    QString name;
    qint64 size = 0;
    // Bytes of head that the request takes; the rest is file data.
    int length = 0;
};
