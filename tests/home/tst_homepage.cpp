#include "FinalOutput.h"
#include "FixtureLibrary.h"
#include "HomeTestRig.h"
#include "HwApi.h"
#include "LinkProtocol.h"
#include "OrvDevice.h"
#include "OrvScrollText.h"
#include "PaintCounter.h"
#include "RtThread.h"
#include "ShowSeam.h"
#include "TestMain.h"
#include "WingCtrl.h"

#include <QDir>
#include <QSettings>

#include <atomic>
#include <thread>

// The Home page in the console's page manager: the tiles it shows, the title
// line, the hint line and the playback slots, the wings' VIEW keys, wings
// arriving and leaving, and the fixture-database check.
class HomePageTest : public QObject
{
    Q_OBJECT

    LiveWidget* Tile(int n) const { return t.mHome->Tiles().at(n); }
    QString Hint() const { return t.Label("lblMemoryHint")->isVisibleTo(t.mHome) ? t.Label("lblMemoryHint")->text() : QString(); }

    static void PatchDimmers(const QList<int>& channels)
    {
        int slot = 0;
        for (int ch : channels)
            QVERIFY(EngineRigPatch(ch, slot++));
    }
    static bool EngineRigPatch(int ch, int slot);

    // A wing comes, as the wing controller reports it.
    static void WingOn(int w)
    {
        WingCtrlTest::SetConnected(w, true);
        emit WingCtrl::GetInstance()->WingOn(BYTE(w));
    }

    bool AllSlotsHidden() const
    {
        for (MemoryWidget* slot : t.mHome->Slots()) {
            if (slot->isVisibleTo(t.mHome))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        sRig = &t;
        t.Start();
    }
    void cleanupTestCase() { t.Stop(); }
    void init() { t.Reset(); }

    // The page's form as the operator first sees it, and with an override
    // text in the hint line.
    void form()
    {
        FormGeometry::Verify(t.mHome, HomeTestRig::cScreen);
        QVERIFY(FinalOutput::GetInstance()->SetArtNetData(0, QByteArray(512, '\x10')));
        QVERIFY(t.mRig->Patch(0, EngineRig::eDimmer, 0));
        t.Refresh();
        QVERIFY(!Hint().isEmpty());
        FormGeometry::Verify(t.mHome, HomeTestRig::cScreen);
    }

    // Tiles of unpatched channels stay hidden; a wing's tiles show once the
    // title has shown the wing, blink while it is lost, go when it is given up.
    void tileVisibility()
    {
        PatchDimmers({0, 5, 30, 40});
        t.Refresh(HomeDlg::cVisibilityRefreshes);
        QVERIFY(Tile(0)->isVisibleTo(t.mHome));
        QVERIFY(Tile(5)->isVisibleTo(t.mHome));
        QVERIFY(!Tile(1)->isVisibleTo(t.mHome));
        QVERIFY(!Tile(30)->isVisibleTo(t.mHome)); // wing 1 off
        QVERIFY(!Tile(40)->isVisibleTo(t.mHome));

        WingOn(0);
        t.Refresh(HomeDlg::cVisibilityRefreshes);
        QVERIFY(Tile(30)->isVisibleTo(t.mHome));
        QVERIFY(!Tile(31)->isVisibleTo(t.mHome)); // not patched
        QVERIFY(!Tile(40)->isVisibleTo(t.mHome));

        // Lost: 8 refreshes (320 ms) on, 8 off, until it is given up.
        emit WingCtrl::GetInstance()->WingLeaving(0);
        QList<bool> shown;
        for (int i = 0; i < 5 * HomeDlg::cVisibilityRefreshes; ++i) {
            t.Refresh();
            shown.append(Tile(30)->isVisibleTo(t.mHome));
        }
        int first = 1; // the first change of the blink
        while (first < shown.size() && shown.at(first) == shown.at(first - 1))
            ++first;
        QVERIFY(first <= 2 * HomeDlg::cVisibilityRefreshes);
        for (int i = first + 1; i < shown.size(); ++i) {
            const bool changes = (i - first) % HomeDlg::cVisibilityRefreshes == 0;
            QCOMPARE(shown.at(i) != shown.at(i - 1), changes);
        }
        QVERIFY(Tile(0)->isVisibleTo(t.mHome)); // the console's do not blink

        WingCtrlTest::SetConnected(0, false);
        emit WingCtrl::GetInstance()->WingOff(0);
        QVERIFY(!Tile(30)->isVisibleTo(t.mHome)); // at once
        t.Refresh(HomeDlg::cVisibilityRefreshes);
        QVERIFY(!Tile(30)->isVisibleTo(t.mHome));
    }

    // "No fixtures" after a show load and when the page comes back, not at
    // the page's very first show.
    void noFixturesHint()
    {
        QLabel* label = t.Label("lblNoFixtures");
        label->hide();
        gGuiState.HomeFirstShow = true;
        HomeTestRig::Goto(eAppsPage);
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        QVERIFY(!gGuiState.HomeFirstShow);
        QVERIFY(label->isHidden()); // the first show leaves it to the load
        t.mDbCheck->Stop();

        QSettings show(QDir::temp().filePath(QStringLiteral("nofixtures.kvt")), QSettings::IniFormat);
        t.mHome->LoadSettings(show);
        QVERIFY(!label->isHidden());
        QVERIFY(t.mRig->Patch(3, EngineRig::eDimmer, 0));
        t.mHome->LoadSettings(show);
        QVERIFY(label->isHidden());
        t.mRig->Reset();
        HomeTestRig::Goto(eAppsPage);
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        QVERIFY(!label->isHidden());
        FormGeometry::Verify(t.mHome, HomeTestRig::cScreen);
    }

    // The hint line: no playback on an empty page, no memory at all, nothing
    // in record mode or without a patch.
    void hints()
    {
        t.Refresh();
        QCOMPARE(Hint(), QString()); // nothing patched
        QVERIFY(t.mRig->Patch(0, EngineRig::eDimmer, 0));
        t.Refresh();
        QCOMPARE(Hint(), QStringLiteral("Tap [Rec] button to record current stage look into a memory."));
        QVERIFY(t.mRig->LoadShow(HomeTestRig::MemoryIni(15)));
        t.Refresh();
        QCOMPARE(Hint(), QStringLiteral("There are no playbacks recorded to this page."));
        QCOMPARE(t.Label("lblMemoryHint")->styleSheet(), QStringLiteral("color:white; font-size: 14pt;"));
        gMemoryStore.OnRecordBtnUp();
        t.Refresh();
        QCOMPARE(Hint(), QString());
        FormGeometry::Verify(t.mHome, HomeTestRig::cScreen); // record mode
        gMemoryStore.OnRecordBtnUp();
        gMemoryStore.SetPage(1, eSurface);
        t.Refresh();
        QCOMPARE(Hint(), QString());
        QVERIFY(t.mHome->Slots().at(5)->ShownMemory());
    }

    // An input override of the viewed device's universe takes the slots' place.
    void overrideText()
    {
        QVERIFY(t.mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(t.mRig->LoadShow(HomeTestRig::MemoryIni(0)));
        t.Refresh();
        QVERIFY(!AllSlotsHidden());
        QVERIFY(FinalOutput::GetInstance()->SetArtNetData(1, QByteArray(512, '\x20')));
        t.Refresh();
        QVERIFY(!AllSlotsHidden()); // the console's universe is free

        QVERIFY(FinalOutput::GetInstance()->SetArtNetData(0, QByteArray(512, '\x20')));
        t.Refresh();
        QVERIFY(AllSlotsHidden());
        QCOMPARE(Hint(), FinalOutput::GetInstance()->GetOverrideStatus(0));
        QCOMPARE(t.Label("lblMemoryHint")->styleSheet(), QStringLiteral("color:white; font-size: 14pt;"));

        // Wing 1 held in view: its universe, its colour.
        WingOn(0);
        gHwApi.OnButtonDown(HwApi::eKeyWing1View);
        t.Refresh();
        QCOMPARE(Hint(), FinalOutput::GetInstance()->GetOverrideStatus(1));
        QCOMPARE(t.Label("lblMemoryHint")->styleSheet(), QStringLiteral("font-size: 14pt; color:rgb(0,153,0)"));
        gHwApi.OnButtonUp(HwApi::eKeyWing1View);

        FinalOutput::GetInstance()->Reset();
        t.Refresh();
        QVERIFY(!AllSlotsHidden());
    }

    // "Page %1" and each connected wing's page in its colour; the older wing
    // model shows "-".
    void title()
    {
        QLabel* page = t.Label("lblPage");
        gMemoryStore.SetPage(2, eSurface);
        t.Refresh();
        QCOMPARE(page->text(), QStringLiteral("Page 3"));
        WingOn(0);
        WingOn(1);
        gMemoryStore.SetPage(4, eWing1);
        WingCtrlTest::FakeDevice(1)->mProductId = LinkProtocol::cProductWingOld;
        t.Refresh(2); // a wing's page reaches the title one refresh later
        QCOMPARE(page->text(), QStringLiteral("Page 3<font color=#009900>&nbsp;:5</font>"
                                              "<font color=#0577fa>&nbsp;:-</font>"));
        WingCtrlTest::FakeDevice(1)->mProductId = 0;
        WingCtrlTest::SetConnected(1, false);
        emit WingCtrl::GetInstance()->WingOff(1);
        t.Refresh();
        QCOMPARE(page->text(), QStringLiteral("Page 3<font color=#009900>&nbsp;:5</font>"));
        FormGeometry::Verify(t.mHome, HomeTestRig::cScreen);
    }

    // The show's name as the show reports it, as plain text.
    void showName()
    {
        ShowSeam::T_Show show;
        show.displayName = [] { return QStringLiteral("<b>Gala</b> Night*"); };
        ShowSeam::Install(show);
        t.Refresh();
        QCOMPARE(t.Child<OrvScrollText>("lblShowFName")->text(), QStringLiteral("<b>Gala</b> Night*"));
        ShowSeam::Install(ShowSeam::T_Show());
        t.Refresh();
        QCOMPARE(t.Child<OrvScrollText>("lblShowFName")->text(), QString());
    }

    // VIEW held shows the wing while held; a second release within 300 ms
    // latches it; LEDs 85 and 90 follow.
    void viewKeys()
    {
        WingOn(0);
        WingOn(1);
        const auto press = [](int key) { gHwApi.OnButtonDown(key); };
        const auto release = [](int key) { gHwApi.OnButtonUp(key); };
        const int view1 = HwApi::eKeyWing1View;
        const int view2 = HwApi::eKeyWing2View;

        press(view1);
        QCOMPARE(t.mHome->ViewDevice(), eWing1);
        QVERIFY(gHwApi.GetLedState(eLedWing1View));
        release(view1);
        QCOMPARE(t.mHome->ViewDevice(), eSurface);
        QVERIFY(!gHwApi.GetLedState(eLedWing1View));
        t.mViewTap->Expire();

        // Double tap: latched with the LED on.
        press(view1);
        release(view1);
        press(view1);
        release(view1);
        QCOMPARE(t.mHome->ViewDevice(), eWing1);
        QCOMPARE(t.mHome->LatchedView(), eWing1);
        QVERIFY(gHwApi.GetLedState(eLedWing1View));
        t.mViewTap->Expire();

        // The other wing while held, then back to the latched one, unlatched.
        press(view2);
        QCOMPARE(t.mHome->ViewDevice(), eWing2);
        QVERIFY(gHwApi.GetLedState(eLedWing2View));
        QVERIFY(!gHwApi.GetLedState(eLedWing1View));
        release(view2);
        QCOMPARE(t.mHome->ViewDevice(), eWing1);
        QCOMPARE(t.mHome->LatchedView(), eSurface);
        QVERIFY(gHwApi.GetLedState(eLedWing1View));
        QVERIFY(!gHwApi.GetLedState(eLedWing2View));
        t.mViewTap->Expire();
        press(view1);
        release(view1);
        QCOMPARE(t.mHome->ViewDevice(), eSurface);
        QVERIFY(!gHwApi.GetLedState(eLedWing1View));

        // The slots follow the view.
        QVERIFY(t.mRig->LoadShow(HomeTestRig::MemoryIni(103)));
        t.mViewTap->Expire();
        press(view1);
        t.Refresh();
        QCOMPARE(int(t.mHome->Slots().at(3)->MemNum()), 103);
        QVERIFY(t.mHome->Slots().at(3)->ShownMemory());
        release(view1);
        t.Refresh();
        QCOMPARE(int(t.mHome->Slots().at(3)->MemNum()), 3);

        // Not on screen: the keys are not the page's.
        t.mViewTap->Expire();
        HomeTestRig::Goto(eAppsPage);
        press(view1);
        QCOMPARE(t.mHome->ViewDevice(), eSurface);
        release(view1);
    }

    // A wing arriving or lost brings the console back Home.
    void wingChangeGoesHome_data()
    {
        QTest::addColumn<bool>("arriving");
        QTest::newRow("arriving") << true;
        QTest::newRow("lost") << false;
    }

    void wingChangeGoesHome()
    {
        QFETCH(bool, arriving);
        HomeTestRig::Goto(eAppsPage);
        HomeTestRig::Goto(eSetupPage);
        if (arriving) {
            WingOn(0);
        } else {
            WingCtrlTest::SetConnected(0, true);
            emit WingCtrl::GetInstance()->WingLeaving(0);
        }
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QCOMPARE(gGuiNavigator.PageStack().size(), 1);
        QVERIFY(t.mHome->IsRefreshing());
    }

    // Four seconds after the first show, a missing fixture database is
    // reported once; a present one gives nothing.
    void fixtureDatabaseCheck_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing") << true;
        QTest::newRow("present") << false;
    }

    void fixtureDatabaseCheck()
    {
        QFETCH(bool, missing);
        QStringList boxes;
        gGuiNavigator.SetMessageResponder([&boxes](int, const QString& title, const QString&) {
            boxes << title;
            return int(eMsgYesOk);
        });
        gGuiState.HomeFirstShow = true;
        HomeTestRig::Goto(eAppsPage);
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        QCOMPARE(t.mDbCheck->Interval(), 4000);
        QVERIFY(t.mDbCheck->IsActive());
        gFixtureDbMissing = missing;
        QVERIFY(t.mDbCheck->Expire());
        gFixtureDbMissing = false;
        QCOMPARE(boxes, missing ? QStringList{QStringLiteral("Fixture Database Error")} : QStringList());
        // Later shows do not check again.
        HomeTestRig::Goto(eAppsPage);
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        QVERIFY(!t.mDbCheck->IsActive());
    }

    void softKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("page");
        QTest::newRow("left") << 0 << int(eLiveSpeedPage);
        QTest::newRow("middle") << 1 << int(eAppsPage);
        QTest::newRow("right") << 2 << int(eToolsPage);
    }

    void softKeys()
    {
        QFETCH(int, key);
        QFETCH(int, page);
        emit gHwApi.SoftBtnUp(BYTE(key));
        QVERIFY(WaitIdle());
        QCOMPARE(int(gGuiNavigator.CurrentPageId()), page);
    }

    // Refreshes over a page that stands still paint nothing, with the hint
    // line shown and with the slots showing memories.
    void standingPagePaintsNothing()
    {
        QVERIFY(t.mRig->Patch(0, EngineRig::eDimmer, 0));
        for (const bool memories : {false, true}) {
            if (memories)
                QVERIFY(t.mRig->LoadShow(HomeTestRig::MemoryIni(0) + HomeTestRig::MemoryIni(1, 2)));
            t.Refresh(HomeDlg::cVisibilityRefreshes);
            // Laying out the slots' lists posts more events: all of them
            // are handled before the count starts.
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
            QCOMPARE(Hint().isEmpty(), memories);
            PaintCounter count(t.mHome, PaintCounter::eTree);
            t.Refresh(2 * HomeDlg::cVisibilityRefreshes);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QVERIFY2(count.Paints() == 0, qPrintable(count.Painted()));
        }
    }

    // The refresh runs only while the page is on screen.
    void refreshOnlyWhileShown()
    {
        QVERIFY(t.mHome->IsRefreshing());
        gGuiNavigator.GotoPage(eAppsPage);
        QVERIFY(!t.mHome->IsRefreshing()); // as soon as Home starts to leave
        QVERIFY(WaitIdle());
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        QVERIFY(t.mHome->IsRefreshing());
        // Asked for while on screen, Home stays and keeps refreshing.
        HomeTestRig::Goto(eHomePage);
        QVERIFY(t.mHome->isVisible());
        QVERIFY(t.mHome->IsRefreshing());
    }

    // While the engine rests the refresh stops once it has drawn the resting
    // state, tile visibility included; the engine's wake starts it again,
    // and a tile changed meanwhile is drawn on the first refresh.
    void refreshRestsWithTheEngine()
    {
        RtThread* engine = RtThread::GetInstance();
        QVERIFY(t.mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(t.mHome->IsRefreshing());
        QVERIFY(RestEngine());
        t.mHome->OnEngineRest(true);
        int refreshes = 0;
        while (t.mHome->IsRefreshing() && refreshes <= HomeDlg::cVisibilityRefreshes) {
            t.Refresh();
            ++refreshes;
        }
        QVERIFY(!t.mHome->IsRefreshing());
        QVERIFY(t.mHome->Tiles().at(0)->isVisible());
        engine->Wake();
        t.mHome->OnEngineRest(false);
        QVERIFY(t.mHome->IsRefreshing());
        // Off screen, a wake leaves the refresh stopped.
        QVERIFY(RestEngine());
        t.mHome->OnEngineRest(true);
        gGuiNavigator.GotoPage(eAppsPage);
        QVERIFY(WaitIdle());
        engine->Wake();
        t.mHome->OnEngineRest(false);
        QVERIFY(!t.mHome->IsRefreshing());
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        QVERIFY(t.mHome->IsRefreshing());
    }

    // The freed memory goes back to the system when Home hides (its rig's
    // pictures went with it), not at every page change: the walk of the
    // allocator is left to the engine, where it cannot delay a tick.
    void leavingHomeGivesFreedMemoryBack()
    {
        static std::atomic<int> sReturns{0};
        sReturns = 0;
        RtThread::GetInstance()->SetMemoryReturn([] { ++sReturns; });
        gGuiNavigator.GotoPage(eAppsPage);
        QVERIFY(WaitIdle());
        QCOMPARE(sReturns.load(), 1);
        gGuiNavigator.GotoPage(eToolsPage);
        QVERIFY(WaitIdle());
        QCOMPARE(sReturns.load(), 1);
        emit gGuiNavigator.GoHome();
        QVERIFY(WaitIdle());
        QCOMPARE(sReturns.load(), 1);
        gGuiNavigator.GotoPage(eToolsPage);
        QVERIFY(WaitIdle());
        QCOMPARE(sReturns.load(), 2);
        RtThread::GetInstance()->SetMemoryReturn(nullptr);
    }

    // The engine's rest and a wake are told from two threads: a wake that
    // lands between the engine's rest and its signal reaches the page before
    // the rest does. The page goes on refreshing as long as the engine runs.
    void aWakeBetweenTheRestAndItsSignalKeepsTheRefresh()
    {
        RtThread* engine = RtThread::GetInstance();
        QVERIFY(t.mRig->Tick(RtThread::cQuietTicks + 1));
        // The wake comes from a thread of its own while the resting thread
        // is inside its signal, before the page's queued call is posted.
        std::atomic<bool> woken{false};
        const auto race = connect(
            engine, &RtThread::RestChanged, engine,
            [engine, &woken](bool resting) {
                if (resting && !woken.exchange(true)) {
                    std::thread waker([engine] { engine->Wake(); });
                    waker.join();
                }
            },
            Qt::DirectConnection);
        // As the console wires the page.
        const auto wiring =
            connect(engine, &RtThread::RestChanged, t.mHome, &HomeDlg::OnEngineRest, Qt::QueuedConnection);
        std::thread resting([engine] { engine->Rest(); });
        resting.join();
        disconnect(race);
        disconnect(wiring);
        QVERIFY(woken);
        QVERIFY(!engine->IsResting());
        // "Awake", then the stale "resting".
        QCoreApplication::sendPostedEvents(t.mHome, QEvent::MetaCall);
        t.Refresh(3 * HomeDlg::cVisibilityRefreshes);
        QVERIFY(t.mHome->IsRefreshing());
    }

private:
    // The engine on the test's thread rests after its quiet ticks.
    bool RestEngine() { return t.mRig->Tick(RtThread::cQuietTicks + 1) && RtThread::GetInstance()->Rest(); }

    HomeTestRig t;
    static HomeTestRig* sRig;
};

HomeTestRig* HomePageTest::sRig = nullptr;

bool HomePageTest::EngineRigPatch(int ch, int slot)
{
    return sRig->mRig->Patch(ch, EngineRig::eDimmer, slot);
}

TESSRA_TEST_MAIN(HomePageTest)
#include "tst_homepage.moc"
