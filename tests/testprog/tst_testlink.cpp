/*
 * Calls the global link object directly for fader moves and wing order, then runs it against a
 * fake board for DMX and touch. Signal spies catch what the link reports, and the fake board keeps
 * the messages it received. The link is shared by all the tests, so each one sets or resets the
 * state it depends on.
 */
#include "FakeBoard.h"
#include "FreshIni.h"
#include "HwApi.h"
#include "Mocks.h"
#include "OrvDevice.h"
#include "Paths.h"
#include "TestMain.h"
#include "TestProgRig.h"
#include "WingCtrl.h"

#include <QSettings>
#include <QSignalSpy>

using namespace LinkProtocol;
using namespace TestProgRig;

// What the test program's build of the link does differently from the
// console's: fader moves with their difference and no end reports, touch x
// counted from 800, DMX from the window's frame on every loop turn without
// an engine tick, and no stored wing order.
class TestLinkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PrepareProgram(); }

    void cleanupTestCase() { gHwApi.Close(); }

    // Levels are raw * 65535 / 4095 in whole numbers: 1000 gives 16003, 1004 gives 16067 and 1003
    // gives 16051, so the differences are 64 and 48.
    void faderMovesCarryTheirDifference_data()
    {
        QTest::addColumn<int>("fromRaw");
        QTest::addColumn<int>("toRaw");
        QTest::addColumn<bool>("reported");
        // Raw steps are 16 levels apart: 3 raw steps are 48, 4 are 64.
        QTest::newRow("64 up") << 1000 << 1004 << true;
        QTest::newRow("48 up") << 1000 << 1003 << false;
        QTest::newRow("64 down") << 1000 << 996 << true;
        QTest::newRow("to zero from 16: no end report") << 1 << 0 << false;
        QTest::newRow("to full from one step below: no end report") << 4094 << 4095 << false;
    }

    void faderMovesCarryTheirDifference()
    {
        QFETCH(int, fromRaw);
        QFETCH(int, toRaw);
        QFETCH(bool, reported);
        gHwApi.ResetFaders();
        gHwApi.OnFaderMove(2, fromRaw);
        // Index 2 reports through LiveFaderMove and index 50 through PlayFaderMove. These first
        // moves set the starting level and come before the spies exist, so they are not counted.
        gHwApi.OnFaderMove(50, fromRaw);
        const int from = gHwApi.GetFaderPos(2);
        QSignalSpy live(&gHwApi, &HwApi::LiveFaderMove);
        QSignalSpy play(&gHwApi, &HwApi::PlayFaderMove);
        gHwApi.OnFaderMove(2, toRaw);
        gHwApi.OnFaderMove(50, toRaw);
        QCOMPARE(live.count(), reported ? 1 : 0);
        QCOMPARE(play.count(), reported ? 1 : 0);
        const int to = toRaw * 65535 / 4095;
        // An unreported move must leave the stored level alone, so that small steps are still
        // measured from the last reported one.
        QCOMPARE(gHwApi.GetFaderPos(2), reported ? to : from);
        if (reported) {
            QCOMPARE(live.at(0).at(1).toInt(), to);
            QCOMPARE(live.at(0).at(2).toInt(), to - from);
            QCOMPARE(play.at(0).at(2).toInt(), to - from);
        }
    }

    void theWingOrderIsNeverStored()
    {
        {
            // The stored order is the reverse of the serial numbers set below; following it would
            // swap the two device types.
            FreshSettings settings(IniFilePath());
            settings.setValue("WingSerials/Wing1", 5);
            settings.setValue("WingSerials/Wing2", 6);
        }
        QSignalSpy stored(WingCtrl::GetInstance(), &WingCtrl::WingSerialsChanged);
        gWingA.mConnected = true;
        gWingB.mConnected = true;
        gWingA.mSerialNumber = 6;
        gWingB.mSerialNumber = 5;
        WingCtrl::GetInstance()->CheckWingSwap();
        QCOMPARE(gWingA.DeviceType(), eWing1);
        QCOMPARE(gWingB.DeviceType(), eWing2);
        QCOMPARE(stored.count(), 0);
        // Connected was set by hand with no wing plugged, so it is taken back before the next
        // test.
        gWingA.mConnected = false;
        gWingB.mConnected = false;
    }

    void aBoardGetsTheWindowsFrameWithoutATickAndTouchesCountFrom800()
    {
        QByteArray frame(512, '\0');
        // Different marks in the first and last slot show up a shifted or shortened frame.
        frame[0] = char(0x11);
        frame[511] = char(0x22);
        gFinalOutput.SetDmx(frame);
        FakeBoard board(cProductSurface);
        board.DrainInBackground();
        board.Plug();
        gHwApi.Init();
        QTRY_VERIFY(gKz4.mConnected);
        QTRY_VERIFY(board.Count(cCmdDmx) >= 10);
        QCOMPARE(board.Last(cCmdDmx).payload, QByteArray(2, '\0') + frame);

        // A frame short of the board's slice sends zeros.
        gFinalOutput.SetDmx(QByteArray());
        QTRY_COMPARE(board.Last(cCmdDmx).payload, QByteArray(cDmxLength, '\0'));

        QSignalSpy touches(&gHwApi, &HwApi::TouchEvent);
        board.SendTouch(1, 0, 700, 200);
        QTRY_COMPARE(touches.count(), 1);
        const auto tev = touches.at(0).at(0).value<T_TouchEvent>();
        // The board sent x = 700, and 800 - 700 = 100; y passes unchanged.
        QCOMPARE(int(tev.x), 100);
        QCOMPARE(int(tev.y), 200);
        // Closes the link while the local board still exists.
        gHwApi.Close();
    }
};

TESSRA_TEST_MAIN(TestLinkTest)
#include "tst_testlink.moc"
