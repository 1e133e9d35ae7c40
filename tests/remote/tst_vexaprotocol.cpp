#include "../settings/FakeTimeKeeper.h"
#include "HostJournal.h"
#include "LogMsg.h"
#include "Network.h"
#include "ProtocolFakes.h"
#include "RemoteCodec.h"
#include "RemoteNode.h"
#include "RemoteTestSupport.h"
#include "SysSettings.h"
#include "TestMain.h"
#include "VexaProtocol.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

#include <sys/stat.h>

namespace
{
const QHostAddress cPeer(QStringLiteral("2.0.0.9"));

QByteArray Datagram(const QStringList& fields)
{
    return RemoteCodec::JoinDatagram(fields);
}

NetAddressEntry Entry(const QString& name, const QString& address)
{
    return {name, QHostAddress(address), QHostAddress(QStringLiteral("255.255.255.0")), QString()};
}
}  // namespace

// The protocol on a fake socket: every command as bytes in and bytes out.
class VexaProtocolTest : public QObject
{
    Q_OBJECT

private:
    FakeStreamIo mIo;
    FakeRemoteHost mHost;
    std::unique_ptr<VexaProtocol> mProtocol;
    QString mShows;

    FakeDatagramSocket* Socket() const { return mIo.LastSocket(); }
    // The running window of the remembered settings answers.
    FakeIntervalTimer* WindowTimer() const
    {
        const QList<FakeIntervalTimer*> running = mIo.RunningTimers(VexaProtocol::cAnswerWindowMs);
        return running.isEmpty() ? nullptr : running.first();
    }

    // Delivers one datagram from the peer and returns what was answered.
    QList<QStringList> Exchange(const QStringList& fields, const QHostAddress& from = cPeer)
    {
        Socket()->sent.clear();
        Socket()->Deliver(Datagram(fields), from);
        QList<QStringList> answers;
        for (const auto& sent : qAsConst(Socket()->sent)) {
            if (sent.to != from || sent.port != RemoteCodec::cPort)
                continue;
            answers << RemoteCodec::SplitDatagram(sent.data);
        }
        return answers;
    }

    // Ends every running quiet time of the settings answers.
    void EndQuietTimes() { mIo.FireRunning(VexaProtocol::cSettingsQuietMs); }

    // A fixed address of this console's own, the settings a test starts from.
    static T_NetParams DeskSettings()
    {
        T_NetParams fixed;
        fixed.Address = QStringLiteral("10.20.0.1");
        fixed.Netmask = QStringLiteral("255.255.255.0");
        fixed.NetName = QStringLiteral("Desk");
        return fixed;
    }

private slots:
    void init()
    {
        mShows = FreshShowsFolder();
        OpenProtocol(mIo, mHost, mProtocol);
    }

    void cleanup()
    {
        CloseProtocol(mProtocol);
        SysSettings::GetInstance()->SetTimeKeeper(nullptr);
    }

    void startOpensOnTheActiveInterface()
    {
        QCOMPARE(mProtocol->Interface(), QStringLiteral("eth0"));
        QCOMPARE(mProtocol->OwnAddress(), QStringLiteral("2.0.0.1"));
        QVERIFY(Socket()->bound);
        QCOMPARE(Socket()->boundPort, RemoteCodec::cPort);
        QCOMPARE(Socket()->joined, QStringList{QStringLiteral("239.255.221.221")});

        // Without eth0 and wlan0: bound, but no group and no address.
        mIo.entries = {mIo.entries.first()};
        mProtocol->Start();
        QCOMPARE(mProtocol->OwnAddress(), QString());
        QVERIFY(ReadLog().contains("[VexaProtocol] Error: Unable to find interface ."));

        mIo.bindSucceeds = false;
        mProtocol->Start();
        mIo.bindSucceeds = true;
        QVERIFY(ReadLog().contains("[VexaProtocol] Error: Unable to bind socket on ."));
        QVERIFY(!mProtocol->SendDatagram(cPeer, QStringLiteral("Tessra:::CueInfo")));
    }

    void discoveryGoesToTheNetworkOfTheOwnAddress_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QStringList>("destinations");
        QTest::newRow("access point") << "192.168.4.23" << QStringList{"192.168.4.1"};
        QTest::newRow("wired") << "10.0.0.7" << QStringList{"10.0.0.255", "239.255.221.221"};
    }

    void discoveryGoesToTheNetworkOfTheOwnAddress()
    {
        QFETCH(QString, own);
        QFETCH(QStringList, destinations);
        mIo.entries = {Entry(QStringLiteral("eth0"), own)};
        mProtocol->Start();
        mProtocol->SendDiscovery();
        QStringList sentTo;
        for (const auto& sent : qAsConst(Socket()->sent)) {
            QCOMPARE(sent.data, QByteArray("Tessra:::WhoIsThere"));
            sentTo << sent.to.toString();
        }
        QCOMPARE(sentTo, destinations);
    }

    void whoIsThereIsAnsweredWithNameAndShow_data()
    {
        QTest::addColumn<QString>("showPath");
        QTest::addColumn<QString>("answeredShow");
        QTest::newRow("no show") << "" << "";
        QTest::newRow("local show") << "/home/x/TESSRA/SHOWS/Act 1.kvt" << "Act 1.kvt";
        QTest::newRow("remote show") << ":::10.0.0.3:::Tour:::/b.kvt" << "Tour:::/b.kvt";
    }

    void whoIsThereIsAnsweredWithNameAndShow()
    {
        QFETCH(QString, showPath);
        QFETCH(QString, answeredShow);
        // Without a network name the console goes by its address.
        QString name = Network::GetInstance()->Params().NetName;
        if (name.isEmpty())
            name = QStringLiteral("2.0.0.1");
        mHost.showPath = showPath;
        Exchange({"Tessra", "WhoIsThere"});
        QCOMPARE(Socket()->sent.size(), 1);
        QCOMPARE(QString::fromLatin1(Socket()->sent.first().data), "Tessra:::IAmHere:::" + name + ":::" + answeredShow);
    }

    void ownAndMalformedDatagrams()
    {
        // Its own WhoIsThere, back through the group or the broadcast.
        QVERIFY(Exchange({"Tessra", "WhoIsThere"}, QHostAddress(QStringLiteral("2.0.0.1"))).isEmpty());
        // Read up to the first zero byte.
        Socket()->sent.clear();
        Socket()->Deliver(QByteArray("Tessra:::WhoIsThere\0:::junk", 27), cPeer);
        QCOMPARE(Socket()->sent.size(), 1);

        ClearLog();
        Exchange({"Tessra"});
        Exchange({"Tessrb", "WhoIsThere"});
        QCOMPARE(ReadLog().count("[VexaProtocol] ERROR: Received an invalid message."), 2);
        Exchange({"Tessra", "Dance"});
        QCOMPARE(ReadLog().count("[VexaProtocol] ERROR: Bad Command received."), 1);
        ClearLog();
        QVERIFY(Exchange({"Tessra", "CueInfo", "1", "2", "3"}).isEmpty());
        QVERIFY(!ReadLog().contains("ERROR"));
    }

    void iAmHereIsReported()
    {
        QSignalSpy found(mProtocol.get(), &VexaProtocol::Discovered);
        Exchange({"Tessra", "IAmHere", "Front", "Act 1.kvt"});
        Exchange({"Tessra", "IAmHere", "Front"});
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first(), (QVariantList{"2.0.0.9", "Front", "Act 1.kvt"}));
    }

    void trafficLogCutsAndHides()
    {
        const QString longName = QString(100 - QStringLiteral("Tessra:::CueInfo:::").size(), QLatin1Char('x'));
        Exchange({"Tessra", "CueInfo", longName});
        const QByteArray expected = "[VexaProtocol] Rx: 2.0.0.9 - " +
                                    ("Tessra:::CueInfo:::" + longName).left(80).toLatin1() + "...";
        QVERIFY(ReadLog().contains(expected));

        ClearLog();
        Exchange({"Tessra", "DmxData", "Req", "ff", "0102030405060708"});
        QVERIFY(!ReadLog().contains("DmxData"));

        QString block;
        QVERIFY(RemoteCodec::EncipherPassword(QStringLiteral("pass-phrase"), &block));
        Exchange({"Tessra", "WiFi", "Resp", "Mode = 2\nPassword = " + block + "\n"});
        QVERIFY(!ReadLog().contains(block.left(20).toLatin1()));
        QVERIFY(ReadLog().contains("Password = (hidden)"));
    }

    void showListListsFoldersAndShows()
    {
        QDir shows(mShows);
        for (const char* folder : {"b", "A"})
            QVERIFY(shows.mkdir(folder));
        for (const char* file : {"x.kvt", "y.KVT", "z.txt"})
            QVERIFY(WriteFile(shows.filePath(file), "show"));
        QVERIFY(WriteFile(shows.filePath("A/in-a.kvt"), "show"));

        QCOMPARE(Exchange({"Tessra", "ShowList", "Req", ""}),
                 (QList<QStringList>{{"Tessra", "ShowList", "Resp", "", "A;b", "x.kvt"}}));
        QCOMPARE(Exchange({"Tessra", "ShowList", "Req", "/A"}),
                 (QList<QStringList>{{"Tessra", "ShowList", "Resp", "/A", "", "in-a.kvt"}}));
        // The top as consoles ask for it, and "." inside a path.
        QCOMPARE(Exchange({"Tessra", "ShowList", "Req", "."}),
                 (QList<QStringList>{{"Tessra", "ShowList", "Resp", ".", "A;b", "x.kvt"}}));
        QCOMPARE(Exchange({"Tessra", "ShowList", "Req", "./A"}),
                 (QList<QStringList>{{"Tessra", "ShowList", "Resp", "./A", "", "in-a.kvt"}}));
        QCOMPARE(Exchange({"Tessra", "ShowList", "Req", "missing"}),
                 (QList<QStringList>{{"Tessra", "ShowList", "Resp", "missing", "", ""}}));

        QSignalSpy lists(mProtocol.get(), &VexaProtocol::ShowList);
        Exchange({"Tessra", "ShowList", "Resp", "/A", "B;C"});
        Exchange({"Tessra", "ShowList", "Req", "/A", "B;C", "d.kvt"});
        QVERIFY(lists.isEmpty());
        Exchange({"Tessra", "ShowList", "Resp", "/A", "B;C", "d.kvt"});
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.first(), (QVariantList{"2.0.0.9", "/A", "B;C", "d.kvt"}));
    }

    // Paths that lead out of the shows folder list nothing, delete nothing
    // and make nothing.
    void pathsStayInsideTheShowsFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("parent") << "../outside";
        QTest::newRow("deeper parent") << "A/../../outside";
        QTest::newRow("absolute") << "//OUTSIDE_ROOT/outside";
        QTest::newRow("link out") << "link/outside";
        QTest::newRow("backslash") << "..\\outside";
    }

    void pathsStayInsideTheShowsFolder()
    {
        QFETCH(QString, path);
        // A folder beside the shows folder, and a link to it from inside.
        const QString outside = QDir(mShows + "/..").canonicalPath() + "/outside";
        QDir(outside).removeRecursively();
        QVERIFY(QDir().mkpath(outside + "/sub"));
        QVERIFY(WriteFile(outside + "/victim.kvt", "keep"));
        QVERIFY(QDir(mShows).mkdir("A"));
        QVERIFY(QFile::link(outside + "/..", mShows + "/link"));
        path.replace("OUTSIDE_ROOT", QDir(mShows + "/..").canonicalPath().mid(1));

        QCOMPARE(Exchange({"Tessra", "ShowList", "Req", path}),
                 (QList<QStringList>{{"Tessra", "ShowList", "Resp", path, "", ""}}));
        Exchange({"Tessra", "ShowDelete", "Req", path + "/victim.kvt"});
        Exchange({"Tessra", "ShowDelete", "Req", path + "/sub"});
        Exchange({"Tessra", "MkDir", "Req", path + "/made"});
        QVERIFY(QFile::exists(outside + "/victim.kvt"));
        QVERIFY(QFileInfo::exists(outside + "/sub"));
        QVERIFY(!QFileInfo::exists(outside + "/made"));
        QDir(outside).removeRecursively();
    }

    // Inside the shows folder too, no link is listed or taken by a request,
    // wherever it points, and a FIFO is neither listed nor deleted; the log
    // says why a request was refused.
    void linksAndSpecialFilesAreNotServed()
    {
        QDir shows(mShows);
        QVERIFY(WriteFile(mShows + "/real.kvt", "show"));
        QVERIFY(shows.mkdir("A"));
        QVERIFY(WriteFile(mShows + "/A/in.kvt", "show"));
        QVERIFY(QFile::link(mShows + "/real.kvt", mShows + "/alias.kvt"));
        QVERIFY(QFile::link(mShows + "/nowhere/new.kvt", mShows + "/dang.kvt"));
        QVERIFY(QFile::link(mShows + "/A", mShows + "/B"));
        QVERIFY(::mkfifo(QFile::encodeName(mShows + "/fifo.kvt").constData(), 0644) == 0);

        QCOMPARE(Exchange({"Tessra", "ShowList", "Req", ""}),
                 (QList<QStringList>{{"Tessra", "ShowList", "Resp", "", "A", "real.kvt"}}));
        QCOMPARE(Exchange({"Tessra", "ShowList", "Req", "B"}),
                 (QList<QStringList>{{"Tessra", "ShowList", "Resp", "B", "", ""}}));
        for (const char* path : {"alias.kvt", "dang.kvt", "fifo.kvt", "B", "B/in.kvt"})
            Exchange({"Tessra", "ShowDelete", "Req", path});
        Exchange({"Tessra", "MkDir", "Req", "B/made"});
        for (const char* path : {"alias.kvt", "dang.kvt", "B"})
            QVERIFY2(QFileInfo(mShows + "/" + path).isSymLink(), path);
        QVERIFY(QFileInfo::exists(mShows + "/fifo.kvt"));
        QVERIFY(QFile::exists(mShows + "/A/in.kvt"));
        QVERIFY(!QFileInfo::exists(mShows + "/A/made"));
        QVERIFY2(ReadLog().contains("refused: B is a symbolic link"), ReadLog().constData());
    }

    void showDeleteTakesShowsAndEmptyFolders()
    {
        QDir shows(mShows);
        QVERIFY(shows.mkpath("full"));
        QVERIFY(shows.mkpath("empty"));
        QVERIFY(WriteFile(shows.filePath("full/a.kvt"), "show"));
        QVERIFY(WriteFile(shows.filePath("notes.txt"), "text"));
        QVERIFY(WriteFile(shows.filePath("b.kvt"), "show"));
        for (const char* path : {"/full", "empty", "/notes.txt", "b.kvt"})
            Exchange({"Tessra", "ShowDelete", "Req", path});
        Exchange({"Tessra", "ShowDelete", "Resp", "/full/a.kvt"});
        QVERIFY(shows.exists("full/a.kvt"));
        QVERIFY(!shows.exists("empty"));
        QVERIFY(shows.exists("notes.txt"));
        QVERIFY(!shows.exists("b.kvt"));
    }

    void mkDirMakesOneFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("made");
        QTest::newRow("leading slash") << "/Tour" << true;
        QTest::newRow("plain") << "Tour" << true;
        QTest::newRow("comma") << "Tour, 1" << false;
        QTest::newRow("line break") << "Tour\n" << false;
        QTest::newRow("two levels") << "Tour/Leg" << false;
        QTest::newRow("hidden") << ".h1" << false;
    }

    // One level inside a folder that is there, never beyond the bound.
    void mkDirInsideAFolderAndBounded()
    {
        QDir shows(mShows);
        QVERIFY(shows.mkdir("Base"));
        Exchange({"Tessra", "MkDir", "Req", "Base/Leg"});
        Exchange({"Tessra", "MkDir", "Req", "/Base/Leg2"});
        QVERIFY(shows.exists("Base/Leg") && shows.exists("Base/Leg2"));

        for (int i = 3; i < VexaProtocol::cMaxFolders; ++i)
            QVERIFY(shows.mkdir(QStringLiteral("f%1").arg(i)));
        Exchange({"Tessra", "MkDir", "Req", "one-too-many"});
        QVERIFY(!shows.exists("one-too-many"));
        Exchange({"Tessra", "MkDir", "Req", "Base/one-too-many"});
        QVERIFY(!shows.exists("Base/one-too-many"));
    }

    // Hidden folders count toward the bound, though no show list shows them.
    void mkDirCountsHiddenFolders()
    {
        QDir shows(mShows);
        for (int i = 0; i < VexaProtocol::cMaxFolders; ++i)
            QVERIFY(shows.mkdir(QStringLiteral(".h%1").arg(i)));
        Exchange({"Tessra", "MkDir", "Req", "Visible"});
        QVERIFY(!shows.exists("Visible"));
    }

    // A path longer than any inside the shows folder is refused, not
    // answered (with lists cut to make room for it).
    void showListOfAnOverlongPathIsRefused()
    {
        QVERIFY(QDir(mShows).mkdir("A"));
        const QString path = "A/" + QString(65000, QLatin1Char('x'));
        QCOMPARE(Exchange({"Tessra", "ShowList", "Req", path}), QList<QStringList>());
        const QString fits = "A/" + QString(200, QLatin1Char('x'));
        QCOMPARE(Exchange({"Tessra", "ShowList", "Req", fits}),
                 (QList<QStringList>{{"Tessra", "ShowList", "Resp", fits, "", ""}}));
    }

    // However many shows there are, the answer is one datagram, and its
    // last file entry says it was cut.
    void showListFitsOneDatagram()
    {
        QDir shows(mShows);
        for (int i = 0; i < 40; ++i)
            QVERIFY(shows.mkdir(QStringLiteral("folder-%1").arg(i, 2, 10, QLatin1Char('0'))));
        for (int i = 0; i < 3000; ++i)
            QVERIFY(WriteFile(shows.filePath(QStringLiteral("a-show-with-a-long-name-%1.kvt").arg(i, 4, 10,
                                                                                              QLatin1Char('0'))),
                              "show"));
        Socket()->sent.clear();
        Socket()->Deliver(Datagram({"Tessra", "ShowList", "Req", ""}), cPeer);
        QCOMPARE(Socket()->sent.size(), 1);
        const QByteArray sent = Socket()->sent.first().data;
        QVERIFY(sent.size() <= VexaProtocol::cMaxDatagramBytes);
        const QStringList answer = RemoteCodec::SplitDatagram(sent);
        QCOMPARE(answer.size(), 6);
        QCOMPARE(answer.at(4).split(';').size(), 40);
        const QStringList files = answer.at(5).split(';');
        QVERIFY(files.size() > 100 && files.size() < 3000);
        QCOMPARE(files.last(), QStringLiteral("..."));
        QCOMPARE(files.first(), QStringLiteral("a-show-with-a-long-name-0000.kvt"));
    }

    // What a datagram holds never starts a line of its own in the log.
    void peerTextCannotForgeLogLines()
    {
        Exchange({"Tessra", "Nonsense\n2026-01-01 00:00:00 [Show] forged"});
        Exchange({"Tessra", "Network", "Req", "IsDhcp = true\r\n[Show] forged too\n"});
        const QByteArray log = ReadLog();
        QVERIFY(!log.contains("\n2026-01-01 00:00:00 [Show] forged"));
        QVERIFY(!log.contains("\n[Show] forged too"));
        QVERIFY(log.contains("Nonsense\\n2026-01-01"));
        QVERIFY(log.contains("IsDhcp = true\\r\\n[Show] forged too"));
    }

    // A flood of bad datagrams writes a bounded number of lines a window,
    // then one line with the count of those left out.
    void peerLogLinesAreBounded()
    {
        qint64 now = 0;
        PeerLogScope::SetClock([&now] { return now; });
        const auto restore = qScopeGuard([] { PeerLogScope::SetClock({}); });
        for (int i = 0; i < 100; ++i)
            Socket()->Deliver(QByteArray("Other:::x"), cPeer);
        QCOMPARE(ReadLog().count("Received an invalid message."), PeerLogScope::cLinesPerWindow);
        now += PeerLogScope::cWindowMs;
        PeerLogScope::ReportSuppressed();
        QVERIFY(ReadLog().contains(QStringLiteral("[Log] %1 log lines caused by 2.0.0.9 suppressed")
                                       .arg(100 - PeerLogScope::cLinesPerWindow)
                                       .toLatin1()));
        // The next window logs again.
        Socket()->Deliver(QByteArray("Other:::x"), cPeer);
        QCOMPARE(ReadLog().count("Received an invalid message."), PeerLogScope::cLinesPerWindow + 1);
    }

    // Each host has a budget of its own: one host's flood leaves another's
    // lines in the log, and the count of what was left out names the host.
    // A change of state at a peer's word (a show deleted) is always written.
    void peerLogBudgetsAreKeptApart()
    {
        qint64 now = 0;
        PeerLogScope::SetClock([&now] { return now; });
        const auto restore = qScopeGuard([] { PeerLogScope::SetClock({}); });
        VexaProtocol::SetTrafficLog(false);
        for (int i = 0; i < 100; ++i)
            Socket()->Deliver(QByteArray("Other:::x"), cPeer);
        const QHostAddress other(QStringLiteral("2.0.0.77"));
        Socket()->Deliver(QByteArray("Other:::y"), other);
        QCOMPARE(ReadLog().count("Received an invalid message."), PeerLogScope::cLinesPerWindow + 1);

        QVERIFY(WriteFile(mShows + "/gone.kvt", "show"));
        Exchange({"Tessra", "ShowDelete", "Req", "gone.kvt"});
        QVERIFY(!QFile::exists(mShows + "/gone.kvt"));
        QVERIFY(ReadLog().contains("[VexaProtocol] Show 'gone.kvt' deleted at a peer's request"));

        now += PeerLogScope::cWindowMs;
        PeerLogScope::ReportSuppressed();
        QVERIFY2(ReadLog().contains(QStringLiteral("[Log] %1 log lines caused by 2.0.0.9 suppressed")
                                        .arg(100 - PeerLogScope::cLinesPerWindow)
                                        .toLatin1()),
                 ReadLog().constData());
    }

    // One host alternating MkDir and ShowDelete among many faked hosts: its
    // changes are written up to their budget and the rest counted, and the
    // line of a show a peer deleted just before stays in the show record
    // however often the flood moves the log aside.
    void folderFloodKeepsTheShowRecord()
    {
        qint64 now = 0;
        PeerLogScope::SetClock([&now] { return now; });
        SetLogFileLimit(8 * 1024);
        const auto restore = qScopeGuard([] {
            PeerLogScope::SetClock({});
            SetLogFileLimit(0);
        });
        QFile::remove(PreviousLogFilePath());
        QFile::remove(ShowRecordFilePath());
        QVERIFY(WriteFile(mShows + "/kept.kvt", "show"));
        Exchange({"Tessra", "ShowDelete", "Req", "kept.kvt"}, QHostAddress(QStringLiteral("2.0.0.5")));
        QVERIFY(!QFile::exists(mShows + "/kept.kvt"));
        const QByteArray deleted = "[VexaProtocol] Show 'kept.kvt' deleted at a peer's request";
        QVERIFY(ReadLog().contains(deleted));

        const int rounds = 100;
        for (int window = 0; window < 6; ++window) {
            for (int i = 0; i < rounds; ++i) {
                Socket()->Deliver(Datagram({"Tessra", "MkDir", "Req", "Flood"}), cPeer);
                Socket()->Deliver(Datagram({"Tessra", "ShowDelete", "Req", "Flood"}), cPeer);
            }
            for (int i = 0; i < 100; ++i)
                Socket()->Deliver(QByteArray("Other:::x"),
                                  QHostAddress(QStringLiteral("2.0.%1.%2").arg(10 + window).arg(i)));
            now += PeerLogScope::cWindowMs;
        }
        PeerLogScope::ReportSuppressed();

        QVERIFY(!ReadLog().contains(deleted));
        QVERIFY(!ReadFile(PreviousLogFilePath()).contains(deleted));
        QCOMPARE(ReadFile(ShowRecordFilePath()).count(deleted), 1);
        QVERIFY2(ReadLog().contains(QStringLiteral("[Log] %1 state-change lines caused by 2.0.0.9 left out")
                                        .arg(2 * rounds - PeerLogScope::cStateLinesPerWindow)
                                        .toLatin1()),
                 ReadLog().right(2000).constData());
    }

    // What the settings say of refused answers from other hosts counts
    // against the same budget as the protocol's own lines.
    void refusedSettingsAnswersStayWithinTheLogBudget()
    {
        qint64 now = 0;
        PeerLogScope::SetClock([&now] { return now; });
        const auto restore = qScopeGuard([] { PeerLogScope::SetClock({}); });
        VexaProtocol::SetTrafficLog(false);
        for (int i = 0; i < 100; ++i) {
            Exchange({"Tessra", "Time", "Resp", QStringLiteral("TimeZone = %1\n").arg(100 + i)});
            EndQuietTimes();
        }
        QCOMPARE(ReadLog().count("[SysSettings] Remote time settings refused"), PeerLogScope::cLinesPerWindow);
    }

    // A flood of settings answers that mean the settings in force, written
    // two ways in turn, restarts nothing; a peer repeating itself does not
    // hide another peer's answer.
    void settingsFloodRestartsNothing()
    {
        const T_NetParams fixed = DeskSettings();
        Network::GetInstance()->Reconfigure(fixed);
        HostJournal::Instance().Clear();
        QSignalSpy shown(SysSettings::GetInstance(), &SysSettings::RemoteNetSettings);
        const QString payload = RemoteCodec::NetworkPayload(fixed);
        for (int i = 0; i < 40; ++i)
            Exchange({"Tessra", "Network", "Resp", i % 2 ? payload : payload + "Harmless = 1\n"});
        QVERIFY(HostJournal::Instance().Entries().isEmpty());

        // Another peer's answer waits only for the console's quiet time.
        EndQuietTimes();
        EndQuietTimes();
        shown.clear();
        Exchange({"Tessra", "Network", "Resp", payload}, QHostAddress(QStringLiteral("2.0.0.10")));
        QCOMPARE(shown.size(), 1);
        Exchange({"Tessra", "Network", "Resp", payload}, QHostAddress(QStringLiteral("2.0.0.11")));
        EndQuietTimes();
        QCOMPARE(shown.size(), 2);
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
    }

    void settingsAnswersTakeEffectOnceAQuietTime_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("senders");
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("action");
        QTest::addColumn<QByteArray>("shown");
        T_NetParams wide = DeskSettings();
        wide.Netmask = QStringLiteral("255.255.0.0");
        T_NetParams narrow = DeskSettings();
        narrow.Netmask = QStringLiteral("255.255.255.128");
        const QByteArray net = SIGNAL(RemoteNetSettings(QStringList));
        const QByteArray time = SIGNAL(RemoteTimeSettings(QStringList));
        const QByteArray wifi = SIGNAL(RemoteWiFiSettings(QStringList));
        const QString in2020 = QStringLiteral("TimeZone = +1\nCurrentTime = 202001010000.00\n");
        const QString in2030 = QStringLiteral("TimeZone = +2\nCurrentTime = 203001010000.00\n");
        QTest::newRow("50 senders restart eth0")
            << "Network" << RemoteCodec::NetworkPayload(narrow) << RemoteCodec::NetworkPayload(wide) << 50 << 200
            << int(E_HostAction::WiredNetwork) << net;
        QTest::newRow("one sender sets the clock")
            << "Time" << in2020 << in2030 << 1 << 1000 << int(E_HostAction::Clock) << time;
        QTest::newRow("50 senders set the clock")
            << "Time" << in2020 << in2030 << 50 << 200 << int(E_HostAction::Clock) << time;
        QTest::newRow("one sender restarts Wi-Fi") << "WiFi"
                                                   << "Mode = 0\n"
                                                   << "Mode = 1\n"
                                                   << 1 << 200 << int(E_HostAction::WiFi) << wifi;
        QTest::newRow("50 senders restart Wi-Fi") << "WiFi"
                                                  << "Mode = 0\n"
                                                  << "Mode = 1\n"
                                                  << 50 << 200 << int(E_HostAction::WiFi) << wifi;
    }

    // Settings answers that change this console take effect once a quiet
    // time of their kind for the whole console, however many addresses
    // they come from: the first at once, and of what arrives meanwhile only
    // the last, when the time is over.
    void settingsAnswersTakeEffectOnceAQuietTime()
    {
        QFETCH(QString, command);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, senders);
        QFETCH(int, answers);
        QFETCH(int, action);
        QFETCH(QByteArray, shown);
        FakeTimeKeeper clock;
        SysSettings::GetInstance()->SetTimeKeeper(&clock);
        Network::GetInstance()->Reconfigure(DeskSettings());
        T_WiFiParams accessPoint;
        accessPoint.Mode = eWiFiAccessPoint;
        SysSettings::GetInstance()->ApplyWiFi(accessPoint, false);
        VexaProtocol::SetTrafficLog(false);
        HostJournal::Instance().Clear();
        const auto changes = [action] { return HostJournal::Instance().Entries(E_HostAction(action)).size(); };
        QSignalSpy taken(SysSettings::GetInstance(), shown.constData());
        // Each flood from addresses of its own: none repeats an answer.
        int floods = 0;
        const auto flood = [&] {
            ++floods;
            for (int i = 0; i < answers; ++i) {
                const QHostAddress sender(QStringLiteral("2.%1.1.%2").arg(floods).arg(1 + i % senders));
                Exchange({"Tessra", command, "Resp", i % 2 ? second : first}, sender);
            }
        };
        const auto lastTaken = [&taken] { return taken.last().at(0).toStringList().join(QLatin1Char('\n')); };

        flood();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(lastTaken(), first);
        const int once = changes();
        QVERIFY(once > 0);
        Exchange({"Tessra", command, "Resp", first}, QHostAddress(QStringLiteral("2.0.2.1")));
        QCOMPARE(changes(), once);

        // The last answer of the quiet time: sent by another address again.
        Exchange({"Tessra", command, "Resp", second}, QHostAddress(QStringLiteral("2.0.2.2")));
        EndQuietTimes();
        QCOMPARE(taken.size(), 2);
        QCOMPARE(lastTaken(), second);
        QVERIFY(changes() > once);

        const int twice = changes();
        flood();
        QCOMPARE(changes(), twice);
        EndQuietTimes();
        QCOMPARE(taken.size(), 3);
        QCOMPARE(lastTaken(), (answers - 1) % 2 ? second : first);

        // Nothing waits: the quiet time ends, and the next answer takes
        // effect at once.
        EndQuietTimes();
        QCOMPARE(taken.size(), 3);
        Exchange({"Tessra", command, "Resp", (answers - 1) % 2 ? first : second},
                 QHostAddress(QStringLiteral("2.0.2.3")));
        QCOMPARE(taken.size(), 4);
        Network::GetInstance()->Reconfigure(DeskSettings());
    }

    // The same settings answer again and again is applied once a window.
    void repeatedSettingsAnswerAppliedOnce()
    {
        QSignalSpy received(SysSettings::GetInstance(), &SysSettings::RemoteWiFiSettings);
        const QStringList answer{"Tessra", "WiFi", "Resp", "Mode = 2\nSSID = House\nPassword = \n"};
        for (int i = 0; i < 5; ++i)
            Exchange(answer);
        QCOMPARE(received.size(), 1);
        Exchange({"Tessra", "WiFi", "Resp", "Mode = 2\nSSID = Venue\nPassword = \n"});
        EndQuietTimes();
        QCOMPARE(received.size(), 2);
        WindowTimer()->Fire();
        Exchange(answer);
        EndQuietTimes();
        QCOMPARE(received.size(), 3);
    }


    void mkDirMakesOneFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, made);
        Exchange({"Tessra", "MkDir", "Req", name});
        QStringList expected;
        if (made)
            expected << QStringLiteral("Tour");
        QCOMPARE(QDir(mShows).entryList(QDir::Dirs | QDir::NoDotAndDotDot), expected);
    }

    void networkAnswersAndChecks()
    {
        const QString payload = RemoteCodec::NetworkPayload(Network::GetInstance()->Params());
        QCOMPARE(Exchange({"Tessra", "Network", "Req"}), (QList<QStringList>{{"Tessra", "Network", "Resp", payload}}));
        QCOMPARE(Exchange({"Tessra", "Network", "Req", "IsDhcp = true\n"}),
                 (QList<QStringList>{{"Tessra", "Network", "Resp", "IsDhcp = true\n"}}));

        for (const QStringList& bad : QList<QStringList>{{"Tessra", "Network"},
                                                          {"Tessra", "Network", "Resp", "a", "b"}}) {
            ClearLog();
            Exchange(bad);
            QVERIFY(ReadLog().contains("[VexaProtocol] ERROR: Bad Net Settings message"));
        }

        // Settings that another console's show shows: checked, then handed on.
        gRemoteShowNode = QStringLiteral("2.0.0.9");
        QSignalSpy shown(SysSettings::GetInstance(), &SysSettings::RemoteNetSettings);
        Exchange({"Tessra", "Network", "Resp",
                  "IsDhcp = false\nAddress = 10.1.1.2\nNetmask = 255.255.255.0\nNetName = Rig\n"});
        Exchange({"Tessra", "Network", "Resp", "IsDhcp = false\nAddress = 10.1.1.999\nNetmask = 255.0.0.0\n"});
        QCOMPARE(shown.size(), 1);
    }

    // With another console's show open, its settings answers are shown as
    // that console's; any other host's are this console's, as with its own
    // show open: applied here (after their quiet time) and never shown as
    // the open show's console's. Network and Wi-Fi alike.
    void settingsShownOnlyFromTheOpenShowsConsole_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("shown");
        for (const char* command : {"Network", "WiFi"}) {
            QTest::addRow("%s of the open show's console", command) << command << "2.0.0.9" << true;
            QTest::addRow("%s of a third host", command) << command << "2.0.0.33" << false;
            QTest::addRow("%s of a third host, mapped to IPv6", command) << command << "::ffff:2.0.0.33" << false;
            QTest::addRow("%s of the open show's console, mapped to IPv6", command)
                << command << "::ffff:2.0.0.9" << true;
        }
    }

    void settingsShownOnlyFromTheOpenShowsConsole()
    {
        QFETCH(QString, command);
        QFETCH(QString, sender);
        QFETCH(bool, shown);
        SysSettings* settings = SysSettings::GetInstance();
        Network::GetInstance()->Reconfigure(DeskSettings());
        T_WiFiParams accessPoint;
        accessPoint.Mode = eWiFiAccessPoint;
        QVERIFY(settings->ApplyWiFi(accessPoint, false));
        HostJournal::Instance().Clear();
        gRemoteShowNode = QStringLiteral("2.0.0.9");
        const bool network = command == QLatin1String("Network");
        QSignalSpy told(settings,
                        network ? SIGNAL(RemoteNetSettings(QStringList)) : SIGNAL(RemoteWiFiSettings(QStringList)));
        const QString payload = network ? QStringLiteral("IsDhcp = false\nAddress = 10.1.1.33\nNetmask = "
                                                         "255.255.255.0\nNetName = Intruder\n")
                                        : QStringLiteral("Mode = 0\n");
        Exchange({"Tessra", command, "Resp", payload}, QHostAddress(sender));
        EndQuietTimes();
        QCOMPARE(told.size(), shown ? 1 : 0);
        if (network) {
            QCOMPARE(Network::GetInstance()->Params().NetName,
                     shown ? QStringLiteral("Desk") : QStringLiteral("Intruder"));
            QCOMPARE(HostJournal::Instance().Entries(E_HostAction::WiredNetwork).size(), shown ? 0 : 1);
        } else {
            QCOMPARE(settings->StoredWiFi().Mode, shown ? int(eWiFiAccessPoint) : int(eWiFiOff));
            QCOMPARE(HostJournal::Instance().Entries(E_HostAction::WiFi).isEmpty(), shown);
        }
        gRemoteShowNode.clear();
    }

    // A name longer than a console keeps (255 characters) from a peer: its
    // network settings are refused whole (this console goes on announcing
    // its own name), and a discovery answer carrying one lists no console.
    // Each refusal is logged.
    void peersLongNamesRefused_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("255") << T_NetParams::cMaxNetNameLength;
        QTest::newRow("256") << T_NetParams::cMaxNetNameLength + 1;
        QTest::newRow("1000") << 1000;
    }

    void peersLongNamesRefused()
    {
        QFETCH(int, length);
        const bool taken = length <= T_NetParams::cMaxNetNameLength;
        Network::GetInstance()->Reconfigure(DeskSettings());
        mHost.showPath = QStringLiteral("/home/x/TESSRA/SHOWS/Act 1.kvt");
        const QString name(length, QLatin1Char('n'));
        ClearLog();
        Exchange({"Tessra", "Network", "Resp", "NetName = " + name + "\n"});
        EndQuietTimes();
        QCOMPARE(Network::GetInstance()->Params().NetName, taken ? name : QStringLiteral("Desk"));
        const QList<QStringList> announced = Exchange({"Tessra", "WhoIsThere"});
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced.first().value(2), taken ? name : QStringLiteral("Desk"));
        QCOMPARE(ReadLog().contains(QStringLiteral("[SysSettings] Remote network settings refused: a network name "
                                                   "of %1 characters, at most 255")
                                        .arg(length)
                                        .toUtf8()),
                 !taken);

        QSignalSpy found(mProtocol.get(), &VexaProtocol::Discovered);
        Exchange({"Tessra", "IAmHere", name, "Act 1.kvt"});
        QCOMPARE(found.size(), taken ? 1 : 0);
        QCOMPARE(ReadLog().contains(QStringLiteral("[VexaProtocol] Answer to the discovery refused: a name of %1 "
                                                   "characters, at most 255")
                                        .arg(length)
                                        .toUtf8()),
                 !taken);
        Network::GetInstance()->Reconfigure(DeskSettings());
    }

    void timeAnswersTheClockSettings()
    {
        mHost.time.TimeZone = QStringLiteral("+1");
        mHost.time.NtpAddress = QStringLiteral("10.0.0.1");
        mHost.time.DstStart = QStringLiteral("3.5.0");
        mHost.time.DstEnd = QStringLiteral("10.5.0");
        const QList<QStringList> answer = Exchange({"Tessra", "Time", "Req"});
        QCOMPARE(answer.size(), 1);
        QVERIFY(answer.first().at(3).startsWith("TimeZone = +1\nNtpAddress = 10.0.0.1\nDstStart = 3.5.0\n"
                                                 "DstEnd = 10.5.0\nCurrentTime = 202603040506.07\nLatitude = "));
        QVERIFY(answer.first().at(3).endsWith("\n"));

        ClearLog();
        Exchange({"Tessra", "Time", "Req", "x"});
        QVERIFY(ReadLog().contains("[VexaProtocol] ERROR: Bad Time Settings message"));
    }

    void wifiPasswordNeverLeaves()
    {
        SysSettings* settings = SysSettings::GetInstance();
        T_WiFiParams own;
        own.Mode = eWiFiClient;
        own.Ssid = QStringLiteral("House");
        own.Password = QStringLiteral("secret-house-words");
        QVERIFY(settings->ApplyWiFi(own, false));
        const QString key = settings->StoredWiFi().Password;

        // The own password stays here: the answer carries the block of "",
        // which a peer deciphers as "" (not as 64 bytes of garbage).
        QString emptyBlock;
        QVERIFY(RemoteCodec::EncipherPassword(QString(), &emptyBlock));
        const QList<QStringList> answer = Exchange({"Tessra", "WiFi", "Req"});
        QCOMPARE(answer.size(), 1);
        QCOMPARE(answer.first().at(3), QStringLiteral("Mode = 2\nSSID = House\nPassword = %1\nStaticIp = \n"
                                                      "Netmask = \nChannel = 0\n").arg(emptyBlock));
        QCOMPARE(RemoteCodec::DecipherWiFiLines(answer.first().at(3).split('\n')).last(),
                 QStringLiteral("Password = "));

        // A push carries the settings meant for the other console with the
        // password the operator typed for it, enciphered; never in the log.
        Socket()->sent.clear();
        T_WiFiParams pushed = own;
        pushed.Ssid = QStringLiteral("Venue");
        pushed.Password = QStringLiteral("venue-words");
        mProtocol->SendWiFiSettings(QStringLiteral("2.0.0.9"), pushed);
        QCOMPARE(Socket()->sent.size(), 1);
        const QStringList push = RemoteCodec::SplitDatagram(Socket()->sent.first().data);
        QCOMPARE(push.mid(0, 3), (QStringList{"Tessra", "WiFi", "Resp"}));
        QVERIFY(push.at(3).contains("SSID = Venue\n"));
        QCOMPARE(RemoteCodec::DecipherWiFiLines(push.at(3).split('\n')).last(), QStringLiteral("Password = venue-words"));
        QVERIFY(!ReadLog().contains("secret") && !ReadLog().contains("venue-words") &&
                !ReadLog().contains(key.toLatin1()));

        // An empty password received, as an empty field or as the block of
        // "", keeps this console's.
        // (Each after the quiet time of the one before.)
        Exchange({"Tessra", "WiFi", "Resp", "Mode = 2\nSSID = House\nPassword = \n"});
        EndQuietTimes();
        QCOMPARE(settings->StoredWiFi().Password, key);
        Exchange({"Tessra", "WiFi", "Resp", "Mode = 2\nSSID = House\nPassword = " + emptyBlock + "\n"});
        EndQuietTimes();
        QCOMPARE(settings->StoredWiFi().Password, key);

        // A password sent enciphered by an older peer is taken.
        QSignalSpy received(settings, &SysSettings::RemoteWiFiSettings);
        QString block;
        QVERIFY(RemoteCodec::EncipherPassword(QStringLiteral("a-new-phrase"), &block));
        Exchange({"Tessra", "WiFi", "Resp", "Mode = 2\nPassword = " + block + "\nSSID = House\n"});
        EndQuietTimes();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toStringList().last(), QStringLiteral("Password = a-new-phrase"));
        QVERIFY(settings->StoredWiFi().Password != key);

        ClearLog();
        Exchange({"Tessra", "WiFi", "Req", "x"});
        QVERIFY(ReadLog().contains("[VexaProtocol] ERROR: Bad WiFi Settings message"));
    }

    void passwordBlock_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("fits");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("63") << QString(63, QLatin1Char('p')) << true;
        QTest::newRow("64") << QString(64, QLatin1Char('q')) << true;
        QTest::newRow("65") << QString(65, QLatin1Char('r')) << false;
    }

    void passwordBlock()
    {
        QFETCH(QString, password);
        QFETCH(bool, fits);
        QString hex;
        QCOMPARE(RemoteCodec::EncipherPassword(password, &hex), fits);
        if (!fits)
            return;
        QCOMPARE(hex.size(), 128);
        QString back;
        QVERIFY(RemoteCodec::DecipherPassword(hex, &back));
        QCOMPARE(back, password);
        // 127 digits are passed on as they came.
        const QStringList odd{QStringLiteral("Password = ") + hex.left(127)};
        QCOMPARE(RemoteCodec::DecipherWiFiLines(odd), odd);
    }

    void sysInfoAnswersAndReads()
    {
        SysSettings* settings = SysSettings::GetInstance();
        SysInfoRecord record;
        record.AppVer = 0x03040000;
        record.BootVer = 0x1;
        record.HwRev = 7;
        record.RdmId = 0xAB;
        record.UsbPid = 0xDD05;
        record.RPiModel = QStringLiteral("Board");
        record.TessraVexaVer = QStringLiteral("3.04");
        settings->SetModelInfo(record);
        QCOMPARE(Exchange({"Tessra", "SysInfo", "Req"}).value(0).value(3),
                 QStringLiteral("AppVer = 03040000\nBootVer = 00000001\nHwRev = 7\nRdmId = 000000ab\nUsbPid = dd05\n"
                                "RPiModel = Board\nTessraVexaVer = 3.04\nTessraVexaDbVer = unknown\n"
                                "EthIp = 2.0.0.1\nWlanIp = 192.168.1.20\n"));

        Exchange({"Tessra", "SysInfo", "Resp", "HwRev = 300\nRdmId = 80000000\nAppVer = 0102\nJunk\nRPiModel = X\n"});
        const SysInfoRecord got = settings->ModelInfo();
        QCOMPARE(int(got.HwRev), 44);
        QCOMPARE(got.RdmId, quint32(0));
        QCOMPARE(got.AppVer, quint32(0x01020000));
        QCOMPARE(got.RPiModel, QStringLiteral("X"));
        QCOMPARE(got.BootVer, quint32(1));

        ClearLog();
        Exchange({"Tessra", "SysInfo", "Resp"});
        QVERIFY(ReadLog().contains("[VexaProtocol] ERROR: Bad System Info message"));
    }

    void dmxDataReachesTheOverride()
    {
        Exchange({"Tessra", "DmxData", "Req", "f", "0102"});
        Exchange({"Tessra", "DmxData", "Req", "ff", ""});
        Exchange({"Tessra", "DmxData", "Req", "ff"});
        QVERIFY(mHost.dmx.isEmpty());
        const QByteArray data(1024, '\x7f');
        const QByteArray mask(128, '\x81');
        Exchange({"Tessra", "DmxData", "Req", RemoteCodec::ToHex(mask), RemoteCodec::ToHex(data)});
        QCOMPARE(mHost.dmx.size(), 1);
        QCOMPARE(mHost.dmx.first().first, data);
        QCOMPARE(mHost.dmx.first().second, mask);
    }

    // While held (a show loads), requests wait and are served once the hold
    // ends, from the event loop and in the order they came, what arrives
    // before they are served included (at once, behind them); remote DMX
    // never waits; beyond the bound the newest are dropped with one log line
    // per hold; a new hold before they are served keeps them waiting.
    void heldRequestsWaitForTheEndOfTheHold()
    {
        mHost.showPath = QStringLiteral("/shows/old.kvt");
        Socket()->sent.clear();
        mProtocol->HoldRequests();
        Socket()->Deliver(Datagram({"Tessra", "WhoIsThere"}), cPeer);
        Socket()->Deliver(Datagram({"Tessra", "ShowList", "Req", ""}), cPeer);
        const QByteArray data(512, '\x10');
        const QByteArray mask(64, '\xff');
        Exchange({"Tessra", "DmxData", "Req", RemoteCodec::ToHex(mask), RemoteCodec::ToHex(data)});
        QCOMPARE(mHost.dmx.size(), 1);
        QVERIFY(Socket()->sent.isEmpty());
        QCOMPARE(mProtocol->Held(), 2);

        // The load ends: nothing is served inside the caller.
        mHost.showPath = QStringLiteral("/shows/new.kvt");
        mProtocol->ReleaseRequests();
        QVERIFY(Socket()->sent.isEmpty());
        // Arrived after the end, before the held ones were served: served
        // at once, behind them (a box of the load may be waiting).
        Socket()->Deliver(Datagram({"Tessra", "Time", "Req"}), cPeer);
        QCOMPARE(Socket()->sent.size(), 3);
        QVERIFY(Socket()->sent.at(0).data.endsWith(":::new.kvt"));
        QVERIFY(Socket()->sent.at(1).data.startsWith("Tessra:::ShowList:::Resp"));
        QVERIFY(Socket()->sent.at(2).data.startsWith("Tessra:::Time:::Resp"));
        QCOMPARE(mProtocol->Held(), 0);
        // No hold: served at once, inside the read.
        QCOMPARE(Exchange({"Tessra", "Time", "Req"}).size(), 1);

        // A flood: the bound waits, the newest are dropped, logged once.
        ClearLog();
        Socket()->sent.clear();
        mProtocol->HoldRequests();
        for (int i = 0; i < VexaProtocol::cMaxHeldRequests + 3; ++i)
            Socket()->Deliver(Datagram({"Tessra", "Time", "Req"}), QHostAddress(QStringLiteral("2.0.0.10")));
        QCOMPARE(mProtocol->Held(), VexaProtocol::cMaxHeldRequests);
        QCOMPARE(mProtocol->Dropped(), 3);
        QCOMPARE(ReadLog().count("[VexaProtocol] Requests dropped: 64 requests wait for the show load already"), 1);
        // Held again before they were served (the next load): they go on waiting.
        mProtocol->ReleaseRequests();
        mProtocol->HoldRequests();
        QCOMPARE(mProtocol->Dropped(), 0);
        QCoreApplication::sendPostedEvents();
        QVERIFY(Socket()->sent.isEmpty());
        mProtocol->ReleaseRequests();
        QTRY_COMPARE(Socket()->sent.size(), VexaProtocol::cMaxHeldRequests);
        QCOMPARE(mProtocol->Held(), 0);
    }

    void requestsGoToTheNode()
    {
        Socket()->sent.clear();
        mProtocol->RequestShowList(QStringLiteral("2.0.0.9"), QStringLiteral("/Tour"));
        mProtocol->RequestTime(QStringLiteral("2.0.0.9"));
        QCOMPARE(Socket()->sent.size(), 2);
        QCOMPARE(Socket()->sent.at(0).data, QByteArray("Tessra:::ShowList:::Req:::/Tour"));
        QCOMPARE(Socket()->sent.at(1).data, QByteArray("Tessra:::Time:::Req"));
        QCOMPARE(Socket()->sent.at(1).to, cPeer);
    }

    void socketErrorReopensAfterASecond()
    {
        FakeDatagramSocket* first = Socket();
        const int timers = mIo.timers.size();
        emit first->errorOccurred(QAbstractSocket::SocketTimeoutError);
        QCOMPARE(mIo.timers.size(), timers);  // no retry
        first->bound = false;
        emit first->errorOccurred(QAbstractSocket::NetworkError);
        QVERIFY(ReadLog().contains("[VexaProtocol] Socket 1 error: fake failure"));
        FakeIntervalTimer* retry = mIo.LastTimer();
        QVERIFY(retry && retry->active);
        QCOMPARE(retry->intervalMs, 1000);
        QVERIFY(!mProtocol->SendDatagram(cPeer, QStringLiteral("Tessra:::CueInfo")));
        retry->Fire();
        QVERIFY(!retry->active);
        QVERIFY(Socket() != first && Socket()->bound);
    }

    // A send that fails (no route for a moment) leaves a socket that still
    // counts as bound but closes itself on its next wait: the protocol opens
    // a new one, and discovery goes on once the route is back.
    void failedSendReopensTheSocket()
    {
        FakeDatagramSocket* first = Socket();
        first->failNextWrite = true;
        mProtocol->RequestShowDelete(QStringLiteral("2.0.0.9"), QStringLiteral("old.kvt"));
        QVERIFY(!first->bound);
        QVERIFY(ReadLog().contains("[VexaProtocol] ERROR: sending datagram - fake failure"));
        // A second later.
        mIo.FireRunning(1000);
        mProtocol->SendDiscovery();
        QVERIFY(Socket() != first && Socket()->bound);
        QCOMPARE(Socket()->joined, QStringList{QStringLiteral("239.255.221.221")});
        QCOMPARE(Socket()->sent.size(), 2);
        QCOMPARE(Socket()->sent.at(0).data, QByteArray("Tessra:::WhoIsThere"));
        QCOMPARE(Socket()->sent.at(1).to, QHostAddress(QStringLiteral("239.255.221.221")));
    }
};

TESSRA_TEST_MAIN(VexaProtocolTest)
#include "tst_vexaprotocol.moc"
