#include "Paths.h"
#include "ShowFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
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

    void Start(QProcess& program)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(Program(), QStringList());
        QVERIFY2(program.waitForStarted(TestWaits::cHangMs), qPrintable(program.errorString()));
        // A separate process: nothing to drive, so its log is watched.
        QTRY_VERIFY_WITH_TIMEOUT(Steps().contains(QStringLiteral("Initialising Live cue...")), 60000);
    }

    static void SetLastShow(const QString& path)
    {
        QSettings ini(IniFilePath(), QSettings::IniFormat);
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

        QProcess program;
        Start(program);
        QVERIFY(!QFileInfo::exists(ShowsPath() + "gig.pg.lock"));
        QVERIFY(!QFileInfo::exists(ShowsPath() + "gig.pg.Ab12Cd"));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY2(Log().contains(QStringLiteral("[MainFrame] Left by earlier runs and removed: 1 lock files, "
                                               "1 temporary files, 1 temporary folders")),
                 qPrintable(Log()));
        QCOMPARE(QDir(DataPath()).entryList({"customFixtures.db.damaged-*"}, QDir::Files).size(), 1);
        QVERIFY(Log().contains(QStringLiteral("[Database] Custom fixture library")));
        Stop(program);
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
