#include "FakeBoard.h"
#include "FakeWings.h"
#include "FreshIni.h"
#include "HwApi.h"
#include "LogWatch.h"
#include "OrvDevice.h"
#include "Paths.h"
#include "ServiceWiring.h"
#include "TestMain.h"

#include <QSettings>
#include <QSignalSpy>

using namespace LinkProtocol;

// Wing management: which wing takes which slot, its slot LED, a wing that
// leaves and comes back, a wing that is gone, and the stored wing order.
// The wing devices' identification is played by emitting their signal; the
// threads never run here.
class WingsTest : public QObject
{
    Q_OBJECT

private:
    static const int cSlotGreen = 22;
    static const int cSlotBlue = 23;
    static constexpr DWORD cSerialA = 0xA1;
    static constexpr DWORD cSerialB = 0x00B2C3D4;

    QStringList mEvents;

    static WingCtrl* Wings() { return WingCtrl::GetInstance(); }
    static OrvDevice* Device(const QString& name) { return name == "A" ? &gWingA : &gWingB; }
    static OrvDevice* Other(const QString& name) { return name == "A" ? &gWingB : &gWingA; }

    static void Identify(OrvDevice* device, DWORD serial) { emit device->WingConnected(true, serial); }
    static void Lose(OrvDevice* device) { emit device->WingConnected(false, device->mSerialNumber); }

    static void StoreSerials(DWORD wing1, DWORD wing2)
    {
        FreshSettings settings(IniFilePath());
        settings.remove("WingSerials");
        if (wing1 != 0)
            settings.setValue("WingSerials/Wing1", quint64(wing1));
        if (wing2 != 0)
            settings.setValue("WingSerials/Wing2", quint64(wing2));
    }

    static void ResetDevices()
    {
        for (OrvDevice* device : {&gWingA, &gWingB}) {
            device->mWingAccepted = false;
            device->mConnected = false;
            device->mSerialNumber = cNoSerial;
            device->ResetSurfaceData();
        }
        gWingA.SetWingType(eWing1);
        gWingB.SetWingType(eWing2);
        for (int led = eLedWing1Slot38; led < eNumLeds; ++led)
            gHwApi.SetLed(E_Leds(led), false);
    }

    // A wing board's surface message: key index key held (or none), fader
    // index 2 (the first live-channel fader) at raw.
    static QByteArray Surface(int key, quint16 raw)
    {
        QByteArray keys(cNumKeyBytes, 0);
        if (key >= 0)
            keys[key / 8] = char(0x80 >> (key % 8));
        QVector<quint16> faders(cNumFaders, 0);
        faders[2] = raw;
        QByteArray message = FakeBoard::Surface16(keys, faders);
        // As the parser hands it on: the length field without its noise bits.
        message[2] = char(cSurfaceLength16);
        message[3] = 0;
        return message;
    }

private slots:
    void initTestCase()
    {
        for (OrvDevice* device : {&gWingA, &gWingB})
            connect(device, &OrvDevice::WingConnected, Wings(), &WingCtrl::OnWingConnect);
        connect(Wings(), &WingCtrl::WingOn, this, [this](BYTE wing) { mEvents << QString("On %1").arg(wing); });
        connect(Wings(), &WingCtrl::WingLeaving, this, [this](BYTE wing) { mEvents << QString("Leaving %1").arg(wing); });
        connect(Wings(), &WingCtrl::WingOff, this, [this](BYTE wing) { mEvents << QString("Off %1").arg(wing); });
        connect(Wings(), &WingCtrl::WingSerialsChanged, this,
                [this](DWORD wing1, DWORD wing2) { mEvents << QString("Serials %1 %2").arg(wing1, 0, 16).arg(wing2, 0, 16); });
    }

    void init()
    {
        WingCtrlTest::Reset();
        ResetDevices();
        StoreSerials(0, 0);
        mEvents.clear();
    }

    void cleanup()
    {
        WingCtrlTest::Reset();
        ResetDevices();
    }

    void firstWingTakesSlotZero_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("wing A first") << "A";
        QTest::newRow("wing B first") << "B";
    }

    // Whichever device object identifies a wing first, that wing is wing 1:
    // type 1 (universe 2), green LED; the second is wing 2 with the blue LED.
    void firstWingTakesSlotZero()
    {
        QFETCH(QString, first);
        LogWatch log;
        OrvDevice* one = Device(first);
        OrvDevice* two = Other(first);

        Identify(one, cSerialA);
        QCOMPARE(mEvents, QStringList{"On 0"});
        QCOMPARE(Wings()->GetWing(0), one);
        QCOMPARE(one->DeviceType(), eWing1);
        QCOMPARE(one->DmxOffset(), quint16(512));
        QCOMPARE(two->DeviceType(), eWing2);
        QVERIFY(one->mWingAccepted);
        QVERIFY(gHwApi.GetLedState(eLedWing1Green));
        QVERIFY(!gHwApi.GetLedState(eLedWing1Blue));
        QCOMPARE(NumLiveChannels(), 36);
        QCOMPARE(log.Count("Tessra Wing 1 connected as 'Wing 1 (green)' (serial# 0x000000a1)"), 1);

        Identify(two, cSerialB);
        QCOMPARE(mEvents, (QStringList{"On 0", "On 1"}));
        QCOMPARE(Wings()->GetWing(1), two);
        QCOMPARE(two->DeviceType(), eWing2);
        QCOMPARE(two->DmxOffset(), quint16(1024));
        QVERIFY(two->mWingAccepted);
        QVERIFY(gHwApi.GetLedState(eLedWing2Blue));
        QVERIFY(!gHwApi.GetLedState(eLedWing2Green));
        QCOMPARE(NumLiveChannels(), 48);
        QCOMPARE(log.Count("Tessra Wing 2 connected as 'Wing 2 (blue) ' (serial# 0x00b2c3d4)"), 1);

        // Each board shows its own slot colour.
        gHwApi.timerEvent(nullptr);
        QVERIFY(one->LedImage().at(cSlotGreen));
        QVERIFY(!one->LedImage().at(cSlotBlue));
        QVERIFY(two->LedImage().at(cSlotBlue));
        QVERIFY(!two->LedImage().at(cSlotGreen));
    }

    void unslottedDeviceLeavesTheSlotsAlone()
    {
        Identify(&gWingA, cSerialA);
        mEvents.clear();
        Lose(&gWingB);
        QVERIFY(mEvents.isEmpty());
        QCOMPARE(Wings()->GetWing(0), &gWingA);
        QCOMPARE(WingCtrlTest::SlotDevice(1), nullptr);
    }

    void comesBackWithinTheGracePeriod_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("wing A in slot 0") << "A";
        QTest::newRow("wing B in slot 0") << "B";
    }

    // A wing that drops out and is identified again in time: WingLeaving,
    // then WingOn, no WingOff and no key release; it takes its own slot back
    // whichever device object holds it, never both slots.
    void comesBackWithinTheGracePeriod()
    {
        QFETCH(QString, first);
        OrvDevice* one = Device(first);
        QSignalSpy released(&gHwApi, &HwApi::LiveBtnUp);
        Identify(one, cSerialA);
        one->ProcSurfacePacket(reinterpret_cast<const BYTE*>(Surface(20, 0).constData()), false);  // a live key held
        mEvents.clear();

        Lose(one);
        QCOMPARE(mEvents, QStringList{"Leaving 0"});
        QVERIFY(!one->mWingAccepted);
        QCOMPARE(NumLiveChannels(), 24);  // a leaving wing no longer counts
        QVERIFY(WingCtrlTest::TimerId(0) != -1);

        Identify(one, cSerialA);
        QCOMPARE(mEvents, (QStringList{"Leaving 0", "On 0"}));
        QCOMPARE(Wings()->GetWing(0), one);
        QCOMPARE(WingCtrlTest::SlotDevice(1), nullptr);
        QCOMPARE(WingCtrlTest::TimerId(0), -1);  // no WingOff can follow
        QCOMPARE(one->DeviceType(), eWing1);
        QCOMPARE(NumLiveChannels(), 36);
        QCOMPARE(released.count(), 0);
    }

    // Away for the whole grace period: the wing's held keys are released and
    // its faders reported at 0 before WingOff.
    void goneAfterTheGracePeriod()
    {
        Identify(&gWingA, cSerialA);
        connect(&gHwApi, &HwApi::LiveBtnUp, this, [this](BYTE ch) { mEvents << QString("Up %1").arg(ch); });
        connect(&gHwApi, &HwApi::LiveFaderMove, this,
                [this](BYTE ch, WORD level) { mEvents << QString("Fader %1 %2").arg(ch).arg(level); });
        // Wing 1's key index 20 is live channel 24; fader index 2 is channel 24.
        gWingA.ProcSurfacePacket(reinterpret_cast<const BYTE*>(Surface(20, 4095).constData()), false);
        mEvents.clear();

        Lose(&gWingA);
        // The grace period runs out.
        QVERIFY(WingCtrlTest::TimerId(0) != -1);
        QTimerEvent graceOver(WingCtrlTest::TimerId(0));
        QCoreApplication::sendEvent(Wings(), &graceOver);
        disconnect(&gHwApi, nullptr, this, nullptr);
        QCOMPARE(mEvents, (QStringList{"Leaving 0", "Up 24", "Fader 24 0", "Off 0"}));
        QCOMPARE(WingCtrlTest::SlotDevice(0), nullptr);
        QCOMPARE(WingCtrlTest::TimerId(0), -1);

        // The next wing takes the empty slot 0.
        Identify(&gWingB, cSerialB);
        QCOMPARE(Wings()->GetWing(0), &gWingB);
        QCOMPARE(gWingB.DeviceType(), eWing1);
        QCOMPARE(gWingA.DeviceType(), eWing2);
    }

    void firmwareUpdateTakesTheWingsOff()
    {
        Identify(&gWingA, cSerialA);
        Identify(&gWingB, cSerialB);
        mEvents.clear();
        Wings()->DisconnectWings();
        QVERIFY(mEvents.isEmpty());
        QCOMPARE(NumLiveChannels(), 24);
        QCOMPARE(WingCtrlTest::SlotDevice(0), &gWingA);
        QCOMPARE(WingCtrlTest::TimerId(0), -1);
        QVERIFY(gWingA.mSuspended && gWingB.mSuspended);
        gHwApi.Resume();  // the wings' slots are not connected: they stay suspended
        QVERIFY(gWingA.mSuspended && gWingB.mSuspended);
        gWingA.Resume();
        gWingB.Resume();
    }

    // At start-up the wings are put back in the stored order, or the order
    // is stored the first time two wings are seen together.
    void startUpOrder_data()
    {
        QTest::addColumn<DWORD>("stored1");
        QTest::addColumn<DWORD>("stored2");
        QTest::addColumn<bool>("swapped");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QStringList>("events");
        const QString serials = QString("Serials %1 %2").arg(cSerialA, 0, 16).arg(cSerialB, 0, 16);
        QTest::newRow("stored in this order") << cSerialA << cSerialB << false << "[WingCtrl] Wings 1 & 2 connected."
                                              << QStringList();
        QTest::newRow("stored the other way")
            << cSerialB << cSerialA << true << "[WingCtrl] Wing2 connected before Wing1 connected. Swapping"
            << QStringList();
        QTest::newRow("nothing stored") << DWORD(0) << DWORD(0) << false << QString() << QStringList{serials};
        QTest::newRow("other wings stored") << DWORD(0x77) << DWORD(0x88) << false << QString() << QStringList();
    }

    void startUpOrder()
    {
        QFETCH(DWORD, stored1);
        QFETCH(DWORD, stored2);
        QFETCH(bool, swapped);
        QFETCH(QString, logLine);
        StoreSerials(stored1, stored2);
        LogWatch log;
        Identify(&gWingA, cSerialA);
        Identify(&gWingB, cSerialB);
        gWingA.mConnected = true;
        gWingA.mSerialNumber = cSerialA;
        gWingB.mConnected = true;
        gWingB.mSerialNumber = cSerialB;
        gHwApi.timerEvent(nullptr);
        mEvents.clear();

        Wings()->CheckWingSwap();
        QTEST(mEvents, "events");  // no WingOn/WingOff either way
        QVERIFY(WingCtrlTest::SavesSerials());
        if (!logLine.isEmpty())
            QCOMPARE(log.Count(logLine), 1);
        QCOMPARE(log.Count("[WingCtrl]"), logLine.isEmpty() ? 0 : 1);
        OrvDevice* wing1 = swapped ? &gWingB : &gWingA;
        OrvDevice* wing2 = swapped ? &gWingA : &gWingB;
        QCOMPARE(Wings()->GetWing(0), wing1);
        QCOMPARE(Wings()->GetWing(1), wing2);
        QCOMPARE(wing1->DeviceType(), eWing1);
        QCOMPARE(wing2->DeviceType(), eWing2);
        QCOMPARE(WingCtrlTest::SlotSerial(0), swapped ? cSerialB : cSerialA);
        QCOMPARE(WingCtrlTest::SlotSerial(1), swapped ? cSerialA : cSerialB);
        QCOMPARE(int(wing1->DmxOffset()), 512);
    }

    // One wing at the check: nothing compared or stored, but the next wing's
    // arrival stores both serial numbers.
    void secondWingAfterTheCheckStoresTheOrder()
    {
        Identify(&gWingA, cSerialA);
        gWingA.mConnected = true;
        gWingA.mSerialNumber = cSerialA;
        Wings()->CheckWingSwap();
        QCOMPARE(mEvents, QStringList{"On 0"});
        QVERIFY(WingCtrlTest::SavesSerials());
        Identify(&gWingB, cSerialB);
        QCOMPARE(mEvents, (QStringList{"On 0", QString("Serials %1 %2").arg(cSerialA, 0, 16).arg(cSerialB, 0, 16), "On 1"}));
    }

    // Wired as at start-up, the order lands in the settings file.
    void storedWingSerials()
    {
        ConnectHardwareServices();
        Identify(&gWingB, cSerialA);
        Identify(&gWingA, cSerialB);
        gWingA.mConnected = true;
        gWingA.mSerialNumber = cSerialB;
        gWingB.mConnected = true;
        gWingB.mSerialNumber = cSerialA;
        Wings()->CheckWingSwap();
        FreshSettings settings(IniFilePath());
        QCOMPARE(settings.value("WingSerials/Wing1").toULongLong(), quint64(cSerialA));
        QCOMPARE(settings.value("WingSerials/Wing2").toULongLong(), quint64(cSerialB));

        // At the next start the boards enumerate the other way round and are
        // put back in the stored order.
        WingCtrlTest::Reset();
        ResetDevices();
        Identify(&gWingA, cSerialB);
        Identify(&gWingB, cSerialA);
        gWingA.mConnected = true;
        gWingA.mSerialNumber = cSerialB;
        gWingB.mConnected = true;
        gWingB.mSerialNumber = cSerialA;
        Wings()->CheckWingSwap();
        QCOMPARE(Wings()->GetWing(0), &gWingB);
        QCOMPARE(WingCtrlTest::SlotSerial(0), cSerialA);
        QCOMPARE(gWingB.DeviceType(), eWing1);
    }

    // Before the check nothing is stored when a second wing arrives.
    void noStoringBeforeTheCheck()
    {
        Identify(&gWingA, cSerialA);
        Identify(&gWingB, cSerialB);
        QCOMPARE(mEvents, (QStringList{"On 0", "On 1"}));
    }
};

TESSRA_TEST_MAIN(WingsTest)
#include "tst_wings.moc"
