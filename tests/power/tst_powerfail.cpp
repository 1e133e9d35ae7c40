/*
 * Drives gHwApi's power check by setting a simulated pin level or creating a marker file, then
 * compares the emitted signals with the scripts recorded in the host journal. Most tests call
 * CheckPower() directly and so count checks instead of time; two start the real timer with Init()
 * and stop it again with Close(). Pin level, marker, journal and the failed state of gHwApi
 * outlive a single test, which is why Recover() runs before and after each one. The tests near the
 * end feed text to the iomem and cpuinfo parsers and point the platform at a folder of prepared
 * system files.
 */
#include "Gpio.h"
#include "GpioProbe.h"
#include "HostJournal.h"
#include "HostPlatform.h"
#include "ServiceWiring.h"
#include "Network.h"
#include "HwApi.h"
#include "LogMsg.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

// Power-fail detection through the GPIO stand-in and the marker file, the
// board scripts it runs, the reboot script, and the GPIO probes.
class PowerFailTest : public QObject
{
    Q_OBJECT

private:
    // The power counts as good again after 25 checks of the 40 ms timer: a
    // second on a quiet machine, several on a busy one whose timers come
    // late; only a timer that stopped takes this long.
    static constexpr int cGoodAgainMs = 30000;

    // The cast is unchecked, so it holds only while the installed platform is a HostPlatform.
    static HostPlatform& Host() { return static_cast<HostPlatform&>(Platform::Get()); }

    // Level 1 means failing and 0 means good; -1, used directly elsewhere, stands for no GPIO at
    // all.
    static void SetInput(bool failing) { Host().SetGpioLevel(HwApi::cPowerFailPin, failing ? 1 : 0); }

    // Filters the journal by action and keeps its order, so one list comparison checks script
    // name, exact text and sequence together.
    static QStringList Scripts(E_HostAction action)
    {
        QStringList scripts;
        for (const T_HostRequest& request : HostJournal::Instance().Entries(action))
            scripts << request.scriptName + ": " + request.script;
        return scripts;
    }

    // These helpers spell out the expected scripts in full, down to the final newline, so a change
    // to the script text has to be made here too.
    static QString Unbind() { return "tessra_script.sh: echo 1-1 > /sys/bus/usb/drivers/usb/unbind\n"; }
    static QString Bind() { return "tessra_script.sh: echo 1-1 > /sys/bus/usb/drivers/usb/bind\nsleep 1\n"; }
    static QString Mount()
    {
        return "tessra_script.sh: mount /dev/mmcblk0p1 -o sync " + Platform::Get().CardMountPoint() + "\n";
    }

    // Whatever state a test left: good checks until the power is good.
    static void Recover()
    {
        // The marker has to go before the checks run: a check that finds it counts as a failure
        // and restarts the count of good ones.
        Host().SetGpioLevel(HwApi::cPowerFailPin, -1);
        QFile::remove(Platform::Get().PowerFailMarkerPath());
        // With cPowerGoodChecks at 25 this makes 27 checks, one more than the 26 that recovery
        // needs.
        for (int check = 0; check <= HwApi::cPowerGoodChecks + 1; ++check)
            gHwApi.CheckPower();
        // Cleared last, because recovering from a failed state records the bind and mount scripts
        // itself.
        HostJournal::Instance().Clear();
    }

private slots:
    void init() { Recover(); }
    void cleanup() { Recover(); }

    void markerLivesInTheTemporaryFolder()
    {
        // With an empty temporary path the comparison below would expect the marker in the root
        // folder and could still match.
        QVERIFY(!QDir::tempPath().isEmpty());
        QCOMPARE(Platform::Get().PowerFailMarkerPath(), QDir::tempPath() + "/power-fail");
    }

    // 'F' a failing check of the input, 'G' a good one.
    void hysteresis_data()
    {
        QTest::addColumn<QString>("checks");
        QTest::addColumn<int>("fails");
        QTest::addColumn<int>("goods");
        const QString good25 = QString(25, 'G');
        QTest::newRow("one failing check") << "F" << 1 << 0;
        QTest::newRow("failing for a while") << "FFFFF" << 1 << 0;
        QTest::newRow("25 good checks: still failed") << "F" + good25 << 1 << 0;
        QTest::newRow("26th good check recovers") << "F" + good25 + "G" << 1 << 1;
        // There are 45 good checks in this row, but only 25 since the second 'F', so the power
        // stays failed. That second 'F' adds no PowerFail either, as the failure is already known.
        QTest::newRow("a failure restarts the count") << "F" + QString(20, 'G') + "F" + good25 << 1 << 0;
        QTest::newRow("recovers 26 after the last failure") << "F" + QString(20, 'G') + "F" + good25 + "G" << 1 << 1;
        QTest::newRow("two failures") << "F" + good25 + "GF" + good25 + "G" << 2 << 2;
        // PowerGood reports a change, not a level: 30 good checks without a failure before them
        // emit nothing.
        QTest::newRow("good all along") << QString(30, 'G') << 0 << 0;
    }

    void hysteresis()
    {
        QFETCH(QString, checks);
        // The spies are created after init() has recovered, so signals from that recovery are not
        // counted.
        QSignalSpy fails(&gHwApi, &HwApi::PowerFail);
        QSignalSpy goods(&gHwApi, &HwApi::PowerGood);
        for (const QChar check : checks) {
            // The level is set anew before each check, which makes one character of the row
            // exactly one check.
            SetInput(check == 'F');
            gHwApi.CheckPower();
        }
        QTEST(fails.count(), "fails");
        QTEST(goods.count(), "goods");
    }

    void noGpioCountsAsGood()
    {
        QSignalSpy fails(&gHwApi, &HwApi::PowerFail);
        Host().SetGpioLevel(HwApi::cPowerFailPin, -1);
        QCOMPARE(gpioRead(HwApi::cPowerFailPin), -1);
        for (int check = 0; check < 5; ++check)
            gHwApi.CheckPower();
        QCOMPARE(fails.count(), 0);
        // An empty journal shows that a missing GPIO starts no board script either.
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
    }

    // The road of one power failure: USB down before the power-fail save
    // hears of it, then after the 26th good check USB up, the card mounted
    // again and the wired network set up anew.
    void failureAndRecoveryScripts()
    {
        QStringList events;
        // Notes how many scripts were already recorded when a signal arrives, which places the
        // signals among the scripts in one sequence.
        auto record = [&events](const QString& event) {
            const int scripts = HostJournal::Instance().Entries().size();
            events << QString("%1 after %2 scripts").arg(event).arg(scripts);
        };
        // The direct connection runs the lambda inside the emit. A queued one would run later and
        // see a script count that no longer belongs to the moment of the signal.
        QMetaObject::Connection fail =
            connect(&gHwApi, &HwApi::PowerFail, this, [&] { record("PowerFail"); }, Qt::DirectConnection);
        QMetaObject::Connection good =
            connect(&gHwApi, &HwApi::PowerGood, this, [&] { record("PowerGood"); }, Qt::DirectConnection);
        QMetaObject::Connection network =
            connect(&gHwApi, &HwApi::ReconfigureNetwork, this, [&] { record("Network"); }, Qt::DirectConnection);

        SetInput(true);
        gHwApi.CheckPower();
        QCOMPARE(Scripts(E_HostAction::Usb), QStringList{Unbind()});
        QVERIFY(Scripts(E_HostAction::Mount).isEmpty());
        SetInput(false);
        for (int check = 0; check < HwApi::cPowerGoodChecks + 1; ++check)
            gHwApi.CheckPower();
        QCOMPARE(Scripts(E_HostAction::Usb), (QStringList{Unbind(), Bind()}));
        QCOMPARE(Scripts(E_HostAction::Mount), QStringList{Mount()});
        // One script before PowerFail means the unbind was already requested. PowerGood still sees
        // only that one, so it comes before bind and mount, and the network signal follows all
        // three.
        QCOMPARE(events, (QStringList{"PowerFail after 1 scripts", "PowerGood after 1 scripts", "Network after 3 scripts"}));

        const QList<T_HostRequest> all = HostJournal::Instance().Entries();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[1].action, E_HostAction::Usb);
        QCOMPARE(all[2].action, E_HostAction::Mount);
        // The lambdas refer to the locals events and record, so a connection left in place would
        // write to dead variables at the next power failure.
        disconnect(fail);
        disconnect(good);
        disconnect(network);
    }

    void markerCountsOnce()
    {
        QSignalSpy fails(&gHwApi, &HwApi::PowerFail);
        QSignalSpy goods(&gHwApi, &HwApi::PowerGood);
        // The input stays good throughout, so the marker alone causes the failure.
        SetInput(false);
        const QString marker = Platform::Get().PowerFailMarkerPath();
        QFile file(marker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        gHwApi.CheckPower();
        QCOMPARE(fails.count(), 1);
        // The check removes the marker it has counted. If the file stayed, each further check
        // would find it again and the power could not recover.
        QVERIFY(!QFile::exists(marker));
        // These 25 good checks are not yet enough; the single call after them is the 26th and
        // brings PowerGood.
        for (int check = 0; check < HwApi::cPowerGoodChecks; ++check)
            gHwApi.CheckPower();
        QCOMPARE(goods.count(), 0);
        gHwApi.CheckPower();
        QCOMPARE(goods.count(), 1);
        QCOMPARE(fails.count(), 1);
    }

    // The power-fail save runs inside the signal and may tick the timer
    // itself; that nested check reports nothing twice.
    void nestedCheckReportsOnce()
    {
        QSignalSpy fails(&gHwApi, &HwApi::PowerFail);
        // The lambda runs inside CheckPower() while the input still fails. The failure must
        // therefore be noted before PowerFail is emitted, or the nested tick would emit it again
        // and re-enter this lambda.
        QMetaObject::Connection save = connect(
            &gHwApi, &HwApi::PowerFail, this,
            [] {
                gHwApi.mAllLedsOff = true;
                gHwApi.timerEvent(nullptr);
                gHwApi.mAllLedsOff = false;
                gHwApi.timerEvent(nullptr);
            },
            Qt::DirectConnection);
        SetInput(true);
        gHwApi.CheckPower();
        disconnect(save);
        QCOMPARE(fails.count(), 1);
        QCOMPARE(Scripts(E_HostAction::Usb), QStringList{Unbind()});
    }

    // The 40 ms timer runs the check: a marker file is seen within a tick or
    // two and the power is good again about a second later. The host build
    // maps no GPIO and never opens /dev/mem.
    void timerWatchesThePower()
    {
        QSignalSpy fails(&gHwApi, &HwApi::PowerFail);
        QSignalSpy goods(&gHwApi, &HwApi::PowerGood);
        SetInput(false);
        gHwApi.Init();
        QVERIFY(gHwApi.mTimerId != -1);
        QFile marker(Platform::Get().PowerFailMarkerPath());
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        // QTRY_COMPARE keeps the event loop running while it waits, without which neither the
        // timer nor the marker watch would deliver anything.
        QTRY_COMPARE(fails.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(goods.count(), 1, cGoodAgainMs);
        QCOMPARE(fails.count(), 1);

        QFile maps("/proc/self/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("/dev/mem"));
        // QDir::System makes the listing include device files, which is what a descriptor open on
        // /dev/mem would point to.
        for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::NoDotAndDotDot))
            QVERIFY(fd.symLinkTarget() != "/dev/mem");
        QVERIFY(!gpioInit());

        // A timer left running would add checks of its own to the exact counts of later tests.
        gHwApi.Close();
        QCOMPARE(gHwApi.mTimerId, -1);
    }

    // The tick reads the input alone: a marker that appears is the watch's,
    // seen when its event comes, while the tick looks at no file.
    void tickLeavesTheMarkerToTheWatch()
    {
        QSignalSpy fails(&gHwApi, &HwApi::PowerFail);
        SetInput(false);
        gHwApi.Init();
        QVERIFY(gHwApi.mTimerId != -1);
        // The watch exists only between Init() and Close(). In markerCountsOnce(), which calls
        // neither, CheckPower() finds the marker itself.
        QVERIFY(gHwApi.MarkerWatched());
        const QString marker = Platform::Get().PowerFailMarkerPath();
        QFile file(marker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        // Called directly, with no event loop running since the file was created, so the watch
        // cannot have reported the marker yet and any PowerFail would come from the tick.
        gHwApi.timerEvent(nullptr);
        QCOMPARE(fails.count(), 0);
        QVERIFY(QFile::exists(marker));

        QTRY_COMPARE(fails.count(), 1);
        QVERIFY(!QFile::exists(marker));
        gHwApi.Close();
        QVERIFY(!gHwApi.MarkerWatched());
    }

    // With the services wired as at start-up, the recovery restarts the wired
    // network after the card is mounted again.
    void recoveryRestartsTheNetwork()
    {
        ConnectHardwareServices();
        T_NetParams params;
        params.Address = "10.1.2.3";
        params.Netmask = "255.255.255.0";
        params.NetName = "console";
        // Gives the network settings that the recovery can apply again; the journal is then
        // cleared so that this call's own requests do not shift the order checked below.
        Network::GetInstance()->Reconfigure(params);
        HostJournal::Instance().Clear();
        SetInput(true);
        gHwApi.CheckPower();
        SetInput(false);
        for (int check = 0; check < HwApi::cPowerGoodChecks + 1; ++check)
            gHwApi.CheckPower();
        const QList<T_HostRequest> all = HostJournal::Instance().Entries();
        QStringList kinds;
        for (const T_HostRequest& request : all)
            kinds << HostActionName(request.action);
        // Only the first four requests are compared: unbind, bind, mount, then the network.
        // Further ones may follow.
        QCOMPARE(kinds.mid(0, 4), (QStringList{"usb", "usb", "mount", "wired-network"}));
        QCOMPARE(all[3].scriptName, QStringLiteral("eth0_down_up.sh"));
    }

    void rebootGoesThroughThePlatform()
    {
        gHwApi.Reset();
        const QList<T_HostRequest> reboots = HostJournal::Instance().Entries(E_HostAction::Reboot);
        QCOMPARE(reboots.size(), 1);
        QCOMPARE(reboots[0].scriptName, QStringLiteral("rebooter.sh"));
        QCOMPARE(reboots[0].script, QStringLiteral("reboot -f\n"));
        // The total of one shows that the reboot is requested alone, with no USB or mount script
        // beside it.
        QCOMPARE(HostJournal::Instance().Entries().size(), 1);
    }

    void iomemGivesThePeripheralBase_data()
    {
        QTest::addColumn<QByteArray>("iomem");
        QTest::addColumn<bool>("found");
        QTest::addColumn<quint64>("base");
        // The base lies 0x200000 below the start of the gpio range: 0x3f200000 gives 0x3F000000.
        // The RAM line before it must be passed over.
        QTest::newRow("Pi 2/3") << QByteArray("00000000-3b3fffff : System RAM\n"
                                               "3f200000-3f2000b3 : gpio@7e200000\n")
                                << true << quint64(0x3F000000);
        QTest::newRow("Pi 1") << QByteArray("20200000-202000b3 : gpio@7e200000\n") << true << quint64(0x20000000);
        QTest::newRow("blank line before it") << QByteArray("\n  fe200000-fe2000b3 : gpio@7e200000\n") << true
                                              << quint64(0xFE000000);
        QTest::newRow("no gpio line") << QByteArray("00000000-3b3fffff : System RAM\n") << false << quint64(0);
        QTest::newRow("empty") << QByteArray() << false << quint64(0);
    }

    void iomemGivesThePeripheralBase()
    {
        QFETCH(QByteArray, iomem);
        // Rows without a gpio line expect 0, the starting value, along with a result of false.
        quint64 base = 0;
        QTEST(GpioProbe::PeripheralBaseFromIomem(iomem, base), "found");
        QTEST(base, "base");
    }

    void cpuinfoGivesBaseAndRevision_data()
    {
        QTest::addColumn<QByteArray>("cpuinfo");
        QTest::addColumn<quint64>("base");
        QTest::addColumn<int>("revision");
        QTest::newRow("ARMv7") << QByteArray("processor\t: 0\nmodel name\t: ARMv7 Processor rev 4 (v7l)\n")
                               << quint64(0x3F000000) << 0;
        QTest::newRow("ARMv6") << QByteArray("Model Name\t: ARMv6-compatible processor\n") << quint64(0x20000000) << 0;
        // Only the low byte of the revision is returned, so a02082 gives 0x82. The row also shows
        // that the model line may come after the revision.
        QTest::newRow("revision first") << QByteArray("Revision\t: a02082\nmodel name\t: ARMv7 Processor\n")
                                        << quint64(0x3F000000) << 0x82;
        // A revision that is not hexadecimal to its end counts as 0; the leading a020 is not used.
        QTest::newRow("revision with trailing text") << QByteArray("Revision\t: a020x2\n") << quint64(0x20000000) << 0;
        QTest::newRow("no model") << QByteArray("Hardware\t: BCM2835\n") << quint64(0x20000000) << 0;
    }

    void cpuinfoGivesBaseAndRevision()
    {
        QFETCH(QByteArray, cpuinfo);
        // The base is passed in with its default, and rows that name no model expect 0x20000000 to
        // come back.
        quint64 base = GpioProbe::cDefaultPeripheralBase;
        QTEST(int(GpioProbe::CpuRevision(cpuinfo, base)), "revision");
        QTEST(base, "base");
    }

    void systemFilesThroughThePlatform()
    {
        const QString root = QDir::tempPath() + "/sysroot";
        QVERIFY(QDir().mkpath(root + "/proc"));
        QVERIFY(QDir().mkpath(root + "/sys/class/thermal/thermal_zone0"));
        QFile cpuinfo(root + "/proc/cpuinfo");
        QVERIFY(cpuinfo.open(QIODevice::WriteOnly));
        cpuinfo.write("Revision\t: 9000c1\n");
        cpuinfo.close();
        Host().SetSystemRoot(root);
        QCOMPARE(int(gpioCpuRevision()), 0xc1);
        // Without a temperature file the reading is -273.0 instead of an error.
        QCOMPARE(gpioCpuTemperature(), -273.0f);
        QFile temp(root + "/sys/class/thermal/thermal_zone0/temp");
        QVERIFY(temp.open(QIODevice::WriteOnly));
        temp.write("48312\n");
        temp.close();
        // The file holds thousandths of a degree, so 48312 reads as 48.312.
        QCOMPARE(gpioCpuTemperature(), 48.312f);
        // Recover() does not touch the system root, so this test has to undo its own change before
        // other tests read system files.
        Host().SetSystemRoot(QString());
        gpioSetPull(22, 2);  // no GPIO: nothing happens
    }
};

// Q_OBJECT is used in a source file here, so the moc include has to come after the class.
TESSRA_TEST_MAIN(PowerFailTest)
#include "tst_powerfail.moc"
