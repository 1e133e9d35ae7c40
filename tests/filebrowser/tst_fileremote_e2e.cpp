#include "FileBrowserRig.h"
#include "Network.h"
#include "TestMain.h"
#include "TestNetwork.h"
#include "VexaProtocol.h"

#include <QProcess>
#include <QTemporaryDir>

// End to end: the file page's remote view on the console's own protocol and
// real sockets (eth0, 10.89.0.1/24), and a second console process
// (remote_peer_node, its shows folder below a HOME of its own) on the eth0
// of a namespace of its own at the other end of a veth pair (10.89.0.2/24),
// answering the discovery and the listing of its top folder. Skipped outside
// the suite's private network namespace.
class FileRemoteEndToEndTest : public QObject
{
    Q_OBJECT

    FileBrowserScreen mScreen;

private slots:
    void initTestCase()
    {
        if (!TestNetwork::IsPrivateNamespace())
            QSKIP("needs the suite's own network namespace");
        QString why;
        QVERIFY2(mScreen.Start(&why), qPrintable(why));
        QVERIFY(QDir().mkpath(ShowsPath()));
    }

    void cleanupTestCase()
    {
        if (FileDlg::GetInstance())
            mScreen.Stop();
    }

    void secondConsoleAnswers()
    {
        const QString node = qEnvironmentVariable("TESSRA_BINARY_DIR") + "/tests/remote/remote_peer_node";
        QVERIFY2(QFileInfo(node).isExecutable(), qPrintable(node));
        TestNetwork network;
        QVERIFY(network.AddVethPair("eth0", "fbpeer0"));
        QVERIFY(network.MoveToNamespace("fbpeer0", "fb-peer"));
        // The other console opens its protocol on its own eth0.
        QCOMPARE(QProcess::execute("ip", {"-n", TestNetwork::NamespaceName("fb-peer"), "link", "set", "fbpeer0",
                                          "name", "eth0"}),
                 0);
        QVERIFY(network.SetAddress("eth0", "10.89.0.1/24"));
        QVERIFY(network.SetAddress("eth0", "10.89.0.2/24", "fb-peer"));
        QVERIFY(network.SetUp("eth0"));
        QVERIFY(network.SetUp("eth0", "fb-peer"));
        QTRY_VERIFY(Network::IsInterfaceRunning("eth0"));

        // The other console: its shows folder with a folder and a show.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(MakeFile(home.path() + "/TESSRA/SHOWS/Gig.kvt"));
        QVERIFY(QDir().mkpath(home.path() + "/TESSRA/SHOWS/Tour"));
        QProcess peer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("TMPDIR", home.path());
        peer.setProcessEnvironment(environment);
        peer.start("ip", {"netns", "exec", TestNetwork::NamespaceName("fb-peer"), node});
        QVERIFY(peer.waitForStarted(TestWaits::cHangMs));
        QString said;
        QTRY_VERIFY2((said += QString::fromLatin1(peer.readAll())).contains("ready"),
                     qPrintable(said + QString::fromLatin1(peer.readAllStandardError())));
        QVERIFY2(said.contains("ready 10.89.0.2"), qPrintable(said));

        VexaProtocol::GetInstance()->Start();
        QCOMPARE(VexaProtocol::GetInstance()->OwnAddress(), QStringLiteral("10.89.0.1"));
        QString path;
        QStringList consoles;
        QStringList top;
        const int result = FileBrowserScreen::Run([](FileDlg* page) { return page->Open(ShowsPath(), "kvt"); },
                                                  [&](FileDlg* page) {
                                                      auto* remote = FileBrowserScreen::Button("btnRemote");
                                                      QVERIFY(remote->isEnabled());
                                                      remote->click();
                                                      QTRY_VERIFY(!page->Files().isEmpty());
                                                      consoles = page->Files();
                                                      QVERIFY(FileBrowserScreen::Enter(consoles.value(0)));
                                                      QTRY_VERIFY(page->Files().size() > 1);
                                                      top = page->Files();
                                                      page->ChooseFile("Gig.kvt");
                                                  },
                                                  &path);
        peer.write("quit\n");
        peer.waitForFinished(TestWaits::cHangMs);
        QCOMPARE(consoles, QStringList{"10.89.0.2 - Act 1.kvt"});
        QCOMPARE(top, (QStringList{"..", "Tour", "Gig.kvt"}));
        QCOMPARE(result, 1);
        QCOMPARE(path, QStringLiteral(":::10.89.0.2:::10.89.0.2:::Gig.kvt"));
    }
};

TESSRA_TEST_MAIN(FileRemoteEndToEndTest)
#include "tst_fileremote_e2e.moc"
