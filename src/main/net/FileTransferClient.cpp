/*
 * Runs one show-file transfer at a time over a TCP socket and makes the asynchronous socket look
 * like a blocking call. Download and Upload reset the shared state, connect, write the request and
 * wait in a nested event loop; the socket and timer slots fill mReceived, mDigest and mError and
 * end the wait through Finish. A download is a 32-character MD5 followed by the file, and the
 * server's disconnect marks its end. An upload is answered by the MD5 of what was stored. The
 * mDownloading and mUploading flags tell the slots which of the two is running.
 */
#include "FileTransferClient.h"

#include "FileTransferRequest.h"
#include "FileTransferServer.h"
#include "IntervalTimer.h"
#include "LineReader.h"
#include "LogMsg.h"
#include "ShowsFolder.h"
#include "StreamIo.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTcpSocket>

namespace
{
const int cDigestLength = 32;
const int cChunk = 1000;

QByteArray Md5Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

void SetWhy(QString* why, const QString& text)
{
    if (why)
        *why = text;
}
}  // namespace

FileTransferClient* FileTransferClient::GetInstance()
{
    static FileTransferClient sClient(StreamIo::System(), FileTransferServer::cPort);
    return &sClient;
}

FileTransferClient::FileTransferClient(StreamIo* io, quint16 port, QObject* parent)
    : QObject(parent)
    , mPort(port)
    , mError(QStringLiteral("No Error"))
    , mSocket(new QTcpSocket(this))
    , mTimer(io->CreateTimer(this))
{
    connect(mSocket, &QTcpSocket::readyRead, this, &FileTransferClient::OnReadyRead);
    connect(mSocket, &QTcpSocket::disconnected, this, &FileTransferClient::OnDisconnected);
    connect(mSocket, &QTcpSocket::bytesWritten, this, &FileTransferClient::OnBytesWritten);
    connect(mTimer, &IntervalTimer::timeout, this, &FileTransferClient::OnTimeout);
}

FileTransferClient::~FileTransferClient() = default;

bool FileTransferClient::Connect(const QString& host)
{
    // Drops what is left of an earlier transfer, so that its connection and unread bytes do not
    // reach this one.
    mSocket->abort();
    mSocket->connectToHost(host, mPort);
    return mSocket->waitForConnected(cConnectMs);
}

void FileTransferClient::WaitUntilDone()
{
    // When Finish has already run, nothing would quit the loop, and exec would not return.
    if (mDone)
        return;
    QEventLoop loop;
    mLoop = &loop;
    loop.exec();
    // The loop lives on this stack frame, so Finish must not find a pointer to it after exec
    // returns.
    mLoop = nullptr;
}

void FileTransferClient::Finish()
{
    mDone = true;
    if (mLoop)
        mLoop->quit();
}

bool FileTransferClient::Download(const QString& host, const QString& name, const QString& localPath, QString* why)
{
    mReceived.clear();
    mDigest.clear();
    mDownloading = true;
    mDone = false;
    mSuccess = false;
    mError = QStringLiteral("No Error");
    LogMsg(QStringLiteral("[FileTransfer] Downloading ") + name);

    // FileTransferRequest::Parse ends a name at the first ", ": "a, b.kvt" would be read as the
    // name "a" followed by no size, and be refused.
    if (name.contains(QStringLiteral(", ")) || name.contains(QStringLiteral(":::"))) {
        mDownloading = false;
        mError = tr("Not a file name another console can send: %1").arg(name);
        SetWhy(why, mError);
        return false;
    }
    mTimer->Start(cIdleMs);
    if (!Connect(host)) {
        mTimer->Stop();
        mDownloading = false;
        SetWhy(why, tr("No connection to %1").arg(host));
        return false;
    }
    mSocket->write(FileTransferRequest::LoadRequest(name));
    mSocket->flush();
    // The server gets 20 s to begin; from the first arrival on, OnReadyRead restarts the timer
    // with 10 s.
    mTimer->Start(cFirstDataMs);
    WaitUntilDone();
    mTimer->Stop();
    mDownloading = false;
    if (!mSuccess) {
        SetWhy(why, mError);
        return false;
    }

    mError = QStringLiteral("Unable to save local file");
    QSaveFile file(localPath);
    // QSaveFile replaces localPath at commit, which is reached after a complete write; a failure
    // before it leaves an existing file as it was.
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(mReceived) == mReceived.size() && file.commit();
    if (!saved)
        SetWhy(why, mError);
    return saved;
}

bool FileTransferClient::Upload(const QString& host, const QString& name, const QString& localPath, QString* why)
{
    mUploading = true;
    mSuccess = false;
    mDone = false;
    mDigest.clear();
    LogMsg(QStringLiteral("[FileTransfer] Uploading ") + name);

    if (!ShowsFolder::IsTransferName(name)) {
        mUploading = false;
        SetWhy(why, tr("Not a file name another console can store: %1").arg(name));
        return false;
    }
    // The whole file or nothing: part of a show sent with its own digest
    // would be stored by the other console as the show.
    QByteArray data;
    QString unread;
    if (!LineReader::ReadWhole(localPath, &data, &unread)) {
        mUploading = false;
        LogMsg(QStringLiteral("[FileTransfer] Not sent: ") + unread);
        SetWhy(why, tr("Cannot read %1").arg(localPath));
        return false;
    }
    if (data.size() > FileTransferRequest::cMaxSize) {
        mUploading = false;
        SetWhy(why, tr("The show is too large to send"));
        return false;
    }
    if (!Connect(host)) {
        mUploading = false;
        SetWhy(why, tr("No connection to %1").arg(host));
        return false;
    }
    // The request goes out alone, before any byte of the file.
    mSocket->write(FileTransferRequest::SaveRequest(name, data.size()));
    mSocket->flush();

    mTimer->Start(cIdleMs);
    int written = 0;
    // 2500 bytes go out as 1000, 1000 and 500, as mid() returns the shorter rest at the end. An
    // empty file skips the loop.
    while (written < data.size() && !mDone) {
        const QByteArray chunk = data.mid(written, cChunk);
        if (mSocket->write(chunk) != chunk.size())
            break;
        written += chunk.size();
        mTimer->Start(cIdleMs);
    }
    mSocket->flush();
    // The loop stopped early: either the socket did not take a whole chunk or the transfer was
    // already ended by a slot, which then has the reason in mError.
    if (written < data.size()) {
        mTimer->Stop();
        mSocket->disconnectFromHost();
        mUploading = false;
        SetWhy(why, mDone ? mError : tr("Sending to %1 failed").arg(host));
        return false;
    }
    // The answer's 40 s begin once the last byte has left: a large show
    // over a slow link is still on its way when all of it is in the
    // socket's hands, and every part of it that leaves restarts the 10 s.
    mSending = true;
    // When the flush has already emptied the socket's buffer, no further bytesWritten would come
    // to start the wait for the answer.
    if (mSocket->bytesToWrite() == 0)
        AllSent();
    WaitUntilDone();
    mSending = false;
    mTimer->Stop();
    mUploading = false;

    // The server's refusal, 32 '0' characters, fails this comparison like a wrong digest does. An
    // empty mDigest means that no answer came, and then mError says why.
    const bool stored = mDigest == Md5Hex(data);
    mSocket->disconnectFromHost();
    if (!stored)
        SetWhy(why, mDigest.isEmpty() ? mError : tr("%1 did not store the show").arg(host));
    return stored;
}

void FileTransferClient::AllSent()
{
    // Cleared so that OnBytesWritten no longer touches the timer, which now runs for the answer.
    mSending = false;
    LogMsg(QStringLiteral("[FileTransfer] Remote show file sent."));
    mTimer->Start(cAnswerMs);
}

void FileTransferClient::OnBytesWritten()
{
    // Progress counts once Upload has handed over the whole file; until then its write loop
    // restarts the timer itself, and a download's request is ignored here.
    if (!mUploading || !mSending || mDone)
        return;
    if (mSocket->bytesToWrite() > 0)
        mTimer->Start(cIdleMs);
    else
        AllSent();
}

void FileTransferClient::OnReadyRead()
{
    if (mDownloading) {
        mTimer->Start(cIdleMs);
        if (mDigest.isEmpty()) {
            // The digest may arrive in pieces: 20 bytes stay buffered until the rest comes, while
            // a first arrival of 1032 gives 32 to the digest and 1000 to the file.
            if (mSocket->bytesAvailable() < cDigestLength)
                return;
            mDigest = mSocket->read(cDigestLength);
        }
        mReceived += mSocket->readAll();
        // The stream announces no length, so the bound is checked as the data grows in memory.
        if (mReceived.size() > FileTransferRequest::cMaxSize) {
            mError = QStringLiteral("File too large");
            mSocket->abort();
            Finish();
        }
        return;
    }
    if (mUploading) {
        // An answer shorter than a digest stays in the socket until more arrives or the timer runs
        // out.
        if (mSocket->bytesAvailable() < cDigestLength)
            return;
        mDigest = mSocket->read(cDigestLength);
        mSocket->disconnectFromHost();
        mUploading = false;
        Finish();
        return;
    }
    mSocket->readAll();
}

void FileTransferClient::OnDisconnected()
{
    if (mUploading && !mDone) {
        // The server went away without an answer.
        mError = QStringLiteral("Disconnected");
        Finish();
        return;
    }
    // A disconnect after the result is settled, or with no transfer running, must not change that
    // result.
    if (!mDownloading || mDone)
        return;
    mTimer->Stop();
    // What is still buffered belongs to the file.
    if (mDigest.isEmpty() && mSocket->bytesAvailable() >= cDigestLength)
        mDigest = mSocket->read(cDigestLength);
    mReceived += mSocket->readAll();
    if (mDigest == QByteArray(cDigestLength, '0') && mReceived.isEmpty()) {
        // The server's answer for a file it could not read whole.
        mError = QStringLiteral("The other console could not read the file");
    } else if (mDigest.size() != cDigestLength || mDigest != Md5Hex(mReceived)) {
        // Also reached when the connection closes before a whole digest has come. As no length is
        // sent, the digest is what tells a cut-off file from a complete one.
        mError = QStringLiteral("Bad checksum");
    } else {
        LogMsg(QStringLiteral("[FileTransfer] File received successfully."));
        mSuccess = true;
    }
    Finish();
}

void FileTransferClient::OnTimeout()
{
    LogMsg(QStringLiteral("[FileTransfer] Timeout"));
    mTimer->Stop();
    mSocket->disconnectFromHost();
    // Set after the disconnect, which may run OnDisconnected at once and leave a different error
    // or a success behind.
    mError = QStringLiteral("Timeout");
    mSuccess = false;
    Finish();
}
