#include "FileTransferServer.h"

#include "Failure.h"
#include "FileCopy.h"
#include "FileTransferRequest.h"
#include "LineReader.h"
#include "LogMsg.h"
#include "Paths.h"
#include "SafePath.h"
#include "ShowFileCheck.h"
#include "ShowsFolder.h"
#include "TextUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTcpServer>
#include <QTcpSocket>

namespace
{
const int cChunk = 1000;
const QByteArray cFailedDigest(32, '0');

QByteArray Md5Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

bool IsOwnAddress(const QHostAddress& peer)
{
    bool ok = false;
    const QHostAddress ipv4(peer.toIPv4Address(&ok));
    const QHostAddress address = ok ? ipv4 : peer;
    if (address.isLoopback())
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return own.contains(address);
}

// The shows-folder path of a transfer name ("a.kvt", "/a.kvt", "sub/a.kvt"),
// or "" and why.
QString ShowPath(const QString& name, QString* why)
{
    QString absolute;
    if (!ShowsFolder::IsTransferName(name)) {
        *why = QStringLiteral("not a name inside the shows folder");
        return QString();
    }
    if (!ShowsFolder::Resolve(name, &absolute, why))
        return QString();
    return absolute;
}

qint64 FreeBytesOf(const QString& folder)
{
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

// The shows in the shows folder, counted up to limit: regular ".kvt" files,
// sub-folders included, links not followed.
int CountShows(int limit)
{
    int shows = 0;
    QDirIterator it(ShowsPath(), QStringList{QStringLiteral("*.kvt")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext() && shows < limit) {
        it.next();
        ++shows;
    }
    return shows;
}

// Peer text in the log: quoted, control characters escaped, kept short.
QString Quoted(const QString& text)
{
    return QLatin1Char('\'') + LogQuote(text) + QLatin1Char('\'');
}
}  // namespace

FileTransferServer* FileTransferServer::GetInstance()
{
    static FileTransferServer sServer(cPort);
    return &sServer;
}

FileTransferServer::FileTransferServer(quint16 port, QObject* parent)
    : QObject(parent)
    , mServer(new QTcpServer(this))
    , mIsSelf(&IsOwnAddress)
    , mFreeBytes(&FreeBytesOf)
{
    connect(mServer, &QTcpServer::newConnection, this, &FileTransferServer::OnTcpConnect);
    if (!mServer->listen(QHostAddress::Any, port))
        LogMsg(QStringLiteral("[FileTransfer] Cannot listen on port %1: ").arg(port) + mServer->errorString());
}

FileTransferServer::~FileTransferServer() = default;

bool FileTransferServer::IsListening() const
{
    return mServer->isListening();
}

quint16 FileTransferServer::Port() const
{
    return mServer->serverPort();
}

void FileTransferServer::SetSelfQuery(std::function<bool(const QHostAddress&)> isSelf)
{
    mIsSelf = isSelf ? std::move(isSelf) : std::function<bool(const QHostAddress&)>(&IsOwnAddress);
}

void FileTransferServer::SetShowGate(ShowGate gate)
{
    mShowGate = std::move(gate);
}

void FileTransferServer::SetFreeSpaceQuery(std::function<qint64(const QString&)> freeBytes)
{
    mFreeBytes = freeBytes ? std::move(freeBytes) : std::function<qint64(const QString&)>(&FreeBytesOf);
}

QString FileTransferServer::PeerName() const
{
    if (!mSocket)
        return QString();
    bool ok = false;
    const QHostAddress ipv4(mSocket->peerAddress().toIPv4Address(&ok));
    return ok ? ipv4.toString() : mSocket->peerAddress().toString();
}

QStringList FileTransferServer::LogFiles()
{
    return {LogFilePath(), ShowRecordFilePath()};
}

QList<QByteArray> FileTransferServer::LoadAnswer(const QByteArray& file)
{
    QList<QByteArray> writes{Md5Hex(file)};
    for (int at = 0; at < file.size(); at += cChunk)
        writes << file.mid(at, cChunk);
    return writes;
}

bool FileTransferServer::IsSelf(const QHostAddress& peer) const
{
    return mIsSelf(peer);
}

void FileTransferServer::Reset()
{
    mState = eWaitingForRequest;
    mFileName.clear();
    mHead.clear();
    mReceived.clear();
    mExpectedSize = 0;
}

void FileTransferServer::OnTcpConnect()
{
    // What a peer's requests make the server say counts against the budget
    // of lines other hosts may cause.
    PeerLogScope peer;
    Reset();
    if (mSocket) {
        mSocket->disconnect(this);
        mSocket->abort();
        mSocket->deleteLater();
    }
    mSocket = mServer->nextPendingConnection();
    // Further waiting connections wait for this one.
    if (!mSocket)
        return;
    connect(mSocket, &QTcpSocket::readyRead, this, &FileTransferServer::OnReadyRead);
    connect(mSocket, &QTcpSocket::disconnected, this, &FileTransferServer::OnDisconnected);
    if (mSocket->bytesAvailable() > 0)
        OnReadyRead();
}

void FileTransferServer::OnReadyRead()
{
    PeerLogScope peer(PeerName());
    if (!mSocket)
        return;
    if (mState == eAnswered) {
        // Bytes beyond a Save are not another request: dropped, and the
        // peer that sends them is let go.
        mSocket->readAll();
        LogMsg(QStringLiteral("[FileTransfer] Data after a finished save dropped; connection closed"));
        Close();
        return;
    }
    if (mState == eReceiving) {
        mReceived += mSocket->readAll();
        if (mReceived.size() >= mExpectedSize)
            FinishSave();
        return;
    }

    mHead += mSocket->readAll();
    const FileTransferRequest request = FileTransferRequest::Parse(mHead);
    if (request.kind == FileTransferRequest::eIncomplete)
        return;
    if (request.kind == FileTransferRequest::eRefused) {
        LogMsg(QStringLiteral("[FileTransfer] Request refused"));
        // A Save that cannot be taken is answered at once, so that the
        // sender does not wait out its time-out.
        if (mHead.startsWith("Save, "))
            Answer(cFailedDigest);
        mHead.clear();
        Close();
        return;
    }
    if (request.kind == FileTransferRequest::eLoad) {
        disconnect(mSocket, &QTcpSocket::readyRead, this, &FileTransferServer::OnReadyRead);
        mHead.clear();
        SendFile(request.name);
        return;
    }
    // A name the console could not keep, or a show it has no room or time
    // for, is refused before its bytes come.
    QString path;
    QString why;
    if (!CanReceive(request.name, request.size, &path, &why)) {
        LogMsg(QStringLiteral("[FileTransfer] Received file %1 refused: ").arg(Quoted(request.name)) + why);
        mHead.clear();
        Answer(cFailedDigest);
        Close();
        return;
    }
    mState = eReceiving;
    mFileName = request.name;
    mExpectedSize = request.size;
    mReceived = mHead.mid(request.length);
    // Held once at its announced size: a large show never needs twice that
    // while its bytes come.
    mReceived.reserve(int(mExpectedSize));
    mHead.clear();
    if (mReceived.size() >= mExpectedSize)
        FinishSave();
}

void FileTransferServer::Answer(const QByteArray& digest)
{
    if (!mSocket)
        return;
    mSocket->write(digest);
    mSocket->flush();
}

void FileTransferServer::Close()
{
    if (!mSocket)
        return;
    mSocket->disconnect(this);
    mSocket->disconnectFromHost();
}

void FileTransferServer::FinishSave()
{
    const QString name = mFileName;
    const QByteArray data = mReceived;
    // Whatever happens, this request is over; more bytes are not a request.
    mState = eAnswered;
    mReceived.clear();

    if (data.size() != mExpectedSize) {
        // The announced size is what the sender meant to send: anything
        // beyond it makes the whole upload suspect.
        LogMsg(QStringLiteral("[FileTransfer] Received more than announced for %1; refused").arg(Quoted(name)));
        Answer(cFailedDigest);
        Close();
        return;
    }
    // A console saving to itself would overwrite its own file with itself:
    // nothing is stored, and the sender hears that nothing was.
    if (IsSelf(mSocket->peerAddress())) {
        LogMsg(QStringLiteral("[FileTransfer] Save to this console itself refused"));
        Answer(cFailedDigest);
        return;
    }
    QString path;
    QString why;
    if (!Store(name, data, &path, &why)) {
        LogMsg(QStringLiteral("[FileTransfer] Received file %1 not stored: ").arg(Quoted(name)) + why);
        Answer(cFailedDigest);
        return;
    }
    // A show replaced at another console's word is on record where no
    // flood of other lines can move it aside.
    LogShowRecord(QStringLiteral("[FileTransfer] Saved received file to '%1'").arg(path));
    emit LoadShow(path, false);
    emit ShowReceived(path, true);
    Answer(Md5Hex(data));
}

// Only a whole show replaces a file, and the file it replaces stays as its
// ".bak", as a local save leaves it: a sender can neither slip the console a
// fragment to load nor leave it without the show it had.
bool FileTransferServer::Store(const QString& name, const QByteArray& data, QString* path, QString* why)
{
    QString broken;
    if (!ShowFileCheck::IsWholeData(data, &broken))
        return Fail(why, QStringLiteral("not a whole show (") + broken + QLatin1Char(')'));
    // Asked again: the folder, the card and the console may have changed
    // while the bytes came.
    if (!CanReceive(name, data.size(), path, why))
        return false;

    const QString backup = *path + QStringLiteral(".bak");
    if (SafePath::KindOf(*path) == SafePath::E_Kind::File) {
        QFile::remove(backup);
        if (!FileCopy::Copy(*path, backup))
            return Fail(why, QStringLiteral("cannot keep the file it replaces as ") + backup);
    }
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return Fail(why, QStringLiteral("cannot write ") + *path);
    return true;
}

bool FileTransferServer::CanReceive(const QString& name, qint64 size, QString* path, QString* why) const
{
    if (!ShowsFolder::ResolveReceivedShow(name, path, why))
        return false;
    const SafePath::E_Kind kind = SafePath::KindOf(*path);
    if (kind != SafePath::E_Kind::Missing && kind != SafePath::E_Kind::File)
        return Fail(why, QStringLiteral("not a regular file"));
    if (!WithinBounds(*path, size, why))
        return false;
    return !mShowGate || mShowGate(*path, why);
}

bool FileTransferServer::WithinBounds(const QString& path, qint64 size, QString* why) const
{
    const bool replaces = SafePath::KindOf(path) == SafePath::E_Kind::File;
    if (!replaces && CountShows(cMaxShows) >= cMaxShows)
        return Fail(why, QStringLiteral("the shows folder holds %1 shows already").arg(cMaxShows));
    // The show itself, and the copy of the one it replaces kept as its
    // previous version.
    const qint64 needed = size + (replaces ? QFileInfo(path).size() : 0);
    const qint64 free = mFreeBytes(ShowsPath());
    const qint64 room = FreeRoomAfter(size);
    if (free >= 0 && free - needed < room)
        return Fail(why, QStringLiteral("it would leave less than %1 MiB free on the card (%2 bytes free)")
                             .arg((room + 1024 * 1024 - 1) / (1024 * 1024))
                             .arg(free));
    return true;
}

void FileTransferServer::SendFile(const QString& name)
{
    const bool show = ShowsFolder::IsShowFile(name);
    QString why = QStringLiteral("not a show or log file");
    const QString path = show ? ShowPath(name, &why) : (LogFiles().contains(name) ? name : QString());
    // A name that is refused or a file that cannot be opened sends nothing;
    // a FIFO or a device is never waited on.
    QFile file;
    if (path.isEmpty() || !SafePath::OpenForReading(file, path, &why)) {
        LogMsg(QStringLiteral("[FileTransfer] Cannot send %1: ").arg(Quoted(name)) + why);
        return;
    }
    file.close();
    QByteArray data;
    // A read error is no end of file: the part before it, with its own
    // digest, would be stored by the peer as the whole show. The peer hears
    // at once that nothing comes.
    if (!LineReader::ReadWhole(path, &data, &why)) {
        LogMsg(QStringLiteral("[FileTransfer] Cannot send %1: ").arg(Quoted(name)) + why);
        Answer(cFailedDigest);
        Close();
        return;
    }
    const QList<QByteArray> writes = LoadAnswer(data);
    for (const QByteArray& piece : writes)
        mSocket->write(piece);
    const bool self = IsSelf(mSocket->peerAddress());
    const QString peer = PeerName();
    mSocket->disconnectFromHost();
    if (show && !self) {
        LogShowRecord(QStringLiteral("[FileTransfer] Show '%1' sent to %2").arg(path, peer));
        emit LoadShow(path, false);
        emit ShowReceived(path, false);
    }
}

void FileTransferServer::OnDisconnected()
{
    Reset();
}
