/*
 * Tests the sorting of Qt's connection warnings at two levels. One table hands message texts
 * straight to the classifier and compares its verdict. The other starts the probe program as a
 * child process, one probe function per row, and judges it by exit code and merged output. The
 * child process is needed because a probe that works as intended fails its own test run, which
 * must not fail this one.
 */
#include "ConnectionWarnings.h"
#include "TestMain.h"

#include <QProcess>

// The shared test main turns Qt's warnings about connections that cannot
// work into failures: the probe program makes one per test function.
class ConnectionWarningsTest : public QObject
{
    Q_OBJECT

private slots:
    void messages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("broken");
        QTest::newRow("no such signal") << "QObject::connect: No such signal Probe::Missing()" << true;
        QTest::newRow("no such slot") << "QObject::connect: No such slot Probe::Missing()" << true;
        QTest::newRow("cannot queue")
            << "QObject::connect: Cannot queue arguments of type 'T_Unregistered'\n(Make sure 'T_Unregistered' is "
               "registered using qRegisterMetaType().)"
            << true;
        // Shares the "QObject::connect:" prefix with the rows above but must give false, so the
        // prefix alone cannot decide.
        QTest::newRow("other warning") << "QObject::connect: invalid nullptr parameter" << false;
        QTest::newRow("unrelated") << "QFile::remove: Empty or null file name" << false;
    }

    void messages()
    {
        QFETCH(QString, message);
        QFETCH(bool, broken);
        QCOMPARE(ConnectionWarnings::IsBrokenConnection(message), broken);
    }

    void probeFails_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no such signal") << "noSuchSignal" << true << "No such signal";
        QTest::newRow("no such slot") << "noSuchSlot" << true << "No such slot";
        QTest::newRow("cannot queue") << "cannotQueueArguments" << true << "Cannot queue arguments";
        QTest::newRow("another thread") << "fromAnotherThread" << true << "connection(s) that cannot work";
        QTest::newRow("sound connection") << "sound" << false << "";
    }

    void probeFails()
    {
        QFETCH(QString, function);
        QFETCH(bool, fails);
        QFETCH(QString, expected);

        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        // Qt Test runs just the functions named on the command line, so each row's exit code
        // belongs to one connection.
        probe.start(QStringLiteral(CONNECTION_PROBE), {function});
        QVERIFY(probe.waitForFinished(60000));
        const QString output = QString::fromUtf8(probe.readAll());
        // Checked before the exit code, so that a crashed probe is not taken for the expected
        // failure.
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QVERIFY2((probe.exitCode() != 0) == fails, qPrintable(output));
        if (fails)
            QVERIFY2(output.contains(expected), qPrintable(output));
        // The row for the other thread is matched by its summary text alone; the others must also
        // name the failing function.
        if (fails && function != "fromAnotherThread")
            QVERIFY2(output.contains("FAIL!  : ConnectionProbe::" + function), qPrintable(output));
    }
};

TESSRA_TEST_MAIN(ConnectionWarningsTest)
#include "tst_connectionwarnings.moc"
