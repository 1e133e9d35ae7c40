#include "ConnectionWarnings.h"
#include "ConsoleStartUp.h"
#include "CustomFxt.h"
#include "FinalOutput.h"
#include "FixtureFiles.h"
#include "FixtureLibrary.h"
#include "FreshIni.h"
#include "GuiNavigator.h"
#include "LineReader.h"
#include "MainFrame.h"
#include "Paths.h"
#include "RtThread.h"
#include "ServiceWiring.h"
#include "Show.h"
#include "TestSandbox.h"
#include "UnexpectedPrompts.h"
#include "VirtKbd.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QtTest>

// What the console survives as it starts: one table through the real
// start-up (ConsoleStartUp, run by the window's first show), over the last
// show (whole, missing, unreadable part-way, damaged), the custom fixture
// library (sound, a hot journal left by a cut write, locked by another
// program for a while or for ever, damaged) and whether the show patches a
// custom fixture. Every row ends with a console that runs: the start-up ends
// within its bound, the engine ticks with the show's look (or an empty
// show's) on the output, no box opened before the start-up ended and each
// word came after it, and no fixture or patch is lost.
//
// The start-up runs once per process, so each row starts this program again
// as the console (RunConsole, with "--console"); the row's files are made
// here, the console reports what it saw in a results file, and this side
// holds the library's lock where the row asks for one.
namespace
{
const char* const cConsoleArg = "--console";

// The main library's fixture on channel 1 and the custom one on channel 2:
// Intensity, then Pan, which the output carries at the centre (127) from the
// moment the fixture is patched.
const int cMainStart = 10;
const int cCustomStart = 100;
const char cCentre = char(0x7f);

// Waits of the library check, short so that "for ever" is soon over.
const int cShortBusyMs = 100;
const int cShortWaitMs = 600;
// "For a while": the other program lets go as soon as the start-up says it
// waits, long before this wait would end.
const int cLongWaitMs = 60000;
// The start-up itself, beyond the library's waits: far below what a wait
// of its own per library statement (five seconds) would add.
const int cStartUpMs = 4000;

QString IniLine(const QString& key, const QVariant& value)
{
    return key + QLatin1Char('=') + value.toString() + QLatin1Char('\n');
}

// A show file as this build writes one: the patch (and the copy of its
// custom type) and the end marker that makes it whole.
QByteArray ShowText(bool custom)
{
    QString text = QStringLiteral("[General]\n") + IniLine("Version", "v12858") + IniLine("FlashLevel", 65535) +
                   IniLine("FadeTime", 2000) + QLatin1Char('\n');
    if (custom) {
        text += QStringLiteral("[CustomFixtures]\n") + IniLine("NumCustomFixtures", 1) + IniLine("Cf0_Vendor", "Own") +
                IniLine("Cf0_Model", "Par 3") + IniLine("Cf0_AttribCount", 2);
        const QStringList names = {"Intensity", "Pan"};
        for (int j = 0; j < names.size(); ++j) {
            const QString att = QStringLiteral("Cf0_Att%1_").arg(j);
            text += IniLine(att + "Name", names.at(j)) + IniLine(att + "ChanNum", j + 1) +
                    IniLine(att + "FineChan", 65535) + IniLine(att + "HomeVal", 0) + IniLine(att + "Value", 0) +
                    IniLine(att + "Min", -1) + IniLine(att + "Max", -1) + IniLine(att + "IsSnap", "true") +
                    IniLine(att + "IsVirtuI", "false");
        }
        text += QLatin1Char('\n');
    }
    text += QStringLiteral("[Patch]\n") + IniLine("NumPatchItems", custom ? 2 : 1) + IniLine("Item0_Make", "Acme") +
            IniLine("Item0_Model", "Mover") + IniLine("Item0_Channel", 0) + IniLine("Item0_StartDmx", cMainStart) +
            IniLine("Item0_EndDmx", cMainStart + 1) + IniLine("Item0_Multi", QStringLiteral("%1,").arg(cMainStart));
    if (custom)
        text += IniLine("Item1_Make", "Own") + IniLine("Item1_Model", "Par 3") + IniLine("Item1_Channel", 1) +
                IniLine("Item1_StartDmx", cCustomStart) + IniLine("Item1_EndDmx", cCustomStart + 1) +
                IniLine("Item1_Multi", QStringLiteral("%1,").arg(cCustomStart));
    text += QStringLiteral("\n[ZZ_FileEnd]\nSize=");
    const QByteArray body = text.toUtf8();
    const qint64 size = Show::EndMarkerSize(body.size() + 2);
    return body + QByteArray::number(size) + "\n";
}

// --- The console side -------------------------------------------------------

// Runs the start-up as the console does, then reports: its time, the boxes
// and when they came, whether the engine ticks and what it sends, the patch,
// and the show as a save writes it now.
int RunConsole(int argc, char* argv[])
{
    QThread::currentThread()->setObjectName(QStringLiteral("MainThread"));
    RegisterSharedMetaTypes();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = args.indexOf(QLatin1String(cConsoleArg));
    if (at < 0 || args.size() < at + 6)
        return 2;
    QSettings results(args.at(at + 1), QSettings::IniFormat);
    FixtureLibrary::SetProgramFolder(args.at(at + 2));
    if (args.at(at + 3) == QLatin1String("unreadable"))
        LineReader::InjectReadErrorForTest(QStringLiteral("/gig.kvt"), 200);
    CustomFxt::T_StartWaits waits;
    waits.busyMs = args.at(at + 4).toInt();
    waits.waitMs = args.at(at + 5).toInt();
    CustomFxt::SetStartWaits(waits);

    VirtKbd keyboard;
    WireProgram();
    bool started = false;
    QStringList boxes;
    gGuiNavigator.SetMessageResponder([&](int, const QString& title, const QString& text) {
        boxes << (started ? QStringLiteral("after|") : QStringLiteral("before|")) + title + QLatin1Char('|') + text;
        return int(eMsgCancel);
    });

    auto* frame = new MainFrame;
    QElapsedTimer clock;
    clock.start();
    frame->show();
    results.setValue("startUpMs", clock.elapsed());
    started = true;
    // What waited for the start-up's end comes from the event loop.
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();

    RtThread* engine = RtThread::GetInstance();
    results.setValue("paused", bool(engine->mPaused));
    const quint32 before = engine->mTickCount;
    QElapsedTimer hang;
    hang.start();
    // Within the bound this side waits for the whole run. A quiet engine
    // rests between ticks, and a wake finds it resting only once it has
    // gone to rest: woken on every turn, it ticks unless it is paused.
    while (engine->mTickCount < before + 3 && hang.elapsed() < TestWaits::cHangMs / 4) {
        engine->Wake();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    results.setValue("ticked", engine->mTickCount >= before + 3);
    const QByteArray dmx = FinalOutput::GetInstance()->GetDmx();
    const auto slot = [&dmx](int at) { return at < dmx.size() ? int(quint8(dmx.at(at))) : -1; };
    results.setValue("mainPan", slot(cMainStart + 1));
    results.setValue("customPan", slot(cCustomStart + 1));
    results.setValue("boxes", boxes);
    results.setValue("title", frame->windowTitle());

    QString saved = QDir::tempPath() + QStringLiteral("/saved.kvt");
    QFile::remove(saved);
    results.setValue("saved", frame->CurrentShow() && frame->CurrentShow()->Save(saved));
    results.sync();
    delete frame;
    return 0;
}

} // namespace

class StartUpTableTest : public QObject
{
    Q_OBJECT

    const QString mGig = ShowsPath() + QStringLiteral("gig.kvt");
    QString mProgramFolder;

    static QString CustomLibrary() { return DataPath() + QStringLiteral("customFixtures.db"); }
    static QString Log() { return QString::fromUtf8(FixtureFiles::ReadAll(QDir::tempPath() + "/Tessra.log")); }

    // The operator's custom library (FixtureFiles::MakeCustomLibrary).
    static const int cFixtures = 200;

    static void MakeCustomLibrary()
    {
        QVERIFY(QDir().mkpath(DataPath()));
        QVERIFY(FixtureFiles::MakeCustomLibrary(CustomLibrary(), cFixtures));
    }

    static QString CountFixtures()
    {
        return FixtureFiles::Query(CustomLibrary(), QStringLiteral("SELECT count(*) FROM fixtures;"));
    }



private slots:
    void initTestCase()
    {
        mProgramFolder = QDir::tempPath() + QStringLiteral("/program");
        QVERIFY(QDir().mkpath(mProgramFolder));
        QVERIFY(FixtureFiles::MakeLibrary(
            mProgramFolder + QStringLiteral("/fixtures.db"),
            QStringLiteral("INSERT INTO version VALUES('test');\n"
                           "INSERT INTO fixtures VALUES(1,'Acme','Mover');\n"
                           "INSERT INTO attributes (parent_id,name,channel,fine_chan,home,minval,maxval,virt_i) "
                           "VALUES(1,'Intensity',1,-1,0,0,255,0),(1,'Pan',2,-1,0,0,255,0);\n")));
    }

    void init()
    {
        QDir(QDir::homePath() + QStringLiteral("/TESSRA")).removeRecursively();
        QFile::remove(QDir::tempPath() + "/Tessra.log");
        QVERIFY(QDir().mkpath(ShowsPath()));
    }

    void startUpTable_data()
    {
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("custom");
        for (const char* show : {"whole", "missing", "unreadable", "damaged"}) {
            for (const char* library : {"sound", "hot journal", "locked a while", "locked for ever", "damaged"}) {
                for (const bool custom : {true, false}) {
                    QTest::addRow("show %s, library %s, %s", show, library,
                                  custom ? "custom fixture" : "no custom fixture")
                        << show << library << custom;
                }
            }
        }
    }

    void startUpTable()
    {
        QFETCH(QString, show);
        QFETCH(QString, library);
        QFETCH(bool, custom);

        // The last show, as the row has it.
        const QByteArray whole = ShowText(custom);
        if (show == "whole" || show == "unreadable") {
            FixtureFiles::WriteAll(mGig, whole);
        } else if (show == "damaged") {
            // The end of the file overwritten with junk: no end marker, a
            // broken last line.
            FixtureFiles::WriteAll(mGig, whole.left(whole.indexOf("[ZZ_FileEnd]")) + QByteArray("\x01\xfe[Zq\x00\xff=", 9));
        }
        {
            FreshSettings ini(IniFilePath());
            ini.setValue(QStringLiteral("Show/last_show"), mGig);
        }
        const QByteArray gigBytes = FixtureFiles::ReadAll(mGig);

        // The custom library, as the row has it.
        int waitMs = cShortWaitMs;
        QProcess holder;
        if (library == "damaged") {
            QVERIFY(QDir().mkpath(DataPath()));
            QVERIFY(FixtureFiles::WriteAll(CustomLibrary(), "not a database"));
        } else {
            MakeCustomLibrary();
        }
        if (library == "hot journal")
            QVERIFY(FixtureFiles::CutWriteMidTransaction(CustomLibrary(), cFixtures));
        if (library.startsWith("locked")) {
            if (library == "locked a while")
                waitMs = cLongWaitMs;
            holder.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), CustomLibrary()});
            QVERIFY(holder.waitForStarted(TestWaits::cHangMs));
            QVERIFY(FixtureFiles::Feed(holder, "BEGIN EXCLUSIVE; UPDATE fixtures SET submitted = 0;", "locked"));
        }

        // The console starts.
        const QString resultsPath = QDir::tempPath() + QStringLiteral("/results.ini");
        QFile::remove(resultsPath);
        QProcess console;
        console.setProcessChannelMode(QProcess::ForwardedChannels);
        console.start(QCoreApplication::applicationFilePath(),
                      {QLatin1String(cConsoleArg), resultsPath, mProgramFolder,
                       show == "unreadable" ? "unreadable" : "readable", QString::number(cShortBusyMs),
                       QString::number(waitMs)});
        QVERIFY(console.waitForStarted(TestWaits::cHangMs));
        if (library == "locked a while") {
            QTRY_VERIFY(Log().contains(QStringLiteral("is in use by another program; waiting for it")) ||
                        console.state() != QProcess::Running);
            QVERIFY(FixtureFiles::Feed(holder, "COMMIT;", "released"));
        }
        QVERIFY(console.waitForFinished(TestWaits::cHangMs));
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QCOMPARE(console.exitCode(), 0);
        if (holder.state() == QProcess::Running) {
            QVERIFY(FixtureFiles::Feed(holder, "COMMIT;", "released"));
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(TestWaits::cHangMs));
        }
        FreshSettings results(resultsPath);

        // The start-up ended within its bound.
        const int bound = cStartUpMs + (library == "locked for ever" ? cShortBusyMs + cShortWaitMs : 0) +
                          (library == "locked a while" ? cShortBusyMs + 2000 : 0);
        QVERIFY2(results.value("startUpMs", -1).toInt() >= 0, qPrintable(Log()));
        QVERIFY2(results.value("startUpMs").toInt() <= bound,
                 qPrintable(QStringLiteral("%1 ms, bound %2 ms").arg(results.value("startUpMs").toInt()).arg(bound)));

        // No box before the start-up ended.
        const QStringList boxes = results.value("boxes").toStringList();
        for (const QString& box : boxes)
            QVERIFY2(box.startsWith("after|"), qPrintable(box));

        // The engine ticks, with the show's look on the output (an empty
        // show's when the show could not be had).
        const bool showLoaded = show == "whole" || show == "damaged";
        QCOMPARE(results.value("paused").toBool(), false);
        QVERIFY(results.value("ticked").toBool());
        QCOMPARE(results.value("mainPan").toInt(), showLoaded ? int(quint8(cCentre)) : 0);
        QCOMPARE(results.value("customPan").toInt(), showLoaded && custom ? int(quint8(cCentre)) : 0);

        // Each word after the start-up, once.
        QStringList titles;
        for (const QString& box : boxes)
            titles << box.section(QLatin1Char('|'), 1, 1);
        QStringList expected;
        if (library == "damaged" || library == "locked for ever")
            expected << "Custom Fixtures";
        if (show == "unreadable")
            expected << "Show Error";
        if (show == "damaged")
            expected << "Show Load";
        QCOMPARE(titles, expected);
        for (const QString& box : boxes) {
            if (box.contains("|Show Error|"))
                QVERIFY2(box.contains("could not be read") && box.contains("started with a new show") &&
                             !box.contains("show on stage stays"),
                         qPrintable(box));
            if (box.contains("|Custom Fixtures|") && library == "locked for ever")
                QVERIFY2(box.contains("patched from the copy the show carries") && !box.contains("are missing"),
                         qPrintable(box));
        }

        // Nothing lost: the show as a save writes it now has every channel
        // and its custom type; the unread show is as it was and still the
        // one to start with; the custom library keeps every fixture.
        QVERIFY(results.value("saved").toBool());
        FreshSettings saved(QDir::tempPath() + QStringLiteral("/saved.kvt"));
        QCOMPARE(saved.value("Patch/NumPatchItems").toInt(), showLoaded ? (custom ? 2 : 1) : 0);
        if (showLoaded && custom) {
            QCOMPARE(saved.value("Patch/Item1_Model").toString(), QStringLiteral("Par 3"));
            QCOMPARE(saved.value("CustomFixtures/NumCustomFixtures").toInt(), 1);
            QCOMPARE(saved.value("CustomFixtures/Cf0_Model").toString(), QStringLiteral("Par 3"));
            QCOMPARE(saved.value("CustomFixtures/Cf0_AttribCount").toInt(), 2);
            QCOMPARE(saved.value("CustomFixtures/Cf0_Att1_Name").toString(), QStringLiteral("Pan"));
        }
        QCOMPARE(FixtureFiles::ReadAll(mGig), gigBytes);
        if (show != "missing")
            QCOMPARE(FreshSettings(IniFilePath()).value("Show/last_show").toString(), mGig);
        if (library == "damaged") {
            const QStringList aside = QDir(DataPath()).entryList({"customFixtures.db.damaged-*"}, QDir::Files);
            QCOMPARE(aside.size(), 1);
            QCOMPARE(FixtureFiles::ReadAll(DataPath() + aside.first()), QByteArray("not a database"));
            QCOMPARE(CountFixtures(), QString::number(showLoaded && custom ? 1 : 0));
        } else {
            QCOMPARE(CountFixtures(), QString::number(cFixtures));
            QCOMPARE(FixtureFiles::Query(CustomLibrary(), QStringLiteral("PRAGMA integrity_check;")),
                     QStringLiteral("ok"));
        }
    }
};

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], cConsoleArg) == 0)
            return RunConsole(argc, argv);
    }
    TestSandbox sandbox;
    int result = 0;
    {
        QApplication app(argc, argv);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        StartUpTableTest test;
        QTEST_SET_MAIN_SOURCE_PATH
        QTest::qInit(&test, argc, argv);
        ConnectionWarnings::Install();
        UnexpectedPrompts::Install();
        result = QTest::qRun();
        QTest::qCleanup();
    }
    return ConnectionWarnings::Failed(result);
}

#include "tst_startuptable.moc"
