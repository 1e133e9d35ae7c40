/*
 * Checks how network, time and Wi-Fi settings received from another console are taken over here. A
 * case hands a list of "Key = value" lines straight to a SysSettings handler, then looks at the
 * settings in force, the files, the requests in HostJournal and the signals sent. gRemoteShowNode
 * steers the outcome: while it is empty a valid answer is applied, and once it names a console,
 * network and Wi-Fi answers are only shown. Network cases work on the SysSettings and Network
 * singletons, the others on a SysSettings of their own. The singletons, files, journal and node
 * outlive a case, so init() has to put them back before the next one.
 */
#include "FakeTimeKeeper.h"
#include "FreshIni.h"
#include "HostJournal.h"
#include "LogMsg.h"
#include "Network.h"
#include "Paths.h"
#include "RemoteNode.h"
#include "Scheduler.h"
#include "SettingsFiles.h"
#include "SysSettings.h"
#include "TestMain.h"
#include "WiFiRules.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <cmath>

namespace
{
// IsDhcp keeps its default. init() puts these values in force and netRefused() compares the whole
// struct with them, so a field changed here changes the starting point of the network cases.
T_NetParams Fixed(const QString& address, const QString& name)
{
    T_NetParams params;
    params.Address = address;
    params.Netmask = QStringLiteral("255.255.255.0");
    params.NetName = name;
    return params;
}
}

class RemoteSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row as well as each plain case. The order matters: the files and the
    // journal are emptied after Reconfigure(), so nothing it wrote or recorded counts in cases
    // that expect no ini file or no request.
    void init()
    {
        gRemoteShowNode.clear();
        Network::GetInstance()->Reconfigure(Fixed("10.20.0.1", "Desk"));
        QFile::remove(IniFilePath());
        QFile::remove(SysSettings::WlanConfPath());
        QFile::remove(LogFilePath());
        HostJournal::Instance().Clear();
    }
    // A failed QVERIFY leaves the test function at once, so the node is cleared here and not at
    // the end of the cases that set it.
    void cleanup() { gRemoteShowNode.clear(); }

    // Network ----------------------------------------------------------------

    void netDhcpClearsTheAddress()
    {
        SysSettings* settings = SysSettings::GetInstance();
        QSignalSpy shown(settings, &SysSettings::RemoteNetSettings);
        // The address is well formed on purpose: it is dropped because DHCP is on, not because it
        // is refused. The name in the same answer still counts.
        const QStringList lines{"IsDhcp = true", "Address = 10.20.0.99", "NetName = Booth"};
        settings->OnRemoteNetSettings(lines);
        const T_NetParams now = Network::GetInstance()->Params();
        QVERIFY(now.IsDhcp);
        QCOMPARE(now.Address, QString());
        QCOMPARE(now.NetName, QStringLiteral("Booth"));
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::WiredNetwork).size(), 1);
        QCOMPARE(shown.size(), 1);
        // The signal carries the lines as received, including the address that was not stored.
        QCOMPARE(shown[0][0].toStringList(), lines);
    }

    void netFixedAddressIsApplied()
    {
        SysSettings* settings = SysSettings::GetInstance();
        QSignalSpy shown(settings, &SysSettings::RemoteNetSettings);
        settings->OnRemoteNetSettings({"IsDhcp = false", "Address = 10.30.0.5", "Netmask = 255.255.0.0",
                                       "no separator", "Address = 1 = 2", "Colour = red"});
        QCOMPARE(Network::GetInstance()->Params().Address, QStringLiteral("10.30.0.5"));
        QCOMPARE(Network::GetInstance()->Params().Netmask, QStringLiteral("255.255.0.0"));
        // The part after the netmask repeats the console's own address, since the answer names
        // nothing else for it.
        QCOMPARE(ReadAll(Network::EthConfPath()), QByteArray("staticip=10.30.0.5/255.255.0.0/10.30.0.5\n"));
        QCOMPARE(shown.size(), 1);
    }

    void netRefused_data()
    {
        QTest::addColumn<QStringList>("lines");
        // DHCP would drop the address anyway, as in netDhcpClearsTheAddress(), yet a bad one still
        // refuses the whole answer.
        QTest::newRow("part above 255, dhcp") << QStringList{"IsDhcp = true", "Address = 10.20.0.256"};
        QTest::newRow("part above 255") << QStringList{"IsDhcp = false", "Address = 300.1.1.1"};
        // A key with an empty value is not the same as a missing key: a missing one leaves the
        // setting as it is, an empty address or netmask refuses the answer.
        QTest::newRow("empty address") << QStringList{"IsDhcp = false", "Address = ", "Netmask = 255.0.0.0"};
        QTest::newRow("empty netmask") << QStringList{"Netmask = "};
        QTest::newRow("three parts") << QStringList{"Address = 10.1.1"};
        // The line end sits inside a single list entry, so it arrives as part of the name and not
        // as a second setting.
        QTest::newRow("line end in name") << QStringList{"NetName = a\nb"};
    }
    void netRefused()
    {
        QFETCH(QStringList, lines);
        SysSettings* settings = SysSettings::GetInstance();
        // init() does not remove the eth0 file, so its content depends on what ran before. The
        // check is therefore against a copy taken now, not against a missing file.
        const QByteArray ethConf = ReadAll(Network::EthConfPath());
        const QByteArray ini = ReadAll(IniFilePath());
        QSignalSpy shown(settings, &SysSettings::RemoteNetSettings);
        QSignalSpy announced(Network::GetInstance(), &Network::IpAddressChange);
        // The last check wants a line to be absent from the log, so the log starts empty right
        // before the answer.
        QFile::remove(LogFilePath());

        settings->OnRemoteNetSettings(lines);

        QVERIFY(Network::GetInstance()->Params() == Fixed("10.20.0.1", "Desk"));
        QCOMPARE(ReadAll(Network::EthConfPath()), ethConf);
        QCOMPARE(ReadAll(IniFilePath()), ini);
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
        QVERIFY(shown.isEmpty());
        QVERIFY(announced.isEmpty());
        QVERIFY(!ReadAll(LogFilePath()).contains("Using Static IP"));
    }

    // A peer's network name holds at most what the page's field takes (255
    // characters): the longest is taken whole; a longer one refuses the
    // settings with a log line, and nothing is stored, shown or told,
    // whether this console's own show is open or another console's.
    void peerNetNameLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("remoteShow");
        // Two shows times three lengths give six rows: the longest name allowed, one character
        // more, and one far beyond.
        for (const bool remote : {false, true}) {
            const char* show = remote ? "another console's show" : "own show";
            for (const int length : {T_NetParams::cMaxNetNameLength, T_NetParams::cMaxNetNameLength + 1, 1000})
                QTest::addRow("%d characters, %s", length, show) << length << remote;
        }
    }
    void peerNetNameLength()
    {
        QFETCH(int, length);
        QFETCH(bool, remoteShow);
        SysSettings* settings = SysSettings::GetInstance();
        const QByteArray ini = ReadAll(IniFilePath());
        QSignalSpy shown(settings, &SysSettings::RemoteNetSettings);
        QSignalSpy named(Network::GetInstance(), &Network::NetNameChange);
        if (remoteShow)
            gRemoteShowNode = QStringLiteral("10.20.0.9");
        const QString name(length, QLatin1Char('n'));

        settings->OnRemoteNetSettings({"NetName = " + name});

        // The limit itself is still allowed: 255 characters are taken, 256 are refused.
        const bool taken = length <= T_NetParams::cMaxNetNameLength;
        const QString log = QString::fromUtf8(ReadAll(LogFilePath()));
        if (taken) {
            QCOMPARE(shown.size(), 1);
            // With another console's show open, a valid name is shown but not stored, so this
            // console keeps "Desk".
            QCOMPARE(Network::GetInstance()->Params().NetName, remoteShow ? QStringLiteral("Desk") : name);
            QVERIFY(!log.contains("refused"));
            // The checks below hold only for names that are too long.
            return;
        }
        QVERIFY(shown.isEmpty());
        QVERIFY(named.isEmpty());
        QCOMPARE(Network::GetInstance()->Params().NetName, QStringLiteral("Desk"));
        QCOMPARE(ReadAll(IniFilePath()), ini);
        // The message gives the received length, so the row with one character too many expects "a
        // network name of 256 characters, at most 255".
        QVERIFY2(log.contains(QStringLiteral("[SysSettings] Remote network settings refused: a network name of %1 "
                                             "characters, at most 255")
                                  .arg(length)),
                 qPrintable(log));
    }

    // Answers that mean the settings in force, however they are written,
    // change nothing; a new network name alone is kept and told, and
    // restarts neither the interface nor the listeners.
    void netAnswerChangesOnlyWhatDiffers()
    {
        SysSettings* settings = SysSettings::GetInstance();
        QSignalSpy announced(Network::GetInstance(), &Network::IpAddressChange);
        QSignalSpy restarted(settings, &SysSettings::ListenersRestart);
        QSignalSpy named(Network::GetInstance(), &Network::NetNameChange);
        const QStringList same{"IsDhcp = false", "Address = 10.20.0.1", "Netmask = 255.255.255.0", "NetName = Desk"};
        // Even rounds put an unknown key in front, so no two answers in a row have the same lines.
        // That nothing changes must then come from comparing the values, not from skipping a
        // repeated text.
        for (int i = 0; i < 10; ++i)
            settings->OnRemoteNetSettings(i % 2 ? same : QStringList{"Harmless = 1"} + same);
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
        QVERIFY(announced.isEmpty());
        QVERIFY(restarted.isEmpty());
        QVERIFY(named.isEmpty());

        settings->OnRemoteNetSettings({"NetName = Stage"});
        QCOMPARE(Network::GetInstance()->Params().NetName, QStringLiteral("Stage"));
        // The answer held only a name; settings it does not mention keep their value.
        QCOMPARE(Network::GetInstance()->Params().Address, QStringLiteral("10.20.0.1"));
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
        QVERIFY(announced.isEmpty());
        QVERIFY(restarted.isEmpty());
        QCOMPARE(named.size(), 1);
        FreshSettings ini(IniFilePath());
        QCOMPARE(ini.value(QStringLiteral("Settings/NetName")).toString(), QStringLiteral("Stage"));

        // Other addressing still reconfigures.
        settings->OnRemoteNetSettings({"Address = 10.20.0.2"});
        // The journal was still empty above, so this single request belongs to the new address.
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::WiredNetwork).size(), 1);
        QCOMPARE(announced.size(), 1);
    }

    void netOfAnotherConsoleIsOnlyShown()
    {
        gRemoteShowNode = QStringLiteral("Console-B");
        SysSettings* settings = SysSettings::GetInstance();
        QSignalSpy shown(settings, &SysSettings::RemoteNetSettings);
        settings->OnRemoteNetSettings({"IsDhcp = false", "Address = 10.40.0.2"});
        QCOMPARE(Network::GetInstance()->Params().Address, QStringLiteral("10.20.0.1"));
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
        QCOMPARE(shown.size(), 1);
    }

    // Time -------------------------------------------------------------------

    void timeApplied()
    {
        // Declared before settings, which is given a pointer to it: locals are destroyed in
        // reverse order, so the scheduler outlives its user.
        Scheduler scheduler;
        SysSettings settings;
        settings.SetTimeKeeper(&scheduler);
        QVERIFY(settings.SaveLocation(52.37f, 4.89f));
        QSignalSpy shown(&settings, &SysSettings::RemoteTimeSettings);
        // CurrentTime is year, month, day, hour and minute, then seconds after the dot:
        // 202406011830.05 is 1 June 2024, 18:30:05. The clock request passes the text on
        // unchanged.
        const QStringList lines{"TimeZone = +1", "DstStart = 3.5.0/2:0:0", "DstEnd = 10.5.0/3:0:0",
                                "NtpAddress = 10.0.0.9", "CurrentTime = 202406011830.05",
                                "Latitude = 52.371", "Longitude = 4.899"};
        settings.ApplyRemoteTime(lines);

        const QList<T_HostRequest> clock = HostJournal::Instance().Entries(E_HostAction::Clock);
        QCOMPARE(clock.size(), 1);
        QCOMPARE(clock[0].arguments, (QStringList{"-s", "202406011830.05"}));
        QCOMPARE(scheduler.TimeSettings().TimeZone, QStringLiteral("+1"));
        QCOMPARE(scheduler.TimeSettings().NtpAddress, QStringLiteral("10.0.0.9"));
        FreshSettings file(IniFilePath());
        QCOMPARE(file.value("Time/TimeZone").toString(), QStringLiteral("+1"));
        QCOMPARE(file.value("Time/DstEnd").toString(), QStringLiteral("10.5.0/3:0:0"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].toStringList(), lines);
        // The received location agrees with this console's to 0.01 degree
        // and is not taken over.
        QVERIFY(settings.LocationMatch());
        // The received latitude is 0.001 off and the longitude 0.009, both within 0.01. QCOMPARE
        // on floats is fuzzy, but its tolerance near 52 is about 0.0005, so a stored 52.371 would
        // still fail here.
        QCOMPARE(settings.Latitude(), 52.37f);
    }

    // A time answer that says what is in force, sent again and again, sets
    // neither the clock nor the time settings again.
    void timeInForceChangesNothing()
    {
        FakeTimeKeeper clock; // 1 May 2024, 12:00 UTC
        SysSettings settings;
        settings.SetTimeKeeper(&clock);
        // One second ahead of the fake clock, which counts as the same time.
        const QStringList lines{"TimeZone = +1", "NtpAddress = 10.0.0.9", "CurrentTime = 202405011200.01"};
        QSignalSpy shown(&settings, &SysSettings::RemoteTimeSettings);
        for (int i = 0; i < 10; ++i)
            settings.ApplyRemoteTime(i % 2 ? lines : QStringList{"Harmless = 1"} + lines);
        // The first answer brings a new time zone and NTP address and is the one that sets them;
        // the nine after it find them in force.
        QCOMPARE(clock.mSetCount, 1);
        QVERIFY(HostJournal::Instance().Entries(E_HostAction::Clock).isEmpty());
        // Being shown does not depend on a change: each of the ten answers is passed on to the
        // page.
        QCOMPARE(shown.size(), 10);

        // A clock that is off is set; the settings in force stay.
        settings.ApplyRemoteTime({"TimeZone = +1", "NtpAddress = 10.0.0.9", "CurrentTime = 202405011230.00"});
        // 12:30:00 against the fake clock's 12:00 is half an hour off, so the clock is set once.
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::Clock).size(), 1);
        QCOMPARE(clock.mSetCount, 1);
    }

    void timeRefusedChangesNothing_data()
    {
        QTest::addColumn<QStringList>("lines");
        // A valid part is paired with a bad one, here a good time with a bad zone and in the next
        // row the reverse. The answer has to be checked whole before any of it is applied, or the
        // good half would get through.
        QTest::newRow("time zone of 25 hours") << QStringList{"CurrentTime = 202406011830.05", "TimeZone = 25"};
        QTest::newRow("bad current time") << QStringList{"CurrentTime = 2024-06-01 18:30", "TimeZone = 2"};
        QTest::newRow("shell in current time") << QStringList{"CurrentTime = $(reboot)", "TimeZone = 2"};
        QTest::newRow("bad ntp address") << QStringList{"CurrentTime = 202406011830.05", "NtpAddress = pool"};
        QTest::newRow("bad dst rule") << QStringList{"DstStart = 13.5.0"};
    }
    void timeRefusedChangesNothing()
    {
        QFETCH(QStringList, lines);
        Scheduler scheduler;
        // The second value is the time zone. 10 occurs in none of the rows, so a zone taken from a
        // refused answer would be noticed.
        scheduler.SetTimeSettings({"", "10", "", ""});
        SysSettings settings;
        settings.SetTimeKeeper(&scheduler);
        QSignalSpy shown(&settings, &SysSettings::RemoteTimeSettings);
        settings.ApplyRemoteTime(lines);
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
        QCOMPARE(scheduler.TimeSettings().TimeZone, QStringLiteral("10"));
        // init() removed the file, so its mere existence would mean that something was stored.
        QVERIFY(!QFile::exists(IniFilePath()));
        QVERIFY(shown.isEmpty());
    }

    void timeLocationFlag_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("match");
        QTest::newRow("same place") << QStringList{"Latitude = 52.37", "Longitude = 4.89"} << true;
        QTest::newRow("other place") << QStringList{"Latitude = 48.85", "Longitude = 2.35"} << false;
        // A coordinate that is out of range or not a number counts as another place; only an
        // answer without any location leaves the match true.
        QTest::newRow("latitude 91") << QStringList{"Latitude = 91", "Longitude = 4.89"} << false;
        QTest::newRow("not a number") << QStringList{"Latitude = north", "Longitude = 4.89"} << false;
        QTest::newRow("absent") << QStringList{} << true;
    }
    void timeLocationFlag()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, match);
        Scheduler scheduler;
        SysSettings settings;
        settings.SetTimeKeeper(&scheduler);
        QVERIFY(settings.SaveLocation(52.37f, 4.89f));
        // The valid time zone keeps the answer from being empty in the row without a location.
        settings.ApplyRemoteTime(QStringList{"TimeZone = 1"} + lines);
        QCOMPARE(settings.LocationMatch(), match);
        QCOMPARE(settings.Latitude(), 52.37f);
        QCOMPARE(settings.Longitude(), 4.89f);
    }

    // Wi-Fi ------------------------------------------------------------------

    void wifiOffSwitchesOff()
    {
        SysSettings settings;
        T_WiFiParams ap;
        ap.Mode = eWiFiAccessPoint;
        // The second argument tells whose Wi-Fi is meant: false applies it on this console, true
        // in wifiOfAnotherConsoleStaysThere() sends it to the other one.
        QVERIFY(settings.ApplyWiFi(ap, false));
        // The file must exist first, or its absence after Mode = 0 would prove nothing.
        QVERIFY(QFile::exists(SysSettings::WlanConfPath()));
        HostJournal::Instance().Clear();
        QSignalSpy shown(&settings, &SysSettings::RemoteWiFiSettings);

        settings.ParseRemoteWiFi({"Mode = 0"});
        QVERIFY(!QFile::exists(SysSettings::WlanConfPath()));
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::WiFi).size(), 1);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(settings.WiFiSettings().Mode, 0);
    }

    void wifiClientFromAnotherConsole()
    {
        SysSettings settings;
        settings.ParseRemoteWiFi({"Mode = 2", "SSID = Venue", "Password = 12345678", "StaticIp = 10.9.0.3",
                                  "Netmask = 255.255.0.0", "Channel = 4"});
        const T_WiFiParams now = settings.WiFiSettings();
        QCOMPARE(now.Mode, 2);
        QCOMPARE(now.Ssid, QStringLiteral("Venue"));
        // The pass phrase is not kept as typed but as the key made from it and the SSID, so the
        // same phrase under another name gives another key.
        QCOMPARE(now.Password, WiFiRules::WpaKey("Venue", "12345678"));
        QCOMPARE(now.StaticIp, QStringLiteral("10.9.0.3"));
        // A client does not use the channel, so the received 4 is stored as 0. The cast gives both
        // sides of QCOMPARE the same type.
        QCOMPARE(int(now.Channel), 0);
    }

    // The Wi-Fi in force, sent again in any of its forms (the pass phrase or
    // its key, a setting the mode does not use), starts nothing.
    void wifiAnswerInForceStartsNothing()
    {
        SysSettings settings;
        settings.ParseRemoteWiFi({"Mode = 2", "SSID = Venue", "Password = 12345678"});
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::WiFi).size(), 1);
        HostJournal::Instance().Clear();
        const QString key = WiFiRules::WpaKey("Venue", "12345678");
        QSignalSpy shown(&settings, &SysSettings::RemoteWiFiSettings);
        for (int i = 0; i < 10; ++i) {
            // Odd rounds send the pass phrase with an unused channel, even rounds the key itself.
            // Both must come out equal to the stored settings, so the comparison has to follow the
            // conversion to the key.
            settings.ParseRemoteWiFi(i % 2
                                         ? QStringList{"Mode = 2", "SSID = Venue", "Password = 12345678", "Channel = 4"}
                                         : QStringList{"Mode = 2", "SSID = Venue", "Password = " + key});
        }
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
        QCOMPARE(shown.size(), 10);

        settings.ParseRemoteWiFi({"Mode = 2", "SSID = Venue", "Password = 87654321"});
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::WiFi).size(), 1);
        QCOMPARE(settings.StoredWiFi().Password, WiFiRules::WpaKey("Venue", "87654321"));
    }

    void wifiRefusedIsStillShown_data()
    {
        QTest::addColumn<QStringList>("lines");
        // Seven characters, one less than WPA allows; the accepted "12345678" is just long enough.
        QTest::newRow("short pass phrase") << QStringList{"Mode = 2", "SSID = V", "Password = 1234567"};
        // QString::toInt() gives 0 for text it can't read, and mode 0 switches Wi-Fi off, so a
        // failed conversion has to be told apart from a real 0.
        QTest::newRow("mode not a number") << QStringList{"Mode = two", "SSID = V", "Password = 12345678"};
        QTest::newRow("channel 300") << QStringList{"Mode = 1", "Channel = 300"};
        QTest::newRow("mode 7") << QStringList{"Mode = 7"};
        QTest::newRow("command in the name") << QStringList{"Mode = 2", "SSID = $(reboot)", "Password = 12345678"};
        QTest::newRow("backslash in the name") << QStringList{"Mode = 2", "SSID = V\\", "Password = 12345678"};
    }
    void wifiRefusedIsStillShown()
    {
        QFETCH(QStringList, lines);
        SysSettings settings;
        const T_WiFiParams before = settings.WiFiSettings();
        QSignalSpy shown(&settings, &SysSettings::RemoteWiFiSettings);
        settings.ParseRemoteWiFi(lines);
        QVERIFY(settings.WiFiSettings() == before);
        QVERIFY(!QFile::exists(SysSettings::WlanConfPath()));
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
        // Unlike refused network and time answers, a refused Wi-Fi answer still reaches the page.
        QCOMPARE(shown.size(), 1);
    }

    void wifiOfAnotherConsoleStaysThere()
    {
        gRemoteShowNode = QStringLiteral("Console-B");
        SysSettings settings;
        QSignalSpy shown(&settings, &SysSettings::RemoteWiFiSettings);
        QSignalSpy sent(&settings, &SysSettings::SendWiFiToNode);
        settings.ParseRemoteWiFi({"Mode = 2", "SSID = Venue", "Password = 12345678"});
        QCOMPARE(shown.size(), 1);
        QVERIFY(!QFile::exists(SysSettings::WlanConfPath()));

        // The Wi-Fi page applies settings to the other console.
        T_WiFiParams params;
        params.Mode = eWiFiClient;
        params.Ssid = QStringLiteral("Venue");
        params.Password = QStringLiteral("12345678");
        QVERIFY(settings.ApplyWiFi(params, true));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0][0].toString(), QStringLiteral("Console-B"));
        const T_WiFiParams pushed = sent[0][1].value<T_WiFiParams>();
        QCOMPARE(pushed.Ssid, QStringLiteral("Venue"));
        // The other console is sent the key, not the pass phrase. wifiAnswerInForceStartsNothing()
        // shows that a received key is accepted in that form.
        QCOMPARE(pushed.Password, WiFiRules::WpaKey("Venue", "12345678"));
        QVERIFY(!QFile::exists(SysSettings::WlanConfPath()));
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
        // Access point is what a SysSettings reports with nothing stored, so this console's own
        // mode was not touched by the client settings it sent.
        QCOMPARE(settings.WiFiSettings().Mode, int(eWiFiAccessPoint));
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so its .moc file is included here, after the
// full class definition it needs.
TESSRA_TEST_MAIN(RemoteSettingsTest)
#include "tst_remotesettings.moc"
