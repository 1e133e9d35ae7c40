/*
 * Checks the layer between the program and the operating system. On the host build a request goes
 * into the HostJournal and nothing is run, while inputs such as pins, system files, serial ports
 * and program output are set by the test. The board's version is tried directly just for running a
 * program and reading its output. The platform and the journal are shared by the process, so the
 * journal is cleared before a test and the tests undo the inputs they set.
 */
#include "BoardPlatform.h"
#include "HostJournal.h"
#include "HostPlatform.h"
#include "LogMsg.h"
#include "Paths.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>

class PlatformTest : public QObject
{
    Q_OBJECT

private slots:
    // The tests compare exact numbers of requests, which must not include those of the test
    // before.
    void init() { HostJournal::Instance().Clear(); }

    void hostBuildRecordsInsteadOfRunning()
    {
        QVERIFY(!Platform::IsBoardBuild());
        Platform& platform = Platform::Get();
        // The requests below would create this file if any of them were carried out, so its
        // absence is the proof that none was.
        const QString marker = QDir::tempPath() + "/must-not-exist";

        QCOMPARE(platform.RunScript(E_HostAction::Usb, "touch '" + marker + "'\n", "tessra_script.sh"), 0);
        QCOMPARE(platform.Execute(E_HostAction::Reboot, "touch", {marker}), 0);
        QVERIFY(platform.StartDetached(E_HostAction::StartProgram, "touch", {marker}));
        // Nothing runs, so there is no process to watch.
        QVERIFY(!platform.CarriesOutRequests());
        // The null result means there is no process, but the request is still recorded, as the
        // fourth entry.
        QCOMPARE(platform.StartWatched(E_HostAction::Firmware, "touch", {marker}), nullptr);
        QVERIFY(!QFile::exists(marker));
        QVERIFY(!QFile::exists(QDir::tempPath() + "/tessra_script.sh"));

        const QList<T_HostRequest> entries = HostJournal::Instance().Entries();
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries[0].action, E_HostAction::Usb);
        QVERIFY(entries[0].IsScript());
        QCOMPARE(entries[0].scriptName, QStringLiteral("tessra_script.sh"));
        QCOMPARE(entries[0].script, "touch '" + marker + "'\n");
        QCOMPARE(entries[1].action, E_HostAction::Reboot);
        QCOMPARE(entries[1].program, QStringLiteral("touch"));
        QCOMPARE(entries[1].arguments, QStringList{marker});
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::StartProgram).size(), 1);
        QCOMPARE(entries[3].action, E_HostAction::Firmware);
        QCOMPARE(entries[3].program, QStringLiteral("touch"));

        // The same requests reach the journal file and the log.
        QFile journal(HostJournal::FilePath());
        QVERIFY(journal.open(QIODevice::ReadOnly));
        // Trimming removes the last newline, which would otherwise add an empty fifth part. The
        // script ends in a newline of its own, so four lines also show that it is kept on one
        // line.
        const QList<QByteArray> lines = journal.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith("usb script tessra_script.sh: touch"));
        QCOMPARE(lines[1], ("reboot run touch " + marker).toUtf8());
        QFile log(LogFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("[Host] reboot run touch"));
    }

    // A program's output: canned on the host, the program's own on the
    // board, where the arguments reach it as they are, no shell between.
    void executeOutput()
    {
        auto& host = static_cast<HostPlatform&>(Platform::Get());
        // Filled beforehand to show that a call without canned output empties the array instead of
        // leaving the old text.
        QByteArray output("left over");
        QCOMPARE(host.ExecuteOutput(E_HostAction::WiFi, "iwlist", {"wlan0", "scan"}, &output), 0);
        QVERIFY(output.isEmpty());
        host.SetCannedOutput("iwlist", "ESSID:\"Stage\"\n", 2);
        QCOMPARE(host.ExecuteOutput(E_HostAction::WiFi, "iwlist", {"wlan0", "scan"}, &output), 2);
        QCOMPARE(output, QByteArray("ESSID:\"Stage\"\n"));
        // Takes the canned text back, so that later tests do not read it.
        host.SetCannedOutput("iwlist", QByteArray());
        const QList<T_HostRequest> scans = HostJournal::Instance().Entries(E_HostAction::WiFi);
        QCOMPARE(scans.size(), 2);
        QCOMPARE(scans[1].program, QStringLiteral("iwlist"));
        QCOMPARE(scans[1].arguments, (QStringList{"wlan0", "scan"}));

        BoardPlatform board;
        const QString marker = QDir::tempPath() + "/must-not-exist";
        // A shell would run touch for either form, $(...) or backquotes, and create the marker.
        // Handed over as a plain argument, the text comes back from printf unchanged, with the "|"
        // of the format behind it.
        const QString text = "$(touch " + marker + ");`touch " + marker + "`";
        QCOMPARE(board.ExecuteOutput(E_HostAction::WiFi, "printf", {"%s|", text}, &output), 0);
        QCOMPARE(output, (text + "|").toUtf8());
        QVERIFY(!QFile::exists(marker));
        // A program that fails still delivers its output: "out" arrives together with exit code 3.
        QCOMPARE(board.ExecuteOutput(E_HostAction::WiFi, "sh", {"-c", "printf out; exit 3"}, &output), 3);
        QCOMPARE(output, QByteArray("out"));
        // A program that cannot be started gives -1, which differs from the exit codes 0 to 255 of
        // one that ran.
        QCOMPARE(board.ExecuteOutput(E_HostAction::WiFi, QDir::tempPath() + "/no-such-program", {}, &output), -1);
    }

    void boardInputsAreStandIns()
    {
        auto& host = static_cast<HostPlatform&>(Platform::Get());
        // -1 stands for a pin without a set level, so it can be told from the real level 0;
        // setting -1 below takes the level away again.
        QCOMPARE(host.ReadGpio(22), -1);
        host.SetGpioLevel(22, 0);
        QCOMPARE(host.ReadGpio(22), 0);
        host.SetGpioLevel(22, -1);

        QCOMPARE(host.CardMountPoint(), DataPath() + "SDCARD/");
        QCOMPARE(host.PowerFailMarkerPath(), QDir::tempPath() + "/power-fail");
    }

    void systemFilesCanComeFromATestFolder()
    {
        auto& host = static_cast<HostPlatform&>(Platform::Get());
        const QString root = QDir::tempPath() + "/sysroot";
        QVERIFY(QDir().mkpath(root + "/proc/device-tree"));
        QFile model(root + "/proc/device-tree/model");
        QVERIFY(model.open(QIODevice::WriteOnly));
        // The length is given because the text holds a zero byte: 22 characters and the zero make
        // 23, and without the length the array would end before the zero.
        model.write(QByteArray("Raspberry Pi 3 Model B\0", 23));
        model.close();

        host.SetSystemRoot(root);
        QVERIFY(host.SystemFileExists("/proc/device-tree/model"));
        QCOMPARE(host.ReadSystemFile("/proc/device-tree/model"), QByteArray("Raspberry Pi 3 Model B\0", 23));
        QVERIFY(host.ReadSystemFile("/proc/missing").isEmpty());
        host.SetSystemRoot(QString());
        // With the test folder gone, paths lead to the machine's own files again; on Linux this
        // one exists for the running process.
        QVERIFY(host.SystemFileExists("/proc/self/status"));
    }

    void serialPortDiscoveryCanBePointedAtTestPorts()
    {
        auto& host = static_cast<HostPlatform&>(Platform::Get());
        host.SetSerialPorts(0xDDDD, 0xDD05, {"/dev/pts/7"});
        QCOMPARE(host.FindSerialPorts(0xDDDD, 0xDD05), QStringList{"/dev/pts/7"});
        // The first number matches and the second does not, so a port is found just when both
        // agree.
        QVERIFY(host.FindSerialPorts(0xDDDD, 0xDD04).isEmpty());
        host.ClearSerialPorts();
    }

    void testsCanInstallTheirOwnPlatform()
    {
        HostPlatform replacement;
        Platform::SetInstance(&replacement);
        QCOMPARE(&Platform::Get(), static_cast<Platform*>(&replacement));
        // The platform is installed by address and replacement is a local, so it has to be taken
        // out before the test returns.
        Platform::SetInstance(nullptr);
        QVERIFY(&Platform::Get() != static_cast<Platform*>(&replacement));
    }
};

TESSRA_TEST_MAIN(PlatformTest)
#include "tst_platform.moc"
