#include "FixtureFiles.h"
#include "FreshIni.h"
#include "Paths.h"
#include "ShowFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>

// The console program itself, as an operator starts it: offscreen, in the
// test's fresh home folder, inside the suite's own network namespace. It goes
// through its whole start-up, loads the last show (or its power-fail copy),
// and ends cleanly when asked to.
class ProgramTest : public QObject
{
    Q_OBJECT

    QString mLog;

    static QString Program()
    {
        return qEnvironmentVariable("TESSRA_BINARY_DIR") + QStringLiteral("/src/main/app/tessra");
    }

    QString Log() const { return QString::fromUtf8(ReadAll(mLog)); }

    // The lines of the start-up steps, in the order they came.
    QStringList Steps() const
    {
        QStringList steps;
        for (const QString& line : Log().split(QLatin1Char('\n'))) {
            const int at = line.indexOf(QStringLiteral("[MainFrame] "));
            if (at >= 0 && line.endsWith(QStringLiteral("...")))
                steps << line.mid(at + 12);
        }
        return steps;
    }

    void Launch(QProcess& program)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(Program(), QStringList());
        QVERIFY2(program.waitForStarted(TestWaits::cHangMs), qPrintable(program.errorString()));
    }

    void Start(QProcess& program)
    {
        Launch(program);
        // A separate process: nothing to drive, so its log is watched.
        QTRY_VERIFY_WITH_TIMEOUT(Steps().contains(QStringLiteral("Initialising Live cue...")), 60000);
    }

    static QString CustomLibrary() { return DataPath() + QStringLiteral("customFixtures.db"); }

    static QStringList SetAside()
    {
        return QDir(DataPath()).entryList({QStringLiteral("customFixtures.db.damaged-*")}, QDir::Files);
    }

    // The operator's custom library (FixtureFiles::MakeCustomLibrary).
    static const int cFixtures = 200;

    static void MakeCustomLibrary()
    {
        QVERIFY(QDir().mkpath(DataPath()));
        QVERIFY(FixtureFiles::MakeCustomLibrary(CustomLibrary(), cFixtures));
    }

    // Every fixture and attribute as it was made, in a sound file, with
    // nothing set aside.
    void CheckCustomLibraryWhole()
    {
        QCOMPARE(SetAside(), QStringList());
        QVERIFY(!QFileInfo::exists(CustomLibrary() + QStringLiteral("-journal")));
        QCOMPARE(FixtureFiles::Query(CustomLibrary(), QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
        QCOMPARE(FixtureFiles::Query(CustomLibrary(),
                                     QStringLiteral("SELECT count(*), sum(model LIKE 'Par %') FROM fixtures;")),
                 QStringLiteral("%1|%1").arg(cFixtures));
        QCOMPARE(FixtureFiles::Query(CustomLibrary(), QStringLiteral("SELECT count(*) FROM attributes;")),
                 QString::number(2 * cFixtures));
        QVERIFY2(!Log().contains(QStringLiteral("set aside as")), qPrintable(Log()));
    }

    static void SetLastShow(const QString& path)
    {
        FreshSettings ini(IniFilePath());
        ini.setValue(QStringLiteral("Show/last_show"), path);
    }

    void Stop(QProcess& program)
    {
        program.terminate();
        QVERIFY(program.waitForFinished(TestWaits::cHangMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(Log().contains(QStringLiteral("[Main] valmora stopped")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(Program()).isExecutable(), qPrintable(Program()));
        mLog = QDir::tempPath() + QStringLiteral("/Tessra.log");
    }

    void init()
    {
        QFile::remove(mLog);
        QDir(DataPath()).removeRecursively();
    }

    // A fresh home folder: the whole start-up in its order, an empty show,
    // and a clean end.
    void startsInOrderAndEnds()
    {
        QProcess program;
        Start(program);
        QCOMPARE(Steps(), (QStringList{"Initialising application...", "Initialising hardware...",
                                       "Loading fixture library...", "Initialising user interface...",
                                       "Loading settings...", "Loading show ...", "Initialising Live cue..."}));
        QVERIFY(QDir(ShowsPath()).exists());
        Stop(program);
        QVERIFY(Log().contains(QStringLiteral("[MainFrame] Shutting down")));
    }

    // A run that was killed left its page file's lock with the temporary
    // file of the write it guarded, and its own temporary folder; the
    // operator's custom library was damaged. The next start removes the
    // left-overs and says how many, and keeps the library aside.
    void startUpClearsWhatKilledRunsLeft()
    {
        QProcess ended;
        ended.start(QStringLiteral("true"), QStringList());
        QVERIFY(ended.waitForStarted(TestWaits::cHangMs));
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished(TestWaits::cHangMs));
        QVERIFY(QDir().mkpath(ShowsPath()));
        WriteText(ShowsPath() + "gig.pg.lock",
                  QByteArray::number(pid) + "\ntessra\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        WriteText(ShowsPath() + "gig.pg.Ab12Cd", "half a page file");
        const QString folder = QDir::tempPath() + QStringLiteral("/tessra-files-%1-aB3dE9").arg(pid);
        QVERIFY(QDir().mkpath(folder));
        WriteText(folder + "/show.kvt", QByteArray(4096, 's'));
        WriteText(DataPath() + "customFixtures.db", "not a database");
        // Its journal and write-ahead log go with it: left beside the empty
        // library started in its place, they would be taken for that one's.
        // SQLite never plays nor deletes a journal whose first byte is zero,
        // so this one is there to be moved whatever SQLite makes of the file.
        const QByteArray journal("\0its journal", 12);
        WriteText(DataPath() + "customFixtures.db-journal", journal);
        WriteText(DataPath() + "customFixtures.db-wal", "its log");

        QProcess program;
        Start(program);
        QVERIFY(!QFileInfo::exists(ShowsPath() + "gig.pg.lock"));
        QVERIFY(!QFileInfo::exists(ShowsPath() + "gig.pg.Ab12Cd"));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY2(Log().contains(QStringLiteral("[MainFrame] Left by earlier runs and removed: 1 lock files, "
                                               "1 temporary files, 1 temporary folders")),
                 qPrintable(Log()));
        // One library set aside (the pattern also matches its companions).
        QStringList aside = QDir(DataPath()).entryList({"customFixtures.db.damaged-*"}, QDir::Files);
        const QStringList companions = aside.filter(QRegularExpression(QStringLiteral("-(journal|wal|shm)$")));
        for (const QString& companion : companions)
            aside.removeOne(companion);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(ReadAll(DataPath() + aside.first()), QByteArray("not a database"));
        QVERIFY2(companions.contains(aside.first() + "-journal"), qPrintable(companions.join(' ')));
        QCOMPARE(ReadAll(DataPath() + aside.first() + "-journal"), journal);
        QVERIFY(ReadAll(CustomLibrary() + "-journal") != journal);
        // SQLite may have done with the log as it looked at the file; what
        // is left of it went with the file.
        if (QFileInfo::exists(DataPath() + aside.first() + "-wal"))
            QCOMPARE(ReadAll(DataPath() + aside.first() + "-wal"), QByteArray("its log"));
        QVERIFY(ReadAll(DataPath() + "customFixtures.db-wal") != QByteArray("its log"));
        QVERIFY(Log().contains(QStringLiteral("[Database] Custom fixture library")));
        Stop(program);
    }

    // A custom fixture save cut off by a power cut mid-transaction (the
    // writer killed with its changes half in the file) leaves the journal
    // SQLite rolls back at the next writing open: the start keeps every
    // fixture and sets nothing aside.
    void customLibraryCutMidWriteKeptAtStart()
    {
        MakeCustomLibrary();
        QVERIFY(FixtureFiles::CutWriteMidTransaction(CustomLibrary(), cFixtures));

        QProcess program;
        Start(program);
        Stop(program);
        CheckCustomLibraryWhole();
    }

    // Another program holds the library locked as the console starts: no
    // damage. The start waits for it, says so in the log, and goes on with
    // every fixture once the lock is gone.
    void customLibraryLockedAtStartKept()
    {
        MakeCustomLibrary();
        QProcess holder;
        holder.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), CustomLibrary()});
        QVERIFY(holder.waitForStarted(TestWaits::cHangMs));
        QVERIFY(FixtureFiles::Feed(holder, "BEGIN EXCLUSIVE; UPDATE fixtures SET submitted = 0;", "locked"));

        QProcess program;
        Launch(program);
        QTRY_VERIFY_WITH_TIMEOUT(Log().contains(QStringLiteral("is in use by another program; waiting for it")), 60000);
        QVERIFY(FixtureFiles::Feed(holder, "COMMIT;", "released"));
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(TestWaits::cHangMs));
        QTRY_VERIFY_WITH_TIMEOUT(Steps().contains(QStringLiteral("Initialising Live cue...")), 60000);
        Stop(program);
        CheckCustomLibraryWhole();
        QVERIFY(!Log().contains(QStringLiteral("still in use by another program")));
    }

    // The last show is loaded at start-up; when only its power-fail copy is
    // left, that copy.
    void loadsTheLastShow_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("read");
        QTest::newRow("show") << true << "gig.kvt";
        QTest::newRow("only its power-fail copy") << false << "gig.kvt.sav";
    }

    void loadsTheLastShow()
    {
        QFETCH(bool, show);
        QFETCH(QString, read);
        QVERIFY(QDir().mkpath(ShowsPath()));
        const QString gig = ShowsPath() + QStringLiteral("gig.kvt");
        SaveShowWithFlash(show ? gig : gig + QStringLiteral(".sav"), 1234);
        SetLastShow(gig);
        QProcess program;
        Start(program);
        QVERIFY(Steps().contains(QStringLiteral("Loading show gig.kvt...")));
        QVERIFY(Log().contains(QStringLiteral("[Show] Loading ") + ShowsPath() + read + QStringLiteral(" (v12858)")));
        Stop(program);
        // Asked to end with the recovered show unsaved: it is kept again as
        // its power-fail copy, for the next start.
        if (!show)
            QVERIFY(QFile::exists(gig + QStringLiteral(".sav")));
    }

    // A last show that needs a word to the operator (cut short, empty, or
    // only its previous version left) does not stop the start-up behind the
    // splash: the console comes up, and ends when asked to while the word
    // waits.
    void startUpWithALoadWarning_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("read");
        QTest::newRow("show cut short") << "cut" << "gig.kvt";
        QTest::newRow("empty show") << "empty" << "gig.kvt";
        QTest::newRow("only its previous version") << "backup" << "gig.kvt.bak";
    }

    void startUpWithALoadWarning()
    {
        QFETCH(QString, kind);
        QFETCH(QString, read);
        QVERIFY(QDir().mkpath(ShowsPath()));
        const QString gig = ShowsPath() + QStringLiteral("gig.kvt");
        if (kind == "cut") {
            SaveShowWithFlash(gig, 1234);
            WriteText(gig, ReadAll(gig).left(200));
        } else if (kind == "empty") {
            WriteText(gig, QByteArray());
        } else {
            WriteWholeShow(gig + QStringLiteral(".bak"), 1234);
        }
        SetLastShow(gig);
        QProcess program;
        Start(program);
        QVERIFY(Log().contains(QStringLiteral("[Show] Loading ") + ShowsPath() + read));
        Stop(program);
    }
};

TESSRA_TEST_MAIN(ProgramTest)
#include "tst_program.moc"
