#include "FixtureCtrl.h"
#include "GuiTestFrame.h"
#include "HomeDlg.h"
#include "MainFrame.h"
#include "Paths.h"
#include "RtThread.h"
#include "Scene.h"
#include "TestMain.h"

#include <QDir>
#include <QSignalSpy>

// The slides of the console as it starts: what the page manager announces
// at a slide's start and end reaches the receivers that the start-up wires.
class SlideEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitGuiResources();
        QVERIFY(QDir().mkpath(ShowsPath()));
        mConsole = new MainFrame;
        mConsole->show();
        QVERIFY(WaitIdle()); // the start-up slide
        mHome = qobject_cast<HomeDlg*>(gGuiNavigator.GetPage(eHomePage));
        QVERIFY(mHome);
        // These cases are about the slides: an engine that rests with
        // nothing to play would stop the Home refresh in its own time.
        QObject::disconnect(RtThread::GetInstance(), &RtThread::RestChanged, mHome, nullptr);
        mHome->OnEngineRest(false);
    }

    void cleanupTestCase() { delete mConsole; }

    // The Home page stops refreshing as soon as a slide takes it away, and
    // refreshes again once it is back.
    void homeRefreshFollowsTheSlides()
    {
        QVERIFY(mHome->IsRefreshing());
        gGuiNavigator.GotoPage(eAppsPage);
        QVERIFY(gGuiNavigator.IsSliding());
        QVERIFY(mHome->isVisible()); // still sliding out
        QVERIFY(!mHome->IsRefreshing());
        QVERIFY(WaitIdle());
        QVERIFY(!mHome->IsRefreshing());
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        QVERIFY(mHome->isVisible());
        QVERIFY(mHome->IsRefreshing());
    }

    // The end of a slide, not its start, announces the page on top.
    void slideEndAnnouncesThePageOnTop()
    {
        QSignalSpy shown(&gGuiNavigator, &GuiNavigator::NewPageDisplayed);
        gGuiNavigator.GotoPage(eSetupPage);
        mClock.Advance(GuiNavigator::cSlideMs / 2);
        QCOMPARE(shown.count(), 0);
        QVERIFY(WaitIdle());
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().value<E_PageId>(), eSetupPage);
        emit gGuiNavigator.GoHome();
        QVERIFY(WaitIdle());
        QCOMPARE(shown.count(), 2);
        QCOMPARE(shown.last().first().value<E_PageId>(), eHomePage);
    }

    // A live channel left flashing (its key's release never came) stops
    // flashing when a slide ends, not before; the start-up slide clears
    // nothing.
    void slideEndClearsLiveFlashes()
    {
        Scene* live = GetLiveScene();
        live->SetUsed(3, true);
        FixtureCtrl* fixture = live->GetFixture(3);
        QVERIFY(fixture);
        fixture->SetLevel(0, 0);
        fixture->SetFlash(true);
        QCOMPARE(fixture->GetOutputLevel(), Scene::GetFlashLevel());
        gGuiNavigator.GotoPage(eAppsPage);
        mClock.Advance(GuiNavigator::cSlideMs / 2);
        QCOMPARE(fixture->GetOutputLevel(), Scene::GetFlashLevel());
        QVERIFY(WaitIdle());
        QCOMPARE(fixture->GetOutputLevel(), INTENSITY(0));

        fixture->SetFlash(true);
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        QCOMPARE(fixture->GetOutputLevel(), INTENSITY(0));
        live->SetUsed(3, false);
    }

private:
    TestAnimationClock mClock;
    MainFrame* mConsole = nullptr;
    HomeDlg* mHome = nullptr;
};

TESSRA_TEST_MAIN(SlideEndTest)
#include "tst_slideend.moc"
