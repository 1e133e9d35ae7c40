#include "HostJournal.h"
#include "LogMsg.h"
#include "Paths.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>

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
        QVERIFY(!QDir(ShowsPath()).exists());

        QProcess console;
        console.setProcessChannelMode(QProcess::MergedChannels);
        console.start(program, QStringList());
        QVERIFY(console.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile(LogFilePath()).size() > 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(ReadLog().contains("[Main] valmora starting"), 20000);
        QVERIFY(QDir(ShowsPath()).exists());
        QCOMPARE(console.state(), QProcess::Running);

        console.terminate();
        QVERIFY(console.waitForFinished(10000));
    }

private:
    static QByteArray ReadLog()
    {
        QFile log(LogFilePath());
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
};

TESSRA_TEST_MAIN(ProgramStartTest)
#include "tst_programstart.moc"
