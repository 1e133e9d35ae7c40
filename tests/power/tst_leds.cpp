#include "FakeWings.h"
#include "HwApi.h"
#include "OrvDevice.h"
#include "TestMain.h"

// The LED side of HwApi: setters within the capacity, blinking, the dark
// image of a power-fail save, and what reaches each board's LED image.
class LedsTest : public QObject
{
    Q_OBJECT

private:
    // Board LED slots of some logical LEDs (the devices' LED maps).
    static const int cSlotLed5 = 29;      // surface, live channel 5
    static const int cSlotNav = 39;       // surface, NAV
    static const int cSlotSelect = 23;    // surface, SELECT
    static const int cSlotWingLive = 24;  // wing, first live channel
    static const int cSlotGreen = 22;     // wing, slot LED green
    static const int cSlotBlue = 23;      // wing, slot LED blue

    static bool Lit(const OrvDevice& device, int slot) { return device.LedImage().at(slot) != 0; }

    static void Tick() { gHwApi.timerEvent(nullptr); }

    static void ClearAll()
    {
        for (int led = 0; led < eNumLeds; ++led)
            gHwApi.SetLed(E_Leds(led), false);
        WingCtrlTest::SetConnected(0, true);
        WingCtrlTest::SetConnected(1, true);
        gHwApi.SetLiveLedsBlink(QByteArray());
        gHwApi.SetPlayLedsBlink(QByteArray());
        WingCtrlTest::Reset();
        gHwApi.mAllLedsOff = false;
    }

private slots:
    void init() { ClearAll(); }
    void cleanup() { ClearAll(); }

    void blink_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("blinking");
        QTest::addColumn<int>("litTicks");
        QTest::newRow("on and blinking: lit 4 of 10") << true << true << 4;
        QTest::newRow("off and blinking: lit 4 of 10") << false << true << 4;
        QTest::newRow("on, steady") << true << false << 10;
        QTest::newRow("off, steady") << false << false << 0;
    }

    void blink()
    {
        QFETCH(bool, own);
        QFETCH(bool, blinking);
        gHwApi.SetLed(E_Leds(5), own);
        gHwApi.SetLiveLedsBlink(blinking ? QByteArray(1, 5) : QByteArray());
        int lit = 0;
        bool previous = false;
        int changes = 0;
        for (int tick = 0; tick < 10; ++tick) {
            Tick();
            const bool now = Lit(gKz4, cSlotLed5);
            bool leds[eNumLeds];
            gHwApi.GetLeds(leds);
            QCOMPARE(leds[5], now);  // the simulators see what the board sees
            changes += tick > 0 && now != previous;
            previous = now;
            lit += now;
        }
        QTEST(lit, "litTicks");
        // One lit run per period: 160 ms on, 240 ms off.
        QVERIFY(changes <= 2);
        QCOMPARE(gHwApi.GetLedState(E_Leds(5)), own);
    }

    void allOff_data()
    {
        QTest::addColumn<bool>("everyLedOn");
        QTest::addColumn<bool>("blinking");
        QTest::newRow("every LED on") << true << false;
        QTest::newRow("every LED off") << false << false;
        QTest::newRow("every LED on, live LEDs blinking") << true << true;
    }

    // During a power-fail save the boards show only NAV and the blink phase
    // stands still; afterwards the image comes back.
    void allOff()
    {
        QFETCH(bool, everyLedOn);
        QFETCH(bool, blinking);
        WingCtrlTest::SetConnected(0, true);
        WingCtrlTest::SetConnected(1, true);
        OrvDevice* wing1 = WingCtrl::GetInstance()->GetWing(0);
        OrvDevice* wing2 = WingCtrl::GetInstance()->GetWing(1);
        for (int led = 0; led < eNumLeds; ++led)
            gHwApi.SetLed(E_Leds(led), everyLedOn);
        if (blinking)
            gHwApi.SetLiveLedsBlink(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f1011121314151617"));
        Tick();

        bool before[eNumLeds];
        gHwApi.GetLeds(before);
        gHwApi.mAllLedsOff = true;
        for (int tick = 0; tick < 7; ++tick) {
            Tick();
            for (const OrvDevice* device : {static_cast<const OrvDevice*>(&gKz4), static_cast<const OrvDevice*>(wing1),
                                            static_cast<const OrvDevice*>(wing2)}) {
                const QByteArray image = device->LedImage();
                for (int slot = 0; slot < image.size(); ++slot) {
                    const bool expected = device == &gKz4 && slot == cSlotNav;
                    QVERIFY2(bool(image.at(slot)) == expected,
                             qPrintable(QString("%1 slot %2").arg(device->objectName()).arg(slot)));
                }
            }
            bool now[eNumLeds];
            gHwApi.GetLeds(now);
            QVERIFY(std::equal(now, now + eNumLeds, before));  // the blink phase stands still
        }

        gHwApi.mAllLedsOff = false;
        Tick();
        QCOMPARE(Lit(gKz4, cSlotSelect), everyLedOn);
        QCOMPARE(Lit(gKz4, cSlotNav), everyLedOn);
        QCOMPARE(Lit(*wing1, cSlotWingLive), everyLedOn);  // only the surface's channels blink
        QCOMPARE(Lit(*wing2, cSlotBlue), everyLedOn);
    }

    void settersStayWithinTheCapacity()
    {
        // No wing: a wing channel is out of reach.
        gHwApi.SetLiveLeds(QByteArray::fromHex("011e"), true);  // channels 1 and 30
        QVERIFY(gHwApi.GetLedState(E_Leds(1)));
        QVERIFY(!gHwApi.GetLedState(E_Leds(30)));

        // Playback LEDs beyond the capacity are left as they are.
        gHwApi.SetLed(E_Leds(60), true);
        gHwApi.SetPlayLeds(QByteArray::fromHex("0214"));  // slots 2 and 20
        for (int slot = 0; slot < 30; ++slot)
            QCOMPARE(gHwApi.GetLedState(E_Leds(eLedPlayFirst + slot)), slot == 2 || slot == 12);

        WingCtrlTest::SetConnected(0, true);
        gHwApi.SetLiveLeds(QByteArray(1, 30), true);
        QVERIFY(gHwApi.GetLedState(E_Leds(30)));
        gHwApi.SetPlayLeds(QByteArray(1, 19));
        QVERIFY(!gHwApi.GetLedState(E_Leds(60)));
        QVERIFY(gHwApi.GetLedState(E_Leds(eLedPlayFirst + 19)));
        // Slots 20..29 stay out of reach with wing 1 only.
        gHwApi.SetLed(E_Leds(eLedPlayFirst + 25), true);
        gHwApi.SetPlayLeds(QByteArray());
        QVERIFY(gHwApi.GetLedState(E_Leds(eLedPlayFirst + 25)));

        // Out-of-range LEDs are ignored.
        gHwApi.SetLed(E_Leds(94), true);
        QVERIFY(!gHwApi.GetLedState(E_Leds(94)));
        gHwApi.SetLeds({eLedUndo, eLedHelp}, true);
        QVERIFY(gHwApi.GetLedState(eLedUndo) && gHwApi.GetLedState(eLedHelp));
    }

    // An empty blink set stops the blinking within the capacity only: a
    // wing LED set blinking while its wing was there keeps blinking.
    void emptyBlinkSetKeepsLedsBeyondTheCapacity()
    {
        WingCtrlTest::SetConnected(0, true);
        gHwApi.SetLiveLedsBlink(QByteArray::fromHex("031e"));  // channels 3 and 30
        gHwApi.SetPlayLedsBlink(QByteArray::fromHex("0313"));  // slots 3 and 19
        WingCtrlTest::SetConnected(0, false);
        gHwApi.SetLiveLedsBlink(QByteArray());
        gHwApi.SetPlayLedsBlink(QByteArray());

        gHwApi.SetLed(E_Leds(3), true);
        gHwApi.SetLed(E_Leds(30), true);
        gHwApi.SetLed(E_Leds(eLedPlayFirst + 19), true);
        int darkTicks30 = 0;
        int darkTicks3 = 0;
        int darkTicksSlot19 = 0;
        for (int tick = 0; tick < 10; ++tick) {
            Tick();
            bool leds[eNumLeds];
            gHwApi.GetLeds(leds);
            darkTicks3 += !leds[3];
            darkTicks30 += !leds[30];
            darkTicksSlot19 += !leds[eLedPlayFirst + 19];
        }
        QCOMPARE(darkTicks3, 0);
        QCOMPARE(darkTicks30, 6);
        QCOMPARE(darkTicksSlot19, 6);

        // Setting the same channel blinking twice lists it once.
        gHwApi.SetLiveLedsBlink(QByteArray(2, 4));
        gHwApi.SetLiveLedsBlink(QByteArray(1, 4));
        gHwApi.SetLed(E_Leds(4), false);
        int lit = 0;
        for (int tick = 0; tick < 10; ++tick) {
            Tick();
            lit += Lit(gKz4, 28);  // channel 4
        }
        QCOMPARE(lit, 4);
    }

    void wingLedsFollowTheSlotsDevice()
    {
        WingCtrlTest::SetConnected(0, true);
        WingCtrlTest::SetConnected(1, true);
        gHwApi.SetLed(eLedWing1Green, true);
        gHwApi.SetLed(eLedWing2Blue, true);
        Tick();
        QVERIFY(Lit(*WingCtrl::GetInstance()->GetWing(0), cSlotGreen));
        QVERIFY(!Lit(*WingCtrl::GetInstance()->GetWing(0), cSlotBlue));
        QVERIFY(Lit(*WingCtrl::GetInstance()->GetWing(1), cSlotBlue));
        QVERIFY(!Lit(*WingCtrl::GetInstance()->GetWing(1), cSlotGreen));
        // A leaving wing gets no image.
        OrvDevice* wing1 = WingCtrl::GetInstance()->GetWing(0);
        WingCtrlTest::SetConnected(0, false);
        gHwApi.SetLed(eLedWing1Green, false);
        Tick();
        QVERIFY(Lit(*wing1, cSlotGreen));
    }
};

TESSRA_TEST_MAIN(LedsTest)
#include "tst_leds.moc"
