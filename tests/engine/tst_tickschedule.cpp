#include "TestMain.h"
#include "TickSchedule.h"

#include <QtTest>

// The engine tick's timetable, driven by a clock of the test's own: every
// wake-up is a time handed to the schedule, so lateness, overruns and long
// stalls are played out exactly, without waiting.
class TickScheduleTest : public QObject
{
    Q_OBJECT

    static constexpr qint64 cPeriod = 40000000;  // 40 ms in ns
    static constexpr qint64 cStart = 5000000000;

private slots:
    // Wake-ups late by the given amounts (ns past each deadline) against
    // the ticks they run and the deadline that follows: a late tick leaves
    // the grid where it was; a stall of whole periods runs one tick and drops
    // the grid points it passed; an early wake-up runs nothing.
    void wakeUps_data()
    {
        QTest::addColumn<QList<qint64>>("late");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<quint64>("missed");
        QTest::addColumn<qint64>("nextDeadline");

        // Deadlines at cStart + n * cPeriod, n = 1, 2, ...
        QTest::newRow("on time") << QList<qint64>{0, 0, 0} << 3 << quint64(0) << cStart + 4 * cPeriod;
        QTest::newRow("late wake-ups keep the grid")
            << QList<qint64>{7000000, 39000000, 100} << 3 << quint64(0) << cStart + 4 * cPeriod;
        QTest::newRow("a stall of two periods is one tick")
            << QList<qint64>{2 * cPeriod + 1000000} << 1 << quint64(2) << cStart + 4 * cPeriod;
        QTest::newRow("exactly one period late drops one")
            << QList<qint64>{cPeriod} << 1 << quint64(1) << cStart + 3 * cPeriod;
        QTest::newRow("early wake-up runs nothing") << QList<qint64>{-1} << 0 << quint64(0) << cStart + cPeriod;
    }

    void wakeUps()
    {
        QFETCH(QList<qint64>, late);
        QFETCH(int, ticks);
        QFETCH(quint64, missed);
        QFETCH(qint64, nextDeadline);

        TickSchedule schedule(cPeriod);
        schedule.Start(cStart);
        QCOMPARE(schedule.Deadline(), cStart + cPeriod);
        int ran = 0;
        for (qint64 lateness : late) {
            if (schedule.Due(schedule.Deadline() + lateness))
                ++ran;
        }
        QCOMPARE(ran, ticks);
        QCOMPARE(schedule.Missed(), missed);
        QCOMPARE(schedule.Deadline(), nextDeadline);
    }

    // Over a long run with wake-ups late by up to most of a period, in a
    // repeating pattern, no deadline moves off the grid and none is lost:
    // the thousandth tick's deadline is where the first one's grid puts it.
    void noDriftOverALongRun()
    {
        TickSchedule schedule(cPeriod);
        schedule.Start(cStart);
        const qint64 lateness[] = {0, 150000, 2000000, 9000000, 35000000, 400000};
        for (int i = 0; i < 1000; ++i) {
            const qint64 deadline = schedule.Deadline();
            QCOMPARE(deadline, cStart + (i + 1) * cPeriod);
            QVERIFY(schedule.Due(deadline + lateness[i % 6]));
        }
        QCOMPARE(schedule.Missed(), quint64(0));
    }
};

TESSRA_TEST_MAIN(TickScheduleTest)
#include "tst_tickschedule.moc"
