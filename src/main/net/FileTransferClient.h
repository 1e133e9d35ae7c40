#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class IntervalTimer;
class QEventLoop;
class QTcpSocket;
class StreamIo;

// Fetches files from and sends shows to another console's FileTransferServer.
// One transfer at a time; each call blocks its caller, the GUI thread, until
// the transfer has ended, while the event loop keeps running. Time-outs: 1 s
// to connect, 20 s to the first data of a download, 10 s between arrivals or
// writes (an upload's bytes count as written once they have left the
// socket), 40 s for the answer to an upload once its last byte has left.
class FileTransferClient : public QObject
{
    Q_OBJECT

public:
    static const int cConnectMs = 1000;
    static const int cFirstDataMs = 20000;
    static const int cIdleMs = 10000;
    static const int cAnswerMs = 40000;

    static FileTransferClient* GetInstance();
    // A client with its time-out timer from io, to a server port (tests).
    FileTransferClient(StreamIo* io, quint16 port, QObject* parent = nullptr);
    ~FileTransferClient() override;

    // Fetches file name from the console at host into localPath; false, with
    // the reason in why, when it fails.
    bool Download(const QString& host, const QString& name, const QString& localPath, QString* why = nullptr);
    // Sends the file at localPath to the console at host, stored there as
    // name; false, with the reason in why, when it fails (also when the
    // other console stored nothing, for instance a console saving to itself).
    bool Upload(const QString& host, const QString& name, const QString& localPath, QString* why = nullptr);

    // Why the last download failed.
    QString ErrorText() const { return mError; }

public slots:
    void OnReadyRead();
    void OnDisconnected();
    void OnTimeout();
    void OnBytesWritten();

private:
    // The upload's last byte has left: the wait for the answer begins.
    void AllSent();
    bool Connect(const QString& host);
    void WaitUntilDone();
    void Finish();

    quint16 mPort;
    QByteArray mReceived;
    QByteArray mDigest;
    QString mError;
    QTcpSocket* mSocket;
    IntervalTimer* mTimer;
    QEventLoop* mLoop = nullptr;
    bool mDownloading = false;
    bool mUploading = false;
    // An upload's bytes are still leaving the socket.
    bool mSending = false;
    bool mDone = false;
    bool mSuccess = false;
};
