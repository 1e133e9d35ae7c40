#include "FileCopy.h"
#include "Paths.h"
#include "StaleFiles.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

// What killed runs of the program leave (locks of page files with the
// temporary files of their writes, copies' temporary files, the program's
// own temporary folders) goes at the next start once the process that made
// it is gone; what a running process holds stays.
class StaleFilesTest : public QObject
{
    Q_OBJECT

    QString mShows;
    QString mTemp;

    // The id of a process of this machine that has ended.
    static qint64 EndedPid()
    {
        QProcess ended;
        ended.start(QStringLiteral("true"), QStringList());
        if (!ended.waitForStarted(TestWaits::cHangMs))
            return -1;
        const qint64 pid = ended.processId();
        ended.waitForFinished(TestWaits::cHangMs);
        return pid;
    }

    static QString OwnName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

    // A lock as QLockFile writes it: pid, program, host, machine id, boot id.
    static bool WriteLock(const QString& path, qint64 pid, const QString& program,
                          const QByteArray& boot = QSysInfo::bootUniqueId())
    {
        QFile file(path);
        const QByteArray text = QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' +
                                QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                                boot + '\n';
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

    static bool Touch(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    }

private slots:
    void init()
    {
        QDir(ShowsPath()).removeRecursively();
        QVERIFY(QDir().mkpath(ShowsPath() + "sub"));
        mShows = QDir(ShowsPath()).canonicalPath();
        mTemp = QDir::tempPath() + "/leftovers";
        QDir(mTemp).removeRecursively();
        QVERIFY(QDir().mkpath(mTemp));
    }

    void cleanup() { QDir(mTemp).removeRecursively(); }

    void endedRunsLeaveNothing()
    {
        const qint64 ended = EndedPid();
        QVERIFY(ended > 0);
        const qint64 own = QCoreApplication::applicationPid();
        // Left by ended runs: a page file's lock and its write's temporary
        // file, in a sub-folder too; a lock from before the last boot; a
        // copy's temporary file; a temporary folder.
        QVERIFY(WriteLock(mShows + "/gig.pg.lock", ended, OwnName()));
        QVERIFY(Touch(mShows + "/gig.pg.Ab12Cd"));
        QVERIFY(WriteLock(mShows + "/sub/tour.pg.lock", ended, OwnName()));
        QVERIFY(WriteLock(mShows + "/old.pg.lock", own, OwnName(), "another-boot"));
        const QString endedCopy = QStringLiteral("/sub/tessra-copy-%1-Zx81Qp").arg(ended);
        QVERIFY(Touch(mShows + endedCopy));
        const QString endedFolder = mTemp + QStringLiteral("/tessra-files-%1-aB3dE9").arg(ended);
        QVERIFY(QDir().mkpath(endedFolder));
        QVERIFY(Touch(endedFolder + "/show.kvt"));
        // Not theirs to remove: a lock this process holds, one of another
        // program, the page file itself, this process's own folder and copy,
        // other names (an operator's file named like Qt's copies, a copy's
        // name without a process).
        QVERIFY(WriteLock(mShows + "/live.pg.lock", own, OwnName()));
        const QString ownCopy = QStringLiteral("/tessra-copy-%1-Qw3rTy").arg(own);
        QVERIFY(Touch(mShows + ownCopy));
        QVERIFY(Touch(mShows + "/qt_temp.ABC123"));
        QVERIFY(Touch(mShows + "/tessra-copy-Qw3rTy"));
        QVERIFY(WriteLock(mShows + "/other.pg.lock", ended, QStringLiteral("someone-else")));
        QVERIFY(Touch(mShows + "/gig.pg"));
        const QString ownFolder = mTemp + QStringLiteral("/tessra-files-%1-Qw3rTy").arg(own);
        QVERIFY(QDir().mkpath(ownFolder));
        QVERIFY(QDir().mkpath(mTemp + "/tessra-files-Qw3rTy"));

        const StaleFiles::T_Removed removed = StaleFiles::RemoveLeftovers(ShowsPath(), mTemp);
        QCOMPARE(removed.locks, 3);
        QCOMPARE(removed.files, 2);
        QCOMPARE(removed.folders, 1);
        for (const QString& gone : {QStringLiteral("/gig.pg.lock"), QStringLiteral("/gig.pg.Ab12Cd"),
                                    QStringLiteral("/sub/tour.pg.lock"), QStringLiteral("/old.pg.lock"), endedCopy})
            QVERIFY2(!QFileInfo::exists(mShows + gone), qPrintable(gone));
        QVERIFY(!QFileInfo::exists(endedFolder));
        for (const QString& kept :
             {QStringLiteral("/live.pg.lock"), QStringLiteral("/other.pg.lock"), QStringLiteral("/gig.pg"), ownCopy,
              QStringLiteral("/qt_temp.ABC123"), QStringLiteral("/tessra-copy-Qw3rTy")})
            QVERIFY2(QFileInfo::exists(mShows + kept), qPrintable(kept));
        QVERIFY(QFileInfo::exists(ownFolder));
        QVERIFY(QFileInfo::exists(mTemp + "/tessra-files-Qw3rTy"));
    }

    // A copy goes through a temporary file that carries the program's prefix
    // and process id, and leaves nothing else: never Qt's "qt_temp" name,
    // which an operator's file may have. It replaces nothing.
    void copiesNameTheirTemporaries()
    {
        const QString from = mShows + "/gig.kvt";
        const QByteArray bytes(200 * 1024, 's');
        {
            QFile file(from);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        const QString to = mShows + "/sub/gig.kvt";
        QString why;
        QVERIFY2(FileCopy::Copy(from, to, &why), qPrintable(why));
        QFile copy(to);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);
        QCOMPARE(QDir(mShows + "/sub").entryList(QDir::Files | QDir::Hidden), QStringList{"gig.kvt"});
        QVERIFY(FileCopy::TempPrefix().startsWith("tessra-"));

        QVERIFY(Touch(mShows + "/other.kvt"));
        QVERIFY(!FileCopy::Copy(from, mShows + "/other.kvt", &why));
        QCOMPARE(QFileInfo(mShows + "/other.kvt").size(), 1);
        QCOMPARE(QDir(mShows).entryList(QDir::Files | QDir::Hidden), (QStringList{"gig.kvt", "other.kvt"}));
    }

    // The program's own folder carries its process id.
    void ownTemporaryFolderNamesItsProcess()
    {
        const QString folder = QFileInfo(PrivateTempFolder()).fileName();
        QVERIFY2(folder.startsWith(StaleFiles::TempFolderPrefix() +
                                   QString::number(QCoreApplication::applicationPid()) + "-"),
                 qPrintable(folder));
        QVERIFY(StaleFiles::IsProgramRunning(QCoreApplication::applicationPid()));
        QVERIFY(!StaleFiles::IsProgramRunning(EndedPid()));
        QVERIFY(!StaleFiles::IsProgramRunning(1));
    }
};

TESSRA_TEST_MAIN(StaleFilesTest)
#include "tst_stalefiles.moc"
