/*
 * Checks how the console's network settings are compared, validated, loaded, applied and saved,
 * and how interfaces are queried. Most cases drive Network through Reconfigure or Load, then read
 * the outcome from its parameters, its signals, the files on disk, the log and the restarts
 * recorded in HostJournal. The cases about applying settings share the Network singleton, whose
 * parameters outlive a case, so they first apply a known setting and clear the journal before the
 * step under test. The loading cases build their own Network, because an instance takes its
 * settings only from the first file with network keys. Two cases create real interfaces and are
 * skipped outside the suite's private network namespace.
 */
#include "FreshIni.h"
#include "HostJournal.h"
#include "ManualTimer.h"
#include "Network.h"
#include "SettingsFiles.h"
#include "SysSettings.h"
#include "TestMain.h"
#include "TestNetwork.h"

#include "LogMsg.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>

namespace
{
T_NetParams Params(bool dhcp, const QString& address, const QString& netmask, const QString& name)
{
    T_NetParams params;
    params.IsDhcp = dhcp;
    params.Address = address;
    params.Netmask = netmask;
    params.NetName = name;
    return params;
}

// The wired restarts recorded since the journal was last cleared, so a case must clear it after
// its preparation and before the step it counts.
QList<T_HostRequest> Restarts()
{
    return HostJournal::Instance().Entries(E_HostAction::WiredNetwork);
}

// Blocks until the ip command ends and returns its exit code. A command that cannot start or
// crashes gives a negative value, so comparing with 0 catches that too.
int RunIp(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("ip"), arguments);
}
}

class NetworkTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each case and each data row. It removes what earlier ones left on disk and in
    // the journal, but leaves the singletons' values in memory as they are.
    void init()
    {
        HostJournal::Instance().Clear();
        QFile::remove(IniFilePath());
        QFile::remove(Network::EthConfPath());
        QFile::remove(LogFilePath());
    }

    // A queued connection copies its arguments into an event, which Qt can do only for a
    // registered metatype. Without the registration the slot would not be called and the wait at
    // the end would time out.
    void paramsTravelInQueuedSignals()
    {
        Network::GetInstance();
        QVERIFY(QMetaType::type("T_NetParams") != QMetaType::UnknownType);
        T_NetParams received;
        // Context object of the connection. Declared after received, it is destroyed first, which
        // ends the connection before the variable captured by the lambda goes away.
        QObject receiver;
        connect(Network::GetInstance(), &Network::IpAddressChange, &receiver,
                [&received](T_NetParams params) { received = params; }, Qt::QueuedConnection);
        emit Network::GetInstance()->IpAddressChange(Params(false, "10.6.6.6", "255.0.0.0", "Q"));
        // The slot runs from the event loop, which this macro keeps turning until the values match
        // or its time is up.
        QTRY_COMPARE(received.Address, QStringLiteral("10.6.6.6"));
    }

    // With DHCP on both sides, address and netmask do not count, since they come from the lease,
    // but the name does. With fixed addresses a different netmask is enough to make the two
    // unequal.
    void equality_data()
    {
        QTest::addColumn<T_NetParams>("a");
        QTest::addColumn<T_NetParams>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("dhcp, other leases") << Params(true, "10.0.0.5", "255.0.0.0", "A")
                                            << Params(true, "10.0.0.9", "255.255.0.0", "A") << true;
        QTest::newRow("dhcp, other names") << Params(true, "", "", "A") << Params(true, "", "", "B") << false;
        QTest::newRow("fixed, other netmask") << Params(false, "2.0.0.1", "255.0.0.0", "A")
                                              << Params(false, "2.0.0.1", "255.255.0.0", "A") << false;
        QTest::newRow("fixed, same") << Params(false, "2.0.0.1", "255.0.0.0", "A")
                                     << Params(false, "2.0.0.1", "255.0.0.0", "A") << true;
        QTest::newRow("dhcp against fixed") << Params(true, "2.0.0.1", "255.0.0.0", "A")
                                            << Params(false, "2.0.0.1", "255.0.0.0", "A") << false;
    }
    void equality()
    {
        QFETCH(T_NetParams, a);
        QFETCH(T_NetParams, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Checks the second operator separately, so that the two cannot drift apart when a field
        // is added to one of them.
        QCOMPARE(a != b, !equal);
    }

    // Empty text counts as valid here, while a single blank does not. Callers that need an address
    // must therefore refuse the empty one themselves, as the fixed rows of validateNetParams_data
    // expect.
    void isValidIp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("four parts") << "192.168.1.20" << true;
        QTest::newRow("three parts") << "192.168.1" << false;
        QTest::newRow("part above 255") << "256.1.1.1" << false;
        QTest::newRow("trailing text") << "10.0.0.1; reboot" << false;
        QTest::newRow("blank") << " " << false;
    }
    void isValidIp()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(Network::IsValidIp(text), valid);
    }

    void validateNetParams_data()
    {
        QTest::addColumn<T_NetParams>("params");
        QTest::addColumn<bool>("valid");
        QTest::newRow("fixed") << Params(false, "2.0.0.1", "255.0.0.0", "") << true;
        QTest::newRow("fixed, empty address") << Params(false, "", "255.0.0.0", "") << false;
        QTest::newRow("fixed, empty netmask") << Params(false, "2.0.0.1", "", "") << false;
        QTest::newRow("fixed, bad netmask") << Params(false, "2.0.0.1", "255.0", "") << false;
        QTest::newRow("dhcp, no address") << Params(true, "", "", "") << true;
        QTest::newRow("dhcp, bad address") << Params(true, "300.0.0.1", "", "") << false;
    }
    void validateNetParams()
    {
        QFETCH(T_NetParams, params);
        QFETCH(bool, valid);
        QCOMPARE(Network::ValidateNetParams(params), valid);
    }

    void staticAddressWritesEthConfAndRestartsEth0()
    {
        Network* network = Network::GetInstance();
        // Moves the singleton to DHCP with another name, so that the settings applied next differ
        // in each field whatever the case before left. The journal is cleared and the spy created
        // afterwards, so neither counts this step.
        network->Reconfigure(Params(true, "", "", "Other"));
        HostJournal::Instance().Clear();
        QSignalSpy changes(network, &Network::IpAddressChange);

        network->Reconfigure(Params(false, "192.168.10.7", "255.255.255.0", "Stage"));

        // The line holds address, netmask and then the address once more as the third part.
        QCOMPARE(ReadAll(Network::EthConfPath()), QByteArray("staticip=192.168.10.7/255.255.255.0/192.168.10.7\n"));
        const QList<T_HostRequest> restarts = Restarts();
        QCOMPARE(restarts.size(), 1);
        QCOMPARE(restarts[0].scriptName, QStringLiteral("eth0_down_up.sh"));
        // Compared byte for byte, so the runs of tabs and the line ends belong to the expected
        // script.
        QCOMPARE(restarts[0].script, QStringLiteral("/setup_net.sh\t\t\t\t\t\t\n"
                                                    "ifdown eth0\t\t\t\t2>&1\t\n"
                                                    "ifup -v eth0\t\t\t\t2>&1\t\n"));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0][0].value<T_NetParams>().Address, QStringLiteral("192.168.10.7"));
        QVERIFY(ReadAll(LogFilePath()).contains("[Network] Using Static IP: 192.168.10.7/255.255.255.0"));

        FreshSettings settings(IniFilePath());
        QCOMPARE(settings.value("Settings/IsDhcp").toBool(), false);
        QCOMPARE(settings.value("Settings/Address").toString(), QStringLiteral("192.168.10.7"));
        QCOMPARE(settings.value("Settings/Netmask").toString(), QStringLiteral("255.255.255.0"));
        QCOMPARE(settings.value("Settings/NetName").toString(), QStringLiteral("Stage"));
    }

    void sameSettingsTwiceSaveOnceRestartTwice()
    {
        Network* network = Network::GetInstance();
        network->Reconfigure(Params(false, "10.1.1.1", "255.0.0.0", "First"));
        HostJournal::Instance().Clear();
        // ListenersRestart stands in for a save here: the case expects it once for the changed
        // settings and not again for the repeated ones.
        QSignalSpy saves(SysSettings::GetInstance(), &SysSettings::ListenersRestart);

        network->Reconfigure(Params(false, "10.1.1.2", "255.0.0.0", "First"));
        network->Reconfigure(Params(false, "10.1.1.2", "255.0.0.0", "First"));

        QCOMPARE(saves.size(), 1);
        QCOMPARE(Restarts().size(), 2);
    }

    void invalidStaticAddressIsNeitherWrittenNorUsed_data()
    {
        QTest::addColumn<T_NetParams>("params");
        QTest::newRow("empty address") << Params(false, "", "255.0.0.0", "X");
        QTest::newRow("empty netmask") << Params(false, "10.0.0.1", "", "X");
        QTest::newRow("part above 255") << Params(false, "999.0.0.1", "255.0.0.0", "X");
    }
    void invalidStaticAddressIsNeitherWrittenNorUsed()
    {
        QFETCH(T_NetParams, params);
        Network* network = Network::GetInstance();
        // A valid address first, so that there is a configuration file whose contents must survive
        // the refused settings.
        network->Reconfigure(Params(false, "10.2.2.2", "255.0.0.0", "Before"));
        HostJournal::Instance().Clear();
        // This preparation logs its own "Using Static IP" line, which would otherwise make the
        // last check fail.
        QFile::remove(LogFilePath());
        QSignalSpy changes(network, &Network::IpAddressChange);

        network->Reconfigure(params);

        QCOMPARE(ReadAll(Network::EthConfPath()), QByteArray("staticip=10.2.2.2/255.0.0.0/10.2.2.2\n"));
        QVERIFY(Restarts().isEmpty());
        QVERIFY(changes.isEmpty());
        QVERIFY(!ReadAll(LogFilePath()).contains("Using Static IP"));
    }

    // Follows a lease from request to arrival: the change signal is held back until a poll finds
    // an address on eth0, and is then sent once with the address and netmask found there.
    void dhcpRemovesEthConfAndWaitsForTheLease()
    {
        if (!TestNetwork::IsPrivateNamespace())
            QSKIP("needs the suite's own network namespace");
        Network* network = Network::GetInstance();
        // Replaces the real polling interval, so a poll happens only when the case calls Fire and
        // nothing depends on elapsed time.
        auto* poll = new ManualRepeatingTimer(Network::cLeasePollMs);
        network->SetLeasePollTimer(poll);
        network->Reconfigure(Params(false, "10.3.3.3", "255.0.0.0", "Lease"));
        QVERIFY(QFile::exists(Network::EthConfPath()));
        HostJournal::Instance().Clear();
        QSignalSpy changes(network, &Network::IpAddressChange);

        network->Reconfigure(Params(true, "", "", "Lease"));
        QVERIFY(!QFile::exists(Network::EthConfPath()));
        // The restart is requested at once, but listeners hear nothing yet, because there is no
        // address to report.
        QCOMPARE(Restarts().size(), 1);
        QVERIFY(changes.isEmpty());

        // No eth0 yet: the poll keeps waiting.
        QCOMPARE(poll->Fire(2), 2);
        QVERIFY(changes.isEmpty());

        TestNetwork net;
        QVERIFY(net.AddInterface("eth0", "10.77.0.20/16"));
        // The interface comes up in its own time (the kernel's, not ours).
        QTRY_COMPARE(Network::GetInterfaceAddress("eth0"), QStringLiteral("10.77.0.20"));
        QCOMPARE(poll->Fire(), 1);
        QCOMPARE(changes.size(), 1);
        const T_NetParams lease = changes[0][0].value<T_NetParams>();
        QCOMPARE(lease.Address, QStringLiteral("10.77.0.20"));
        // Derived from the prefix length of the interface: /16 sets the first 16 bits, which gives
        // 255.255.0.0.
        QCOMPARE(lease.Netmask, QStringLiteral("255.255.0.0"));
        QVERIFY(ReadAll(LogFilePath()).contains("[Network] Got DHCP lease: 10.77.0.20/255.255.0.0"));
        // The poll has stopped.
        QVERIFY(!poll->IsActive());
        QCOMPARE(changes.size(), 1);
        // Leaves the shared singleton on a fixed address, so later cases do not start in DHCP
        // mode.
        network->Reconfigure(Params(false, "10.3.3.3", "255.0.0.0", "Lease"));
    }

    void loadFromSettingsFile_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<T_NetParams>("expected");
        QTest::newRow("fixed without address keys")
            << "[Settings]\nIsDhcp=false\nNetName=Desk\n" << Params(false, "2.0.0.1", "255.0.0.0", "Desk");
        QTest::newRow("address part 999")
            << "[Settings]\nIsDhcp=false\nAddress=999.1.1.1\nNetmask=255.255.0.0\n"
            << Params(false, "", "255.255.0.0", "");
        QTest::newRow("dhcp") << "[Settings]\nIsDhcp=true\nAddress=10.0.0.1\nNetName=Foh\n"
                              << Params(true, "", "", "Foh");
        QTest::newRow("show group wins") << "[Network]\nIsDhcp=false\nAddress=10.9.9.9\n[Settings]\nIsDhcp=true\n"
                                         << Params(false, "10.9.9.9", "255.0.0.0", "");
    }
    void loadFromSettingsFile()
    {
        QFETCH(QString, ini);
        QFETCH(T_NetParams, expected);
        const QString path = QDir::tempPath() + "/load.ini";
        WriteFile(path, ini.toLatin1());
        // A failed QVERIFY inside WriteFile returns only from WriteFile, so this function has to
        // stop by itself.
        if (QTest::currentTestFailed())
            return;

        Network network;
        QSignalSpy names(&network, &Network::NetNameChange);
        QSettings settings(path, QSettings::IniFormat);
        network.Load(settings);
        QCOMPARE(network.Params().IsDhcp, expected.IsDhcp);
        QCOMPARE(network.Params().Address, expected.Address);
        QCOMPARE(network.Params().Netmask, expected.Netmask);
        QCOMPARE(network.Params().NetName, expected.NetName);
        // The name is announced once per load, also in the rows where the file has none and it
        // stays empty.
        QCOMPARE(names.size(), 1);
    }

    // A network name longer than the console keeps (255 characters) is
    // cut there, wherever it comes from: the settings file, a show's
    // network group, the settings applied from the page; each cut is
    // logged with where the name came from. 255 characters are kept whole.
    void longNetNameCut_data()
    {
        QTest::addColumn<QString>("from"); // "settings", "show" or "applied"
        QTest::addColumn<int>("length");
        for (const char* from : {"settings", "show", "applied"}) {
            for (const int length : {T_NetParams::cMaxNetNameLength, T_NetParams::cMaxNetNameLength + 1, 1000})
                QTest::addRow("%s, %d characters", from, length) << from << length;
        }
    }
    void longNetNameCut()
    {
        QFETCH(QString, from);
        QFETCH(int, length);
        // The last character differs from the rest, so a cut shows. With length 255 the name is
        // 254 times n and then e, and is kept whole; with 256 the e is what gets lost.
        const QString name = QString(length - 1, QLatin1Char('n')) + QLatin1Char('e');
        Network network;
        QSignalSpy names(&network, &Network::NetNameChange);
        const QString path = QDir::tempPath() + (from == QLatin1String("show") ? "/long.kvt" : "/long.ini");
        if (from == QLatin1String("applied")) {
            network.Reconfigure(Params(false, "10.6.6.6", "255.0.0.0", name));
        } else {
            QFile::remove(path);
            {
                QSettings file(path, QSettings::IniFormat);
                const QString group = from == QLatin1String("show") ? "Network" : "Settings";
                file.setValue(group + "/IsDhcp", false);
                file.setValue(group + "/Address", "10.6.6.6");
                file.setValue(group + "/Netmask", "255.0.0.0");
                file.setValue(group + "/NetName", name);
            }
            QSettings file(path, QSettings::IniFormat);
            network.Load(file);
            QCOMPARE(names.size(), 1);
            QCOMPARE(names.at(0).at(0).toString(), network.Params().NetName);
        }
        const QString kept = name.left(T_NetParams::cMaxNetNameLength);
        QCOMPARE(network.Params().NetName, kept);
        QCOMPARE(network.Params().Address, QStringLiteral("10.6.6.6"));
        const QString log = QString::fromUtf8(ReadAll(LogFilePath()));
        const QString line = QStringLiteral("[Network] Network name of %1 characters from %2 cut to 255")
                                 .arg(length)
                                 .arg(from == QLatin1String("applied") ? QStringLiteral("the settings applied") : path);
        // Holds for 256 and 1000 characters, not for 255. The next check looks for the bare words,
        // so a name kept whole may not log a cut in some other wording either.
        QCOMPARE(log.contains(line), length > T_NetParams::cMaxNetNameLength);
        QCOMPARE(log.contains("cut to"), length > T_NetParams::cMaxNetNameLength);
    }

    // A file without network keys leaves the choice open; the first one with such keys settles it.
    // The show's [Network] group would win inside a single file, but here it comes in a later file
    // and is ignored.
    void onlyTheFirstFileWithNetworkKeysCounts()
    {
        const QString first = QDir::tempPath() + "/first.ini";
        const QString show = QDir::tempPath() + "/show.kvt";
        const QString empty = QDir::tempPath() + "/empty.ini";
        QFile::remove(empty);
        {
            QSettings a(first, QSettings::IniFormat);
            a.setValue("Settings/IsDhcp", false);
            a.setValue("Settings/Address", "10.4.4.4");
            a.setValue("Settings/Netmask", "255.0.0.0");
            QSettings b(show, QSettings::IniFormat);
            b.setValue("Network/IsDhcp", true);
        }
        Network network;
        QSettings none(empty, QSettings::IniFormat);
        network.Load(none);
        QCOMPARE(network.Params().Address, QString());
        QSettings settings(first, QSettings::IniFormat);
        network.Load(settings);
        QSettings showFile(show, QSettings::IniFormat);
        network.Load(showFile);
        QCOMPARE(network.Params().IsDhcp, false);
        QCOMPARE(network.Params().Address, QStringLiteral("10.4.4.4"));
    }

    void saveNetParamsDropsAddressesWithDhcp()
    {
        Network* network = Network::GetInstance();
        // Puts the address and netmask keys into the settings file first, so that their absence
        // later proves they were removed and not merely never written.
        network->Reconfigure(Params(false, "10.5.5.5", "255.0.0.0", "Keys"));
        network->Reconfigure(Params(true, "", "", "Keys"));
        FreshSettings settings(IniFilePath());
        QCOMPARE(settings.value("Settings/IsDhcp").toBool(), true);
        QVERIFY(!settings.contains("Settings/Address"));
        QVERIFY(!settings.contains("Settings/Netmask"));
        QCOMPARE(settings.value("Settings/NetName").toString(), QStringLiteral("Keys"));
        network->Reconfigure(Params(false, "10.5.5.5", "255.0.0.0", "Keys"));
    }

    // Walks through the order of preference: eth0 is chosen over wlan0 while it has a carrier,
    // then wlan0, then no interface at all. An interface that cannot carry traffic reports no
    // address, even if one is still assigned to it.
    void interfaceQueries()
    {
        if (!TestNetwork::IsPrivateNamespace())
            QSKIP("needs the suite's own network namespace");
        QCOMPARE(SysSettings::ActiveInterface(), QString());
        QCOMPARE(Network::GetInterfaceAddress("eth0"), QString());

        TestNetwork net;
        QVERIFY(net.AddInterface("wlan0", "10.60.0.2/24"));
        QCOMPARE(SysSettings::ActiveInterface(), QStringLiteral("wlan0"));
        QCOMPARE(Network::GetInterfaceAddress("wlan0"), QStringLiteral("10.60.0.2"));

        QVERIFY(net.AddInterface("eth0", "10.50.0.2/24"));
        QCOMPARE(SysSettings::ActiveInterface(), QStringLiteral("eth0"));
        QCOMPARE(Network::GetInterfaceAddress("eth0"), QStringLiteral("10.50.0.2"));
        // The loopback interface is expected to give no address.
        QCOMPARE(Network::GetInterfaceAddress("lo"), QString());

        // Cable unplugged: the far end goes down, eth0 loses its carrier.
        QCOMPARE(RunIp({"-n", TestNetwork::NamespaceName("tessra-sink"), "link", "set", "s-eth0", "down"}), 0);
        // The kernel reports a changed link state a little later, so the query is repeated until
        // it agrees.
        QTRY_COMPARE(SysSettings::ActiveInterface(), QStringLiteral("wlan0"));
        QCOMPARE(Network::GetInterfaceAddress("eth0"), QString());

        // Down, but still holding its address.
        QCOMPARE(RunIp({"link", "set", "wlan0", "down"}), 0);
        QTRY_COMPARE(SysSettings::ActiveInterface(), QString());
        QCOMPARE(Network::GetInterfaceAddress("wlan0"), QString());
    }
};

TESSRA_TEST_MAIN(NetworkTest)
#include "tst_network.moc"
