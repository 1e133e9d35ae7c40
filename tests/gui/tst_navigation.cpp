/*
 * Drives the global navigator through page changes, key signals and double-press timing, and
 * checks the page stack, page positions and emitted signals that follow. A typical test starts a
 * change, may advance the animation clock partway to look at positions in mid-slide, and then
 * waits for idle before it compares the stack. The navigator, undo stack and double-press timer
 * outlive the single test, while the frame and its pages are built anew around it. Expected stacks
 * are listed from the bottom up and begin with Home. A test that needs a configurable page has to
 * register it before the pages are built, which means a restart.
 */
#include "GuiTestFrame.h"
#include "HelpDlg.h"
#include "HwApi.h"
#include "ManualTimer.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QThread>
#include <QUndoStack>

// An undo step whose effect can be counted. QUndoStack::push calls redo at once, so a counter that
// starts at 0 stands at 1 after the push and at 0 again after one undo.
class NoteCommand : public QUndoCommand
{
public:
    explicit NoteCommand(int* value)
        : mValue(value)
    {
    }
    void redo() override { ++*mValue; }
    void undo() override { --*mValue; }

private:
    // Not owned. The counter has to outlive any redo or undo call on the command; clearing the
    // stack deletes commands without running either.
    int* mValue;
};

class NavigationTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test. The navigator gets pointers to the undo stack
    // and the timer here, so both must stay in place for the rest of the run.
    void initTestCase()
    {
        InitGuiResources();
        gGuiNavigator.SetUndoStack(&mUndo);
        mDblPress = new ManualTimer(GuiNavigator::cDoublePressMs);
        gGuiNavigator.SetDoublePressTimer(mDblPress);
    }

    // Runs before each test function and each data row, so a row never sees undo steps or pages
    // that an earlier one left.
    void init()
    {
        mUndo.clear();
        mFrame = StartPages();
    }

    // Qt Test runs this after a failed test too, so a probe page cannot leak into the next one.
    void cleanup()
    {
        StopPages(mFrame);
        mFrame = nullptr;
        // These are the ids that tests pass to RestartWithProbe. A test that probes another id has
        // to add it here, or its factory stays registered for the tests after it.
        for (E_PageId id : {eColourSlidersPage, eTriggerEditPage, eAppsPage})
            gGuiNavigator.RegisterPage(id, nullptr);
    }

    // The signal belongs to the borders of Home: leaving it gives 1, moving from Apps to Setup
    // adds nothing, and returning gives 2.
    void homeRefreshStopsWhenHomeIsLeftOrComesBack()
    {
        QSignalSpy stop(&gGuiNavigator, SIGNAL(StopHomeRefresh()));
        Go(eAppsPage);
        QCOMPARE(stop.count(), 1);
        Go(eSetupPage);
        QCOMPARE(stop.count(), 1);
        emit gGuiNavigator.GoHome();
        QVERIFY(WaitIdle());
        QCOMPARE(stop.count(), 2);
    }

    void forwardSlideComesInFromTheRight()
    {
        // The spies are attached before the slide starts, so they can prove both that nothing is
        // announced in mid-slide and that exactly one announcement follows at the end.
        QSignalSpy shown(&gGuiNavigator, SIGNAL(NewPageDisplayed(E_PageId)));
        QSignalSpy flashes(&gGuiNavigator, SIGNAL(ClearLiveFlashes()));
        VexaDlgBase* home = Page(eHomePage);
        VexaDlgBase* apps = Page(eAppsPage);
        gGuiNavigator.GotoPage(eAppsPage);
        QVERIFY(gGuiNavigator.IsSliding());
        // The stack already holds the new page while it is still sliding in; only the announcement
        // waits for the end.
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eAppsPage}));
        QVERIFY(apps->isVisible());
        mClock.Advance(GuiNavigator::cSlideMs / 2);
        // Half the time of an even-paced curve: half the way, give or take a frame.
        QVERIFY2(apps->x() > 300 && apps->x() < 500, qPrintable(QString::number(apps->x())));
        // Both pages move as one strip, 800 pixels apart. With Apps at 400, Home must be at -400,
        // so no gap or overlap shows between them.
        QCOMPARE(home->x(), apps->x() - 800);
        QCOMPARE(shown.count(), 0);
        QVERIFY(WaitIdle());
        QCOMPARE(apps->pos(), QPoint(0, 0));
        QVERIFY(home->isHidden());
        // The page that slid out ends at -800 but is put back to the origin once hidden, so its
        // next use does not begin from a stale position.
        QCOMPARE(home->pos(), QPoint(0, 0));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().value<E_PageId>(), eAppsPage);
        QCOMPARE(flashes.count(), 1);
    }

    // The mirror image of the forward slide: the page below enters from -800 while the one being
    // left moves right. With Home at -400, Apps is at 400.
    void backSlideComesInFromTheLeft()
    {
        Go(eAppsPage);
        emit gGuiNavigator.GoBack();
        mClock.Advance(GuiNavigator::cSlideMs / 2);
        QVERIFY(Page(eHomePage)->x() < 0 && Page(eHomePage)->x() > -800);
        QCOMPARE(Page(eAppsPage)->x(), Page(eHomePage)->x() + 800);
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), QVector<E_PageId>{eHomePage});
        QVERIFY(Page(eAppsPage)->isHidden());
        QVERIFY(Page(eHomePage)->isVisible());
    }

    void startupSlideAnnouncesNothing()
    {
        // The frame from init is replaced by one built step by step, because the spies must be
        // attached before the very first GotoPage. Storing it in mFrame lets cleanup stop the new
        // frame.
        StopPages(mFrame);
        mFrame = new TestFrame;
        mFrame->show();
        gGuiNavigator.CreatePages(mFrame, mFrame->layout());
        QSignalSpy shown(&gGuiNavigator, SIGNAL(NewPageDisplayed(E_PageId)));
        QSignalSpy stop(&gGuiNavigator, SIGNAL(StopHomeRefresh()));
        gGuiNavigator.GotoPage(eHomePage);
        QVERIFY(WaitIdle());
        QCOMPARE(shown.count(), 0);
        QCOMPARE(stop.count(), 0);
        QVERIFY(Page(eHomePage)->isVisible());
        QCOMPARE(Page(eHomePage)->pos(), QPoint(0, 0));
        // The silence holds for the first page only; the next change is announced as usual.
        Go(eAppsPage);
        QCOMPARE(shown.count(), 1);
    }

    // The refusal has to come before the stack is touched. Were the page pushed first, a later
    // Back would lead to a page that was never shown.
    void refusedPageIsNeverPushed()
    {
        RestartWithProbe(eColourSlidersPage)->ShowAllowed = false;
        Go(eAppsPage);
        gGuiNavigator.GotoPage(eColourSlidersPage);
        QVERIFY(!gGuiNavigator.IsSliding());
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eAppsPage}));
    }

    // Only the top entry is compared with the requested page. Apps over Apps is ignored, but Apps
    // over Setup is pushed a second time, so one page object can stand in the stack twice.
    void pageOnTopIsNotPushedAgainDeeperPageIs()
    {
        Go(eAppsPage);
        gGuiNavigator.GotoPage(eAppsPage);
        QVERIFY(!gGuiNavigator.IsSliding());
        Go(eSetupPage);
        Go(eAppsPage);
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eAppsPage, eSetupPage, eAppsPage}));
        // Walks down from {Home, Apps, Setup, Apps}. The visibility check matters for the shared
        // Apps object: hiding it as the upper entry must not keep it from showing again as the
        // lower one.
        for (E_PageId expected : {eSetupPage, eAppsPage, eHomePage}) {
            Back();
            QCOMPARE(gGuiNavigator.CurrentPageId(), expected);
            QVERIFY(Page(expected)->isVisible());
        }
    }

    // With no page object for the id, Home is pushed in its place as a normal forward step. From
    // {Home, Setup} this gives {Home, Setup, Home}, and Back still finds Setup.
    void pageWithoutObjectOpensHome()
    {
        Go(eSetupPage);
        gGuiNavigator.GotoPage(eTimePage);
        mClock.Advance(GuiNavigator::cSlideMs / 2);
        // A positive x shows that Home comes in from the right, as a forward page does, and not
        // from the left as on a return.
        QVERIFY(Page(eHomePage)->x() > 0 && Page(eHomePage)->x() < 800);
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eSetupPage, eHomePage}));
        Back();
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSetupPage);
        // Asked from Home itself it is Home already: nothing moves.
        Back();
        gGuiNavigator.GotoPage(eSchedulerPage);
        QVERIFY(!gGuiNavigator.IsSliding());
        QCOMPARE(Stack(), QVector<E_PageId>{eHomePage});
        QVERIFY(Page(eHomePage)->isVisible());
    }

    // The path lists the pages opened after Home, and after is the whole stack once NAV was
    // pressed a single time.
    void goingBackSkipsPromptAndMessagePages_data()
    {
        QTest::addColumn<QVector<E_PageId>>("path");
        QTest::addColumn<QVector<E_PageId>>("after");
        QTest::newRow("pin under service")
            << QVector<E_PageId>{eSystemPage, ePinEntryPage, eServicePage} << QVector<E_PageId>{eHomePage, eSystemPage};
        // Leaving the upper System page and skipping the PIN page would land on System again,
        // which would look as if nothing happened. The lower System entry is therefore dropped
        // too, and Home remains.
        QTest::newRow("same page over pin")
            << QVector<E_PageId>{eSystemPage, ePinEntryPage, eSystemPage} << QVector<E_PageId>{eHomePage};
        QTest::newRow("undo under apps") << QVector<E_PageId>{eSetupPage, eUndoPage, eAppsPage}
                                         << QVector<E_PageId>{eHomePage, eSetupPage};
        // Undo is skipped and Home is next. The bottom entry stays whatever lies above it, so the
        // stack cannot run empty.
        QTest::newRow("never past home") << QVector<E_PageId>{eUndoPage, eAppsPage} << QVector<E_PageId>{eHomePage};
    }

    void goingBackSkipsPromptAndMessagePages()
    {
        QFETCH(QVector<E_PageId>, path);
        QFETCH(QVector<E_PageId>, after);
        for (E_PageId id : path)
            Go(id);
        emit gHwApi.NavBtnDown();
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), after);
        QVERIFY(Page(after.last())->isVisible());
        QVERIFY(Page(path.last())->isHidden() || path.last() == after.last());
    }

    // GoHome starts no slide in two cases: when Home is on top already, and when the firmware
    // update page is, which keeps its whole stack beneath it.
    void goHomeIsRefusedOnHomeAndFirmwareUpdate()
    {
        QSignalSpy shown(&gGuiNavigator, SIGNAL(NewPageDisplayed(E_PageId)));
        emit gGuiNavigator.GoHome();
        QVERIFY(!gGuiNavigator.IsSliding());
        Go(eSetupPage);
        Go(eFwUpdatePage);
        emit gGuiNavigator.GoHome();
        QVERIFY(!gGuiNavigator.IsSliding());
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eSetupPage, eFwUpdatePage}));
    }

    // A GoHome in mid-slide does not wait for the running one. The page sliding out is hidden at
    // once, and the page that was coming in becomes the one that leaves for Home.
    void goHomeCutsASlideShort()
    {
        Go(eSetupPage);
        gGuiNavigator.GotoPage(eAppsPage);
        mClock.Advance(GuiNavigator::cSlideMs / 4);
        QVERIFY(Page(eSetupPage)->x() < 0); // under way
        emit gGuiNavigator.GoHome();
        QVERIFY(Page(eSetupPage)->isHidden()); // it was sliding out
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), QVector<E_PageId>{eHomePage});
        QVERIFY(Page(eAppsPage)->isHidden());
        QCOMPARE(Page(eHomePage)->pos(), QPoint(0, 0));
    }

    // A second GotoPage ends the first slide at its final positions: Home is hidden and Apps jumps
    // to 0. Setup then starts at 800, since the clock has not moved since the call. Starting from
    // the halfway positions would leave three pages partly on the screen.
    void newSlideRestartsFromFullPositions()
    {
        gGuiNavigator.GotoPage(eAppsPage);
        mClock.Advance(GuiNavigator::cSlideMs / 2);
        QVERIFY(Page(eAppsPage)->x() > 0 && Page(eAppsPage)->x() < 800); // under way
        gGuiNavigator.GotoPage(eSetupPage);
        QVERIFY(Page(eHomePage)->isHidden());
        QCOMPARE(Page(eAppsPage)->pos(), QPoint(0, 0));
        QCOMPARE(Page(eSetupPage)->pos(), QPoint(800, 0));
        QVERIFY(WaitIdle());
        QVERIFY(Page(eAppsPage)->isHidden());
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eAppsPage, eSetupPage}));
    }

    // A press on Home has nowhere to go back to and must not count as the first half of a double
    // press. Otherwise the next press, made on another page, would jump Home.
    void navOnHomeArmsNoDoublePress()
    {
        QSignalSpy home(&gGuiNavigator, SIGNAL(GoHome()));
        emit gHwApi.NavBtnDown();
        QVERIFY(!mDblPress->IsActive());
        gGuiNavigator.GotoPage(eAppsPage);
        // A press during a slide takes no step back, which is why Apps is still on top after the
        // wait. It only starts the double-press time.
        emit gHwApi.NavBtnDown(); // during the slide: arms only
        QVERIFY(mDblPress->IsActive());
        QCOMPARE(home.count(), 0);
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eAppsPage}));
    }

    // Three pages above Home tell the outcomes apart. The first press goes back from About to Apps
    // at once; the second, while the timer runs, is a GoHome and leaves {Home}. Two plain steps
    // back would have left {Home, Setup}.
    void doubleNavGoesHomeNotBackTwice()
    {
        Go(eSetupPage);
        Go(eAppsPage);
        Go(eAboutPage);
        QSignalSpy home(&gGuiNavigator, SIGNAL(GoHome()));
        QSignalSpy back(&gGuiNavigator, SIGNAL(GoBack()));
        emit gHwApi.NavBtnDown();
        mClock.Advance(100); // the first press's slide under way
        emit gHwApi.NavBtnDown();
        QVERIFY(WaitIdle());
        QCOMPARE(back.count(), 1);
        QCOMPARE(home.count(), 1);
        QCOMPARE(Stack(), QVector<E_PageId>{eHomePage});
    }

    // Expiry makes the next press a first press again. Going home would also end in {Home} here,
    // so the count of 0 GoHome signals is what proves two single steps.
    void navAfterTheDoublePressTimeGoesBackAgain()
    {
        Go(eSetupPage);
        Go(eAppsPage);
        QSignalSpy home(&gGuiNavigator, SIGNAL(GoHome()));
        emit gHwApi.NavBtnDown();
        QVERIFY(WaitIdle());
        // ManualTimer lets the test choose the moment of expiry. The true result is required, so
        // the check fails if the first NAV left no timer running.
        QVERIFY(mDblPress->Expire()); // a pending NAV runs out doing nothing
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eSetupPage}));
        emit gHwApi.NavBtnDown();
        QVERIFY(WaitIdle());
        QCOMPARE(home.count(), 0);
        QCOMPARE(Stack(), QVector<E_PageId>{eHomePage});
    }

    // Both clicks go to the Apps page, although the first already starts its slide out. Two single
    // steps back would end in {Home} as well, so the one GoHome signal is the telling check.
    void doubleRightClickGoesHome()
    {
        Go(eSetupPage);
        Go(eAppsPage);
        QSignalSpy home(&gGuiNavigator, SIGNAL(GoHome()));
        QTest::mouseClick(Page(eAppsPage), Qt::RightButton, Qt::NoModifier, QPoint(400, 200));
        QTest::mouseClick(Page(eAppsPage), Qt::RightButton, Qt::NoModifier, QPoint(400, 200));
        QVERIFY(WaitIdle());
        QCOMPARE(home.count(), 1);
        QCOMPARE(Stack(), QVector<E_PageId>{eHomePage});
    }

    void escapeGoesBack()
    {
        Go(eAppsPage);
        QTest::keyClick(Page(eAppsPage), Qt::Key_Escape);
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), QVector<E_PageId>{eHomePage});
    }

    // The key signal is emitted in another thread, while widgets may be touched in the main thread
    // only. The navigator has to receive it through the main event loop.
    void navFromTheSurfaceThreadArrivesQueued()
    {
        Go(eAppsPage);
        QThread device;
        QObject sender;
        sender.moveToThread(&device);
        device.start();
        // The sender lives in the device thread, so the lambda is queued there and the emit runs
        // in that thread, not in this one.
        QMetaObject::invokeMethod(&sender, [] { emit gHwApi.NavBtnDown(); });
        // qWaitFor runs the main event loop, without which the queued signal would not be
        // delivered. The time given is an upper limit for a failing run, not a delay.
        QVERIFY(QTest::qWaitFor([] { return gGuiNavigator.CurrentPageId() == eHomePage; }, TestWaits::cHangMs));
        // The thread has to be finished before it and the sender go out of scope, because
        // destroying a running QThread aborts the program.
        device.quit();
        device.wait();
        QVERIFY(WaitIdle());
    }

    // NAV asks the page on top whether it may be left, and a refusal keeps the stack as it is.
    // GoBack skips that question, so the same page goes although BackAllowed is still false.
    void navKeepsAPageThatRefusesToGo()
    {
        RestartWithProbe(eTriggerEditPage)->BackAllowed = false;
        Go(eTriggerEditPage);
        emit gHwApi.NavBtnDown();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerEditPage);
        emit gGuiNavigator.GoBack(); // a page closing itself is never asked
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    // A key string is played from left to right: U is the undo key, N is NAV. The undo key waits
    // for a possible second press, while a first NAV acts at once; this is why "UN" changes
    // nothing but "NU" still goes back to Home.
    void navAndUndoTiming_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("undone");
        QTest::addColumn<int>("dblClicks");
        QTest::addColumn<QVector<E_PageId>>("after");
        const QVector<E_PageId> onApps{eHomePage, eAppsPage};
        QTest::newRow("undo once opens the undo page later")
            << "U" << 0 << 0 << QVector<E_PageId>{eHomePage, eAppsPage, eUndoPage};
        QTest::newRow("undo twice undoes one step") << "UU" << 1 << 1 << onApps;
        QTest::newRow("undo then nav does neither") << "UN" << 0 << 0 << onApps;
        QTest::newRow("nav then undo does not undo") << "NU" << 0 << 0 << QVector<E_PageId>{eHomePage};
    }

    void navAndUndoTiming()
    {
        QFETCH(QString, keys);
        QFETCH(int, undone);
        QFETCH(int, dblClicks);
        QFETCH(QVector<E_PageId>, after);
        int value = 0;
        mUndo.push(new NoteCommand(&value));
        Go(eAppsPage);
        QSignalSpy dbl(&gGuiNavigator, SIGNAL(UndoDblClick()));
        for (QChar key : keys) {
            if (key == QLatin1Char('U'))
                emit gHwApi.BtnDown(4);
            else
                emit gHwApi.NavBtnDown();
            // Some time passes between the keys, but the double-press time ends only with the
            // Expire call below, so the second key counts as being in time.
            mClock.Advance(50);
        }
        mDblPress->Expire(); // whatever is still pending runs out
        QVERIFY(WaitIdle());
        // The push has set value to 1. One undo brings it to 0, which gives 1 - 0 = 1 step undone;
        // with no undo it is 1 - 1 = 0.
        QCOMPARE(1 - value, undone);
        QCOMPARE(dbl.count(), dblClicks);
        QCOMPARE(Stack(), after);
    }

    // On the Undo page the key does not wait for a second press. The slide must be running right
    // after the signal, before any timer could expire.
    void undoOnTheUndoPageClosesItAtOnce()
    {
        Go(eAppsPage);
        Go(eUndoPage);
        emit gHwApi.BtnDown(4);
        QVERIFY(gGuiNavigator.IsSliding());
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eAppsPage}));
    }

    // Undo differs from NAV here: a press during a slide does not even start the timer. Two
    // presses would otherwise undo a step, so value must still be 1, and no Undo page may follow
    // later.
    void undoDuringASlideDoesNothing()
    {
        int value = 0;
        mUndo.push(new NoteCommand(&value));
        gGuiNavigator.GotoPage(eAppsPage);
        emit gHwApi.BtnDown(4);
        emit gHwApi.BtnDown(4);
        QVERIFY(!mDblPress->IsActive()); // not even armed
        QVERIFY(WaitIdle());
        QCOMPARE(value, 1);
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eAppsPage}));
    }

    // The key released during the slide is dropped, not kept for the page that is arriving.
    // Afterwards the keys 2, 0, 1 reach the page as 3, 1, 2, in the order pressed, and 5 matches
    // no soft key.
    void softKeysGoToThePageOnTopButNotDuringASlide()
    {
        ProbePage* apps = RestartWithProbe(eAppsPage);
        gGuiNavigator.GotoPage(eAppsPage);
        emit gHwApi.SoftBtnUp(0);
        QVERIFY(WaitIdle());
        QVERIFY(apps->SoftKeys.isEmpty());
        for (BYTE key : {BYTE(2), BYTE(0), BYTE(1), BYTE(5)})
            emit gHwApi.SoftBtnUp(key);
        QCOMPARE(apps->SoftKeys, (QList<int>{3, 1, 2}));
    }

    // The same key opens and closes help. While help is open, a request for Apps changes its
    // context from Setup to Apps but does not touch the stack, so closing it returns to Setup and
    // not to Apps.
    void helpOpensForThePageOnTopAndClosesAgain()
    {
        Go(eSetupPage);
        emit gHwApi.BtnDown(1);
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eSetupPage, eHelpPage}));
        QCOMPARE(Help()->GetContext(), eSetupPage);

        // A page asked for meanwhile only changes the help shown.
        gGuiNavigator.GotoPage(eAppsPage);
        QVERIFY(!gGuiNavigator.IsSliding());
        QCOMPARE(Help()->GetContext(), eAppsPage);

        emit gHwApi.BtnDown(1);
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eSetupPage}));
        // Closing sets the context back to the help page's own id, so the Apps context does not
        // linger.
        QCOMPARE(Help()->GetContext(), eHelpPage);
    }

    void fileBrowserIsLeftWithNav()
    {
        Go(eFilePage);
        emit gHwApi.NavBtnDown();
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), QVector<E_PageId>{eHomePage});
    }

    // Two entries go in one move: {Home, Setup, Apps, About} becomes {Home, Setup}.
    void goBack2TakesTwoPages()
    {
        Go(eSetupPage);
        Go(eAppsPage);
        Go(eAboutPage);
        emit gGuiNavigator.GoBack2();
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eSetupPage}));
        QVERIFY(Page(eSetupPage)->isVisible());
        QVERIFY(Page(eAboutPage)->isHidden());
    }

private:
    static VexaDlgBase* Page(E_PageId id) { return gGuiNavigator.GetPage(id); }
    // Gives null if the page under that id is not a HelpDlg.
    static HelpDlg* Help() { return qobject_cast<HelpDlg*>(Page(eHelpPage)); }
    static QVector<E_PageId> Stack() { return gGuiNavigator.PageStack(); }

    // Opens a page and waits until it has arrived. The checks in here return from Go alone: on a
    // failure the test is marked failed, but its caller carries on with the next line. Use it only
    // where the page is expected to open.
    static void Go(E_PageId id)
    {
        gGuiNavigator.GotoPage(id);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), id);
    }

    // Goes back through the signal and not through NAV, so it neither asks the page nor starts the
    // double-press time.
    static void Back()
    {
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
    }

    // Rebuilds the pages with a probe page under id (cleanup drops it again).
    ProbePage* RestartWithProbe(E_PageId id)
    {
        // The order matters: the old pages are stopped first, then the factory is registered, and
        // StartPages builds from it. Frame and pages are new afterwards, so page pointers taken
        // before the call must not be used again.
        StopPages(mFrame);
        gGuiNavigator.RegisterPage(id, [id](QWidget* parent) { return new ProbePage(id, parent); });
        mFrame = StartPages();
        // The cast holds because the factory registered above makes a ProbePage for this id.
        return static_cast<ProbePage*>(Page(id));
    }

    QUndoStack mUndo;
    TestFrame* mFrame = nullptr;
    // Lets a test move slides on by a chosen number of milliseconds, so positions in mid-slide do
    // not depend on the speed of the machine.
    TestAnimationClock mClock;
    ManualTimer* mDblPress = nullptr;
};

TESSRA_TEST_MAIN(NavigationTest)
#include "tst_navigation.moc"
