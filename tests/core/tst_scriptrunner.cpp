/*
 * Runs short bash scripts through RunScript and checks what comes back, the exit code, and what
 * stays behind, the script file in the process's private temporary folder. Each test picks a file
 * name, and most then look that file or its effects up again by path. The unwritable case works by
 * changing TMPDIR for the whole process, so it has to put the old value back.
 */
#include "Paths.h"
#include "ScriptRunner.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class ScriptRunnerTest : public QObject
{
    Q_OBJECT

private slots:
    void writesAnExecutableBashScriptAndReturnsItsExitCode()
    {
        const QString marker = QDir::tempPath() + "/ran";
        // The quotes keep a path with blanks one word. An exit code of 7 can only come from the
        // last line, since a successful touch gives 0.
        const QString lines = "touch '" + marker + "'\nexit 7\n";
        QCOMPARE(RunScript(lines, "tessra_script.sh"), 7);
        QVERIFY(QFile::exists(marker));

        const QString path = PrivateTempFilePath("tessra_script.sh");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> fileLines = file.readAll().split('\n');
        QCOMPARE(fileLines.value(0), QByteArray("#!/bin/bash"));
        QCOMPARE(fileLines.value(1), QByteArray());
        QCOMPARE(fileLines.value(2), ("touch '" + marker + "'").toLatin1());
        const QFile::Permissions expected = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther;
        // On Unix the User flags tell what the current user may do, so they are masked out and
        // only owner, group and other are compared: 0755.
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), expected);
    }

    void secondRunReplacesTheScript()
    {
        QCOMPARE(RunScript("exit 0\n", "twice.sh"), 0);
        QCOMPARE(RunScript("exit 3\n", "twice.sh"), 3);
        QFile file(PrivateTempFilePath("twice.sh"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("#!/bin/bash\n\nexit 3\n"));
        // The pattern also matches names with something appended, so a leftover beside the script
        // would make the count 2.
        QCOMPARE(QDir(PrivateTempFolder()).entryList({"twice.sh*"}, QDir::Files).size(), 1);
    }

    // Scripts live in the process's own folder: whatever another user or an
    // earlier run left under the same name in the shared temporary folder
    // neither stops the script nor takes its place.
    void foreignFileInTheSharedFolderIsNoObstacle()
    {
        const QString shared = QDir::tempPath() + "/tessra_script.sh";
        QVERIFY(QDir().mkpath(shared)); // can be neither removed nor replaced by a file
        QCOMPARE(RunScript("exit 4\n", "tessra_script.sh"), 4);
        QVERIFY(QFileInfo(shared).isDir());
        const QString own = PrivateTempFolder();
        // The slash keeps a sibling folder whose name merely begins the same from passing as
        // inside.
        QVERIFY(own.startsWith(QDir::tempPath() + "/"));
        QCOMPARE(QFileInfo(own).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                 QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        QVERIFY(QFileInfo::exists(own + "/tessra_script.sh"));
        QDir(shared).removeRecursively();
    }

    void unwritableFolderRunsNothing()
    {
        const QByteArray old = qgetenv("TMPDIR");
        const QString missing = QDir::tempPath() + "/no/such/folder";
        qputenv("TMPDIR", missing.toLocal8Bit());
        // The marker lies in the old folder, which can be written: in the missing one touch would
        // fail anyway and prove nothing.
        const QString marker = QString::fromLocal8Bit(old) + "/must-not-exist";
        const int result = RunScript("touch '" + marker + "'\n", "tessra_script.sh");
        // Restored before the checks, because a failed QCOMPARE returns at once and would leave
        // later tests with the missing folder.
        qputenv("TMPDIR", old);
        QCOMPARE(result, cScriptNotWritten);
        QVERIFY(!QFile::exists(marker));
    }

    void failingCommandDoesNotStopTheScript()
    {
        // A shell that stopped at the first failure would return 1, the result of false, instead
        // of 5.
        QCOMPARE(RunScript("false\nexit 5\n", "keeps_going.sh"), 5);
    }
};

TESSRA_TEST_MAIN(ScriptRunnerTest)
#include "tst_scriptrunner.moc"
