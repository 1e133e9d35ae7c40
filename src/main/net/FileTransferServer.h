#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// The console's side of show-file transfer on TCP port 11111. A Load sends
// a file with its MD5 digest first (32 lower-case hex digits); a Save
// receives a file, stores it in the shows folder and answers with the digest
// of what it stored, or 32 "0" when it stored nothing. Only a whole show (its
// end marker checked as a local load does) is stored, the file it replaces
// kept as its ".bak", and loaded. One connection is served at a time; a new
// one replaces it. Names are paths inside the shows folder ("a.kvt",
// "sub/a.kvt"); a Load may also name one of the console's log files.
// GUI thread.
class FileTransferServer : public QObject
{
    Q_OBJECT

public:
    static const quint16 cPort = 11111;

    // The console's server, listening once built.
    static FileTransferServer* GetInstance();
    // A server on another port (tests).
    explicit FileTransferServer(quint16 port, QObject* parent = nullptr);
    ~FileTransferServer() override;

    bool IsListening() const;
    quint16 Port() const;
    // Whether a peer is this console itself; by default any address of this
    // machine, loopback included.
    void SetSelfQuery(std::function<bool(const QHostAddress&)> isSelf);
    // The log files another console may fetch by their full paths.
    static QStringList LogFiles();
    // What a Load writes, one write each: the digest, then the file in
    // pieces of at most 1000 bytes.
    static QList<QByteArray> LoadAnswer(const QByteArray& file);

signals:
    // A show was received or fetched: the console may load it. Whether it
    // does (not over unsaved work) is up to the receiver.
    void LoadShow(QString path, bool isInitial);
    // The same show, with how it came: sent by the peer (a Save), or
    // fetched from here (a Load).
    void ShowReceived(QString path, bool sent);

public slots:
    void OnTcpConnect();
    void OnReadyRead();
    void OnDisconnected();

private:
    enum E_State
    {
        eWaitingForRequest,
        eReceiving,
        eAnswered  // a Save is over: what still arrives is no request
    };

    void Reset();
    bool Store(const QString& name, const QByteArray& data, QString* path, QString* why);
    void Close();
    void SendFile(const QString& name);
    void FinishSave();
    void Answer(const QByteArray& digest);
    bool IsSelf(const QHostAddress& peer) const;

    QTcpServer* mServer;
    QPointer<QTcpSocket> mSocket;
    E_State mState = eWaitingForRequest;
    // The Save being received.
    QString mFileName;
    QByteArray mHead;
    QByteArray mReceived;
    qint64 mExpectedSize = 0;
    std::function<bool(const QHostAddress&)> mIsSelf;
};
