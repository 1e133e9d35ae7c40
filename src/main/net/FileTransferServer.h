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
// a file with its MD5 digest first (32 lower-case hex digits), or only the
// failure answer of 32 "0" when the file cannot be read whole; a Save
// receives a file, stores it in the shows folder and answers with the digest
// of what it stored, or 32 "0" when it stored nothing. Only a whole show (its
// end marker checked as a local load does) is stored, the file it replaces
// kept as its ".bak", and loaded. One connection is served at a time; a new
// one replaces it. Names are paths inside the shows folder ("a.kvt",
// "sub/a.kvt") through no symbolic link and to no special file; a Load may
// also name one of the console's log files. A received show is refused when
// the shows folder would hold more than cMaxShows shows, when the card would
// keep too little free (FreeRoomAfter), or when the console cannot take it
// now (the show gate). GUI thread.
class FileTransferServer : public QObject
{
    Q_OBJECT

public:
    static const quint16 cPort = 11111;
    // Shows ("*.kvt", sub-folders included) the shows folder may hold
    // before a received show that would add one is refused.
    static const int cMaxShows = 500;
    // Bytes the card keeps free for the operator's own saves of other shows
    // after a received show.
    static const qint64 cFreeMargin = 32 * 1024 * 1024;
    // What the card must keep free once a received show of size bytes is
    // stored: room to save that show again beside its previous version and
    // to write its power-fail copy, and cFreeMargin.
    static qint64 FreeRoomAfter(qint64 size) { return cFreeMargin + 2 * size; }

    // Whether a received show may be stored at path now; false, and why,
    // when the console cannot take it (it could never load it, or its file
    // is being saved or loaded).
    using ShowGate = std::function<bool(const QString& path, QString* why)>;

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
    // The gate a received show passes before it is stored; empty: none.
    void SetShowGate(ShowGate gate);
    // The free bytes of the card that holds a folder; tests give their own.
    void SetFreeSpaceQuery(std::function<qint64(const QString&)> freeBytes);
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
    QString PeerName() const;
    // Whether a show of size bytes named name may be received now: its path
    // in *path, else why not.
    bool CanReceive(const QString& name, qint64 size, QString* path, QString* why) const;
    // The bounds of the shows folder for a show of size bytes stored at path.
    bool WithinBounds(const QString& path, qint64 size, QString* why) const;

    QTcpServer* mServer;
    QPointer<QTcpSocket> mSocket;
    E_State mState = eWaitingForRequest;
    // The Save being received.
    QString mFileName;
    QByteArray mHead;
    QByteArray mReceived;
    qint64 mExpectedSize = 0;
    std::function<bool(const QHostAddress&)> mIsSelf;
    ShowGate mShowGate;
    std::function<qint64(const QString&)> mFreeBytes;
};
