/*
 * Puts the PIN page through its prompts and checks three things after each: the string GetPin
 * returns, the value of result(), and the page stack the navigator is left with. GetPin does not
 * return until its prompt has ended, so a test first queues what the operator will do, with
 * WhenPromptWaits or an OperatorAnswers, and only then makes the call that opens the page and
 * blocks. The queued action runs inside that call. The tests share one EntryScreen, and init
 * brings the page stack back to Home and setup before each of them.
 */
#include "EntryRig.h"
#include "GuiTestFrame.h"
#include "HwApi.h"
#include "OperatorAnswers.h"
#include "PinEntryDlg.h"
#include "TestMain.h"
#include "WingCtrl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

// The PIN page as its callers use it (open page 23, then GetPin), answered
// through the keypad's touches and the surface's keys; and the operator's
// answers that later pages' tests use.
class PinEntryTest : public QObject
{
    Q_OBJECT

    TestAnimationClock mClock;
    // One test stops and restarts this screen, which replaces the pages, so no test may keep a
    // page or button pointer from an earlier one.
    EntryScreen mScreen;

private slots:
    void initTestCase()
    {
        InitGuiResources();
        QVERIFY(mScreen.Start());
        QVERIFY(gPinEntryDlg);
        QCOMPARE(gGuiNavigator.GetPage(ePinEntryPage), gPinEntryDlg);
    }

    void cleanupTestCase()
    {
        // Stop takes the pages down, and the global must be null afterwards instead of pointing at
        // a deleted page.
        mScreen.Stop();
        QVERIFY(!gPinEntryDlg);
    }

    // Every test starts on the setup page over Home, as the PIN's callers do.
    void init()
    {
        // The last test may have left a page still sliding, or a NAV press that could pair with
        // this test's first one as a double press. Both are finished off before the stack is
        // looked at.
        QVERIFY(WaitIdle());
        mScreen.DblPress->Expire();
        // The stack is rebuilt only when it differs, for instance {Home} after a double NAV. Going
        // Home first means that setup is opened over Home alone.
        if (gGuiNavigator.PageStack() != QVector<E_PageId>{eHomePage, eSetupPage}) {
            emit gGuiNavigator.GoHome();
            QVERIFY(WaitIdle());
            gGuiNavigator.GotoPage(eSetupPage);
            QVERIFY(WaitIdle());
        }
    }

    void theFourthDigitEnablesUnlock()
    {
        // The steps are handed over before Ask, because Ask returns only after the last tap in
        // them has ended the prompt.
        WhenPromptWaits([this] {
            QVERIFY(!Button("btnUnlock")->isEnabled());
            Digits("123");
            QVERIFY(!Button("btnUnlock")->isEnabled());
            Digits("4");
            QVERIFY(Button("btnUnlock")->isEnabled());
            mScreen.Touch->Tap(Button("btnClear"));
            QVERIFY(Field()->text().isEmpty());
            QVERIFY(!Button("btnUnlock")->isEnabled());
            Digits("9876");
            SurfaceKey(HwApi::eKeySoftFirst); // the left soft key clears too
            QVERIFY(Field()->text().isEmpty());
            QVERIFY(!Button("btnUnlock")->isEnabled());
            Digits("2580");
            mScreen.Touch->Tap(Button("btnUnlock"));
        });
        QCOMPARE(Ask(false), QStringLiteral("2580"));
        QCOMPARE(gPinEntryDlg->result(), 1);
    }

    void twelveDigitsAtMost()
    {
        WhenPromptWaits([this] {
            // Thirteen taps are made and the thirteenth, a 3, is dropped: the field keeps
            // 123456789012.
            Digits("1234567890123");
            QCOMPARE(Field()->text(), QStringLiteral("123456789012"));
            QVERIFY(Button("btnUnlock")->isEnabled());
            SurfaceKey(HwApi::eKeySoftLast);
        });
        QCOMPARE(Ask(false), QStringLiteral("123456789012"));
        QCOMPARE(gPinEntryDlg->result(), 1);
    }

    void rightSoftKeyConfirmsAnyNumberOfDigits_data()
    {
        QTest::addColumn<QString>("digits");
        // An empty PIN that was confirmed and a prompt left with NAV both return an empty string;
        // result() tells them apart, 1 here and 0 there.
        QTest::newRow("none") << "";
        QTest::newRow("one") << "7";
        // Leading zeros must survive, so the PIN is compared as text and not as a number.
        QTest::newRow("three") << "007";
    }

    void rightSoftKeyConfirmsAnyNumberOfDigits()
    {
        QFETCH(QString, digits);
        OperatorAnswers answers;
        answers.Pin(digits);
        QCOMPARE(Ask(false), digits);
        QCOMPARE(gPinEntryDlg->result(), 1);
        QCOMPARE(answers.Pending(), 0);
    }

    void navEndsThePromptAndThePageStays()
    {
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eNav);
        QSignalSpy back(&gGuiNavigator, SIGNAL(GoBack()));
        QCOMPARE(Ask(false), QString());
        QCOMPARE(gPinEntryDlg->result(), 0);
        QVERIFY(WaitIdle());
        // The prompt used up the NAV itself: the navigator got no GoBack, and the page is still
        // the current one.
        QCOMPARE(back.count(), 0);
        QCOMPARE(gGuiNavigator.CurrentPageId(), ePinEntryPage);
        QVERIFY(gPinEntryDlg->isVisible());
        // The caller stops there; NAV again leaves the keypad.
        mScreen.DblPress->Expire();
        // With the double-press time run out, this counts as a single NAV. It goes one page back
        // to setup, where a double press would have gone Home.
        SurfaceKey(HwApi::eKeyNav);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.PageStack(), (QVector<E_PageId>{eHomePage, eSetupPage}));
        QCOMPARE(back.count(), 1);
    }

    void navAfterDigitsReturnsNoDigits()
    {
        WhenPromptWaits([this] {
            Digits("4321");
            SurfaceKey(HwApi::eKeyNav);
        });
        QCOMPARE(Ask(false), QString());
        QCOMPARE(gPinEntryDlg->result(), 0);
        QVERIFY(Field()->text().isEmpty());
    }

    void setModeThenUnlockMode()
    {
        QStringList seen;
        // Notes the title and button text of the prompt on screen, then confirms without digits.
        // Using it for both calls shows that Ask(false) replaces the texts which Ask(true) had
        // set.
        const auto look = [this, &seen] {
            seen << Label("lblTitle")->text() + "/" + Button("btnUnlock")->text();
            SurfaceKey(HwApi::eKeySoftLast);
        };
        WhenPromptWaits(look);
        Ask(true);
        WhenPromptWaits(look);
        Ask(false);
        QCOMPARE(seen, (QStringList{"Set PIN/Set", "Unlock/Unlock"}));
    }

    void theDigitsAreMaskedAndGoneAfterTheReturn()
    {
        WhenPromptWaits([this] {
            Digits("12");
            QCOMPARE(Field()->echoMode(), QLineEdit::Password);
            QCOMPARE(Field()->text(), QStringLiteral("12"));
            // The field holds the real digits while its display has as many signs, two for "12",
            // and neither digit among them.
            QCOMPARE(Field()->displayText().size(), 2);
            QVERIFY(!Field()->displayText().contains('1') && !Field()->displayText().contains('2'));
            QVERIFY(Field()->isReadOnly());
            Digits("34");
            SurfaceKey(HwApi::eKeySoftLast);
        });
        QCOMPARE(Ask(false), QStringLiteral("1234"));
        // The digits are handed to the caller and must be gone from the page by the time GetPin
        // returns.
        QVERIFY(Field()->text().isEmpty());
        QVERIFY(Field()->displayText().isEmpty());
    }

    void aWingArrivingEndsThePromptBeforeHomeShows()
    {
        // The Home page sends the console Home when a wing connects.
        const QMetaObject::Connection home =
            connect(WingCtrl::GetInstance(), &WingCtrl::WingOn, &gGuiNavigator, [] { emit gGuiNavigator.GoHome(); });
        // Starts as true so that the check below fails if the Home page is not shown at all, as
        // well as if it is shown while the prompt still waits.
        bool waitingWhenHomeShowed = true;
        ShowWatch watch(gGuiNavigator.GetPage(eHomePage),
                        [&waitingWhenHomeShowed] { waitingWhenHomeShowed = gPinEntryDlg->IsWaiting(); });
        QSignalSpy displayed(&gGuiNavigator, SIGNAL(NewPageDisplayed(E_PageId)));
        WhenPromptWaits([this] {
            Digits("1234");
            // The signal is sent from inside the waiting prompt, so GoHome runs while GetPin is
            // still on the call stack and has to make it return empty.
            emit WingCtrl::GetInstance()->WingOn(0);
        });
        QCOMPARE(Ask(false), QString());
        QCOMPARE(gPinEntryDlg->result(), 0);
        QVERIFY(!waitingWhenHomeShowed);
        QCOMPARE(displayed.count(), 1); // the PIN page's arrival; Home is still on its way in
        QVERIFY(WaitIdle());
        QCOMPARE(displayed.count(), 2);
        QCOMPARE(displayed.last().first().value<E_PageId>(), eHomePage);
        QCOMPARE(gGuiNavigator.PageStack(), QVector<E_PageId>{eHomePage});
        QVERIFY(gPinEntryDlg->isHidden());
        QVERIFY(Field()->text().isEmpty());
        // WingCtrl's instance outlives this test, and a connection left in place would send later
        // tests Home as well.
        disconnect(home);
    }

    void doubleNavEndsThePromptAndGoesHome()
    {
        WhenPromptWaits([this] {
            Digits("1234");
            // The double-press time is not run out between the two, so the first NAV ends the
            // prompt and the second completes the double press that leads Home.
            SurfaceKey(HwApi::eKeyNav);
            SurfaceKey(HwApi::eKeyNav);
        });
        QCOMPARE(Ask(false), QString());
        QCOMPARE(gPinEntryDlg->result(), 0);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.PageStack(), QVector<E_PageId>{eHomePage});
    }

    void aNewPromptEndsTheWaitingOneWithoutItsDigits()
    {
        QString second;
        int secondResult = -1;
        WhenPromptWaits([this, &second, &secondResult] {
            Digits("1111");
            // The queue lives only inside this action, so its PIN answers the inner prompt and not
            // the outer one.
            OperatorAnswers answers;
            answers.Pin("5678");
            second = gPinEntryDlg->GetPin(true);
            // Read here at once, because the outer call ends later and sets the page's result to
            // 0.
            secondResult = gPinEntryDlg->result();
        });
        QCOMPARE(Ask(false), QString());
        QCOMPARE(gPinEntryDlg->result(), 0);
        QCOMPARE(second, QStringLiteral("5678"));
        QCOMPARE(secondResult, 1);
        QVERIFY(Field()->text().isEmpty());
    }

    void helpOverThePromptEmptiesTheFieldAndBackEndsIt()
    {
        WhenPromptWaits([this] {
            Digits("1234");
            SurfaceKey(HwApi::eKeyHelp);
            // GetPin is still waiting below the help page, so the next step needs a wait of its
            // own until help is the current page.
            WhenReady(
                mScreen.Frame, [] { return gGuiNavigator.CurrentPageId() == eHelpPage; },
                [this] {
                    // Hidden under the help page: no digits stay in it.
                    QVERIFY(gPinEntryDlg->isHidden());
                    QVERIFY(Field()->text().isEmpty());
                    QVERIFY(gPinEntryDlg->IsWaiting());
                    SurfaceKey(HwApi::eKeyNav);
                });
        });
        QCOMPARE(Ask(false), QString());
        QCOMPARE(gPinEntryDlg->result(), 0);
        QVERIFY(WaitIdle());
        // Going back skips the PIN page.
        QCOMPARE(gGuiNavigator.PageStack(), (QVector<E_PageId>{eHomePage, eSetupPage}));
    }

    void deletingThePagesEndsAWaitingPrompt()
    {
        WhenPromptWaits([this] {
            Digits("1234");
            // Deletes the page whose GetPin is still running, then builds a new set. The outer
            // call has to return without using the deleted page.
            mScreen.Stop();
            mScreen.Start();
        });
        gGuiNavigator.GotoPage(ePinEntryPage);
        // Ask is not used here: the pointer must be taken before the call, so that its turning
        // null proves the old page is gone while gPinEntryDlg already names the new one.
        QPointer<PinEntryDlg> page(gPinEntryDlg);
        QCOMPARE(page->GetPin(false), QString());
        QVERIFY(!page);
        QVERIFY(gPinEntryDlg);
        QVERIFY(QTest::qWaitForWindowActive(mScreen.Frame));
    }

    // The operator's answers, as later pages' tests use them.
    void operatorAnswersQuestionsWithTheSoftKeysAndNav()
    {
        OperatorAnswers answers;
        answers.SetDoublePressTimer(mScreen.DblPress);
        answers.Key(OperatorAnswers::eYes);
        answers.Key(OperatorAnswers::eNo);
        answers.Key(OperatorAnswers::eCancel);
        answers.Key(OperatorAnswers::eNav);
        answers.Key(OperatorAnswers::eNav);
        QList<int> results;
        results << gGuiNavigator.QuestionCancel("Save Show", "The show has changed.");
        results << gGuiNavigator.QuestionCancel("Save Show", "Again?");
        results << gGuiNavigator.QuestionCancel("Save <b>Show</b>", "Once more?");
        results << gGuiNavigator.Question("Delete", "Delete it?");
        gGuiNavigator.Info("Saved", "The show is saved.");
        // One answer is used up per dialog, in order: Yes gives 1, No gives 2, Cancel and NAV both
        // give 4. The fifth answer closes the Info, which returns nothing.
        QCOMPARE(results, (QList<int>{1, 2, 4, 4}));
        QCOMPARE(answers.Asked(), (QStringList{"Save Show", "Save Show", "Save <b>Show</b>", "Delete", "Saved"}));
        QCOMPARE(answers.Pending(), 0);
        QVERIFY(answers.Mismatches().isEmpty());
        QVERIFY(WaitIdle());
        // The last two answers were NAVs in a row. Had they counted as a double press, the stack
        // would be Home alone.
        QCOMPARE(gGuiNavigator.PageStack(), (QVector<E_PageId>{eHomePage, eSetupPage}));
    }

    void operatorAnswersAQuestionThenAPin()
    {
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        answers.Pin("2468");
        int question = 0;
        QString pin;
        // A caller as the setup page is one: a question, then the PIN page.
        if ((question = gGuiNavigator.Question("Lock Show", "Lock the default show?")) == eMsgYesOk) {
            // The question has to be off the screen before the PIN page is opened.
            QVERIFY(WaitIdle());
            pin = Ask(true);
        }
        QCOMPARE(question, 1);
        QCOMPARE(pin, QStringLiteral("2468"));
        QCOMPARE(gPinEntryDlg->result(), 1);
        QCOMPARE(answers.Asked(), (QStringList{"Lock Show", "Set PIN"}));
    }

    void aPinReadyForAQuestionLeavesItWithNav()
    {
        OperatorAnswers answers;
        answers.Pin("1234");
        // A PIN cannot answer a question, so the question is left with NAV, giving 4, and noted as
        // one mismatch. The call returns instead of waiting on.
        QCOMPARE(gGuiNavigator.Question("Delete", "Delete it?"), 4);
        QCOMPARE(answers.Mismatches().size(), 1);
    }

private:
    // Runs action inside the prompt once it waits on screen.
    void WhenPromptWaits(std::function<void()> action)
    {
        // IsWaiting alone is not enough, since it stays true while help covers the page. The
        // pointer is tested first because it is null while the pages are down.
        WhenReady(
            mScreen.Frame,
            [] { return gPinEntryDlg && gPinEntryDlg->IsWaiting() && gGuiNavigator.CurrentPageId() == ePinEntryPage; },
            std::move(action));
    }

    // The callers' pattern: open page 23, then ask.
    static QString Ask(bool setMode)
    {
        gGuiNavigator.GotoPage(ePinEntryPage);
        return gPinEntryDlg->GetPin(setMode);
    }

    void Digits(const QString& digits)
    {
        // Keys are found by object name, so '4' taps "btn4". The temporary string behind
        // qPrintable lasts until the whole Tap statement is done.
        for (const QChar digit : digits)
            mScreen.Touch->Tap(Button(qPrintable(QStringLiteral("btn") + digit)));
    }

    static void SurfaceKey(int keyId)
    {
        gHwApi.OnButtonDown(keyId);
        gHwApi.OnButtonUp(keyId);
    }

    // These look the child up afresh at each call, which keeps them valid after the pages are
    // rebuilt; a name that is not found gives null.
    static QPushButton* Button(const char* name) { return gPinEntryDlg->findChild<QPushButton*>(name); }
    static QLabel* Label(const char* name) { return gPinEntryDlg->findChild<QLabel*>(name); }
    static QLineEdit* Field() { return gPinEntryDlg->findChild<QLineEdit*>("edtPin"); }

    // Calls back when a widget is shown.
    class ShowWatch : public QObject
    {
    public:
        ShowWatch(QWidget* widget, std::function<void()> shown)
            : mShown(std::move(shown))
        {
            widget->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                mShown();
            // False lets the event go on to the widget, which handles its Show only after the
            // callback has run.
            return false;
        }

    private:
        std::function<void()> mShown;
    };
};

TESSRA_TEST_MAIN(PinEntryTest)
#include "tst_pinentry.moc"
