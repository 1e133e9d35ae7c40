/*
 * Checks the message box of the page manager from the operator's side: which answer each button or
 * key gives, what the page stack looks like afterwards, and what happens when the wait is cut
 * short. A request such as ShowMsgBox blocks in an event loop of its own, so a test first arms an
 * action with WhenWaiting or WhenIdle and then makes the call; a timer runs the action inside that
 * loop. The tests share the global page manager and one frame, and init() brings both back to the
 * setup page over Home before each test. PromptPage stands in for a page that waits in a loop of
 * its own.
 */
#include "GuiTestFrame.h"
#include "HwApi.h"
#include "ManualTimer.h"
#include "MsgBox.h"
#include "TestMain.h"

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

// A prompt page with a wait of its own, answered 1 when confirmed and 0 when
// it ends any other way, like the PIN page.
class PromptPage : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit PromptPage(QWidget* parent)
        : VexaDlgBase(ePinEntryPage, parent)
    {
    }

    // Blocks until End() leaves the loop. The result is set to 0 first, so an answer left from an
    // earlier prompt can't be taken for this one. mLoop points to a local object and is therefore
    // cleared before the return.
    int Prompt()
    {
        setResult(0);
        QEventLoop loop;
        mLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        mLoop = nullptr;
        return result();
    }

    bool IsWaiting() const { return mLoop != nullptr; }
    void OnSoftBtn3() override { End(1); }
    void CancelWait() override { End(0); }

public slots:
    // Ends the wait without calling the base class, so a reject does not by itself close the page;
    // the page manager decides when it leaves the screen.
    void reject() override { End(0); }

private:
    // Stores the answer before leaving the loop, because Prompt() reads result() as soon as exec()
    // returns. With no prompt waiting only the result changes, and the next Prompt() resets it.
    void End(int answer)
    {
        setResult(answer);
        if (mLoop)
            mLoop->exit();
    }

    QEventLoop* mLoop = nullptr;
};

class MsgBoxTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before init() builds the first frame: the prompt page has to be registered by the
    // time StartPages() has the page manager create its pages.
    void initTestCase()
    {
        InitGuiResources();
        gGuiNavigator.RegisterPage(ePinEntryPage, [](QWidget* parent) { return new PromptPage(parent); });
        mDblPress = new ManualTimer(GuiNavigator::cDoublePressMs);
        gGuiNavigator.SetDoublePressTimer(mDblPress);
    }

    // Runs before every test and every data row. A new frame is built only when there is none, as
    // on the first run.
    void init()
    {
        // Every test starts with the setup page over Home; the pages are kept
        // from test to test while they are left that way.
        if (!mFrame) {
            mFrame = StartPages();
            mFrame->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(mFrame));
        }
        QVERIFY(WaitIdle());
        mDblPress->Expire(); // no double press pending
        // Running out the double press timer can itself set off what a single press had held back,
        // so a slide may have started since the first wait.
        QVERIFY(WaitIdle());
        // A test may end on another stack, such as Home alone after a cancelled question or a
        // prompt page on top of setup. Going Home first drops whatever lies above it, so that Go()
        // then gives exactly Home and setup.
        if (Stack() != QVector<E_PageId>{eHomePage, eSetupPage}) {
            emit gGuiNavigator.GoHome();
            Go(eSetupPage);
        }
    }

    void cleanupTestCase()
    {
        StopPages(mFrame);
        mFrame = nullptr;
    }

    // Kinds are 0 for yes/no/cancel, 1 for yes/no, 2 for information and 3 for an error. Answers
    // are 1 for yes, 2 for no and 4 for cancel. The single Ok button of kinds 2 and 3 is btnYes,
    // yet it answers 4, and NAV and Escape give 4 even on the yes/no box, which shows no Cancel
    // button.
    void answers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("expected");
        QTest::newRow("yes/no/cancel: yes button") << 0 << "yes" << 1;
        QTest::newRow("yes/no/cancel: no button") << 0 << "no" << 2;
        QTest::newRow("yes/no/cancel: cancel button") << 0 << "cancel" << 4;
        QTest::newRow("yes/no/cancel: left soft key") << 0 << "soft0" << 4;
        QTest::newRow("yes/no/cancel: middle soft key") << 0 << "soft1" << 2;
        QTest::newRow("yes/no/cancel: right soft key") << 0 << "soft2" << 1;
        QTest::newRow("yes/no/cancel: nav") << 0 << "nav" << 4;
        QTest::newRow("yes/no: yes button") << 1 << "yes" << 1;
        QTest::newRow("yes/no: middle soft key") << 1 << "soft1" << 2;
        QTest::newRow("yes/no: right soft key") << 1 << "soft2" << 1;
        QTest::newRow("yes/no: nav") << 1 << "nav" << 4;
        QTest::newRow("yes/no: escape") << 1 << "escape" << 4;
        QTest::newRow("yes/no/cancel: escape") << 0 << "escape" << 4;
        QTest::newRow("yes/no: key Y") << 1 << "keyY" << 1;
        QTest::newRow("yes/no: key N") << 1 << "keyN" << 2;
        QTest::newRow("info: nav") << 2 << "nav" << 4;
        QTest::newRow("info: right soft key") << 2 << "soft2" << 4;
        QTest::newRow("error: ok button") << 3 << "yes" << 4;
    }

    void answers()
    {
        QFETCH(int, kind);
        QFETCH(QString, input);
        QFETCH(int, expected);
        QSignalSpy back(&gGuiNavigator, SIGNAL(GoBack()));
        WhenWaiting([this, input] { Press(input); });
        QCOMPARE(gGuiNavigator.ShowMsgBox(kind, "Title", "Text"), expected);
        QVERIFY(WaitIdle());
        // The box must be left by exactly one step back; a second one would take the setup page
        // off the stack as well.
        QCOMPARE(back.count(), 1);
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eSetupPage}));
        QVERIFY(Box()->isHidden());
        QVERIFY(Page(eSetupPage)->isVisible());
    }

    void keysThatDoNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("input");
        QTest::newRow("yes/no: left soft key") << 1 << "soft0";
        QTest::newRow("info: left soft key") << 2 << "soft0";
        QTest::newRow("info: middle soft key") << 2 << "soft1";
        QTest::newRow("yes/no/cancel: help") << 0 << "help";
    }

    // Presses the key, gives it time to take effect, and then checks that the box still waits. The
    // right soft key ends the wait at last, which gives 1 for kinds 0 and 1 and 4 for the
    // information box.
    void keysThatDoNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, input);
        WhenWaiting([this, input] {
            Press(input);
            // Lets a pending double press run out, so that a delayed effect of the key would show
            // before the check below.
            mDblPress->Expire();
            WhenIdle([] {
                QVERIFY(Box()->IsWaiting());
                QCOMPARE(gGuiNavigator.CurrentPageId(), eMsgBoxPage);
                Press("soft2");
            });
        });
        QCOMPARE(gGuiNavigator.ShowMsgBox(kind, "Title", "Text"), kind < 2 ? 1 : 4);
    }

    // The buttons column lists the visible buttons in the order the test collects them, Cancel,
    // No, Yes: "CNY" is all three and "Y" a lone Ok.
    void formShowsTheRightButtons_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("yesText");
        QTest::addColumn<bool>("icon");
        QTest::newRow("yes/no/cancel") << 0 << "CNY"
                                       << "&Yes" << false;
        QTest::newRow("yes/no") << 1 << "NY"
                                << "&Yes" << false;
        QTest::newRow("info") << 2 << "Y"
                              << "&Ok" << false;
        QTest::newRow("error") << 3 << "Y"
                               << "&Ok" << true;
    }

    void formShowsTheRightButtons()
    {
        QFETCH(int, kind);
        QFETCH(QString, buttons);
        QFETCH(QString, yesText);
        QFETCH(bool, icon);
        // The buttons can only be read while the box is up, hence inside the action. Capturing
        // locals by reference works because ShowMsgBox returns only after the press at the end has
        // answered it.
        WhenWaiting([&] {
            QString shown;
            if (Button("btnCancel")->isVisible())
                shown += 'C';
            if (Button("btnNo")->isVisible())
                shown += 'N';
            if (Button("btnYes")->isVisible())
                shown += 'Y';
            QCOMPARE(shown, buttons);
            QCOMPARE(Button("btnYes")->text(), yesText);
            QCOMPARE(Label("lblIcon")->isVisible(), icon);
            if (icon)
                QVERIFY(Label("lblIcon")->text().contains("src=':/images/error'"));
            QCOMPARE(Label("lblTitle")->text(), QStringLiteral("<h2>Save Error</h2>"));
            QCOMPARE(Label("lblText")->text(), QStringLiteral("Line one<br>line two"));
            QCOMPARE(Box()->pos(), QPoint(0, 0));
            Press("soft2");
        });
        gGuiNavigator.ShowMsgBox(kind, "Save Error", "Line one<br>line two");
        // An information or error box relabels the button "&Ok"; once the box is answered the
        // label has to be "&Yes" again.
        QCOMPARE(Button("btnYes")->text(), QStringLiteral("&Yes"));
    }

    // The title is escaped by the box, so markup in it shows as typed, while the text is rich
    // text. Whoever puts a name into the text has to escape it first, as the call below does with
    // toHtmlEscaped().
    void titleIsPlainText()
    {
        WhenWaiting([this] {
            QCOMPARE(Label("lblTitle")->text(), QStringLiteral("<h2>&lt;img src=x&gt; &amp; Co</h2>"));
            QCOMPARE(Label("lblText")->textFormat(), Qt::RichText);
            Press("soft2");
        });
        gGuiNavigator.Info("<img src=x> & Co", QStringLiteral("Show %1").arg(QString("<b>A&B</b>").toHtmlEscaped()));
    }

    // No action is armed, because the call must return 4 at once without waiting or starting a
    // slide.
    void unknownKindShowsNothing()
    {
        QCOMPARE(gGuiNavigator.ShowMsgBox(7, "Title", "Text"), 4);
        QVERIFY(!gGuiNavigator.IsSliding());
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eSetupPage}));
    }

    // Unlike a box asked for from the setup page, which becomes the current page, this one never
    // enters the stack. Answering it therefore just hides it and leaves setup on top, not the help
    // page.
    void requestWhileHelpIsOnTop()
    {
        emit gHwApi.BtnDown(1);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHelpPage);
        WhenWaiting([this] {
            // The help page went back; the message page is only shown.
            QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eSetupPage}));
            QVERIFY(Box()->isVisible());
            Button("btnNo")->click();
        });
        QCOMPARE(gGuiNavigator.Question("Title", "Text"), 2);
        QVERIFY(WaitIdle());
        QVERIFY(Box()->isHidden());
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eSetupPage}));
    }

    // The second question is asked from within the wait of the first and is refused with 4
    // straight away; starting from -1 shows that the call did return. The visible Cancel button
    // proves the form still belongs to the first question, as a plain Question has none.
    void secondQuestionLeavesTheFirstOnScreen()
    {
        int second = -1;
        WhenWaiting([this, &second] {
            second = gGuiNavigator.Question("Second", "Second text");
            QCOMPARE(Label("lblTitle")->text(), QStringLiteral("<h2>First</h2>"));
            QVERIFY(Button("btnCancel")->isVisible());
            Press("no");
        });
        QCOMPARE(gGuiNavigator.QuestionCancel("First", "First text"), 2);
        QCOMPARE(second, 4);
    }

    // An error raised during a question does not block its caller: it returns at once and the box
    // comes up after the question is answered. The inner WhenWaiting catches that second box.
    void informationAskedMeanwhileFollows()
    {
        QStringList titles;
        WhenWaiting([this, &titles] {
            gGuiNavigator.Error("Later", "Shown after the question");
            titles << Label("lblTitle")->text();
            Press("yes");
            WhenWaiting([this, &titles] {
                titles << Label("lblTitle")->text();
                Press("nav");
            });
        });
        QCOMPARE(gGuiNavigator.Question("First", "First text"), 1);
        // Question() returns before the later box has been shown, so the event loop is run here
        // until its title is recorded. This also keeps titles alive for the action that still
        // refers to it.
        QVERIFY(QTest::qWaitFor([&titles] { return titles.size() == 2; }, TestWaits::cHangMs));
        QVERIFY(WaitIdle());
        QCOMPARE(titles, (QStringList{"<h2>First</h2>", "<h2>Later</h2>"}));
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eSetupPage}));
        QVERIFY(Box()->isHidden());
    }

    // A message that says more of what one on screen or waiting its turn
    // says takes that one's place: the operator answers it once.
    void updatedMessageIsAnsweredOnce()
    {
        QStringList texts;
        bool updatedQueued = false;
        // Starts as true so that the false checked later can only come from the call, which finds
        // no message of that title.
        bool updatedOther = true;
        WhenWaiting([this, &texts, &updatedQueued, &updatedOther] {
            QVERIFY(gGuiNavigator.UpdateMsgBox("Received", "Two shows"));
            texts << Label("lblText")->text();
            updatedOther = gGuiNavigator.UpdateMsgBox("Other", "Nothing of that title waits");
            Press("yes");
        });
        gGuiNavigator.ShowMsgBox(eMsgInfo, "Received", "One show");
        QVERIFY(WaitIdle());
        QCOMPARE(texts, QStringList{"Two shows"});
        QVERIFY(!updatedOther);

        // Waiting its turn behind a question, it takes the new text there.
        WhenWaiting([this, &texts, &updatedQueued] {
            gGuiNavigator.ShowMsgBox(eMsgInfo, "Received", "One show");
            updatedQueued = gGuiNavigator.UpdateMsgBox("Received", "Three shows");
            Press("yes");
            WhenWaiting([this, &texts] {
                texts << Label("lblText")->text();
                Press("yes");
            });
        });
        QCOMPARE(gGuiNavigator.Question("First", "First text"), 1);
        QVERIFY(QTest::qWaitFor([&texts] { return texts.size() == 2; }, TestWaits::cHangMs));
        QVERIFY(WaitIdle());
        QVERIFY(updatedQueued);
        QCOMPARE(texts.last(), QStringLiteral("Three shows"));
        // Once answered, the message is neither on screen nor queued, so there is nothing left to
        // update.
        QVERIFY(!gGuiNavigator.UpdateMsgBox("Received", "Gone"));
    }

    void goingHomeCancelsAWaitingQuestion_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("yes/no/cancel") << 0;
        QTest::newRow("yes/no") << 1;
        QTest::newRow("info") << 2;
    }

    // Going Home ends the wait with the cancel answer for every kind listed. The wait is already
    // over when the call returns, before the slide has ended, and setup leaves the stack along
    // with the box.
    void goingHomeCancelsAWaitingQuestion()
    {
        QFETCH(int, kind);
        // A wing coming or going sends the operator Home.
        WhenWaiting([] { emit gGuiNavigator.GoHome(); });
        QCOMPARE(gGuiNavigator.ShowMsgBox(kind, "Title", "Text"), 4);
        QVERIFY(!Box()->IsWaiting());
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), QVector<E_PageId>{eHomePage});
        QVERIFY(Box()->isHidden());
        QVERIFY(Page(eHomePage)->isVisible());
    }

    // The double press timer expires only when a test says so, so the two presses count as a
    // double press however slowly the test runs. The question gets 4 and the stack ends at Home,
    // not at setup.
    void doubleNavCancelsAndGoesHome()
    {
        WhenWaiting([] {
            emit gHwApi.NavBtnDown();
            emit gHwApi.NavBtnDown();
        });
        QCOMPARE(gGuiNavigator.Question("Title", "Text"), 4);
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), QVector<E_PageId>{eHomePage});
    }

    // Covering the box with the About page does not end its wait. NAV from there passes over the
    // box and lands on setup, and it is this skipping that answers the question with 4.
    void questionCoveredByAnotherPageIsCancelledWhenSkipped()
    {
        WhenWaiting([] {
            gGuiNavigator.GotoPage(eAboutPage);
            WhenIdle([] { emit gHwApi.NavBtnDown(); });
        });
        QCOMPARE(gGuiNavigator.Question("Title", "Text"), 4);
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eSetupPage}));
        QVERIFY(Box()->isHidden());
    }

    void goingHomeCancelsAWaitingPrompt()
    {
        Go(ePinEntryPage);
        auto* prompt = static_cast<PromptPage*>(Page(ePinEntryPage));
        // WhenIdle is used since WhenWaiting looks at the message box, not at this page. The timer
        // can first fire in the loop that Prompt() starts, so the prompt is already waiting.
        WhenIdle([prompt] {
            QVERIFY(prompt->IsWaiting());
            emit gGuiNavigator.GoHome();
        });
        QCOMPARE(prompt->Prompt(), 0);
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), QVector<E_PageId>{eHomePage});
    }

    // NAV goes to the waiting prompt first: it ends with 0 but the page stays on top, where a
    // message box would have slid away.
    void navOnAPromptEndsItsWaitOnly()
    {
        Go(ePinEntryPage);
        auto* prompt = static_cast<PromptPage*>(Page(ePinEntryPage));
        WhenIdle([] { emit gHwApi.NavBtnDown(); });
        QCOMPARE(prompt->Prompt(), 0);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), ePinEntryPage);
    }

    // The pages, the box among them, are destroyed while Question() is still on the call stack; it
    // must come back with 4. The frame built in the action has only gone as far as Home, hence the
    // short stack.
    void deletingThePagesEndsAWaitingQuestion()
    {
        WhenWaiting([this] {
            StopPages(mFrame);
            mFrame = StartPages();
        });
        QCOMPARE(gGuiNavigator.Question("Title", "Text"), 4);
        QCOMPARE(Stack(), QVector<E_PageId>{eHomePage});
    }

    void withoutPagesNothingIsAnswered()
    {
        StopPages(mFrame);
        mFrame = nullptr;
        QCOMPARE(gGuiNavigator.Question("Title", "Text"), 4);
        QCOMPARE(gGuiNavigator.QuestionCancel("Title", "Text"), 4);
        mFrame = StartPages();
    }

    // With a responder set, its return value is the answer and no page slides in. It refers to the
    // local list, so it has to be removed before the test returns, and later tests need the real
    // box anyway.
    void responderAnswersInsteadOfThePage()
    {
        QList<int> kinds;
        gGuiNavigator.SetMessageResponder([&kinds](int kind, const QString&, const QString&) {
            kinds << kind;
            return 1;
        });
        QCOMPARE(gGuiNavigator.Question("Title", "Text"), 1);
        gGuiNavigator.Error("Title", "Text");
        gGuiNavigator.SetMessageResponder(nullptr);
        QCOMPARE(kinds, (QList<int>{1, 3}));
        QVERIFY(!gGuiNavigator.IsSliding());
    }

    // The busy state is a switch, not a count: one ClearBusy() undoes two SetBusy(true) calls.
    void busyLabel()
    {
        QLabel* label = gGuiNavigator.BusyLabel();
        VexaDlgBase* setup = Page(eSetupPage);
        gGuiNavigator.SetBusy(true);
        gGuiNavigator.SetBusy(true);
        QVERIFY(label->isVisible());
        QVERIFY(!setup->isEnabled());
        QVERIFY(!Page(eHomePage)->isEnabled()); // the page that slid out last
        gGuiNavigator.ClearBusy();
        QVERIFY(label->isHidden());
        QVERIFY(setup->isEnabled());
        QVERIFY(Page(eHomePage)->isEnabled());
        QCOMPARE(setup->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(setup->cursor().hotSpot(), QPoint(2, 2));
    }

    // The checks come before WaitIdle() on purpose: the busy state has to be gone as soon as the
    // slide starts, not when it ends.
    void slideEndsTheBusyState()
    {
        gGuiNavigator.SetBusy(true);
        gGuiNavigator.GotoPage(eAppsPage);
        QVERIFY(gGuiNavigator.BusyLabel()->isHidden());
        QVERIFY(Page(eAppsPage)->isEnabled());
        QVERIFY(Page(eSetupPage)->isEnabled());
        QVERIFY(WaitIdle());
    }

    // A box that no test expects fails the test at once, naming its title,
    // and is dismissed with the cancel answer: the test goes on instead of
    // waiting in the box's loop for the suite's time-out.
    void unexpectedBoxFailsTheTestAtOnce_data()
    {
        QTest::addColumn<bool>("question");
        QTest::newRow("question") << true;
        QTest::newRow("information") << false;
    }
    void unexpectedBoxFailsTheTestAtOnce()
    {
        QFETCH(bool, question);
        // The count runs on through the whole program, so only its growth by one is checked.
        const int before = UnexpectedPrompts::Count();
        // QEXPECT_FAIL applies to the next check that runs, which has to be the one made while the
        // stray box is up; a QVERIFY put in between would use it up. No action is armed either,
        // since WhenReady would mark the box as expected.
        QEXPECT_FAIL("", "the watch fails a test that meets a box it did not expect", Continue);
        int answer = eMsgYesOk;
        if (question)
            answer = gGuiNavigator.Question(QStringLiteral("Stray Question"), QStringLiteral("Nobody answers this."));
        else
            gGuiNavigator.Info(QStringLiteral("Stray Notice"), QStringLiteral("Nobody reads this."));
        QCOMPARE(UnexpectedPrompts::Count(), before + 1);
        if (question)
            QCOMPARE(answer, int(eMsgCancel));
        QVERIFY(!Box()->IsWaiting());
        QVERIFY(WaitIdle());
        QCOMPARE(Stack(), (QVector<E_PageId>{eHomePage, eSetupPage}));
    }

private:
    static VexaDlgBase* Page(E_PageId id) { return gGuiNavigator.GetPage(id); }
    // Looked up afresh on each use, because some tests delete and rebuild the pages and a kept
    // pointer would then dangle.
    static MsgBox* Box() { return qobject_cast<MsgBox*>(Page(eMsgBoxPage)); }
    static QVector<E_PageId> Stack() { return gGuiNavigator.PageStack(); }
    static QPushButton* Button(const char* name) { return Box()->findChild<QPushButton*>(name); }
    static QLabel* Label(const char* name) { return Box()->findChild<QLabel*>(name); }

    static void Go(E_PageId id)
    {
        gGuiNavigator.GotoPage(id);
        QVERIFY(WaitIdle());
    }

    // Call this before the request that blocks. The timer belongs to mFrame, so a frame must
    // exist, and an action that never ran goes away with it.
    void WhenWaiting(std::function<void()> action)
    {
        WhenReady(
            mFrame, [] { return Box()->IsWaiting(); }, std::move(action));
    }

    // Waits only for the end of a slide, whatever page is on top. Its timer belongs to the page
    // manager and so does not depend on the frame.
    static void WhenIdle(std::function<void()> action)
    {
        WhenReady(
            &gGuiNavigator, [] { return true; }, std::move(action));
    }

    // Turns an input name from the data tables into a click, key or hardware signal. Soft keys
    // count from 0 at the left: "soft2" sends SoftBtnUp(2), the right one. For "keyY" the fourth
    // character, Y, is typed into the box.
    static void Press(const QString& input)
    {
        if (input == "yes" || input == "no" || input == "cancel")
            Button(input == "yes" ? "btnYes" : input == "no" ? "btnNo" : "btnCancel")->click();
        else if (input.startsWith("soft"))
            emit gHwApi.SoftBtnUp(BYTE(input.mid(4).toInt()));
        else if (input == "nav")
            emit gHwApi.NavBtnDown();
        else if (input == "help")
            emit gHwApi.BtnDown(1);
        else if (input == "escape")
            QTest::keyClick(Box(), Qt::Key_Escape);
        else if (input.startsWith("key"))
            QTest::keyClick(Box(), input.at(3).toLatin1());
    }

    TestFrame* mFrame = nullptr;
    // Not used by name here: WaitIdle() and WhenReady() reach the clock through
    // TestAnimationClock::Installed().
    TestAnimationClock mClock;
    // Handed to the page manager, which owns it, so it is not deleted here.
    ManualTimer* mDblPress = nullptr;
};

TESSRA_TEST_MAIN(MsgBoxTest)
#include "tst_msgbox.moc"
