#include "FieldPage.h"
#include "GuiTestFrame.h"
#include "HwApi.h"
#include "MainFrame.h"
#include "OperatorAnswers.h"
#include "Paths.h"
#include "PinEntryDlg.h"
#include "TestMain.h"
#include "VirtKbd.h"

#include <QDir>
#include <QLineEdit>

// The keyboard and the PIN page in the console itself: the keyboard built
// before the console's window as the entry point does, the window's own
// start-up and pages, touches and keys coming from the surface through
// HwApi.
class EntryConsoleTest : public QObject
{
    Q_OBJECT

    TestAnimationClock mClock;
    VirtKbd* mKbd = nullptr;
    MainFrame* mConsole = nullptr;

private slots:
    void initTestCase()
    {
        InitGuiResources();
        QVERIFY(QDir().mkpath(ShowsPath()));
        mKbd = new VirtKbd;
        mConsole = new MainFrame;
        mConsole->move(0, 0);
        mConsole->show();
        mConsole->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mConsole));
        QVERIFY(WaitIdle());
    }

    void cleanupTestCase()
    {
        delete mConsole;
        delete mKbd;
    }

    void thePinPageAnswersThroughTheSurface()
    {
        QVERIFY(gPinEntryDlg);
        QCOMPARE(gGuiNavigator.GetPage(ePinEntryPage), gPinEntryDlg);
        OperatorAnswers answers;
        answers.Pin("4711");
        gGuiNavigator.GotoPage(ePinEntryPage);
        QCOMPARE(gPinEntryDlg->GetPin(false), QStringLiteral("4711"));
        QCOMPARE(gPinEntryDlg->result(), 1);
        QVERIFY(WaitIdle());
        // No prompt waits any more: NAV leaves the page.
        gHwApi.OnButtonDown(HwApi::eKeyNav);
        gHwApi.OnButtonUp(HwApi::eKeyNav);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    void closingTheConsoleTakesTheKeyboardAway()
    {
        auto* page = new FieldPage(eMemEditPage, mConsole);
        page->move(0, 0);
        page->show();
        page->raise();
        Touch(1, page->LowField());
        Touch(0, page->LowField());
        QVERIFY(page->LowField()->hasFocus());
        QVERIFY(VirtKbd::IsVisible());
        mClock.Advance(VirtKbd::cSlideMs + 2 * TestAnimationClock::cFrameMs);
        QCOMPARE(page->pos(), QPoint(0, 271 - (FieldPage::cLowFieldTop + FieldPage::cFieldHeight + 10)));

        mConsole->close();
        QVERIFY(VirtKbd::IsVisible()); // on its way down
        mClock.Advance(VirtKbd::cSlideMs + 2 * TestAnimationClock::cFrameMs);
        QVERIFY(!VirtKbd::IsVisible());
        QCOMPARE(page->pos(), QPoint(0, 0));
    }

private:
    // A touch report of the surface at the middle of a widget, through HwApi
    // and the console's queued touch road.
    void Touch(BYTE type, const QWidget* widget)
    {
        const QPoint at = widget->mapTo(mConsole, widget->rect().center());
        T_TouchEvent touch;
        touch.type = type;
        touch.x = WORD(at.x());
        touch.y = WORD(at.y());
        gHwApi.OnTouch(touch);
        QCoreApplication::sendPostedEvents();
    }
};

TESSRA_TEST_MAIN(EntryConsoleTest)
#include "tst_entryconsole.moc"
