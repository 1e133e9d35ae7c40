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

    // Announced sizes above this are refused, as is a download that grows
    // past it: the file is held whole in memory at either end (the card is
    // guarded by the server's free-space margin and show count). It is what
    // the console writes for the largest show it is built for: 1,173 cues
    // over 48 channels (the largest show the load and the power-fail save
    // are measured with) writes 52 MB with 48 moving heads of 20 slots, and
    // about 117 MB with the densest patch the three universes hold (1,536
    // slots, each an attribute with a name as long as the heads'). Its
    // structural limits (300 memories of 250 cues) allow files of several
    // GB, which neither end could hold; no bound passes those.
    static const qint64 cMaxSize = 128 * 1024 * 1024;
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
