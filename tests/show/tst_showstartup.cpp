#include "ConsoleStartUp.h"
#include "FreshIni.h"
#include "GuiNavigator.h"
#include "HwApi.h"
#include "MainFrame.h"
#include "Paths.h"
#include "RtThread.h"
#include "ShowFiles.h"
#include "TestMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QSettings>
#include <QSignalSpy>

namespace {

void SetLastShow(const QString& path)
{
    FreshSettings ini(IniFilePath());
    ini.setValue(QStringLiteral("Show/last_show"), path);
}

} // namespace

// The console window's show loading at start-up, and the recovery cycle of
// a power failure: copy written, taken up at the next start, undone back
// to the show as saved.
class ShowStartUpTest : public QObject
{
    Q_OBJECT

    MainFrame* mFrame = nullptr;
    QStringList mBoxes;  // "title|text" of every message box
    std::function<void(const QString&)> mOnBox;  // run inside a box
    const QString mGig = ShowsPath() + QStringLiteral("gig.kvt");

private slots:
    void initTestCase()
    {
        gGuiNavigator.SetMessageResponder([this](int, const QString& title, const QString& text) {
            mBoxes << title + QLatin1Char('|') + text;
            if (mOnBox)
                mOnBox(title);
            return 2;
        });
        mFrame = new MainFrame;
    }

    void cleanupTestCase()
    {
        delete mFrame;
    }

    void init()
    {
        mBoxes.clear();
        mOnBox = nullptr;
        QDir(ShowsPath()).removeRecursively();
        QVERIFY(QDir().mkpath(ShowsPath()));
        QFile::remove(IniFilePath());
        gUndoStack.clear();
    }

    void startupShow_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("named");
        QTest::newRow("show") << true << false << true;
        QTest::newRow("only its power-fail copy") << false << true << true;
        QTest::newRow("gone") << false << false << false;
    }

    void startupShow()
    {
        QFETCH(bool, show);
        QFETCH(bool, copy);
        QFETCH(bool, named);
        if (show)
            SaveShowWithFlash(mGig, 10);
        if (copy)
            SaveShowWithFlash(mGig + ".sav", 20);
        SetLastShow(mGig);
        QCOMPARE(mFrame->GetStartupShow(), named ? mGig : QString());
    }

    // Named show whose file is gone: its power-fail copy is loaded, the show
    // keeps its name and counts as changed.
    void powerFailCopyOfANamedShow()
    {
        SaveShowWithFlash(mGig + ".sav", 20);
        Scene::StoreFlashLevel(0);
        QSignalSpy loaded(mFrame, &MainFrame::ShowLoaded);
        QVERIFY(mFrame->LoadLastShow(mGig));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(int(Scene::GetFlashLevel()), 20);
        QCOMPARE(mFrame->CurrentShowPath(true), mGig);
        QVERIFY(mFrame->CurrentShow()->IsChanged());
        QCOMPARE(mFrame->windowTitle(), QStringLiteral("Tessra - gig.kvt*"));
        // Kept until a save: a second cut before it brings the same show back.
        QVERIFY(QFile::exists(mGig + ".sav"));
        Scene::StoreFlashLevel(0);
        QVERIFY(mFrame->LoadLastShow(mFrame->GetStartupShow()));
        QCOMPARE(int(Scene::GetFlashLevel()), 20);
        QVERIFY(mFrame->CurrentShow()->IsChanged());
    }

    void unnamedCopyAtStartUp()
    {
        SaveShowWithFlash(Show::UnNamedShowPath(), 30);
        Scene::StoreFlashLevel(0);
        QVERIFY(mFrame->LoadLastShow(mFrame->GetStartupShow()));
        QCOMPARE(int(Scene::GetFlashLevel()), 30);
        QCOMPARE(mFrame->CurrentShowPath(true), QString());
        QVERIFY(mFrame->CurrentShow()->IsChanged());
        QCOMPARE(mFrame->windowTitle(), QStringLiteral("Tessra - <new show>*"));
        QVERIFY(QFile::exists(Show::UnNamedShowPath()));
        // A second cut before a save: the same show again.
        Scene::StoreFlashLevel(0);
        QVERIFY(mFrame->LoadLastShow(mFrame->GetStartupShow()));
        QCOMPARE(int(Scene::GetFlashLevel()), 30);
        // Saved under a name: the copy has served.
        QVERIFY(mFrame->CurrentShow()->SaveAs(mGig));
        QVERIFY(!QFile::exists(Show::UnNamedShowPath()));
    }

    // The last show recorded by an unnamed show's power-fail save.
    void unnamedCopyRecordedAsLastShow()
    {
        SaveShowWithFlash(Show::UnNamedShowPath(), 31);
        SetLastShow(Show::UnNamedShowPath());
        Scene::StoreFlashLevel(0);
        QVERIFY(mFrame->LoadLastShow(mFrame->GetStartupShow()));
        QCOMPARE(int(Scene::GetFlashLevel()), 31);
        QCOMPARE(mFrame->CurrentShowPath(true), QString());
        QVERIFY(mFrame->CurrentShow()->IsChanged());
        QVERIFY(QFile::exists(Show::UnNamedShowPath()));
    }

    // Undoing the recovery of a show that has no saved file would empty
    // the console: the recovered show stays, still changed.
    void recoveryWithoutSavedFileStays()
    {
        SaveShowWithFlash(Show::UnNamedShowPath(), 32);
        QVERIFY(mFrame->LoadLastShow(QString()));
        gUndoStack.undo();
        QTRY_COMPARE(mBoxes.size(), 1);
        QVERIFY(mBoxes.first().startsWith("Recovery from power failure|There is no saved show"));
        QCOMPARE(gUndoStack.index(), 1);
        QVERIFY(mFrame->CurrentShow()->IsChanged());
        QCOMPARE(int(Scene::GetFlashLevel()), 32);
    }

    // A load that waits in a message box refuses a second load from there
    // instead of deleting the show that is loading.
    void loadDuringALoadIsRefused()
    {
        SaveShowWithFlash(mGig, 50);
        bool nestedResult = true;
        mOnBox = [&](const QString& title) {
            if (title == QLatin1String("Remote Show Load"))
                nestedResult = mFrame->LoadShow(mGig);
        };
        QVERIFY(!mFrame->LoadShow(":::10.0.0.7:::SHOWS:::/gig.kvt"));
        QVERIFY(!nestedResult);
        QCOMPARE(mFrame->CurrentShowPath(true), QString());
        QVERIFY(mFrame->LoadShow(mGig));  // and loads work afterwards
        QCOMPARE(mFrame->CurrentShowPath(true), mGig);
    }

    // The whole cycle: an edit, the supply fails, the next start takes up the
    // copy, and undoing the recovery goes back to the show as saved.
    void powerFailRecoveryCycle()
    {
        SaveShowWithFlash(mGig, 40);
        QVERIFY(mFrame->LoadShow(mGig));
        QCOMPARE(int(Scene::GetFlashLevel()), 40);
        QCOMPARE(mFrame->windowTitle(), QStringLiteral("Tessra - gig.kvt"));
        Scene::StoreFlashLevel(41);
        MakeChanged();
        QCOMPARE(mFrame->windowTitle(), QStringLiteral("Tessra - gig.kvt*"));

        emit gHwApi.PowerFail();
        QVERIFY(QFile::exists(mGig + ".sav"));

        Scene::StoreFlashLevel(0);
        QVERIFY(mFrame->LoadLastShow(mFrame->GetStartupShow()));
        QCOMPARE(int(Scene::GetFlashLevel()), 41);
        QVERIFY(mFrame->CurrentShow()->IsChanged());
        QCOMPARE(gUndoStack.undoText(), QStringLiteral("Recovery from power failure"));

        QSignalSpy back(&gGuiNavigator, &GuiNavigator::GoBack);
        gUndoStack.undo();
        QTRY_COMPARE(back.count(), 1);
        QCOMPARE(int(Scene::GetFlashLevel()), 40);
        QCOMPARE(mFrame->CurrentShowPath(true), mGig);
        QVERIFY(!mFrame->CurrentShow()->IsChanged());
        QCOMPARE(mFrame->windowTitle(), QStringLiteral("Tessra - gig.kvt"));
    }

    // A power-fail copy cut short, which the load did not take, is kept
    // aside under a name of its own as the load finds it, the operator told
    // where, before any new copy is written (the power fails again, or the
    // console is asked to end with the show changed); the copies this run
    // writes replace one another as before.
    void incompletePowerFailCopyKeptAside_data()
    {
        QTest::addColumn<bool>("powerFail");
        QTest::newRow("power fails") << true;
        QTest::newRow("asked to end") << false;
    }

    void incompletePowerFailCopyKeptAside()
    {
        QFETCH(bool, powerFail);
        SaveShowWithFlash(mGig, 40);
        SaveShowWithFlash(mGig + ".sav", 41);
        const QByteArray cut = ReadAll(mGig + ".sav").left(300);
        WriteText(mGig + ".sav", cut);
        QVERIFY(mFrame->LoadShow(mGig));
        QCOMPARE(int(Scene::GetFlashLevel()), 40);
        QVERIFY(!QFile::exists(mGig + ".sav"));
        QCOMPARE(mBoxes.size(), 1);
        QVERIFY2(mBoxes.first().startsWith("Show Load|The show's power-fail copy was incomplete"),
                 qPrintable(mBoxes.first()));

        const auto saveCopy = [this, powerFail](int flash) {
            Scene::StoreFlashLevel(WORD(flash));
            MakeChanged();
            if (powerFail)
                emit gHwApi.PowerFail();
            else
                mFrame->CurrentShow()->SaveRecoveryCopy();
            FreshSettings copy(mGig + ".sav");
            QCOMPARE(copy.value("FlashLevel").toInt(), flash);
        };
        saveCopy(42);
        const QStringList aside = QDir(ShowsPath()).entryList({"gig.kvt.sav.incomplete-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(ReadAll(ShowsPath() + aside.first()), cut);
        saveCopy(43);
        QCOMPARE(QDir(ShowsPath()).entryList({"gig.kvt.sav*"}, QDir::Files), QStringList{"gig.kvt.sav"} + aside);
        mFrame->CurrentShow()->DiscardRecoveryCopy();
        gUndoStack.clear();
    }

    // The screens name a show by its file's own name, wherever it lies, and
    // keep the mark of unsaved changes.
    void displayName_data()
    {
        QTest::addColumn<QString>("fileName"); // as Show::FileName(false) gives it
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("local") << ShowsPath() + "gig.kvt" << false << "gig.kvt";
        QTest::newRow("local, changed") << ShowsPath() + "gig.kvt" << true << "gig.kvt*";
        QTest::newRow("unnamed") << "" << false << "<new show>";
        QTest::newRow("unnamed, changed") << "" << true << "<new show>*";
        QTest::newRow("another console, sub-folder") << ":::Stage:::Rehearsals/Day 1.kvt" << true << "Day 1.kvt*";
        QTest::newRow("another console, top folder") << ":::Stage:::Gala.kvt" << false << "Gala.kvt";
        QTest::newRow("another console, nested") << ":::Stage:::/Tour/Spring/Opening.kvt" << false
                                                 << "Opening.kvt";
    }

    void displayName()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, changed);
        QFETCH(QString, shown);
        QCOMPARE(MainFrame::DisplayNameOf(fileName, changed), shown);
    }

    // Versions from 901 on are engineering builds, and the splash says so.
    void splashOfAnEngineeringBuild()
    {
        const QImage normal = ConsoleStartUp::SplashPicture("3.04").toImage();
        QVERIFY(!normal.isNull());
        QCOMPARE(normal.size(), QSize(800, 480));
        QCOMPARE(ConsoleStartUp::SplashPicture("900.99").toImage(), normal);
        QVERIFY(ConsoleStartUp::SplashPicture("901.00").toImage() != normal);
    }

    // Last: it runs the console's start-up. The no-show marker on the USB
    // stick: neither the settings file nor a show is read, and the engine
    // tick stays as it was (paused from the start in a fresh console).
    void startWithTheNoShowMarker()
    {
        SaveShowWithFlash(mGig, 60);
        SetLastShow(mGig);
        QVERIFY(QDir().mkpath(QFileInfo(ConsoleStartUp::NoShowMarkerPath()).path()));
        WriteText(ConsoleStartUp::NoShowMarkerPath());
        RtThread::GetInstance()->mPaused = true;
        Scene::StoreFlashLevel(0);
        mFrame->show();
        QCOMPARE(mFrame->windowTitle(), QStringLiteral("Tessra - <new show>"));
        // The window has the keyboard focus once it shows, so that its own
        // keys (the simulator's) work without a click into it first.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(mFrame));
        QCOMPARE(int(Scene::GetFlashLevel()), 0);
        QVERIFY(RtThread::GetInstance()->mPaused);
        QCOMPARE(mFrame->CurrentShowPath(true), QString());
    }
};

TESSRA_TEST_MAIN(ShowStartUpTest)
#include "tst_showstartup.moc"
