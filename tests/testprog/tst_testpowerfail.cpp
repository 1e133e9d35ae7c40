#include "HostJournal.h"
#include "HwApi.h"
#include "LogWatch.h"
#include "TestMain.h"
#include "TestProgRig.h"

using namespace TestProgRig;

// The power-fail check as the test program runs it: only the marker file
// reports a failure (its GPIO reads a good supply), and the USB port, the
// storage card and the network are left alone.
class TestPowerFailTest : public QObject
{
    Q_OBJECT

private:
    MainWindow* mWindow = nullptr;

private slots:
    void initTestCase()
    {
        PrepareProgram();
        mWindow = new MainWindow;
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
        // The checks are counted here, one by one, instead of by HwApi's timer.
        QVERIFY(gHwApi.mTimerId != -1);
        gHwApi.killTimer(gHwApi.mTimerId);
        gHwApi.mTimerId = -1;
    }

    void cleanupTestCase()
    {
        gHwApi.Close();
        delete mWindow;
    }

    void aMarkerFailsOnceAndTheSupplyComesBack()
    {
        const QString marker = Platform::Get().PowerFailMarkerPath();
        QVERIFY2(marker.startsWith(QDir::tempPath() + "/"), qPrintable(marker));
        LogWatch log;
        HostJournal::Instance().Clear();
        for (int check = 0; check < 10; ++check)
            gHwApi.CheckPower();
        QCOMPARE(log.Count("Power fail condition"), 0);

        QFile file(marker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        gHwApi.CheckPower();
        QCOMPARE(log.Count("Power fail condition detected"), 1);
        QVERIFY(!QFile::exists(marker));

        for (int check = 1; check <= 25; ++check) {
            gHwApi.CheckPower();
            QCOMPARE(log.Count("Power fail condition gone"), 0);
        }
        gHwApi.CheckPower();
        QCOMPARE(log.Count("Power fail condition gone"), 1);
        QCOMPARE(log.Count("Power fail condition detected"), 1);
        QVERIFY(HostJournal::Instance().Entries().isEmpty());

        // The program goes on.
        QVERIFY(mWindow->isVisible());
        QVERIFY(gKz4.isRunning());
        mWindow->OnShowTab2();
        mWindow->OnFaderTimer();
        QVERIFY(!Picture(Find<QLabel>(mWindow, "lblTouch")).isNull());
    }
};

TESSRA_TEST_MAIN(TestPowerFailTest)
#include "tst_testpowerfail.moc"
