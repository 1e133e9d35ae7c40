/*
 * Checks the network namespace the suite runs in and the TestNetwork helper that builds
 * interfaces, veth pairs and named namespaces inside it. Tests that add interfaces or expect only
 * loopback skip themselves outside a private namespace, so the machine's real network stays as it
 * is. A TestNetwork object owns what it makes: two tests build it in an inner scope and look again
 * after its destructor has run.
 */
#include "TestMain.h"
#include "TestNetwork.h"

#include <QNetworkInterface>
#include <QProcess>
#include <QUdpSocket>

class TestNetworkTest : public QObject
{
    Q_OBJECT

private slots:
    void suiteRunsWithoutAWayOut()
    {
        if (!TestNetwork::IsPrivateNamespace())
            QSKIP("not inside the suite's own network namespace");
        // Only loopback until a test makes more.
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface& iface : interfaces)
            QVERIFY2(iface.type() == QNetworkInterface::Loopback, qPrintable(iface.name()));
    }

    void namedInterfaceComesAndGoesByName()
    {
        if (!TestNetwork::IsPrivateNamespace())
            QSKIP("not inside the suite's own network namespace");
        {
            // The inner scope ends net's lifetime before the last check, because its destructor is
            // what must take eth0 away.
            TestNetwork net;
            QVERIFY(net.AddInterface("eth0", "10.250.0.2/24"));
            const QNetworkInterface eth0 = QNetworkInterface::interfaceFromName("eth0");
            QVERIFY(eth0.isValid());
            // value(0) gives a default entry when the list is empty, so a missing address fails
            // the comparison instead of reading past the end.
            QCOMPARE(eth0.addressEntries().value(0).ip(), QHostAddress("10.250.0.2"));
        }
        QVERIFY(!QNetworkInterface::interfaceFromName("eth0").isValid());
    }

    void vethPairReachesAnotherNamespace()
    {
        if (!TestNetwork::IsPrivateNamespace())
            QSKIP("not inside the suite's own network namespace");
        TestNetwork net;
        QVERIFY(net.AddVethPair("tveth0", "tveth1"));
        // The move comes before the address and the link state of tveth1: Linux takes an interface
        // down and drops its addresses when it changes namespace.
        QVERIFY(net.MoveToNamespace("tveth1", "tessra-peer"));
        QVERIFY(net.SetAddress("tveth0", "10.251.0.1/24"));
        QVERIFY(net.SetUp("tveth0"));
        QVERIFY(net.SetAddress("tveth1", "10.251.0.2/24", "tessra-peer"));
        QVERIFY(net.SetUp("tveth1", "tessra-peer"));
        QVERIFY(QNetworkInterface::interfaceFromName("tveth0").isValid());
        QVERIFY(!QNetworkInterface::interfaceFromName("tveth1").isValid());
    }

    // Named namespaces are shared by every suite run on the machine: this
    // run's carry a mark of their own, so two runs at once never take or
    // remove each other's.
    void namespaceNamesAreThisRunsOwn()
    {
        // The name needs no namespace to exist, so these checks run before the skip.
        const QString name = TestNetwork::NamespaceName("tessra-peer");
        QVERIFY(name.startsWith("tessra-peer-"));
        QVERIFY(name.contains(QString::number(QCoreApplication::applicationPid())));
        QCOMPARE(TestNetwork::NamespaceName("tessra-peer"), name);
        if (!TestNetwork::IsPrivateNamespace())
            QSKIP("not inside the suite's own network namespace");
        {
            TestNetwork net;
            QVERIFY(net.AddVethPair("tveth2", "tveth3"));
            QVERIFY(net.MoveToNamespace("tveth3", "tessra-peer"));
            QVERIFY(net.SetUp("tveth3", "tessra-peer"));
            QVERIFY(ListedNamespaces().contains(name));
            QVERIFY(!ListedNamespaces().contains("tessra-peer"));
            QProcess ip;
            ip.start("ip", {"-n", name, "link", "show", "tveth3"});
            QVERIFY(ip.waitForFinished(TestWaits::cHangMs));
            QCOMPARE(ip.exitCode(), 0);
        }
        QVERIFY(!ListedNamespaces().contains(name));
    }

private:
    // The named namespaces on the machine.
    static QStringList ListedNamespaces()
    {
        // "ip netns list" prints one namespace a line, with an id after the name for some, as in
        // "peer (id: 0)"; only the first word is kept. A command that does not start gives an
        // empty list.
        QProcess ip;
        ip.start("ip", {"netns", "list"});
        ip.waitForFinished(TestWaits::cHangMs);
        QStringList names;
        for (const QByteArray& line : ip.readAllStandardOutput().split('\n')) {
            if (!line.trimmed().isEmpty())
                names << QString::fromLocal8Bit(line.trimmed().split(' ').first());
        }
        return names;
    }
};

TESSRA_TEST_MAIN(TestNetworkTest)
#include "tst_testnetwork.moc"
