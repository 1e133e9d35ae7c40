/*
 * Pairs each scenario name with whether a data race must be reported, then starts the scenario
 * program with that name and holds its stderr and exit code against the pair. Rows that expect a
 * race catch annotations that order too much; rows that expect silence catch annotations that
 * order too little.
 */
#include "TestMain.h"

#include <QProcess>
#include <QProcessEnvironment>

// The annotations that show the thread sanitizer Qt's hand-offs order only
// what Qt orders: each scenario of tsan_scenarios runs in a child of its own
// and the sanitizer's report, or its silence, is the result.
class QtSyncForTsanTest : public QObject
{
    Q_OBJECT

private slots:
    // The scenario column is passed on as the child's first argument, so it must match what its
    // main() accepts: "queued-after-unqueued-alias" loses its prefix there and selects "alias".
    void handOffs_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("reported");
        QTest::newRow("two threads emitting unconnected signals race") << "unordered-emits" << true;
        QTest::newRow("two threads emitting one object's signal race") << "unordered-emits-one-sender" << true;
        QTest::newRow("an unqueued emit hands nothing to a queued one of a signal 8 apart")
            << "queued-after-unqueued-alias" << true;
        QTest::newRow("an unqueued emit hands nothing to a queued one of the same signal")
            << "queued-after-unqueued-one-signal" << true;
        QTest::newRow("two threads' calls of one signal to two threads hand nothing over")
            << "queued-after-unqueued-two-threads" << true;
        QTest::newRow("a blocking call hands back to its own caller only")
            << "blocking-returns-to-its-caller-only" << true;
        QTest::newRow("a queued call hands nothing back") << "queued-hands-nothing-back" << true;
        QTest::newRow("a queued signal hands over") << "queued" << false;
        QTest::newRow("a queued invoke hands over") << "invoked" << false;
        QTest::newRow("a queued invoke by name hands over") << "invoked-by-name" << false;
        QTest::newRow("a posted event hands over") << "posted" << false;
        QTest::newRow("a blocking signal hands over and back") << "blocking" << false;
        QTest::newRow("a blocking invoke hands over and back") << "blocking-invoked" << false;
    }

    void handOffs()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, reported);
        QProcess child;
        // Later options override earlier ones, so the exit code appended here wins over one
        // already set, and 66 differs from the scenarios' own 0, 2 and 3.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The suite's options (the suppressions), and a known exit code.
        environment.insert(QStringLiteral("TSAN_OPTIONS"),
                           environment.value(QStringLiteral("TSAN_OPTIONS")) + QStringLiteral(":exitcode=66"));
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(TSAN_SCENARIOS), {scenario});
        // Also false if the child never started; on this early return the QProcess destructor
        // kills a child still running.
        QVERIFY(child.waitForFinished(TestWaits::cHangMs));
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        const bool race = errors.contains(QStringLiteral("WARNING: ThreadSanitizer: data race"));
        QVERIFY2(race == reported, qPrintable(errors));
        QVERIFY2(!errors.contains(QStringLiteral("QtSyncForTsan:")), qPrintable(errors));
        // Without a race the scenario's own status comes through, so a wrong answer (3) or an
        // unknown name (2) fails here.
        QCOMPARE(child.exitCode(), reported ? 66 : 0);
    }
};

TESSRA_TEST_MAIN(QtSyncForTsanTest)
#include "tst_qtsyncfortsan.moc"
