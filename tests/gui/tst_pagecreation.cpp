/*
 * Checks how the global navigator creates, finds, shows and deletes the console's pages, and how
 * it behaves while there are none. Except in the first and last cases, StartPages builds the pages
 * into a TestFrame; a case then looks at them through GetPage and takes them down again, while the
 * last case leaves both steps to a real MainFrame. All cases share the one gGuiNavigator, so each
 * has to leave it without pages and without constructors of its own. Qt Test runs the slots in the
 * order they are declared, and the first one counts on a navigator that has no pages yet.
 */
#include "GuiTestFrame.h"
#include "HwApi.h"
#include "MainFrame.h"
#include "ManualTimer.h"
#include "MsgBox.h"
#include "TestMain.h"

#include <QLabel>
#include <QLayout>
#include <QSignalSpy>

class PageCreationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitGuiResources();
        // The navigator gets this timer before any case runs, so that the first case can ask it
        // whether a NAV press was counted.
        mDblPress = new ManualTimer(GuiNavigator::cDoublePressMs);
        gGuiNavigator.SetDoublePressTimer(mDblPress);
    }

    // Sends NAV twice, a hardware key and a soft key while no page exists. The idle timer shows
    // that the first NAV press was dropped at once, not merely that the pair failed to lead Home.
    void keysBeforeCreationReachNoPage()
    {
        QVERIFY(gGuiNavigator.GetPage(eHomePage) == nullptr);
        QSignalSpy home(&gGuiNavigator, SIGNAL(GoHome()));
        emit gHwApi.NavBtnDown();
        emit gHwApi.NavBtnDown();
        emit gHwApi.BtnDown(4);
        emit gHwApi.SoftBtnUp(2);
        QVERIFY(!mDblPress->IsActive()); // no press was even counted
        QCOMPARE(home.count(), 0);
        QVERIFY(gGuiNavigator.PageStack().isEmpty());
    }

    // Without pages, GotoPage still sets the current id and emits ShowPage once, and the busy
    // calls must get by without a label. Creating the pages then overrides the noted Select page
    // with Home, and Home stays the current id after they are gone.
    void withoutPagesThePageAskedForIsNoted()
    {
        // Code running without a screen still sees where the operator would be.
        QSignalSpy show(&gGuiNavigator, SIGNAL(ShowPage(E_PageId)));
        gGuiNavigator.GotoPage(eSelectPage);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSelectPage);
        QCOMPARE(show.count(), 1);
        gGuiNavigator.SetBusy(true);
        gGuiNavigator.ClearBusy();
        TestFrame* frame = StartPages();
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        StopPages(frame);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    // Ids 0 to 40 are 41 numbers. The four from 32 to 35 have no page here and GetPage answers
    // them with Home, which leaves 41 - 4 = 37 pages.
    void everyPageExistsOnceHiddenButHome()
    {
        TestFrame* frame = StartPages();
        QSet<VexaDlgBase*> pages;
        for (int id = 0; id <= 40; ++id) {
            VexaDlgBase* page = gGuiNavigator.GetPage(E_PageId(id));
            QVERIFY(page);
            if (id >= 32 && id <= 35) {
                QCOMPARE(page->GetPageId(), eHomePage);
                continue;
            }
            QCOMPARE(int(page->GetPageId()), id);
            QCOMPARE(page->parentWidget(), frame);
            QCOMPARE(page->size(), QSize(800, 480));
            QCOMPARE(page->isVisible(), id == eHomePage);
            // The set holds pointers, so two ids that shared one page object would leave it with
            // fewer than 37 entries.
            pages.insert(page);
        }
        QCOMPARE(pages.size(), 37);
        QCOMPARE(frame->layout()->count(), 37);
        QCOMPARE(gGuiNavigator.PageStack(), QVector<E_PageId>{eHomePage});
        QCOMPARE(gGuiNavigator.GetPage(eHomePage)->pos(), QPoint(0, 0));
        QVERIFY(qobject_cast<MsgBox*>(gGuiNavigator.GetPage(eMsgBoxPage)));
        StopPages(frame);
    }

    void busyLabelLiesHiddenAbovePages()
    {
        TestFrame* frame = StartPages();
        QLabel* label = gGuiNavigator.BusyLabel();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Please Wait..."));
        QCOMPARE(label->parentWidget(), frame);
        // The label is centred on the 800x480 screen: 270 + 260 / 2 = 400 and 190 + 100 / 2 = 240.
        QCOMPARE(label->geometry(), QRect(270, 190, 260, 100));
        QVERIFY(label->isHidden());
        QVERIFY(label->alignment() & Qt::AlignCenter);
        // Created after the pages, so it is painted over them.
        const QObjectList children = frame->children();
        QVERIFY(children.indexOf(label) > children.indexOf(gGuiNavigator.GetPage(eLicensePage)));
        StopPages(frame);
    }

    // Four rows expect the frame to record the action. The other three emit the same signal and
    // expect an empty list, so wiring up one of those pages as well would fail here.
    void actionsOfFourPagesReachTheFrame_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("connected");
        QTest::newRow("tools") << int(eToolsPage) << true;
        QTest::newRow("system") << int(eSystemPage) << true;
        QTest::newRow("firmware update") << int(eFwUpdatePage) << true;
        QTest::newRow("service") << int(eServicePage) << true;
        QTest::newRow("setup") << int(eSetupPage) << false;
        QTest::newRow("home") << int(eHomePage) << false;
        QTest::newRow("about") << int(eAboutPage) << false;
    }

    void actionsOfFourPagesReachTheFrame()
    {
        QFETCH(int, page);
        QFETCH(bool, connected);
        TestFrame* frame = StartPages();
        // Emitting the page's signal directly tests the connection alone, with no need to open the
        // page or press one of its buttons.
        emit gGuiNavigator.GetPage(E_PageId(page))->actionReq(eActionSaveHome);
        QCOMPARE(frame->Actions, connected ? QList<int>{eActionSaveHome} : QList<int>{});
        StopPages(frame);
    }

    // Registers a constructor for each of the 41 ids that notes its id when called. All but the
    // Setup one return null, and the pages must still come up, with the ProbePage in place for
    // Setup.
    void pagesAreBuiltInOrderWithRegisteredConstructors()
    {
        QList<int> order;
        for (int id = 0; id <= 40; ++id) {
            // The id is captured by value, because the loop variable changes, but the list by
            // reference, so these constructors must not outlive this function.
            gGuiNavigator.RegisterPage(E_PageId(id), [id, &order](QWidget* parent) -> VexaDlgBase* {
                order.append(id);
                return id == eSetupPage ? new ProbePage(eSetupPage, parent) : nullptr;
            });
        }
        TestFrame* frame = StartPages();
        // Takes the constructors out again before the list they write to goes out of scope; a
        // later StartPages would otherwise call them with a dangling reference.
        for (int id = 0; id <= 40; ++id)
            gGuiNavigator.RegisterPage(E_PageId(id), nullptr);

        // The order is not numeric: 6 comes first, 8 follows 18 and 7 follows 19. Ids 32 to 35 are
        // absent, as their constructors are not called even when registered.
        const QList<int> expected{6, 1,  0,  5,  2,  3,  4,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 8, 19,
                                  7, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 36, 37, 38, 39, 40};
        QCOMPARE(order, expected);
        QVERIFY(dynamic_cast<ProbePage*>(gGuiNavigator.GetPage(eSetupPage)));
        StopPages(frame);
    }

    // A page the program does not build joins the others when asked for,
    // once, and is opened and left as they are.
    void aPageLeftOutCanBeAdded()
    {
        gGuiNavigator.RegisterPage(eTimePage, [](QWidget* parent) { return new ProbePage(eTimePage, parent); });
        // Refused although a constructor is registered: there are no pages yet, and neither a
        // parent nor a layout is given.
        QVERIFY(!gGuiNavigator.AddPage(eTimePage, nullptr, nullptr));
        TestFrame* frame = StartPages();
        // Registering alone does not get this page built; until AddPage is called, its id still
        // leads to Home.
        QCOMPARE(gGuiNavigator.GetPage(eTimePage)->GetPageId(), eHomePage);
        QVERIFY(gGuiNavigator.AddPage(eTimePage, frame, frame->layout()));
        // An id that already has its page is refused, whether that page was added later or built
        // at the start, as Home was.
        QVERIFY(!gGuiNavigator.AddPage(eTimePage, frame, frame->layout()));
        QVERIFY(!gGuiNavigator.AddPage(eHomePage, frame, frame->layout()));
        // Removing the constructor does not touch the page already made from it, as the next lines
        // show.
        gGuiNavigator.RegisterPage(eTimePage, nullptr);
        VexaDlgBase* page = gGuiNavigator.GetPage(eTimePage);
        QVERIFY(dynamic_cast<ProbePage*>(page));
        QCOMPARE(page->parentWidget(), frame);
        // The 37 pages built at the start and the added one.
        QCOMPARE(frame->layout()->count(), 38);
        gGuiNavigator.GotoPage(eTimePage);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTimePage);
        QVERIFY(page->isVisible());
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        int destroyed = 0;
        connect(page, &QObject::destroyed, [&destroyed] { ++destroyed; });
        StopPages(frame);
        QCOMPARE(destroyed, 1);
    }

    // The pages must be destroyed by the first DeletePages call, and the second must find nothing
    // left to delete.
    void deletingTwiceDeletesEachPageOnce()
    {
        TestFrame* frame = StartPages();
        int destroyed = 0;
        for (int id = 0; id <= 40; ++id) {
            VexaDlgBase* page = gGuiNavigator.GetPage(E_PageId(id));
            // Leaves out ids 32 to 35, for which GetPage returns Home. Otherwise Home would be
            // connected five times and the count would come to 41 instead of 37.
            if (page->GetPageId() == id)
                connect(page, &QObject::destroyed, [&destroyed] { ++destroyed; });
        }
        gGuiNavigator.DeletePages();
        gGuiNavigator.DeletePages();
        QCOMPARE(destroyed, 37);
        QVERIFY(gGuiNavigator.GetPage(eHomePage) == nullptr);
        QVERIFY(gGuiNavigator.PageStack().isEmpty());
        // The count was compared before this line, so pages destroyed along with their parent
        // could not have passed for pages deleted by DeletePages.
        delete frame;
    }

    void theConsoleWindowShowsHome()
    {
        {
            // The inner scope ends the window's life before the last check of the case.
            MainFrame frame;
            frame.show();
            QVERIFY(WaitIdle());
            QCOMPARE(gGuiNavigator.PageStack(), QVector<E_PageId>{eHomePage});
            VexaDlgBase* home = gGuiNavigator.GetPage(eHomePage);
            QCOMPARE(home->parentWidget(), &frame);
            QVERIFY(home->isVisible());
            QCOMPARE(home->geometry(), QRect(0, 0, 800, 480));
            // A page's action reaches the window: save-as finds no shows
            // folder in this fresh home and says so.
            QStringList boxes;
            // Answers the message box in place of an operator and keeps its title. It refers to a
            // local list, so it is removed as soon as the action has been sent.
            gGuiNavigator.SetMessageResponder([&boxes](int, const QString& title, const QString&) {
                boxes << title;
                return int(eMsgYesOk);
            });
            emit gGuiNavigator.GetPage(eToolsPage)->actionReq(eActionSaveAs);
            gGuiNavigator.SetMessageResponder(nullptr);
            QCOMPARE(boxes, QStringList{"File Save"});
        }
        // The window's destructor takes the pages with it.
        QVERIFY(gGuiNavigator.GetPage(eHomePage) == nullptr);
    }

private:
    TestAnimationClock mClock;
    // Set once in initTestCase and kept here so that a case can ask whether the timer is running.
    ManualTimer* mDblPress = nullptr;
};

TESSRA_TEST_MAIN(PageCreationTest)
#include "tst_pagecreation.moc"
