#include "FakeStreamIo.h"
#include "FileTransferClient.h"
#include "FileTransferRequest.h"
#include "FileTransferServer.h"
#include "LogMsg.h"
#include "RemoteTestSupport.h"
#include "SafePath.h"
#include "TestMain.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const QString cHost = QStringLiteral("127.0.0.1");

QByteArray Md5Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// A show of n bytes with every byte value in it.
QByteArray Show(int n)
{
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char((i * 37 + 11) & 0xFF);
    return bytes;
}
}  // namespace

// Show-file transfer between a client and a server of this process over
// loopback TCP (the suite runs in a network namespace of its own). The
// client's time-outs run on a fake timer that the test fires.
class FileTransferTest : public QObject
{
    Q_OBJECT

private:
    FakeStreamIo mIo;
    std::unique_ptr<FileTransferServer> mServer;
    std::unique_ptr<FileTransferClient> mClient;
    QString mShows;

    FakeIntervalTimer* Timer() const { return mIo.LastTimer(); }

    // Fires the client's time-out as soon as the event loop turns, that is
    // while the client waits.
    void TimeOutWhileWaiting()
    {
        QTimer::singleShot(0, Timer(), [this] { Timer()->Fire(); });
    }

    // Sends raw bytes to the server as one write and returns its answer.
    QByteArray RawExchange(const QByteArray& bytes)
    {
        QTcpSocket socket;
        socket.connectToHost(cHost, mServer->Port());
        if (!socket.waitForConnected(TestWaits::cHangMs))
            return "no connection";
        socket.write(bytes);
        socket.flush();
        // Until the answer is whole or the server has closed.
        QEventLoop loop;
        connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
            if (socket.bytesAvailable() >= 32)
                loop.quit();
        });
        connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (socket.bytesAvailable() < 32 && socket.state() == QAbstractSocket::ConnectedState)
            loop.exec();
        return socket.readAll();
    }

private slots:
    void init()
    {
        // The budget of lines other hosts cause starts afresh for each case.
        PeerLogScope::SetClock({});
        mShows = FreshShowsFolder();
        mServer.reset(new FileTransferServer(0));
        QVERIFY(mServer->IsListening());
        // The test talks over loopback: only where a case says so is the
        // peer this console itself.
        mServer->SetSelfQuery([](const QHostAddress&) { return false; });
        mClient.reset(new FileTransferClient(&mIo, mServer->Port()));
        ClearLog();
    }

    void cleanup()
    {
        mClient.reset();
        mServer.reset();
    }

    void loadAnswerGoesInPiecesOf1000()
    {
        const QByteArray show = Show(2500);
        const QList<QByteArray> writes = FileTransferServer::LoadAnswer(show);
        QCOMPARE(writes.size(), 4);
        QCOMPARE(writes.at(0), Md5Hex(show));
        QCOMPARE(writes.at(1).size(), 1000);
        QCOMPARE(writes.at(2).size(), 1000);
        QCOMPARE(writes.at(3).size(), 500);
        QCOMPARE(writes.at(1) + writes.at(2) + writes.at(3), show);
    }

    void downloadFetchesAShowAndTheServerLoadsIt()
    {
        const QByteArray show = Show(2500);
        QVERIFY(WriteFile(mShows + "/a.kvt", show));
        QSignalSpy load(mServer.get(), &FileTransferServer::LoadShow);
        const QString local = QDir::temp().filePath("fetched.kvt");
        QString why;
        QVERIFY2(mClient->Download(cHost, "a.kvt", local, &why), qPrintable(why));
        QCOMPARE(ReadFile(local), show);
        QVERIFY(ReadLog().contains("[FileTransfer] File received successfully."));
        QTRY_COMPARE(load.size(), 1);
        QCOMPARE(load.first().first().toString(), mShows + "/a.kvt");
        QCOMPARE(load.first().last().toBool(), false);
        // The first data had 20 s, every later arrival 10 s.
        QCOMPARE(Timer()->intervalMs, FileTransferClient::cIdleMs);
        QVERIFY(!Timer()->active);
    }

    void downloadOfALogFileFromTheFixedList()
    {
        LogMsg("a line the other console wants to read");
        QSignalSpy load(mServer.get(), &FileTransferServer::LoadShow);
        const QString local = QDir::temp().filePath("fetched.log");
        QVERIFY(mClient->Download(cHost, LogFilePath(), local));
        QVERIFY(ReadFile(local).contains("a line the other console wants to read"));
        QVERIFY(load.isEmpty());
    }

    // Names the server does not send get nothing: the client times out.
    void refusedDownloadsTimeOut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing show") << "missing.kvt";
        QTest::newRow("any other file") << "/etc/hostname";
        QTest::newRow("parent") << "../outside.kvt";
        QTest::newRow("link out") << "link.kvt";
    }

    void refusedDownloadsTimeOut()
    {
        QFETCH(QString, name);
        const QString outside = QDir(mShows + "/..").canonicalPath() + "/outside.kvt";
        QVERIFY(WriteFile(outside, "secret"));
        QVERIFY(QFile::link(outside, mShows + "/link.kvt"));
        const QString local = QDir::temp().filePath("refused.kvt");
        QFile::remove(local);
        TimeOutWhileWaiting();
        QString why;
        QVERIFY(!mClient->Download(cHost, name, local, &why));
        QCOMPARE(why, QStringLiteral("Timeout"));
        QCOMPARE(mClient->ErrorText(), QStringLiteral("Timeout"));
        QVERIFY(ReadLog().contains("[FileTransfer] Timeout"));
        QVERIFY(!QFile::exists(local));
        QFile::remove(outside);
    }

    void badChecksumStoresNothing()
    {
        // A server that sends a digest that does not match its bytes.
        QTcpServer liar;
        QVERIFY(liar.listen(QHostAddress::LocalHost));
        connect(&liar, &QTcpServer::newConnection, &liar, [&liar] {
            QTcpSocket* socket = liar.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write(Md5Hex("other bytes") + "the bytes");
                socket->disconnectFromHost();
            });
        });
        FileTransferClient client(&mIo, liar.serverPort());
        const QString local = QDir::temp().filePath("bad.kvt");
        QString why;
        QVERIFY(!client.Download(cHost, "a.kvt", local, &why));
        QCOMPARE(why, QStringLiteral("Bad checksum"));
        QVERIFY(!QFile::exists(local));
    }

    void noServerNoConnection()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        FileTransferClient client(&mIo, port);
        QVERIFY(!client.Download(cHost, "a.kvt", QDir::temp().filePath("x.kvt")));
        QCOMPARE(client.ErrorText(), QStringLiteral("No Error"));
        QVERIFY(!client.Upload(cHost, "a.kvt", QDir::temp().filePath("x.kvt")));
    }

    void uploadStoresTheShowAndTheServerLoadsIt()
    {
        const QByteArray show = WholeShow("Padding=" + QByteArray(2400, 'p') + "\n");
        const QString local = QDir::temp().filePath("to-send.kvt");
        QVERIFY(WriteFile(local, show));
        QSignalSpy load(mServer.get(), &FileTransferServer::LoadShow);
        QString why;
        QVERIFY2(mClient->Upload(cHost, "/sent.kvt", local, &why), qPrintable(why));
        QCOMPARE(ReadFile(mShows + "/sent.kvt"), show);
        QVERIFY(ReadLog().contains("[FileTransfer] Saved received file to '" + (mShows + "/sent.kvt").toUtf8() + "'"));
        QCOMPARE(load.size(), 1);
        QCOMPARE(load.first().first().toString(), mShows + "/sent.kvt");
    }

    void saveToItselfIsAFailure()
    {
        mServer->SetSelfQuery([](const QHostAddress&) { return true; });
        const QString local = QDir::temp().filePath("to-send.kvt");
        QVERIFY(WriteFile(local, Show(300)));
        QString why;
        QVERIFY(!mClient->Upload(cHost, "self.kvt", local, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!QFile::exists(mShows + "/self.kvt"));
    }

    void clientRefusesNamesThatBreakTheRequest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("comma") << "a, b.kvt";
        QTest::newRow("separator") << "a:::b.kvt";
        QTest::newRow("folder") << "x/../b.kvt";
    }

    void clientRefusesNamesThatBreakTheRequest()
    {
        QFETCH(QString, name);
        const QString local = QDir::temp().filePath("to-send.kvt");
        QVERIFY(WriteFile(local, Show(10)));
        QString why;
        QVERIFY(!mClient->Upload(cHost, name, local, &why));
        QVERIFY(why.contains(name));
        QVERIFY(QDir(mShows).entryList(QDir::Files).isEmpty());
    }

    // What a peer sends in one write: the request alone or with its data.
    void serverTakesOrRefusesSaves_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("content");
        const QByteArray show = WholeShow();
        const QByteArray size = QByteArray::number(show.size());
        QTest::newRow("request with its data") << "Save, c.kvt, " + size + show << "c.kvt" << show;
        QTest::newRow("name with a leading slash") << "Save, /d.kvt, " + size + show << "d.kvt" << show;
        QTest::newRow("line break in name") << "Save, \n, " + size + show << "" << QByteArray();
        QTest::newRow("control character in name") << "Save, a\x1b.kvt, " + size + show << "" << QByteArray();
        QTest::newRow("more than announced, a name after it")
            << "Save, e.kvt, " + QByteArray::number(show.size() - 2) + show << "" << QByteArray();
        QTest::newRow("separator in name") << QByteArray("Save, a:::b.kvt, 2hi") << "" << QByteArray();
        QTest::newRow("parent") << QByteArray("Save, ../up.kvt, 2hi") << "" << QByteArray();
        QTest::newRow("absolute") << QByteArray("Save, //tmp/abs.kvt, 2hi") << "" << QByteArray();
        QTest::newRow("oversized") << QByteArray("Save, big.kvt, 999999999") << "" << QByteArray();
        QTest::newRow("more than announced") << QByteArray("Save, e.kvt, 2hello") << "" << QByteArray();
        QTest::newRow("not a request") << QByteArray("Store, f.kvt, 2hi") << "" << QByteArray();
        // Names the console could not keep: it saves a show with its ".bak",
        // ".sav" and page file beside it, lists shows joined by ";", and
        // takes a ".sav" file for a power-fail copy.
        const QByteArray longest(255 - 6 - 4, 'b');
        QTest::newRow("longest name that saves")
            << "Save, " + longest + ".kvt, " + size + show << QString(longest + ".kvt") << show;
        QTest::newRow("name too long to save") << "Save, " + longest + "b.kvt, " + size + show << "" << QByteArray();
        QTest::newRow("power-fail copy") << "Save, x.kvt.sav, " + size + show << "" << QByteArray();
        QTest::newRow("unnamed show's copy") << "Save, UnNamedShow.sav, " + size + show << "" << QByteArray();
        QTest::newRow("not a show file") << "Save, x.txt, " + size + show << "" << QByteArray();
        QTest::newRow("list separator in name") << "Save, semi;colon.kvt, " + size + show << "" << QByteArray();
    }

    void serverTakesOrRefusesSaves()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, stored);
        QFETCH(QByteArray, content);
        const QByteArray answer = RawExchange(bytes);
        if (stored.isEmpty()) {
            QVERIFY(answer.isEmpty() || answer == QByteArray(32, '0'));
            QCOMPARE(QDir(mShows).entryList(QDir::Files), QStringList());
            QVERIFY(!QFile::exists(QDir(mShows + "/..").canonicalPath() + "/up.kvt"));
            QVERIFY(!QFile::exists(QDir::temp().filePath("abs.kvt")));
        } else {
            QCOMPARE(answer, Md5Hex(content));
            QCOMPARE(ReadFile(mShows + "/" + stored), content);
        }
    }

    // A received file that is not a whole show is neither stored nor
    // loaded: the show the console has stays as it is, and the sender and
    // the log hear why.
    void serverRefusesWhatIsNoWholeShow_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray show = WholeShow();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("noise") << Show(1 << 20);
        QTest::newRow("cut short") << show.left(show.size() - 3);
        QTest::newRow("end marker of another length") << show + "Padding=x\n";
        QTest::newRow("no version") << QByteArray("[ZZ_FileEnd]\nSize=19\n");
    }

    void serverRefusesWhatIsNoWholeShow()
    {
        QFETCH(QByteArray, file);
        const QByteArray good = WholeShow("FlashLevel=100\n");
        QVERIFY(WriteFile(mShows + "/show.kvt", good));
        QSignalSpy load(mServer.get(), &FileTransferServer::LoadShow);
        const QByteArray answer = RawExchange("Save, show.kvt, " + QByteArray::number(file.size()) + file);
        QCOMPARE(answer, QByteArray(32, '0'));
        QCOMPARE(ReadFile(mShows + "/show.kvt"), good);
        QCOMPARE(QDir(mShows).entryList(QDir::Files), QStringList{"show.kvt"});
        QVERIFY(load.isEmpty());
        QVERIFY(ReadLog().contains("[FileTransfer] Received file 'show.kvt' not stored: not a whole show"));
    }

    // A whole show replaces the file, which stays as its ".bak".
    void replacedShowStaysAsItsBackup()
    {
        const QByteArray before = WholeShow("FlashLevel=100\n");
        const QByteArray after = WholeShow("FlashLevel=200\n");
        QVERIFY(WriteFile(mShows + "/show.kvt", before));
        QSignalSpy load(mServer.get(), &FileTransferServer::LoadShow);
        QCOMPARE(RawExchange("Save, show.kvt, " + QByteArray::number(after.size()) + after), Md5Hex(after));
        QCOMPARE(ReadFile(mShows + "/show.kvt"), after);
        QCOMPARE(ReadFile(mShows + "/show.kvt.bak"), before);
        QCOMPARE(load.size(), 1);
    }

    // Bytes after a finished Save are no new request: they are dropped, the
    // connection closes and nothing more is stored or loaded.
    void bytesBeyondTheAnnouncedSizeAreDropped()
    {
        const QByteArray show = WholeShow();
        QSignalSpy load(mServer.get(), &FileTransferServer::LoadShow);
        QTcpSocket socket;
        socket.connectToHost(cHost, mServer->Port());
        QVERIFY(socket.waitForConnected(TestWaits::cHangMs));
        socket.write("Save, a.kvt, " + QByteArray::number(show.size()));
        socket.flush();
        QTRY_VERIFY(mServer->findChildren<QTcpSocket*>().size() > 0);
        socket.write(show);
        QTRY_COMPARE(socket.bytesAvailable(), qint64(32));
        QCOMPARE(socket.readAll(), Md5Hex(show));
        socket.write(WholeShow("FlashLevel=5\n"));
        socket.write("\n");
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(QDir(mShows).entryList(QDir::Files), QStringList{"a.kvt"});
        QCOMPARE(ReadFile(mShows + "/a.kvt"), show);
        QCOMPARE(load.size(), 1);
    }

    // A show in a sub-folder goes there and comes back byte for byte; a
    // folder that is not there stores nothing.
    void showInASubFolderRoundTrips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("sub-folder") << "sub/a.kvt";
        QTest::newRow("sub-folder, leading slash") << "/sub/a.kvt";
        QTest::newRow("two levels") << "sub/inner/a.kvt";
    }

    void showInASubFolderRoundTrips()
    {
        QFETCH(QString, name);
        QVERIFY(QDir().mkpath(mShows + "/sub/inner"));
        const QByteArray show = WholeShow("Padding=" + QByteArray(3000, 'q') + "\n");
        const QString local = QDir::temp().filePath("to-send.kvt");
        QVERIFY(WriteFile(local, show));
        QString why;
        QVERIFY2(mClient->Upload(cHost, name, local, &why), qPrintable(why));
        QString stored = name;
        if (stored.startsWith('/'))
            stored.remove(0, 1);
        QCOMPARE(ReadFile(mShows + "/" + stored), show);
        const QString fetched = QDir::temp().filePath("fetched.kvt");
        QVERIFY2(mClient->Download(cHost, name, fetched, &why), qPrintable(why));
        QCOMPARE(ReadFile(fetched), show);

        QVERIFY(!mClient->Upload(cHost, "missing/a.kvt", local, &why));
        QVERIFY(!QFileInfo::exists(mShows + "/missing"));
    }

    // Idle connections never pile up: each new one takes the place of the
    // one before, so the server holds one descriptor however many come.
    void idleConnectionsDoNotPileUp()
    {
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 50; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(cHost, mServer->Port());
            QVERIFY(idle.back()->waitForConnected(TestWaits::cHangMs));
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(mServer->findChildren<QTcpSocket*>().size() <= 1);
        for (size_t i = 0; i + 1 < idle.size(); ++i)
            QTRY_COMPARE(idle.at(i)->state(), QAbstractSocket::UnconnectedState);
        // The server still serves.
        const QByteArray show = WholeShow();
        QCOMPARE(RawExchange("Save, after.kvt, " + QByteArray::number(show.size()) + show), Md5Hex(show));
    }

    void serverCannotStore()
    {
        // The name is taken by a folder: storing fails, the answer says so.
        QVERIFY(QDir(mShows).mkdir("taken.kvt"));
        const QByteArray show = WholeShow();
        QCOMPARE(RawExchange("Save, taken.kvt, " + QByteArray::number(show.size()) + show), QByteArray(32, '0'));
        const QString local = QDir::temp().filePath("to-send.kvt");
        QVERIFY(WriteFile(local, show));
        QVERIFY(!mClient->Upload(cHost, "taken.kvt", local));
    }

    // No symbolic link below the shows folder is taken, wherever it points
    // (out of the folder, nowhere, or inside it): a save through one is
    // refused with the failure answer, creates nothing and says why.
    void savesThroughLinksAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::newRow("dangling, out of the folder") << "dang.kvt"
                                                     << "dang.kvt"
                                                     << "OUTSIDE/new.kvt";
        QTest::newRow("to a show outside") << "out.kvt"
                                           << "out.kvt"
                                           << "OUTSIDE/victim.kvt";
        QTest::newRow("to a show inside") << "alias.kvt"
                                          << "alias.kvt"
                                          << "SHOWS/real.kvt";
        QTest::newRow("a folder on the way") << "sub/new.kvt"
                                             << "sub"
                                             << "OUTSIDE";
    }

    void savesThroughLinksAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, link);
        QFETCH(QString, target);
        const QString outside = QDir(mShows + "/..").canonicalPath() + "/outside";
        QDir(outside).removeRecursively();
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(WriteFile(outside + "/victim.kvt", "keep"));
        QVERIFY(WriteFile(mShows + "/real.kvt", "keep"));
        target.replace("OUTSIDE", outside).replace("SHOWS", mShows);
        QVERIFY(QFile::link(target, mShows + "/" + link));
        QSignalSpy load(mServer.get(), &FileTransferServer::LoadShow);

        const QByteArray show = WholeShow();
        QCOMPARE(RawExchange("Save, " + name.toLatin1() + ", " + QByteArray::number(show.size()) + show),
                 QByteArray(32, '0'));
        QVERIFY(!QFile::exists(outside + "/new.kvt"));
        QCOMPARE(ReadFile(outside + "/victim.kvt"), QByteArray("keep"));
        QCOMPARE(ReadFile(mShows + "/real.kvt"), QByteArray("keep"));
        QCOMPARE(QFileInfo(mShows + "/" + link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
        QVERIFY(load.isEmpty());
        QVERIFY2(ReadLog().contains("is a symbolic link"), ReadLog().constData());
        QDir(outside).removeRecursively();
    }

    // A FIFO in the shows folder is refused like a missing file: fetching it
    // holds nothing up (a writer opens it as the server does, so that a
    // server waiting for one is set free) and the client gets nothing.
    void specialFilesAreRefused()
    {
        const QString fifo = mShows + "/fifo.kvt";
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
        std::thread writer([fifo] {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        });
        // A reader open the while lets the writer through, whenever it opens.
        const auto join = qScopeGuard([&writer, &fifo] {
            const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
            writer.join();
            if (reader >= 0)
                ::close(reader);
        });
        QTcpSocket socket;
        socket.connectToHost(cHost, mServer->Port());
        QVERIFY(socket.waitForConnected(TestWaits::cHangMs));
        socket.write("Load, fifo.kvt, 0");
        socket.flush();
        // Until the server has answered the request one way or the other.
        QTRY_VERIFY(ReadLog().contains("[FileTransfer] Cannot send 'fifo.kvt'") || socket.bytesAvailable() > 0);
        QCOMPARE(socket.bytesAvailable(), qint64(0));
        QVERIFY2(ReadLog().contains("fifo.kvt is not a regular file"), ReadLog().constData());
        socket.abort();

        // Nor is a show stored over it.
        const QByteArray show = WholeShow();
        QCOMPARE(RawExchange("Save, fifo.kvt, " + QByteArray::number(show.size()) + show), QByteArray(32, '0'));
        QCOMPARE(SafePath::KindOf(fifo), SafePath::E_Kind::Special);
    }

    // Names that no list would show (a part starting with ".") are refused.
    void hiddenNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("only the extension") << ".kvt";
        QTest::newRow("dots") << "...kvt";
        QTest::newRow("leading dot") << ".n0.kvt";
        QTest::newRow("in a sub-folder") << "sub/.kvt";
        QTest::newRow("hidden sub-folder") << ".sub/a.kvt";
    }

    void hiddenNamesAreRefused()
    {
        QFETCH(QString, name);
        QVERIFY(QDir().mkpath(mShows + "/sub"));
        QVERIFY(QDir().mkpath(mShows + "/.sub"));
        const QByteArray show = WholeShow();
        QCOMPARE(RawExchange("Save, " + name.toLatin1() + ", " + QByteArray::number(show.size()) + show),
                 QByteArray(32, '0'));
        QVERIFY(!QFileInfo::exists(mShows + "/" + name));
        QVERIFY(ReadLog().contains("is hidden"));
    }

    // A peer may fill neither the card nor the folder: past the bound of
    // shows a new one is refused (one that replaces a show still goes), and
    // so is one that would leave less than the margin free.
    void receivedShowsAreBounded()
    {
        for (int i = 0; i < FileTransferServer::cMaxShows; ++i)
            QVERIFY(WriteFile(mShows + QStringLiteral("/s%1.kvt").arg(i), "x"));
        const QByteArray show = WholeShow();
        const QByteArray size = QByteArray::number(show.size());
        QCOMPARE(RawExchange("Save, one-more.kvt, " + size + show), QByteArray(32, '0'));
        QVERIFY(!QFile::exists(mShows + "/one-more.kvt"));
        QVERIFY(
            ReadLog().contains(QStringLiteral("holds %1 shows already").arg(FileTransferServer::cMaxShows).toLatin1()));
        QCOMPARE(RawExchange("Save, s0.kvt, " + size + show), Md5Hex(show));

        for (int i = 1; i < FileTransferServer::cMaxShows; ++i)
            QFile::remove(mShows + QStringLiteral("/s%1.kvt").arg(i));
        // Room for the show, its own save beside its previous version and
        // its power-fail copy, and the margin.
        qint64 free = FileTransferServer::cFreeMargin + 3 * qint64(show.size());
        QCOMPARE(FileTransferServer::FreeRoomAfter(show.size()), FileTransferServer::cFreeMargin + 2 * show.size());
        mServer->SetFreeSpaceQuery([&free](const QString&) { return free; });
        QCOMPARE(RawExchange("Save, fits.kvt, " + size + show), Md5Hex(show));
        free -= 1;
        ClearLog();
        QCOMPARE(RawExchange("Save, too-much.kvt, " + size + show), QByteArray(32, '0'));
        QVERIFY(!QFile::exists(mShows + "/too-much.kvt"));
        QVERIFY(ReadLog().contains("MiB free on the card"));
    }

    // A show the console cannot take now (its show gate says no) is answered
    // with the failure digest before anything is stored, and the log says
    // why.
    void showTheConsoleCannotTakeIsRefused()
    {
        QStringList asked;
        mServer->SetShowGate([&asked](const QString& path, QString* why) {
            asked << QFileInfo(path).fileName();
            *why = QStringLiteral("the console is busy");
            return false;
        });
        QSignalSpy load(mServer.get(), &FileTransferServer::LoadShow);
        const QByteArray show = WholeShow();
        QCOMPARE(RawExchange("Save, busy.kvt, " + QByteArray::number(show.size()) + show), QByteArray(32, '0'));
        QVERIFY(!QFile::exists(mShows + "/busy.kvt"));
        QVERIFY(load.isEmpty());
        QCOMPARE(asked, QStringList{"busy.kvt"});
        QVERIFY(ReadLog().contains("[FileTransfer] Received file 'busy.kvt' refused: the console is busy"));
    }

    void uploadTimesOutWithoutAnswer()
    {
        // A server that takes everything and never answers.
        QTcpServer mute;
        QVERIFY(mute.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> kept;
        connect(&mute, &QTcpServer::newConnection, &mute, [&] { kept << mute.nextPendingConnection(); });
        FileTransferClient client(&mIo, mute.serverPort());
        const QString local = QDir::temp().filePath("to-send.kvt");
        QVERIFY(WriteFile(local, Show(2500)));
        TimeOutWhileWaiting();
        QString why;
        QVERIFY(!client.Upload(cHost, "a.kvt", local, &why));
        QCOMPARE(why, QStringLiteral("Timeout"));
        QCOMPARE(Timer()->intervalMs, FileTransferClient::cAnswerMs);
    }

    // A large show is still leaving when the client has handed all of it to
    // its socket (over a slow link for many seconds): the wait for the
    // answer begins once its last byte has left, and until then each part
    // that leaves restarts the wait between writes.
    void uploadWaitsForTheAnswerOnceAllHasLeft()
    {
        const QByteArray show = Show(16 * 1024 * 1024);
        const QByteArray request = FileTransferRequest::SaveRequest("big.kvt", show.size());
        QTcpServer slow;
        QVERIFY(slow.listen(QHostAddress::LocalHost));
        QByteArray received;
        QList<int> timerWhileComing;
        int timerWhenAllCame = 0;
        connect(&slow, &QTcpServer::newConnection, &slow, [&] {
            QTcpSocket* peer = slow.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, peer, [&, peer] {
                received += peer->readAll();
                if (received.size() < request.size() + show.size()) {
                    timerWhileComing << Timer()->intervalMs;
                    return;
                }
                timerWhenAllCame = Timer()->intervalMs;
                peer->write(Md5Hex(received.mid(request.size())));
            });
        });
        FileTransferClient client(&mIo, slow.serverPort());
        const QString local = QDir::temp().filePath("big.kvt");
        QVERIFY(WriteFile(local, show));
        QString why;
        QVERIFY2(client.Upload(cHost, "big.kvt", local, &why), qPrintable(why));
        QVERIFY(!timerWhileComing.isEmpty());
        QCOMPARE(timerWhileComing.first(), FileTransferClient::cIdleMs);
        QCOMPARE(timerWhenAllCame, FileTransferClient::cAnswerMs);
        QCOMPARE(received, request + show);
    }

    void requestParser_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("length");
        QTest::newRow("load") << QByteArray("Load, a.kvt, 0") << int(FileTransferRequest::eLoad) << "a.kvt" << 0 << 14;
        QTest::newRow("save alone") << QByteArray("Save, a.kvt, 2500") << int(FileTransferRequest::eSave) << "a.kvt"
                                    << 2500 << 17;
        QTest::newRow("save with data") << QByteArray("Save, a.kvt, 3[x]") << int(FileTransferRequest::eSave)
                                        << "a.kvt" << 3 << 14;
        QTest::newRow("partial word") << QByteArray("Sa") << int(FileTransferRequest::eIncomplete) << "" << 0 << 0;
        QTest::newRow("partial name") << QByteArray("Save, a.k") << int(FileTransferRequest::eIncomplete) << "" << 0
                                      << 0;
        QTest::newRow("no size yet") << QByteArray("Save, a.kvt, ") << int(FileTransferRequest::eIncomplete) << ""
                                     << 0 << 0;
        QTest::newRow("no size") << QByteArray("Save, a.kvt, x") << int(FileTransferRequest::eRefused) << "" << 0 << 0;
        QTest::newRow("load with more") << QByteArray("Load, a.kvt, 0x") << int(FileTransferRequest::eRefused) << ""
                                        << 0 << 0;
        QTest::newRow("other word") << QByteArray("Lost, a.kvt, 0") << int(FileTransferRequest::eRefused) << "" << 0
                                    << 0;
        const QByteArray largest = QByteArray::number(FileTransferRequest::cMaxSize);
        QTest::newRow("largest") << "Save, a.kvt, " + largest << int(FileTransferRequest::eSave) << "a.kvt"
                                 << int(FileTransferRequest::cMaxSize) << 13 + largest.size();
        QTest::newRow("too large") << "Save, a.kvt, " + QByteArray::number(FileTransferRequest::cMaxSize + 1)
                                   << int(FileTransferRequest::eRefused) << "" << 0 << 0;
        QTest::newRow("empty name") << QByteArray("Save, , 1") << int(FileTransferRequest::eRefused) << "" << 0 << 0;
    }

    void requestParser()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(int, length);
        const FileTransferRequest request = FileTransferRequest::Parse(head);
        QCOMPARE(int(request.kind), kind);
        if (kind == FileTransferRequest::eLoad || kind == FileTransferRequest::eSave) {
            QCOMPARE(request.name, name);
            QCOMPARE(request.size, qint64(size));
            QCOMPARE(request.length, length);
        }
    }
};

TESSRA_TEST_MAIN(FileTransferTest)
#include "tst_filetransfer.moc"
