/*
 * Tests the Wi-Fi settings from the name and pass phrase rules up to the file that SysSettings
 * writes and reads back. The rule tests call WiFiRules directly; the others build a SysSettings,
 * hand it a record through ValidateWiFi or ApplyWiFi, and check what is left: the record, the
 * configuration file, the log and the requests in HostJournal. These files and the journal are
 * shared by all tests, so init() empties them before each run. Tests that prepare a file write it
 * before they build the SysSettings meant to read it.
 */
#include "HostJournal.h"
#include "HostPlatform.h"
#include "LogMsg.h"
#include "ManualTimer.h"
#include "Paths.h"
#include "SettingsFiles.h"
#include "SysSettings.h"
#include "TestMain.h"
#include "WiFiConfigFile.h"
#include "WiFiRules.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

namespace
{
// 64 hex digits, the form accepted as a finished key. Expected files can therefore hold it
// unchanged, with no derivation from the name.
const QString cKey = QStringLiteral("6f2d1e8a0b9c7d3e5f4a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f6a");

// Builds a record in one expression for the data rows. Modes in use are 0 for off, 1 for access
// point and 2 for client. The channel defaults to 6, so a row that expects a cleared channel has
// to pass 0 itself.
T_WiFiParams WiFi(int mode, const QString& ssid, const QString& password, const QString& ip = QString(),
                  const QString& netmask = QString(), int channel = 6)
{
    T_WiFiParams params;
    params.Mode = mode;
    params.Ssid = ssid;
    params.Password = password;
    params.StaticIp = ip;
    params.Netmask = netmask;
    params.Channel = BYTE(channel);
    return params;
}

// The key as the system tool computes it; run without a shell.
QString ToolKey(const QString& ssid, const QString& passphrase)
{
    QProcess tool;
    // The arguments go to the program as a list, so quotes, blanks and $(x) arrive literally.
    tool.start(QStringLiteral("wpa_passphrase"), {ssid, passphrase});
    // waitForFinished() is false when the tool cannot start as well as when it runs too long.
    // Either way the caller gets an empty string.
    if (!tool.waitForFinished(TestWaits::cHangMs) || tool.exitCode() != 0)
        return QString();
    const QList<QByteArray> lines = tool.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        // The tool indents its lines and also prints the pass phrase in a line that starts with
        // #psk=. Trimming and then matching from the start of the line picks the derived key and
        // passes over that one.
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("psk="))
            return QString::fromLatin1(trimmed.mid(4));
    }
    return QString();
}

// Gives the permission bits, or -1 when stat() fails, which no expected mode equals.
int FileMode(const QString& path)
{
    struct stat info;
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask drops the file type and keeps permissions, setuid, setgid and sticky: a regular
    // file's 0100600 becomes 0600.
    return int(info.st_mode & 07777);
}

// The cast is unchecked, so the platform installed for this program has to be a HostPlatform.
HostPlatform& Host()
{
    return static_cast<HostPlatform&>(Platform::Get());
}
}

// Qt Test runs each private slot as a test, except init(), cleanup() and the _data slots. A slot
// named X_data supplies the rows for X, so the two must be renamed together.
class WiFiTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row, not just once per test function, so no row sees the files or
    // requests of the one before.
    void init()
    {
        HostJournal::Instance().Clear();
        QFile::remove(SysSettings::WlanConfPath());
        QFile::remove(IniFilePath());
        QFile::remove(LogFilePath());
        Host().SetSystemRoot(QDir::tempPath() + "/sysroot");
        // A name file left by an earlier row would give a name to rows that expect an empty one,
        // such as "no mode line keeps the mode".
        QFile::remove(QDir::tempPath() + "/sysroot/tmp/ssid");
    }
    void cleanup() { Host().SetSystemRoot(QString()); }

    void ssidRules_data()
    {
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "Stage Left" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("32 bytes") << QString(32, 'a') << true;
        QTest::newRow("33 bytes") << QString(33, 'a') << false;
        // The limit is 32 bytes of UTF-8, not 32 characters. U+00E9 takes two bytes, so 16 letters
        // make 32 and pass, while 17 make 34 and fail.
        QTest::newRow("16 two-byte letters") << QString(16, QChar(0xe9)) << true;
        QTest::newRow("17 two-byte letters") << QString(17, QChar(0xe9)) << false;
        // The name is written on a line of its own in the configuration file; a line end in it
        // would begin a second line, here psk=1.
        QTest::newRow("line end") << "net\npsk=1" << false;
        QTest::newRow("tab") << "net\tone" << false;
        QTest::newRow("double quote") << "net\"" << false;
        QTest::newRow("quotes, blanks and separators") << "Bar 'Nord'; a&b|c" << true;
        QTest::newRow("command") << "$(reboot)" << false;
        QTest::newRow("variable") << "net$HOME" << false;
        QTest::newRow("backtick") << "`id`" << false;
        QTest::newRow("backslash") << "net\\" << false;
    }
    void ssidRules()
    {
        QFETCH(QString, ssid);
        QFETCH(bool, valid);
        QCOMPARE(WiFiRules::IsUsableSsid(ssid), valid);
    }

    void passphraseRules_data()
    {
        QTest::addColumn<QString>("passphrase");
        QTest::addColumn<bool>("valid");
        QTest::newRow("7") << "1234567" << false;
        QTest::newRow("8") << "12345678" << true;
        QTest::newRow("9") << "123456789" << true;
        // ~ is the last printable ASCII character, so this row tests the top of the character
        // range along with the longest pass phrase.
        QTest::newRow("63") << QString(63, '~') << true;
        // At 64 characters the text counts as a key and must be all hex digits; the next row fails
        // on g, the first letter past f.
        QTest::newRow("64 hex") << cKey << true;
        QTest::newRow("64 not hex") << QString(64, 'g') << false;
        QTest::newRow("65") << QString(65, 'a') << false;
        QTest::newRow("line end") << "password\n" << false;
        QTest::newRow("not ascii") << QString("passw") + QChar(0xf6) + "rd" << false;
        // Unlike a name, a pass phrase may hold $ and `: the file receives the key derived from
        // it, not the text.
        QTest::newRow("blanks and shell") << "a b $(c) `d`" << true;
    }
    void passphraseRules()
    {
        QFETCH(QString, passphrase);
        QFETCH(bool, valid);
        QCOMPARE(WiFiRules::IsUsablePassphrase(passphrase), valid);
    }

    void keyMatchesTheSystemTool_data()
    {
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("passphrase");
        QTest::newRow("plain") << "TessraNet" << "showtime2024";
        QTest::newRow("8 characters") << "Rig" << "abcdefgh";
        QTest::newRow("63 characters") << "Rig" << QString(63, 'Z');
        // IsUsableSsid() refuses this name because of the $. WpaKey() applies no such rule and
        // derives a key for it all the same.
        QTest::newRow("blanks and shell") << "Front of House $(x)" << "pass 'word' \"and\" $HOME";
        // The name is the salt of the derivation, so its bytes matter: a different encoding of the
        // last letter would give a different key.
        QTest::newRow("utf-8 name") << QString("Caf") + QChar(0xe9) << "croissant";
    }
    void keyMatchesTheSystemTool()
    {
        QFETCH(QString, ssid);
        QFETCH(QString, passphrase);
        if (QStandardPaths::findExecutable("wpa_passphrase").isEmpty())
            QFAIL("wpa_passphrase is missing: tools/setup.sh installs wpasupplicant");
        const QString expected = ToolKey(ssid, passphrase);
        // Stops here when ToolKey() came back empty, so a tool that failed is not mistaken for a
        // wrong key.
        QCOMPARE(expected.size(), 64);
        QCOMPARE(WiFiRules::WpaKey(ssid, passphrase), expected);
    }

    void validate_data()
    {
        QTest::addColumn<T_WiFiParams>("params");
        QTest::addColumn<bool>("valid");
        // ValidateWiFi() changes the record it is given; this column is the record after the call,
        // for refused input too.
        QTest::addColumn<T_WiFiParams>("after");
        QTest::newRow("off clears") << WiFi(0, "Net", "password1", "10.0.0.2", "255.0.0.0", 11) << true
                                    << WiFi(0, "", "", "", "", 0);
        // An access point keeps its channel and needs no password; the length rule applies to
        // clients.
        QTest::newRow("access point") << WiFi(1, "x", "", "", "", 11) << true << WiFi(1, "x", "", "", "", 11);
        // An unknown mode is refused before anything is cleared, so the channel keeps its default
        // 6.
        QTest::newRow("mode 3") << WiFi(3, "Net", "password1") << false << WiFi(3, "Net", "password1");
        QTest::newRow("mode -1") << WiFi(-1, "Net", "password1") << false << WiFi(-1, "Net", "password1");
        // For a client the channel goes from 6 to 0 even when the record is then refused, as the
        // seven-character password is here.
        QTest::newRow("client, 7") << WiFi(2, "Net", "1234567") << false << WiFi(2, "Net", "1234567", "", "", 0);
        QTest::newRow("client, 8") << WiFi(2, "Net", "12345678") << true << WiFi(2, "Net", "12345678", "", "", 0);
        QTest::newRow("client, 9") << WiFi(2, "Net", "123456789") << true << WiFi(2, "Net", "123456789", "", "", 0);
        QTest::newRow("client, no ssid") << WiFi(2, "", "123456789") << false << WiFi(2, "", "123456789", "", "", 0);
        // The netmask may be left out, but one that is given must be valid, as the "bad netmask"
        // row shows.
        QTest::newRow("client, static without netmask")
            << WiFi(2, "Net", "123456789", "10.0.0.2", "") << true << WiFi(2, "Net", "123456789", "10.0.0.2", "", 0);
        QTest::newRow("client, three-part static")
            << WiFi(2, "Net", "123456789", "10.0.0", "") << false << WiFi(2, "Net", "123456789", "10.0.0", "", 0);
        QTest::newRow("client, bad netmask")
            << WiFi(2, "Net", "123456789", "10.0.0.2", "x") << false << WiFi(2, "Net", "123456789", "10.0.0.2", "x", 0);
    }
    void validate()
    {
        QFETCH(T_WiFiParams, params);
        QFETCH(bool, valid);
        QFETCH(T_WiFiParams, after);
        SysSettings settings;
        QString why;
        QCOMPARE(settings.ValidateWiFi(params, &why), valid);
        // A reason is given exactly when the record is refused.
        QCOMPARE(why.isEmpty(), valid);
        QVERIFY(params == after);
    }

    void startValues()
    {
        SysSettings settings;
        QVERIFY(settings.WiFiSettings() == WiFi(1, "unknown", "plover_kite", "", "", 6));
        // The file is written before the second object is built, and its password then replaces
        // the built-in one.
        WriteFile(IniFilePath(), "[Settings]\nWiFiApPassword=gull_harbour\n");
        SysSettings configured;
        QCOMPARE(configured.WiFiSettings().Password, QStringLiteral("gull_harbour"));
    }

    void accessPointWritesModeWapAndRereadsTheName()
    {
        SysSettings settings;
        auto* reread = new ManualTimer(SysSettings::cWiFiRereadMs);
        // Set before ApplyWiFi(), so that the reread waits for Expire() and not for real time.
        settings.SetWiFiRereadTimer(reread);
        // Of these values only channel 9 survives. The name stays "unknown" until the reread, and
        // the password stays the access point's own.
        T_WiFiParams params = WiFi(1, "Whatever", "ignored", "", "", 9);
        QVERIFY(settings.ApplyWiFi(params, false));

        const QString path = SysSettings::WlanConfPath();
        QCOMPARE(ReadAll(path), QByteArray("mode=wap"));
        QCOMPARE(FileMode(path), 0600);
        QCOMPARE(settings.StoredWiFi().Ssid, QStringLiteral("unknown"));
        const QList<T_HostRequest> starts = HostJournal::Instance().Entries(E_HostAction::WiFi);
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts[0].scriptName, QStringLiteral("tessra_script.sh"));
        QCOMPARE(starts[0].script, QStringLiteral("/setup_net.sh\n/start_wlan.sh\n"));

        // The start script names the access point meanwhile.
        WriteFile(QDir::tempPath() + "/sysroot/tmp/ssid", "Tessra-4F2A\nsecond line\n");
        // The name file alone changes nothing; the record takes the name when the timer expires,
        // and then only its first line.
        QCOMPARE(settings.StoredWiFi().Ssid, QStringLiteral("unknown"));
        QVERIFY(reread->Expire());
        QCOMPARE(settings.StoredWiFi().Ssid, QStringLiteral("Tessra-4F2A"));
        const T_WiFiParams read = settings.StoredWiFi();
        QCOMPARE(read.Mode, 1);
        QCOMPARE(read.Ssid, QStringLiteral("Tessra-4F2A"));
        QCOMPARE(read.Password, QStringLiteral("plover_kite"));
        QCOMPARE(int(read.Channel), 9);
    }

    void clientWritesNameAndKey_data()
    {
        QTest::addColumn<T_WiFiParams>("params");
        QTest::addColumn<QByteArray>("file");
        // The expected key comes from WpaKey() itself, so these rows check the file's layout;
        // keyMatchesTheSystemTool() checks the key.
        const QString key = WiFiRules::WpaKey("Truss Net", "flyingbars");
        QTest::newRow("pass phrase") << WiFi(2, "Truss Net", "flyingbars")
                                     << ("mode=client\nssid=\"Truss Net\"\npsk=" + key.toLatin1() + "\n");
        QTest::newRow("key kept") << WiFi(2, "Truss Net", cKey)
                                  << ("mode=client\nssid=\"Truss Net\"\npsk=" + cKey.toLatin1() + "\n");
        const QString cafe = QString("Caf") + QChar(0xe9);
        // In the file the letter is the two UTF-8 bytes c3 a9. The escaped quote also ends the hex
        // escape, which a following hex digit would extend.
        QTest::newRow("utf-8 name") << WiFi(2, cafe, cKey)
                                    << ("mode=client\nssid=\"Caf\xc3\xa9\"\npsk=" + cKey.toLatin1() + "\n");
        QTest::newRow("static address")
            << WiFi(2, "Truss Net", cKey, "192.168.4.9", "255.255.255.0")
            << ("mode=client\nssid=\"Truss Net\"\npsk=" + cKey.toLatin1() + "\nstaticip=192.168.4.9/255.255.255.0\n");
    }
    void clientWritesNameAndKey()
    {
        QFETCH(T_WiFiParams, params);
        QFETCH(QByteArray, file);
        SysSettings settings;
        QVERIFY(settings.ApplyWiFi(params, false));
        const QString path = SysSettings::WlanConfPath();
        QCOMPARE(ReadAll(path), file);
        QCOMPARE(FileMode(path), 0600);
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::WiFi).size(), 1);
        // Counts requests of every kind, so together with the line above it shows that the Wi-Fi
        // start was the only one.
        QCOMPARE(HostJournal::Instance().Entries().size(), 1);
        QVERIFY(!QFile::exists(QDir::tempPath() + "/get_wpa.sh"));
        QVERIFY(!QFile::exists(QDir::tempPath() + "/wpa.conf"));
    }

    void offRemovesTheFile()
    {
        SysSettings settings;
        T_WiFiParams client = WiFi(2, "Net", cKey);
        QVERIFY(settings.ApplyWiFi(client, false));
        QVERIFY(QFile::exists(SysSettings::WlanConfPath()));
        // The name and key are still filled in, as when an operator only switches the mode; they
        // do not keep the file alive.
        T_WiFiParams off = WiFi(0, "Net", cKey);
        QVERIFY(settings.ApplyWiFi(off, false));
        QVERIFY(!QFile::exists(SysSettings::WlanConfPath()));
        // Switching off sends a Wi-Fi request as well: one for the client, one for off.
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::WiFi).size(), 2);
    }

    void refusedSettingsWriteNothingAndSayWhy_data()
    {
        QTest::addColumn<T_WiFiParams>("params");
        // A fragment that the log must contain, not the whole message.
        QTest::addColumn<QString>("why");
        QTest::newRow("short pass phrase") << WiFi(2, "Net", "1234567") << "8 to 63";
        // Written out as it is, this name would add a mode line of its own to the file.
        QTest::newRow("line end in name") << WiFi(2, "Net\nmode=wap", "12345678") << "control character";
        QTest::newRow("quote in name") << WiFi(2, "Net\"", "12345678") << "double quote";
        QTest::newRow("command in name") << WiFi(2, "$(reboot)", "12345678") << "$, ` and \\ are not allowed";
        QTest::newRow("backtick in name") << WiFi(2, "a`id`", "12345678") << "holds \"`\"";
        QTest::newRow("backslash in name") << WiFi(2, "Net\\", "12345678") << "holds \"\\\"";
        QTest::newRow("mode 5") << WiFi(5, "Net", "12345678") << "mode 5";
    }
    void refusedSettingsWriteNothingAndSayWhy()
    {
        QFETCH(T_WiFiParams, params);
        QFETCH(QString, why);
        // A file from before must survive a refusal byte for byte, and it exists before the
        // settings object reads it.
        WriteFile(SysSettings::WlanConfPath(), "mode=wap");
        SysSettings settings;
        const T_WiFiParams before = settings.WiFiSettings();
        QVERIFY(!settings.ApplyWiFi(params, false));
        QCOMPARE(ReadAll(SysSettings::WlanConfPath()), QByteArray("mode=wap"));
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
        QVERIFY(settings.WiFiSettings() == before);
        QVERIFY(ReadAll(LogFilePath()).contains(why.toUtf8()));
    }

    void shellTextInTheNameRunsNothing()
    {
        const QString marker = QDir::homePath() + "/pwned";
        const QString ssid = "x'; touch ~/pwned & 'y|z";
        // The name has 24 bytes. One over 32 would be refused, and the test would no longer reach
        // the file or the script.
        QVERIFY(ssid.toUtf8().size() <= 32);
        SysSettings settings;
        T_WiFiParams params = WiFi(2, ssid, "x;touch ~/pwned");
        QVERIFY(settings.ApplyWiFi(params, false));
        QVERIFY(!QFile::exists(marker));
        const QList<T_HostRequest> entries = HostJournal::Instance().Entries();
        QCOMPARE(entries.size(), 1);
        QVERIFY(!entries[0].script.contains("touch"));
        // The name reaches the file as it is, inside its quotes.
        QVERIFY(ReadAll(SysSettings::WlanConfPath()).contains("ssid=\"" + ssid.toUtf8() + "\"\n"));
    }

    void passwordNeverReachesTheLog()
    {
        SysSettings settings;
        T_WiFiParams params = WiFi(2, "Net", "hush-hush-42");
        QVERIFY(settings.ApplyWiFi(params, false));
        // The password is long enough; the empty name causes the refusal, so the failure message
        // is checked for the password too.
        T_WiFiParams bad = WiFi(2, "", "hush-hush-43");
        QVERIFY(!settings.ApplyWiFi(bad, false));
        const QByteArray log = ReadAll(LogFilePath());
        // Without this, an empty log would satisfy the checks below.
        QVERIFY(!log.isEmpty());
        QVERIFY(!log.contains("hush-hush"));
        // The derived key is enough to join the network, so it must stay out of the log like the
        // password.
        QVERIFY(!log.contains(WiFiRules::WpaKey("Net", "hush-hush-42").toLatin1()));
        QVERIFY(!ReadAll(HostJournal::FilePath()).contains("hush-hush"));
    }

    void readConfig_data()
    {
        QTest::addColumn<QByteArray>("file");
        // A null array means that no name file is written, while an empty one writes an empty
        // file.
        QTest::addColumn<QByteArray>("ssidFile");
        QTest::addColumn<T_WiFiParams>("expected");
        QTest::newRow("client with static address")
            << ("mode=client\nssid=\"Gallery\"\npsk=" + cKey.toLatin1() + "\nstaticip=10.8.0.4/255.255.0.0\n")
            << QByteArray() << WiFi(2, "Gallery", cKey, "10.8.0.4", "255.255.0.0", 0);
        QTest::newRow("access point, empty name file")
            << QByteArray("mode=wap") << QByteArray("") << WiFi(1, "", "plover_kite", "", "", 6);
        QTest::newRow("access point, name and channel")
            << QByteArray("mode=wap\nchannel=11\npsk=own_secret\n") << QByteArray("Tessra-01\n")
            << WiFi(1, "Tessra-01", "own_secret", "", "", 11);
        // A static line without = and / is skipped, and the rest of the client record is still
        // taken.
        QTest::newRow("static line without separators")
            << ("mode=client\nssid=\"G\"\npsk=" + cKey.toLatin1() + "\nstaticip10.0.0.1\n") << QByteArray()
            << WiFi(2, "G", cKey, "", "", 0);
        QTest::newRow("static line without netmask")
            << ("mode=client\nssid=\"G\"\npsk=" + cKey.toLatin1() + "\nstaticip=10.0.0.1\n") << QByteArray()
            << WiFi(2, "G", cKey, "10.0.0.1", "", 0);
        // One unusable key drops the whole client record: mode and name stay at the start values
        // too, not just the password.
        QTest::newRow("client with a broken key is not taken")
            << QByteArray("mode=client\nssid=\"G\"\npsk=abc\n") << QByteArray()
            << WiFi(1, "unknown", "plover_kite", "", "", 6);
        QTest::newRow("utf-8 name")
            << ("mode=client\nssid=\"Caf\xc3\xa9\"\npsk=" + cKey.toLatin1() + "\n") << QByteArray()
            << WiFi(2, QString("Caf") + QChar(0xe9), cKey, "", "", 0);
        // A lone e9 byte is not valid UTF-8, so the name is read as Latin-1 and gives the same
        // letter as the row above.
        QTest::newRow("latin-1 name of an older file")
            << ("mode=client\nssid=\"Caf\xe9\"\npsk=" + cKey.toLatin1() + "\n") << QByteArray()
            << WiFi(2, QString("Caf") + QChar(0xe9), cKey, "", "", 0);
        // Mode 1 comes from the start values. Since the file was read as an access point's and
        // there is no name file, the name becomes empty instead of staying "unknown".
        QTest::newRow("no mode line keeps the mode")
            << QByteArray("channel=3\n") << QByteArray() << WiFi(1, "", "plover_kite", "", "", 3);
    }
    void readConfig()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, ssidFile);
        QFETCH(T_WiFiParams, expected);
        WriteFile(SysSettings::WlanConfPath(), file);
        if (!ssidFile.isNull())
            WriteFile(QDir::tempPath() + "/sysroot/tmp/ssid", ssidFile);
        SysSettings settings;
        // Building the object has already read the file. The fields are compared one by one so
        // that a failing row shows which of them differs.
        const T_WiFiParams read = settings.WiFiSettings();
        QCOMPARE(read.Mode, expected.Mode);
        QCOMPARE(read.Ssid, expected.Ssid);
        QCOMPARE(read.Password, expected.Password);
        QCOMPARE(read.StaticIp, expected.StaticIp);
        QCOMPARE(read.Netmask, expected.Netmask);
        QCOMPARE(int(read.Channel), int(expected.Channel));
    }

    void missingFileKeepsTheRecord()
    {
        SysSettings settings;
        // init() removed the file, so this explicit read finds none and must leave the start
        // values as they are.
        settings.ReadWiFiConfig();
        QVERIFY(settings.WiFiSettings() == WiFi(1, "unknown", "plover_kite", "", "", 6));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this source
// file, not in a header.
TESSRA_TEST_MAIN(WiFiTest)
#include "tst_wifi.moc"
