/*
 * Runs the built console program as a separate process and follows it through the log file it
 * writes. The first test starts it, waits for its first log lines and asks it to end; the second
 * gives it an X server of its own and takes that away. Program and test have to agree on the
 * temporary folder, since the log is how the test sees how far the start-up has come. Without the
 * built program, or without Xvfb for the second test, the test is skipped.
 */
#include "HostJournal.h"
#include "LogMsg.h"
#include "Paths.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

// Starts the real console program in the sandbox and checks that it comes up.
class ProgramStartTest : public QObject
{
    Q_OBJECT

private slots:
    void startsCreatesTheShowsFolderAndLogs()
    {
        const QString program = qEnvironmentVariable("TESSRA_BINARY_DIR") + "/src/main/app/tessra";
        if (!QFile::exists(program))
            QSKIP("console program not built");
        // If the folder were there already, finding it after the start would prove nothing.
        QVERIFY(!QDir(ShowsPath()).exists());

        QProcess console;
        console.setProcessChannelMode(QProcess::MergedChannels);
        console.start(program, QStringList());
        QVERIFY(console.waitForStarted(TestWaits::cHangMs));
        // A log that does not exist yet has size 0, so this also waits for the file to appear.
        QTRY_VERIFY(QFile(LogFilePath()).size() > 0);
        QTRY_VERIFY(ReadLog().contains("[Main] valmora starting"));
        QVERIFY(QDir(ShowsPath()).exists());
        QCOMPARE(console.state(), QProcess::Running);

        // On Unix this sends SIGTERM, and the console has to end by itself within the time
        // allowed.
        console.terminate();
        QVERIFY(console.waitForFinished(TestWaits::cHangMs));
    }

    // Qt ends a program whose X display goes away through exit(), with every
    // thread still running: the console must still end, not hang.
    void endsWhenItsDisplayGoes()
    {
        const QString program = qEnvironmentVariable("TESSRA_BINARY_DIR") + "/src/main/app/tessra";
        if (!QFile::exists(program))
            QSKIP("console program not built");
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("no Xvfb");
        // The start-up and shutdown lines looked for below must come from this run, not from a log
        // left by the test before.
        QFile::remove(LogFilePath());

        // The server picks a free display and names it on its standard output.
        QProcess server;
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("800x480x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(server.waitForStarted(TestWaits::cHangMs));
        // Waits for a complete line, so that a number of several digits is not read half; "99" and
        // its newline then become ":99".
        QTRY_VERIFY(server.canReadLine());
        const QString display = QLatin1Char(':') + QString::fromLatin1(server.readLine()).trimmed();

        QProcess console;
        console.setProcessChannelMode(QProcess::MergedChannels);
        // Starts from the test's own environment, so that the console inherits its folders; just
        // the display settings are replaced.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        // The console has to depend on the X server, or killing the server would not touch it.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        console.setProcessEnvironment(environment);
        console.start(program, QStringList());
        QVERIFY(console.waitForStarted(TestWaits::cHangMs));
        // The last step of the start-up: the board threads wait for boards.
        QTRY_VERIFY(ReadLog().contains("Initialising Live cue"));
        QCOMPARE(console.state(), QProcess::Running);

        server.kill();
        QVERIFY(server.waitForFinished(TestWaits::cHangMs));
        // The result is kept rather than checked at once, so that a console that hangs is killed
        // first and the end of its output can be shown with the failure.
        const bool ended = console.waitForFinished(TestWaits::cHangMs);
        if (!ended)
            console.kill();
        QVERIFY2(ended, console.readAll().right(2000).constData());
        QVERIFY(ReadLog().contains("[MainFrame] Shutting down"));
    }

private:
    static QByteArray ReadLog()
    {
        QFile log(LogFilePath());
        // A log that cannot be opened reads as empty, so the waiting checks simply try again.
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
};

TESSRA_TEST_MAIN(ProgramStartTest)
#include "tst_programstart.moc"
