/*
 * Checks how connected wings raise the console's capacity and how a wing that leaves is treated
 * during its grace period. WingCtrlTest drives the WingCtrl singleton with fake devices. The slots
 * are therefore shared by the tests, and cleanup() resets them after each test and data row.
 */
#include "FakeWings.h"
#include "TestMain.h"

#include <QSignalSpy>

class WingSlotsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { WingCtrlTest::Reset(); }

    void capacity_data()
    {
        QTest::addColumn<bool>("wing1");
        QTest::addColumn<bool>("wing2");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("playbacks");
        QTest::addColumn<int>("slots");
        // The console alone has 24 channels, 10 playbacks and 512 slots; each further wing slot
        // adds 12, 10 and 512.
        QTest::newRow("no wing") << false << false << 24 << 10 << 512;
        QTest::newRow("wing 1") << true << false << 36 << 20 << 1024;
        QTest::newRow("both") << true << true << 48 << 30 << 1536;
        // The highest connected slot counts, not the number of wings: wing 2 alone gives 24 + 2 *
        // 12 = 48 channels, the same as both.
        QTest::newRow("wing 2 alone") << false << true << 48 << 30 << 1536;
    }

    void capacity()
    {
        QFETCH(bool, wing1);
        QFETCH(bool, wing2);
        WingCtrlTest::SetConnected(0, wing1);
        WingCtrlTest::SetConnected(1, wing2);
        QTEST(NumLiveChannels(), "channels");
        QTEST(NumPlaybacks(), "playbacks");
        QTEST(NumDmxSlots(), "slots");
        QCOMPARE(WingCtrl::GetInstance()->IsConnected(WingCtrl::eWingSlot1), wing1);
        QCOMPARE(WingCtrl::GetInstance()->IsConnected(WingCtrl::eWingSlot2), wing2);
    }

    void unknownOrEmptySlotHasNoDevice()
    {
        WingCtrl* wings = WingCtrl::GetInstance();
        // Indexes on both sides of the range give null, and so does a valid slot without a wing.
        QCOMPARE(wings->GetWing(2), nullptr);
        QCOMPARE(wings->GetWing(-1), nullptr);
        QCOMPARE(wings->GetWing(0), nullptr);
        WingCtrlTest::SetConnected(0, true);
        QCOMPARE(wings->GetWing(0), WingCtrlTest::FakeDevice(0));
    }

    void leavingWingNoLongerCounts()
    {
        WingCtrl* wings = WingCtrl::GetInstance();
        QSignalSpy on(wings, &WingCtrl::WingOn);
        QSignalSpy leaving(wings, &WingCtrl::WingLeaving);
        QSignalSpy off(wings, &WingCtrl::WingOff);

        WingCtrlTest::SetConnected(0, true);
        QCOMPARE(NumLiveChannels(), 36);
        WingCtrlTest::ChangeSlot(false, 0);
        QCOMPARE(leaving.count(), 1);
        QCOMPARE(leaving.at(0).at(0).value<BYTE>(), BYTE(0));
        // The wing still holds the slot during its grace period but no longer
        // counts for the capacity.
        QCOMPARE(wings->GetWing(0), nullptr);
        QCOMPARE(NumLiveChannels(), 24);
        QCOMPARE(off.count(), 0);
        // A timer id other than -1 means that the grace period is running.
        QVERIFY(WingCtrlTest::TimerId(0) != -1);

        // Back within the grace period: WingOn, and no WingOff follows.
        WingCtrlTest::ChangeSlot(true, 0);
        // One WingOn in all: SetConnected() at the start of the test set the slot without sending
        // the signal, and only ChangeSlot() sent it.
        QCOMPARE(on.count(), 1);
        QCOMPARE(NumLiveChannels(), 36);
        QCOMPARE(WingCtrlTest::TimerId(0), -1);  // the grace period no longer runs
        QCOMPARE(off.count(), 0);
    }
};

TESSRA_TEST_MAIN(WingSlotsTest)
#include "tst_wingslots.moc"
