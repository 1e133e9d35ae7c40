#include "EngineRig.h"
#include "FileTransferClient.h"
#include "FileTransferServer.h"
#include "FreshIni.h"
#include "GuiNavigator.h"
#include "HostJournal.h"
#include "HwApi.h"
#include "LineReader.h"
#include "LogMsg.h"
#include "MainFrame.h"
#include "MemoryStore.h"
#include "Paths.h"
#include "RemoteCodec.h"
#include "RtThread.h"
#include "Scene.h"
#include "ServiceWiring.h"
#include "Show.h"
#include "ShowFiles.h"
#include "ShowLoadQueue.h"
#include "ShowSeam.h"
#include "TestMain.h"
#include "TestWaits.h"
#include "UndoFlashLevel.h"
#include "VexaProtocol.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFileInfo>
#include <QUdpSocket>
#include <QMetaObject>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpSocket>

#include <functional>

// Shows that other consoles send while the operator saves or a load runs:
// they wait for it and then load in the order they came. The window has
// its pages (stand-ins) and so its busy label, whose event processing
// delivers what arrived before the save began, as on the console. Boxes are
// answered by title (Cancel when none is queued).
class ShowQueueTest : public QObject
{
    Q_OBJECT

    QScopedPointer<EngineRig> mRig;
    MainFrame* mFrame = nullptr;
    QStringList mBoxes;
    QMap<QString, QList<int>> mAnswers;
    // Runs inside a box, with its title, before the box is answered.
    std::function<void(const QString&)> mInBox;

    static int Flash() { return int(Scene::GetFlashLevel()); }

    static int FlashIn(const QString& path)
    {
        FreshSettings file(path);
        return file.value(QStringLiteral("FlashLevel"), -1).toInt();
    }

    // gig.kvt (flash 30) on stage; next.kvt (8) and other.kvt (9) beside it.
    void GigOnStageBesideNextAndOther()
    {
        SaveShowWithFlash(ShowsPath() + QStringLiteral("gig.kvt"), 30);
        SaveShowWithFlash(ShowsPath() + QStringLiteral("next.kvt"), 8);
        SaveShowWithFlash(ShowsPath() + QStringLiteral("other.kvt"), 9);
        QVERIFY(mFrame->LoadShow(ShowsPath() + QStringLiteral("gig.kvt")));
    }

    // A show file of one-cue memories (channel 1 at full) with the given
    // flash level; the patch is the rig's dimmer on channel 1. Made in the
    // store, which the show on stage shares: before any show is loaded.
    void SaveShowWithMemories(const QString& path, int flash, const QList<int>& memories)
    {
        mRig->Reset();
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QString ini;
        for (int m : memories)
            ini += QStringLiteral("[Memory%1]\nName=Look %1\nIsChase=false\nNumScenes=1\n"
                                  "[Memory%1-Cue0]\nName=Cue\nFadeIn=0\nChannel1_Level=65535\n")
                       .arg(m);
        QVERIFY(mRig->LoadShow(ini));
        SaveShowWithFlash(path, flash);
    }

    // A show whose memories take two parts of the load's copy, on 48
    // dimmers, with flash level 8. Made in the store, as
    // SaveShowWithMemories.
    void SaveShowOfTwoParts(const QString& path)
    {
        mRig->Reset();
        for (int ch = 0; ch < 48; ++ch)
            QVERIFY(mRig->Patch(ch, EngineRig::eDimmer, ch));
        QVERIFY(mRig->LoadShow(MemoriesOfTwoParts()));
        SaveShowWithFlash(path, 8);
    }

    // A show arrives as the transfer server hands it on: queued to the
    // event loop.
    static void Arrives(const QString& path) { emit FileTransferServer::GetInstance()->ShowReceived(path, true); }

private slots:
    // A window as the program makes one, with no show yet.
    void NewWindow()
    {
        delete mFrame;
        mFrame = new MainFrame;
        ConnectShowToPages(mFrame);
        gGuiNavigator.CreatePages(mFrame, mFrame->layout());
        QVERIFY(gGuiNavigator.BusyLabel());
    }

    void initTestCase()
    {
        QVERIFY(EngineRig::Start());
        mRig.reset(new EngineRig);
        gGuiNavigator.SetMessageResponder([this](int, const QString& title, const QString& text) {
            mBoxes << title + QLatin1Char('|') + text;
            if (mInBox)
                mInBox(title);
            QList<int>& answers = mAnswers[title];
            return answers.isEmpty() ? int(eMsgCancel) : answers.takeFirst();
        });
        NewWindow();
        InstallRemoteProtocol();
    }

    void cleanupTestCase()
    {
        delete mFrame;
        mRig.reset();
        EngineRig::Stop();
        gGuiNavigator.SetMessageResponder(nullptr);
    }

    void init()
    {
        mRig->Reset();
        mBoxes.clear();
        mAnswers.clear();
        mInBox = nullptr;
        QDir(DataPath()).removeRecursively();
        QVERIFY(QDir().mkpath(ShowsPath()));
        QVERIFY(mFrame->LoadShow(QString()));
        gUndoStack.clear();
    }

    // Tools > Save Show while another console sends a show: the save writes
    // the operator's show under its name, and the received show is loaded
    // once the save is done.
    void receivedShowDuringSaveLoadsAfterIt()
    {
        const QString big = ShowsPath() + QStringLiteral("big.kvt");
        const QString received = ShowsPath() + QStringLiteral("received.kvt");
        SaveShowWithFlash(big, 30);
        SaveShowWithFlash(received, 7);
        QVERIFY(mFrame->LoadShow(big));
        QCOMPARE(Flash(), 30);
        QVERIFY(!mFrame->CurrentShow()->IsChanged());

        Arrives(received);
        mFrame->OnAction(eActionSaveHome);
        QCOMPARE(FlashIn(big), 30);
        QTRY_COMPARE(mFrame->CurrentShowPath(true), received);
        QCOMPARE(Flash(), 7);
        QCOMPARE(FlashIn(big), 30);
        QCOMPARE(mBoxes, QStringList());
    }

    // Shows that arrive one right after the other (the second while the
    // first loads) all load, in the order they came: the last one stays.
    void showsArrivingTogetherLoadInTurn()
    {
        QStringList shows;
        for (int i = 1; i <= 3; ++i) {
            shows << ShowsPath() + QStringLiteral("peer%1.kvt").arg(i);
            SaveShowWithFlash(shows.last(), 10 + i);
        }
        QStringList loaded;
        const QMetaObject::Connection spy =
            connect(mFrame, &MainFrame::ShowLoaded, this, [&] { loaded << mFrame->CurrentShowPath(true); });
        for (const QString& show : qAsConst(shows))
            Arrives(show);
        QTRY_COMPARE(loaded, shows);
        disconnect(spy);
        QCOMPARE(Flash(), 13);
        QCOMPARE(ShowLoadQueue::Instance().Waiting(), 0);
    }

    // A read error part-way through a show (a failing card) is no end of
    // file: the load fails with a word on screen, whether the operator or
    // another console asked for it and whether the check of the file or the
    // reading of it meets the error; the show on stage stays with its name
    // and its changes, and nothing is written over the file that failed.
    void readErrorKeepsTheShowOnStage_data()
    {
        QTest::addColumn<bool>("received");
        QTest::addColumn<int>("spare");
        QTest::newRow("operator, check fails") << false << 0;
        QTest::newRow("operator, reading fails") << false << 1;
        QTest::newRow("from another console, check fails") << true << 0;
        QTest::newRow("from another console, reading fails") << true << 1;
    }

    void readErrorKeepsTheShowOnStage()
    {
        QFETCH(bool, received);
        QFETCH(int, spare);
        const QString gig = ShowsPath() + QStringLiteral("gig.kvt");
        const QString failing = ShowsPath() + QStringLiteral("failing.kvt");
        SaveShowWithFlash(gig, 30);
        SaveShowWithFlash(failing, 7);
        const QByteArray failingBytes = ReadAll(failing);
        QVERIFY(mFrame->LoadShow(gig));
        Scene::StoreFlashLevel(31);
        MakeChanged();
        // Past the version line and into the patch.
        LineReader::InjectReadErrorForTest(QStringLiteral("/failing.kvt"), 200, spare);
        const auto healed = qScopeGuard([] { LineReader::InjectReadErrorForTest(QString(), -1); });
        if (received) {
            gUndoStack.clear(); // a received show waits for unsaved changes
            Arrives(failing);
            QTRY_COMPARE(mBoxes.size(), 1);
        } else {
            QVERIFY(!mFrame->LoadShow(failing));
        }
        QCOMPARE(mBoxes.size(), 1);
        QVERIFY2(mBoxes.first().startsWith("Show Error|The show file<br/>" + failing), qPrintable(mBoxes.first()));
        QVERIFY2(mBoxes.first().contains("the show on stage stays"), qPrintable(mBoxes.first()));
        QCOMPARE(Flash(), 31);
        QCOMPARE(mFrame->CurrentShowPath(true), gig);
        QCOMPARE(mFrame->CurrentShow()->IsChanged(), !received);
        // Exactly as it was: its own undo steps, its "*", its power-fail copy
        // when the supply fails, and its page file.
        QCOMPARE(gUndoStack.count(), received ? 0 : 1);
        QCOMPARE(gUndoStack.undoText(), received ? QString() : QStringLiteral("Edit"));
        QCOMPARE(mFrame->windowTitle(), received ? QStringLiteral("Tessra - gig.kvt") : QStringLiteral("Tessra - gig.kvt*"));
        if (!received) {
            emit gHwApi.PowerFail();
            QCOMPARE(FlashIn(gig + ".sav"), 31);
            mAnswers["Show File Changed"] = {eMsgNo};
            QVERIFY(mFrame->CheckSaveChanges());
            QVERIFY(QFileInfo::exists(ShowsPath() + QStringLiteral("gig.pg")));
            QVERIFY(!QFileInfo::exists(ShowsPath() + QStringLiteral("failing.pg")));
            mBoxes.removeAll(QStringLiteral("Show File Changed|The show file has been changed.<br>Do you wish to save "
                                            "changes?"));
        }

        // Whatever is saved now is the show on stage, under its own name.
        MakeChanged();
        mFrame->CurrentShow()->SaveRecoveryCopy();
        QCOMPARE(FlashIn(gig + ".sav"), 31);
        mFrame->OnAction(eActionSaveHome);
        QCOMPARE(FlashIn(gig), 31);
        QCOMPARE(ReadAll(failing), failingBytes);
        QCOMPARE(QDir(ShowsPath()).entryList({"failing*"}, QDir::Files), QStringList{"failing.kvt"});
    }

    // A read error part-way through a show on every path that reads one:
    // the operator's load, a load another console asks for, another
    // console's fetch, a copy (the USB export) and the load's check of the
    // power-fail copy. Each refuses; none sends, stores or loads part of a
    // show, and the show on stage stays. The power-fail save reads nothing
    // (it writes the copy in one pass from the show in memory): a read error
    // on the show's own file leaves it whole, and only its copy changes.
    void readErrorOnEveryPathRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("failing");  // the file whose read fails
        QTest::newRow("operator load") << "operator load" << "/failing.kvt";
        QTest::newRow("peer load") << "peer load" << "/failing.kvt";
        QTest::newRow("peer fetch") << "peer fetch" << "/failing.kvt";
        QTest::newRow("copy") << "copy" << "/gig.kvt";
        QTest::newRow("power-fail copy check") << "power-fail check" << "/failing.kvt.sav";
        QTest::newRow("power-fail save") << "power-fail save" << "/gig.kvt";
    }

    void readErrorOnEveryPathRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, failing);
        const QString gig = ShowsPath() + QStringLiteral("gig.kvt");
        const QString other = ShowsPath() + QStringLiteral("failing.kvt");
        SaveShowWithFlash(gig, 30);
        SaveShowWithFlash(other, 7);
        if (path == "power-fail check")
            SaveShowWithFlash(other + ".sav", 8);
        QVERIFY(mFrame->LoadShow(gig));
        Scene::StoreFlashLevel(31);
        MakeChanged();
        if (path == "power-fail save") {
            mFrame->CurrentShow()->SaveRecoveryCopy();
            QCOMPARE(FlashIn(gig + ".sav"), 31);
            Scene::StoreFlashLevel(32);
            MakeChanged();
        }
        QMap<QString, QByteArray> before;
        for (const QString& name : QDir(ShowsPath()).entryList(QDir::Files))
            before.insert(name, ReadAll(ShowsPath() + name));
        // Far enough into the file that its first block comes whole.
        LineReader::InjectReadErrorForTest(failing, 200);
        const auto healed = qScopeGuard([] { LineReader::InjectReadErrorForTest(QString(), -1); });

        const int flash = path == "power-fail save" ? 32 : 31;
        if (path == "operator load" || path == "power-fail check") {
            QVERIFY(!mFrame->LoadShow(other));
            QCOMPARE(mBoxes.size(), 1);
            QVERIFY2(mBoxes.first().startsWith("Show Error|The show file<br/>" + other), qPrintable(mBoxes.first()));
        } else if (path == "peer load") {
            gUndoStack.clear(); // a received show waits for unsaved changes
            Arrives(other);
            QTRY_COMPARE(mBoxes.size(), 1);
            QVERIFY2(mBoxes.first().startsWith("Show Error|The show file<br/>" + other), qPrintable(mBoxes.first()));
        } else if (path == "peer fetch") {
            // What goes out on the wire: the failure answer, no byte of the show.
            QTcpSocket peer;
            peer.connectToHost(QHostAddress::LocalHost, FileTransferServer::cPort);
            QVERIFY(peer.waitForConnected(TestWaits::cHangMs));
            peer.write("Load, failing.kvt, 0");
            peer.flush();
            QByteArray received;
            QTRY_VERIFY((received += peer.readAll(), peer.state() == QAbstractSocket::UnconnectedState));
            received += peer.readAll();
            QCOMPARE(received, QByteArray(32, '0'));
            // And as another console's client takes it: refused, nothing stored.
            const QString local = QDir::tempPath() + QStringLiteral("/fetched.kvt");
            QString why;
            QVERIFY(!FileTransferClient::GetInstance()->Download(QStringLiteral("127.0.0.1"), "failing.kvt", local,
                                                                 &why));
            QCOMPARE(why, QStringLiteral("The other console could not read the file"));
            QVERIFY(!QFile::exists(local));
        } else if (path == "copy") {
            const QString destination = QDir::tempPath() + QStringLiteral("/exported.kvt");
            QVERIFY(!mFrame->CurrentShow()->Export(destination));
            QCOMPARE(QDir(QDir::tempPath()).entryList({"exported*", "tessra-copy-*"}, QDir::Files), QStringList());
        } else {
            emit gHwApi.PowerFail();
            QVERIFY(mFrame->CurrentShow()->IsChanged());
        }
        LineReader::InjectReadErrorForTest(QString(), -1);
        QCOMPARE(Flash(), flash);
        QCOMPARE(mFrame->CurrentShowPath(true), gig);
        if (path != "peer load")
            QVERIFY(mFrame->CurrentShow()->IsChanged());
        // Every file as it was: nothing written over, nothing half written.
        QMap<QString, QByteArray> after;
        for (const QString& name : QDir(ShowsPath()).entryList(QDir::Files))
            after.insert(name, ReadAll(ShowsPath() + name));
        QCOMPARE(after.keys(), before.keys());
        if (path == "power-fail save") {
            QCOMPARE(FlashIn(gig + ".sav"), 32);
            after.remove(QStringLiteral("gig.kvt.sav"));
            before.remove(QStringLiteral("gig.kvt.sav"));
        }
        QVERIFY(after == before);
    }

    // Another console's request arrives as the operator's load begins (here
    // it asks to delete a show). The load lets events through while its busy
    // label is painted; the request waits for the load, and no event of the
    // load ever meets a show half swapped in; it is served, not lost.
    void peerRequestDuringLoadMeetsAWholeShow()
    {
        const QString gig = ShowsPath() + QStringLiteral("gig.kvt");
        const QString next = ShowsPath() + QStringLiteral("next.kvt");
        const QString other = ShowsPath() + QStringLiteral("other.kvt");
        GigOnStageBesideNextAndOther();

        QStringList halfShows;
        int turns = 0;
        const QMetaObject::Connection watch =
            connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this, [&] {
                ++turns;
                const Show* show = mFrame->CurrentShow();
                if (!show || !show->IsInitialised())
                    halfShows << (show ? show->FileName(true) : QStringLiteral("none"));
            });
        QUdpSocket peer;
        const QByteArray request = "Tessra:::ShowDelete:::Req:::other.kvt";
        QCOMPARE(peer.writeDatagram(request, QHostAddress::LocalHost, RemoteCodec::cPort), qint64(request.size()));
        QVERIFY(mFrame->LoadShow(next));
        disconnect(watch);
        QVERIFY(turns > 0);
        QCOMPARE(halfShows, QStringList());
        QCOMPARE(Flash(), 8);
        QCOMPARE(mFrame->CurrentShowPath(true), next);
        QTRY_VERIFY(!QFileInfo::exists(other));
    }

    // What another console asks while a show loads waits for the load and is
    // then served against the show the load left on stage, in the order it
    // came: a WhoIsThere names the show now playing, not the one that went.
    // Sent from inside the load (as it begins, or from a box it opens), and
    // the load goes on only once the console has read the request. Without a
    // load, and while a box that is no load's is up, requests are served at
    // once; a flood during a load is bounded and the rest dropped.
    void peerRequestsWaitForTheLoad_data()
    {
        const QByteArray who = "Tessra:::WhoIsThere";
        QTest::addColumn<QString>("when");  // idle, load, refused load, box
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("no load") << "idle" << QList<QByteArray>{who} << QStringList{"IAmHere gig.kvt"};
        QTest::newRow("during a load") << "load" << QList<QByteArray>{who} << QStringList{"IAmHere next.kvt"};
        QTest::newRow("delete then list during a load")
            << "load" << QList<QByteArray>{"Tessra:::ShowDelete:::Req:::other.kvt", "Tessra:::ShowList:::Req:::"}
            << QStringList{"ShowList  gig.kvt;next.kvt"};
        QTest::newRow("box of a refused load") << "refused load" << QList<QByteArray>{who}
                                               << QStringList{"IAmHere gig.kvt"};
        QTest::newRow("box without a load") << "box" << QList<QByteArray>{who} << QStringList{"IAmHere gig.kvt"};
        QList<QByteArray> flood;
        QStringList held;
        for (int i = 0; i < VexaProtocol::cMaxHeldRequests + 8; ++i)
            flood << who;
        for (int i = 0; i < VexaProtocol::cMaxHeldRequests; ++i)
            held << "IAmHere next.kvt";
        QTest::newRow("flood during a load") << "load" << flood << held;
    }

    void peerRequestsWaitForTheLoad()
    {
        QFETCH(QString, when);
        QFETCH(QList<QByteArray>, requests);
        QFETCH(QStringList, answers);
        const QString gig = ShowsPath() + QStringLiteral("gig.kvt");
        const QString next = ShowsPath() + QStringLiteral("next.kvt");
        const QString other = ShowsPath() + QStringLiteral("other.kvt");
        GigOnStageBesideNextAndOther();

        // The console answers to port 56797 of the sender, here itself: its
        // answers come back to it as IAmHere and ShowList answers.
        VexaProtocol* protocol = VexaProtocol::GetInstance();
        QStringList heard;
        bool markerHeard = false;
        const QMetaObject::Connection found = connect(
            protocol, &VexaProtocol::Discovered, this,
            [&](const QString&, const QString&, const QString& show) { heard << "IAmHere " + show; });
        const QMetaObject::Connection listed = connect(
            protocol, &VexaProtocol::ShowList, this,
            [&](const QString&, const QString& path, const QString& folders, const QString& files) {
                if (path == QLatin1String("marker"))
                    markerHeard = true;
                else
                    heard << QStringLiteral("ShowList %1 %2").arg(folders, files);
            });
        const auto disconnected = qScopeGuard([&] {
            disconnect(found);
            disconnect(listed);
        });
        QUdpSocket peer;
        const auto send = [&peer](const QByteArray& datagram) {
            return peer.writeDatagram(datagram, QHostAddress::LocalHost, RemoteCodec::cPort) == datagram.size();
        };
        // Until the console has read every request: it holds or drops each,
        // or (without a hold) has served them and heard its own answers.
        const auto sendAndLetRead = [&] {
            for (const QByteArray& request : qAsConst(requests))
                QVERIFY(send(request));
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return protocol->Held() + protocol->Dropped() == requests.size() ||
                           heard.size() >= answers.size();
                },
                TestWaits::cHangMs));
        };

        bool servedInBox = false;
        if (when == "idle") {
            sendAndLetRead();
            QCOMPARE(protocol->Held(), 0);
        } else if (when == "load") {
            const QMetaObject::Connection loading = connect(mFrame, &MainFrame::ShowLoading, this, sendAndLetRead);
            QVERIFY(mFrame->LoadShow(next));
            disconnect(loading);
        } else if (when == "refused load") {
            LineReader::InjectReadErrorForTest(QStringLiteral("/other.kvt"), 200);
            const auto healed = qScopeGuard([] { LineReader::InjectReadErrorForTest(QString(), -1); });
            mInBox = [&](const QString& title) {
                if (title == QLatin1String("Show Error"))
                    sendAndLetRead();
            };
            QVERIFY(!mFrame->LoadShow(other));
            QCOMPARE(mBoxes.size(), 1);
            mBoxes.clear();
        } else {
            MakeChanged();
            mAnswers["Show File Changed"] = {eMsgNo};
            mInBox = [&](const QString&) {
                sendAndLetRead();
                servedInBox = heard.size() == answers.size();
            };
            QVERIFY(mFrame->CheckSaveChanges());
            QVERIFY(servedInBox);
            mBoxes.clear();
        }

        // A last request of its own: once its answer is in, every answer
        // before it is.
        QVERIFY(send("Tessra:::ShowList:::Req:::marker"));
        QTRY_VERIFY(markerHeard);
        QCOMPARE(heard, answers);
        QCOMPARE(protocol->Held(), 0);
        QCOMPARE(mBoxes, QStringList());
        QCOMPARE(mFrame->CurrentShowPath(true), when == "load" ? next : gig);
    }

    // Each kind of box a load opens (a show cut short loaded as far as it
    // goes, a remote show the other console could not give, a power-fail
    // copy cut short kept aside) waits for the operator once the show is
    // swapped: a peer's ShowList sent while it waits is answered then, and
    // a flood held while the show was read and swapped loses only its
    // newest requests, with one line in the log.
    void peersAnsweredWhileALoadsBoxWaits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("cut show") << "cut show"
                                  << "Show Load";
        QTest::newRow("remote fetch failed") << "remote fetch failed"
                                             << "Remote Show Load";
        QTest::newRow("copy kept aside") << "copy kept aside"
                                         << "Show Load";
    }

    void peersAnsweredWhileALoadsBoxWaits()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        const QString gig = ShowsPath() + QStringLiteral("gig.kvt");
        const QString next = ShowsPath() + QStringLiteral("next.kvt");
        GigOnStageBesideNextAndOther();
        QString load = next;
        if (kind == "cut show") {
            WriteText(next, ReadAll(next).left(300));
        } else if (kind == "remote fetch failed") {
            load = QStringLiteral(":::127.0.0.1:::SHOWS:::/gone.kvt");
        } else {
            SaveShowWithFlash(next + ".sav", 12);
            WriteText(next + ".sav", ReadAll(next + ".sav").left(300));
        }

        VexaProtocol* protocol = VexaProtocol::GetInstance();
        QStringList heard; // the paths of the ShowList answers, in order
        const QMetaObject::Connection listed =
            connect(protocol, &VexaProtocol::ShowList, this,
                    [&](const QString&, const QString& path, const QString&, const QString&) { heard << path; });
        const auto disconnected = qScopeGuard([&] { disconnect(listed); });
        QUdpSocket peer;
        const auto ask = [&peer](const QString& path) {
            const QByteArray request = "Tessra:::ShowList:::Req:::" + path.toLatin1();
            return peer.writeDatagram(request, QHostAddress::LocalHost, RemoteCodec::cPort) == request.size();
        };
        const int flood = VexaProtocol::cMaxHeldRequests + 8;
        QStringList held;
        for (int i = 0; i < flood; ++i)
            held << QStringLiteral("f%1").arg(i);
        // The flood as the load begins, read by the console before it goes on.
        const QMetaObject::Connection loading = connect(mFrame, &MainFrame::ShowLoading, this, [&] {
            for (const QString& path : qAsConst(held))
                QVERIFY(ask(path));
            QVERIFY(
                QTest::qWaitFor([&] { return protocol->Held() + protocol->Dropped() >= flood; }, TestWaits::cHangMs));
        });
        bool answeredInBox = false;
        int boxes = 0;
        mInBox = [&](const QString& boxTitle) {
            if (boxTitle != title)
                return;
            ++boxes;
            const int dropped = protocol->Dropped();
            const int waiting = protocol->Held();
            QVERIFY(ask(QStringLiteral("inbox")));
            // Answered, or held or dropped by a console that answers nobody.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return heard.contains(QStringLiteral("inbox")) || protocol->Held() > waiting ||
                           protocol->Dropped() > dropped;
                },
                TestWaits::cHangMs));
            answeredInBox = heard.contains(QStringLiteral("inbox"));
        };
        QFile::remove(LogFilePath());
        mFrame->LoadShow(load);
        disconnect(loading);
        mInBox = nullptr;
        QCOMPARE(boxes, 1);
        QVERIFY(answeredInBox);
        QCOMPARE(mFrame->CurrentShowPath(true), kind == "remote fetch failed" ? QString() : next);

        // Every answer is in once the last request's is.
        QVERIFY(ask(QStringLiteral("marker")));
        QTRY_VERIFY(heard.contains(QStringLiteral("marker")));
        const QStringList served = held.mid(0, VexaProtocol::cMaxHeldRequests) + QStringList{"inbox", "marker"};
        QCOMPARE(heard, served);
        QFile log(LogFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll().count("[VexaProtocol] Requests dropped"), 1);
        QCOMPARE(protocol->Held(), 0);
        mBoxes.clear();
    }

    // One power failure, one power-fail save (one copy written, the card
    // unmounted once), by the show on stage, whichever way it came there:
    // the start-up's load of a show it reads or cannot read, the operator's
    // load, another console's, a new show, and a load refused for a read
    // error (the show before it stays and saves). Where a read failed, the
    // log says what took the stage.
    void onePowerFailSavePerFailure_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("copy"); // the power-fail copy written
        QTest::addColumn<QString>("logged");
        const QString shows = ShowsPath();
        QTest::newRow("start-up read") << "start-up read" << shows + "gig.kvt.sav" << QString();
        QTest::newRow("start-up unreadable")
            << "start-up unreadable" << Show::UnNamedShowPath() << "failed; a new show is started in its place";
        QTest::newRow("operator load") << "operator load" << shows + "next.kvt.sav" << QString();
        QTest::newRow("peer load") << "peer load" << shows + "next.kvt.sav" << QString();
        QTest::newRow("new show") << "new show" << Show::UnNamedShowPath() << QString();
        QTest::newRow("refused load") << "refused load" << shows + "gig.kvt.sav"
                                      << "failed; the show on stage stays";
    }

    void onePowerFailSavePerFailure()
    {
        QFETCH(QString, way);
        QFETCH(QString, copy);
        QFETCH(QString, logged);
        const QString gig = ShowsPath() + QStringLiteral("gig.kvt");
        const QString next = ShowsPath() + QStringLiteral("next.kvt");
        const QString other = ShowsPath() + QStringLiteral("other.kvt");
        const auto healed = qScopeGuard([] { LineReader::InjectReadErrorForTest(QString(), -1); });
        QFile::remove(LogFilePath());
        if (way.startsWith("start-up")) {
            // A window with no show yet, as the start-up finds it.
            NewWindow();
            SaveShowWithFlash(gig, 30);
            FreshSettings(IniFilePath()).setValue(QStringLiteral("Show/last_show"), gig);
            if (way == "start-up unreadable")
                LineReader::InjectReadErrorForTest(QStringLiteral("/gig.kvt"), 200);
            QCOMPARE(mFrame->LoadLastShow(mFrame->GetStartupShow()), way == "start-up read");
        } else {
            GigOnStageBesideNextAndOther();
            if (way == "operator load") {
                QVERIFY(mFrame->LoadShow(next));
            } else if (way == "peer load") {
                Arrives(next);
                QTRY_COMPARE(mFrame->CurrentShowPath(true), next);
            } else if (way == "new show") {
                mFrame->NewShow();
                QCOMPARE(mFrame->CurrentShowPath(true), QString());
            } else {
                LineReader::InjectReadErrorForTest(QStringLiteral("/other.kvt"), 200);
                QVERIFY(!mFrame->LoadShow(other));
                QCOMPARE(mFrame->CurrentShowPath(true), gig);
            }
        }
        LineReader::InjectReadErrorForTest(QString(), -1);
        mBoxes.clear();
        Scene::StoreFlashLevel(44);
        MakeChanged();
        int written = 0;
        Show::SetFileStepHookForTest([&written](const QString& step) {
            if (step == QLatin1String("renamed"))
                ++written;
        });
        const auto unhooked = qScopeGuard([] { Show::SetFileStepHookForTest({}); });
        const int mounts = HostJournal::Instance().Entries(E_HostAction::Mount).size();
        emit gHwApi.PowerFail();
        QCOMPARE(written, 1);
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::Mount).size() - mounts, 1);
        QCOMPARE(FlashIn(copy), 44);
        QCOMPARE(mBoxes, QStringList());
        QFile::remove(copy);
        gUndoStack.clear();
        QFile log(LogFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray lines = log.readAll();
        QCOMPARE(lines.count("a read of "), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty())
            QVERIFY2(lines.contains(logged.toUtf8()), lines.constData());
    }

    // While a save runs, its file takes no show from another console (the
    // transfer answers the sender that nothing was stored); other files do.
    // A full queue takes nothing.
    void whatCannotWaitIsRefused()
    {
        const QString gig = ShowsPath() + QStringLiteral("gig.kvt");
        SaveShowWithFlash(gig, 4);
        QVERIFY(mFrame->LoadShow(gig));
        ShowLoadQueue& queue = ShowLoadQueue::Instance();
        bool sameFile = true;
        bool otherFile = false;
        QString why;
        QMetaObject::invokeMethod(
            this,
            [&] {
                sameFile = queue.CanTake(gig, &why);
                otherFile = queue.CanTake(ShowsPath() + QStringLiteral("other.kvt"));
            },
            Qt::QueuedConnection);
        mFrame->OnAction(eActionSaveHome);
        QVERIFY(!sameFile);
        QVERIFY2(why.contains("being saved"), qPrintable(why));
        QVERIFY(otherFile);
        QVERIFY(queue.CanTake(gig));

        const ShowLoadQueue::Busy busy;
        for (int i = 0; i < ShowLoadQueue::cMaxWaiting; ++i)
            QVERIFY(queue.Request(gig, true));
        QVERIFY(!queue.CanTake(ShowsPath() + QStringLiteral("other.kvt"), &why));
        QVERIFY(!queue.Request(gig, true, &why));
        QVERIFY(why.contains("wait already"));
        queue.Clear();
    }
    // The new show is built a few steps at a time, the event loop running
    // between; what arrives meanwhile meets the show on stage whole (its
    // memories, its flash, its name, its engine running), never the one
    // being built, whichever way the new show comes (the operator's load,
    // another console's, its power-fail copy, a show fetched from another
    // console, the start-up's with nothing on stage yet): a second load
    // from the screen is refused, a show another console sent loads once
    // this one has, a peer's requests (a delete, then a list) wait and are
    // served in their order against the show the load left on stage, an
    // edit reaches the show on stage and leaves no undo step to the new one,
    // a power failure writes the show on stage's copy, whole, with the edit
    // made just before it, a fader raised plays the show on stage's memory
    // and then holds the next page (a fader up as a show loads), and a read
    // error in a part of the new show read later refuses it, told once.
    void whatArrivesDuringTheBuildMeetsTheShowOnStage_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("endsOn");
        QTest::addColumn<QList<WORD>>("memoriesAtEnd");
        const QList<WORD> next{1, 2};
        QTest::newRow("second load from the screen") << "operator"
                                                     << "load"
                                                     << "next.kvt" << next;
        QTest::newRow("show sent by another console") << "operator"
                                                      << "received"
                                                      << "other.kvt" << QList<WORD>{9};
        QTest::newRow("peer's delete and list") << "operator"
                                                << "peer"
                                                << "next.kvt" << next;
        QTest::newRow("edit of the show on stage") << "operator"
                                                   << "edit"
                                                   << "next.kvt" << next;
        QTest::newRow("fader raised") << "operator"
                                      << "fader"
                                      << "next.kvt" << next;
        QTest::newRow("read error in a later part") << "operator"
                                                    << "read error"
                                                    << "gig.kvt" << QList<WORD>{5};
        QTest::newRow("power failure, operator's load") << "operator"
                                                        << "power"
                                                        << "next.kvt" << next;
        QTest::newRow("power failure, another console's load") << "peer"
                                                               << "power"
                                                               << "next.kvt" << next;
        QTest::newRow("power failure, load of a power-fail copy") << "copy"
                                                                  << "power"
                                                                  << "next.kvt" << next;
        QTest::newRow("power failure, show fetched from another console") << "fetched"
                                                                          << "power"
                                                                          << ":::127.0.0.1:::SHOWS:::/next.kvt" << next;
        QTest::newRow("power failure, start-up") << "start-up"
                                                 << "power"
                                                 << "next.kvt" << next;
        QTest::newRow("power failure, reload as the recovery is undone") << "reload"
                                                                         << "power"
                                                                         << "gig.kvt" << QList<WORD>{5};
    }

    void whatArrivesDuringTheBuildMeetsTheShowOnStage()
    {
        QFETCH(QString, way);
        QFETCH(QString, what);
        QFETCH(QString, endsOn);
        QFETCH(QList<WORD>, memoriesAtEnd);
        const QString gig = ShowsPath() + QStringLiteral("gig.kvt");
        const QString next = ShowsPath() + QStringLiteral("next.kvt");
        const QString other = ShowsPath() + QStringLiteral("other.kvt");
        const QString doomed = ShowsPath() + QStringLiteral("doomed.kvt");
        const QString ends = endsOn.startsWith(":::") ? endsOn : ShowsPath() + endsOn;
        SaveShowWithMemories(gig, 30, {5});
        if (what == "read error")
            SaveShowOfTwoParts(next);
        else
            SaveShowWithMemories(next, 8, {1, 2});
        SaveShowWithMemories(other, 9, {9});
        SaveShowWithFlash(doomed, 10);
        if (way == "copy")
            QVERIFY(QFile::rename(next, next + ".sav"));
        // The show on stage read back from its power-fail copy.
        if (way == "reload")
            QVERIFY(QFile::copy(gig, gig + ".sav"));
        const bool onStage = way != "start-up";
        if (onStage) {
            QVERIFY(mFrame->LoadShow(gig));
        } else {
            NewWindow();
            mRig->Reset();
            FreshSettings(IniFilePath()).setValue(QStringLiteral("Show/last_show"), next);
        }
        // The surface as it stands: every fader at 0, the master up.
        mRig->MoveFader(EngineRig::PlayMasterFader(), 65535);
        mRig->MoveFader(EngineRig::PlayFader(5), 0);
        QCoreApplication::processEvents();

        VexaProtocol* protocol = VexaProtocol::GetInstance();
        QStringList listed;
        const QMetaObject::Connection heard = connect(
            protocol, &VexaProtocol::ShowList, this,
            [&](const QString&, const QString&, const QString&, const QString& files) { listed << files; });
        const auto disconnected = qScopeGuard([&] { disconnect(heard); });
        if (what == "read error")
            LineReader::InjectReadErrorForTest(QStringLiteral("-1"), 1000);
        const auto healed = qScopeGuard([] { LineReader::InjectReadErrorForTest(QString(), -1); });
        int turns = 0;
        int levelAfterFader = -1;
        int written = 0;
        Show::SetFileStepHookForTest([&written](const QString& step) {
            if (step == QLatin1String("renamed"))
                ++written;
        });
        Show::SetSliceStepsForTest(1);
        Show::SetSliceHookForTest([&](const QString& step) {
            if (step != QLatin1String("build"))
                return;
            ++turns;
            // The show on stage is as it was, and nothing of the new one.
            if (turns <= 4) {
                QCOMPARE(gMemoryStore.Numbers(), onStage ? QList<WORD>{5} : QList<WORD>{});
                QCOMPARE(mFrame->CurrentShowPath(true), onStage ? gig : QString());
                QVERIFY(!RtThread::GetInstance()->mPaused);
            }
            if (turns == 4 && what == "fader")
                levelAfterFader = gMemoryStore.GetMemory(5)->GetLevel();
            if (turns != 3)
                return;
            if (onStage)
                QCOMPARE(Flash(), 30);
            if (what == "load") {
                QVERIFY(!mFrame->LoadShow(other));
            } else if (what == "received") {
                Arrives(other);
                QCoreApplication::processEvents();
                QCOMPARE(ShowLoadQueue::Instance().Waiting(), 1);
            } else if (what == "peer") {
                QUdpSocket peer;
                for (const QByteArray& request :
                     {QByteArray("Tessra:::ShowDelete:::Req:::doomed.kvt"), QByteArray("Tessra:::ShowList:::Req:::")})
                    QCOMPARE(peer.writeDatagram(request, QHostAddress::LocalHost, RemoteCodec::cPort),
                             qint64(request.size()));
                QVERIFY(QTest::qWaitFor([&] { return protocol->Held() == 2; }, TestWaits::cHangMs));
                QVERIFY(QFileInfo::exists(doomed));
            } else if (what == "edit" || what == "power") {
                if (onStage) {
                    gUndoStack.push(new UndoFlashLevel(31));
                    QCOMPARE(Flash(), 31);
                    QCOMPARE(mFrame->windowTitle(), QStringLiteral("Tessra - gig.kvt*"));
                }
                if (what == "power")
                    emit gHwApi.PowerFail();
            } else if (what == "fader") {
                mRig->MoveFader(EngineRig::PlayFader(5), 65535);
            }
        });
        const auto endHooks = qScopeGuard([] {
            Show::SetSliceHookForTest({});
            Show::SetSliceStepsForTest(0);
            Show::SetFileStepHookForTest({});
        });
        if (way == "operator" || way == "copy") {
            QCOMPARE(mFrame->LoadShow(next), what != "read error");
        } else if (way == "peer") {
            Arrives(next);
        } else if (way == "fetched") {
            QVERIFY(mFrame->LoadShow(endsOn));
        } else if (way == "reload") {
            // Undone, the recovery reloads the show as saved, once the undo
            // has returned.
            QCOMPARE(gUndoStack.undoText(), QStringLiteral("Recovery from power failure"));
            gUndoStack.undo();
            QTRY_VERIFY(turns > 3);
        } else {
            QVERIFY(mFrame->LoadLastShow(mFrame->GetStartupShow()));
        }
        QTRY_COMPARE(mFrame->CurrentShowPath(true), ends);
        QTRY_COMPARE(ShowLoadQueue::Instance().Waiting(), 0);
        QVERIFY(turns > 3);
        QTRY_COMPARE(gMemoryStore.Numbers(), memoriesAtEnd);
        QCOMPARE(Flash(), endsOn == "next.kvt" || endsOn.startsWith(":::") ? 8 : endsOn == "other.kvt" ? 9 : 30);
        if (what == "peer") {
            QTRY_COMPARE(listed, QStringList{"gig.kvt;next.kvt;other.kvt"});
            QVERIFY(!QFileInfo::exists(doomed));
            QCOMPARE(protocol->Held(), 0);
        }
        if (what == "edit") {
            // The new show's history: nothing of the old show's.
            QCOMPARE(gUndoStack.count(), 0);
            QCOMPARE(mFrame->windowTitle(), QStringLiteral("Tessra - next.kvt"));
        }
        if (what == "power") {
            QCOMPARE(written, onStage ? 1 : 0);
            if (onStage) {
                QCOMPARE(FlashIn(gig + ".sav"), 31);
                QVERIFY(!Show::IsSuspectFile(gig + ".sav", QFileInfo(gig + ".sav").size()));
            }
        }
        if (what == "fader") {
            QCOMPARE(levelAfterFader, 65535);
            // Up as the new show took the stage: it holds the next page.
            QCOMPARE(int(gMemoryStore.GetSlotMemory(5)), 15);
        }
        if (what == "read error") {
            QCOMPARE(mBoxes.size(), 1);
            QVERIFY2(mBoxes.first().startsWith("Show Error|The show file<br/>" + next), qPrintable(mBoxes.first()));
            mBoxes.clear();
        }
        QCOMPARE(mBoxes, QStringList());
    }

    // A load leaves the undo history to the show it put on stage: none of
    // the old show's steps, one step for a show read back from its
    // power-fail copy (it counts as changed until saved), and the title to
    // match. Neither the history nor the title changes while the engine is
    // paused: their listeners repaint, which the stage must not wait for.
    void undoHistoryAfterALoadIsTheNewShows_data()
    {
        QTest::addColumn<bool>("fromCopy");
        QTest::newRow("show file") << false;
        QTest::newRow("power-fail copy") << true;
    }

    void undoHistoryAfterALoadIsTheNewShows()
    {
        QFETCH(bool, fromCopy);
        const QString gig = ShowsPath() + QStringLiteral("gig.kvt");
        const QString next = ShowsPath() + QStringLiteral("next.kvt");
        SaveShowWithMemories(gig, 30, {5});
        SaveShowWithMemories(next, 8, {1, 2});
        if (fromCopy)
            QVERIFY(QFile::copy(next, next + ".sav"));
        QVERIFY(mFrame->LoadShow(gig));
        MakeChanged();
        MakeChanged();
        QCOMPARE(mFrame->windowTitle(), QStringLiteral("Tessra - gig.kvt*"));

        int changedWhilePaused = 0;
        const auto note = [&changedWhilePaused] { changedWhilePaused += RtThread::GetInstance()->mPaused ? 1 : 0; };
        QObject context;
        connect(&gUndoStack, &QUndoStack::indexChanged, &context, note);
        connect(&gUndoStack, &QUndoStack::cleanChanged, &context, note);
        connect(mFrame, &QWidget::windowTitleChanged, &context, note);
        QVERIFY(mFrame->LoadShow(next));
        QCOMPARE(changedWhilePaused, 0);
        QCOMPARE(Flash(), 8);
        QCOMPARE(gMemoryStore.Numbers(), (QList<WORD>{1, 2}));
        QCOMPARE(gUndoStack.count(), fromCopy ? 1 : 0);
        QCOMPARE(mFrame->CurrentShow()->IsChanged(), fromCopy);
        QCOMPARE(mFrame->windowTitle(), QStringLiteral("Tessra - next.kvt") + (fromCopy ? "*" : ""));
        // Undoing all there is leaves the new show as it was loaded.
        while (gUndoStack.canUndo())
            gUndoStack.undo();
        QCOMPARE(Flash(), 8);
        QCOMPARE(gMemoryStore.Numbers(), (QList<WORD>{1, 2}));
        QCOMPARE(mBoxes, QStringList());
    }
};

TESSRA_TEST_MAIN(ShowQueueTest)
#include "tst_showqueue.moc"
