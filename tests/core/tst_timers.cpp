#include "ManualTimer.h"
#include "RepeatingTimer.h"
#include "TestMain.h"

#include <QPointer>

// A page or poll as it holds its refresh timer: built on the real one, with
// the seam through which a test hands in its own.
class Refresher : public QObject
{
public:
    Refresher() { connect(mTimer, &RepeatingTimer::Timeout, this, &Refresher::OnRefresh); }

    void SetTimer(RepeatingTimer* timer) { RepeatingTimer::Replace(mTimer, timer, this, &Refresher::OnRefresh); }
    RepeatingTimer* Timer() const { return mTimer; }

    void OnRefresh()
    {
        ++refreshes;
        if (refreshes == stopAfter)
            mTimer->Stop();
    }

    int refreshes = 0;
    int stopAfter = -1;

private:
    RepeatingTimer* mTimer = new RepeatingTimer(100, this);
};

class TimersTest : public QObject
{
    Q_OBJECT

private slots:
    void realTimerRepeatsUntilStopped()
    {
        RepeatingTimer timer(1);
        int timeouts = 0;
        connect(&timer, &RepeatingTimer::Timeout, this, [&timeouts] { ++timeouts; });
        QVERIFY(!timer.IsActive());
        timer.Start();
        QVERIFY(timer.IsActive());
        QTRY_VERIFY(timeouts >= 3);
        timer.Stop();
        QVERIFY(!timer.IsActive());
    }

    void replacedManualTimerFiresOnlyWhileStarted()
    {
        Refresher refresher;
        QPointer<RepeatingTimer> real = refresher.Timer();
        auto* manual = new ManualRepeatingTimer(100);
        refresher.SetTimer(manual);
        QVERIFY(real.isNull());
        QCOMPARE(manual->parent(), &refresher);
        QVERIFY(!manual->IsActive());

        QCOMPARE(manual->Fire(3), 0);
        QCOMPARE(refresher.refreshes, 0);
        manual->Start();
        QCOMPARE(manual->Fire(3), 3);
        QCOMPARE(refresher.refreshes, 3);
        manual->Stop();
        QCOMPARE(manual->Fire(2), 0);
        QCOMPARE(refresher.refreshes, 3);
        QCOMPARE(manual->Starts(), 1);
    }

    // A running timer's replacement runs on; a receiver that stops it ends
    // the periods the test asked for there.
    void replacementOfRunningTimerRunsUntilStopped()
    {
        Refresher refresher;
        refresher.Timer()->Start();
        auto* manual = new ManualRepeatingTimer(100);
        refresher.SetTimer(manual);
        QVERIFY(manual->IsActive());
        refresher.stopAfter = 2;
        QCOMPARE(manual->Fire(5), 2);
        QCOMPARE(refresher.refreshes, 2);
        QVERIFY(!manual->IsActive());
    }
};

TESSRA_TEST_MAIN(TimersTest)
#include "tst_timers.moc"
