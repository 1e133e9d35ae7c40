/*
 * Touches fields and keys and checks what text and key events the field receives, where the
 * keyboard and the page stand during and after a slide, and when the field loses its focus. The
 * slides move when a test advances the clock, so positions halfway through can be checked. Before
 * each test, init makes the field page current, hides the keyboard, and empties the fields. A
 * typical test then calls Raise, which taps a field and runs the slide to its end, and Type, which
 * touches keys by their object names.
 */
#include "EntryRig.h"
#include "FieldPage.h"
#include "GuiTestFrame.h"
#include "LogMsg.h"
#include "TestMain.h"
#include "VirtKbd.h"
#include "VirtKbdField.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

// The on-screen keyboard over a page of text fields, as the console has it:
// built before the pages, its keys touched through the window's touch road,
// its slides and the page's lift on the test's animation clock.
class VirtKbdTest : public QObject
{
    Q_OBJECT

    TestAnimationClock mClock;
    // Owned by the test: created before the screen starts and deleted after it has stopped, so it
    // is there for as long as the pages are.
    VirtKbd* mKbd = nullptr;
    EntryScreen mScreen;
    // The keyboard's top edge on the screen (480 - 209), the lowest top of
    // the middle field that needs no lift (its bottom 10 px above that edge),
    // and the lift of the page for the low field.
    static constexpr int cKeyboardTop = 271;
    // A field with this top has its bottom at 261, exactly 10 px above the keyboard's edge at 271.
    static constexpr int cClearTop = cKeyboardTop - 10 - FieldPage::cFieldHeight;
    // Negative, because the page moves up. A field whose bottom is at 400 would give 271 - 410 =
    // -139, which brings that bottom to 261.
    static constexpr int cLowLift = cKeyboardTop - (FieldPage::cLowFieldTop + FieldPage::cFieldHeight + 10);

private slots:
    void initTestCase()
    {
        InitGuiResources();
        mKbd = new VirtKbd;
        // Has to be registered before Start, so that the navigator builds a FieldPage under this
        // id; Page() relies on that type.
        gGuiNavigator.RegisterPage(eMemEditPage, [](QWidget* parent) { return new FieldPage(eMemEditPage, parent); });
        QVERIFY(mScreen.Start());
    }

    void cleanupTestCase()
    {
        mScreen.Stop();
        delete mKbd;
        QVERIFY(!VirtKbd::IsVisible());
    }

    void init()
    {
        if (gGuiNavigator.CurrentPageId() != eMemEditPage) {
            gGuiNavigator.GotoPage(eMemEditPage);
            QVERIFY(WaitIdle());
        }
        // Hide only starts the slide, so Settle has to run it out before the keyboard counts as
        // gone and the page is back at 0.
        VirtKbd::Hide();
        Settle();
        QVERIFY(!VirtKbd::IsVisible());
        for (QLineEdit* field : {Page()->TopField(), Page()->MiddleField(), Page()->LowField()}) {
            // Without focus left over, the next tap gives the field its focus anew, and what an
            // earlier test typed cannot mix with this one's text.
            field->clearFocus();
            field->clear();
        }
        QCOMPARE(Page()->pos(), QPoint(0, 0));
    }

    // Typing: each key touched, the field gets what an operator expects.
    void typing_data()
    {
        // The keys are object names parted by single spaces, as Type expects them; capsAfter is
        // the state Caps must be left in.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("capsAfter");
        QTest::newRow("Shift is one-shot") << "btnShift btnH btnE btnL btnL btnO"
                                           << "Hello" << false;
        QTest::newRow("Caps latches until touched again") << "btnCaps btnA btnB btnCaps btnC"
                                                          << "ABc" << false;
        // The two cancel out for one letter, giving a. That letter releases Shift but not Caps, so
        // the next one is B.
        QTest::newRow("Caps and Shift give lower case, Caps stays") << "btnCaps btnShift btnA btnB"
                                                                    << "aB" << true;
        QTest::newRow("Shift then a digit types the digit and lets go") << "btnShift btn1 btnA"
                                                                        << "1a" << false;
        QTest::newRow("signs, space and digits") << "btnMinus btnStar btnQuestion btnDot btnSpace btn0 btn9"
                                                 << "-*?. 09" << false;
        // After "ab", Left puts the cursor before b and c makes "acb". Right then moves past b,
        // and d goes to the end.
        QTest::newRow("arrows move the cursor") << "btnA btnB btnLeft btnC btnRight btnD"
                                                << "acbd" << false;
        QTest::newRow("backspace takes the last sign") << "btnA btnB btnBackspace btnC"
                                                       << "ac" << false;
    }

    void typing()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(bool, capsAfter);
        QLineEdit* field = Page()->TopField();
        Raise(field);
        Type(keys);
        QCOMPARE(field->text(), text);
        QCOMPARE(Key("btnShift")->isChecked(), false);
        QCOMPARE(Key("btnCaps")->isChecked(), capsAfter);
        // The label of a letter that was not touched shows that the whole keyboard follows the
        // case now in force.
        QCOMPARE(Key("btnQ")->text(), capsAfter ? QStringLiteral("Q") : QStringLiteral("q"));
        QVERIFY(field->hasFocus());
        QVERIFY(VirtKbd::IsVisible());
    }

    void keysSendPlainPressAndRelease()
    {
        QLineEdit* field = Page()->TopField();
        Raise(field);
        KeySpy spy(field);
        Type("btnShift btnH btn7 btnSpace btnBackspace btnLeft");
        // Six touches give five pairs, because Shift sends nothing of its own and only shapes the
        // H. The numbers are Qt key codes in hex: 1000003 is Backspace and 1000012 the left arrow.
        QCOMPARE(spy.Events,
                 (QStringList{"press 48 [H]", "release 48", "press 37 [7]", "release 37", "press 20 [ ]", "release 20",
                              "press 1000003 [\x03]", "release 1000003", "press 1000012 [\x12]", "release 1000012"}));
    }

    void lettersShowTheCaseTheyType()
    {
        Raise(Page()->TopField());
        QCOMPARE(Key("btnA")->text(), QStringLiteral("a"));
        mScreen.Touch->Tap(Key("btnShift"));
        QCOMPARE(Key("btnA")->text(), QStringLiteral("A"));
        QCOMPARE(Key("btn1")->text(), QStringLiteral("1"));
        // Caps on top of Shift turns the letters back to small ones. The second touch on Shift
        // then releases it, and Caps alone gives capitals.
        mScreen.Touch->Tap(Key("btnCaps"));
        QCOMPARE(Key("btnZ")->text(), QStringLiteral("z"));
        mScreen.Touch->Tap(Key("btnShift"));
        QCOMPARE(Key("btnZ")->text(), QStringLiteral("Z"));
    }

    void backspaceRepeatsWhileHeld_data()
    {
        QTest::addColumn<int>("repeats");
        QTest::addColumn<QString>("left");
        QTest::newRow("a tap") << 0 << "abcde";
        // Each repeat takes one sign and the release takes one more: two repeats and the release
        // leave "abc" of "abcdef", and five repeats leave nothing.
        QTest::newRow("held for two repeats") << 2 << "abc";
        QTest::newRow("held for five repeats") << 5 << "";
    }

    void backspaceRepeatsWhileHeld()
    {
        QFETCH(int, repeats);
        QFETCH(QString, left);
        QLineEdit* field = Page()->TopField();
        Raise(field);
        Type("btnA btnB btnC btnD btnE btnF");
        QPushButton* backspace = Key("btnBackspace");
        mScreen.Touch->Press(backspace);
        QCOMPARE(field->text(), QStringLiteral("abcdef")); // a press alone takes nothing
        // The key's own repeat timer, run out by hand: first after the
        // repeat delay, then at the repeat interval.
        for (int i = 0; i < repeats; ++i)
            QVERIFY(RunRepeatTimer(backspace, i == 0 ? backspace->autoRepeatDelay() : backspace->autoRepeatInterval()));
        // The release counts as the final click, so even a plain tap without repeats removes one
        // sign.
        mScreen.Touch->Lift();
        QCOMPARE(field->text(), left);
        QVERIFY(!backspace->isDown());
    }

    void hideKeySendsNothing()
    {
        QLineEdit* field = Page()->TopField();
        Raise(field);
        Type("btnShift btnX");
        mScreen.Touch->Tap(Key("btnCaps"));
        // Attached after the typing, so that the list holds nothing but what the Hide key might
        // send.
        KeySpy spy(field);
        mScreen.Touch->Tap(Key("btnHide"));
        QVERIFY(spy.Events.isEmpty());
        QVERIFY(VirtKbd::IsVisible()); // sliding out
        QVERIFY(Key("btnCaps")->isChecked());
        Settle();
        QVERIFY(!VirtKbd::IsVisible());
        QVERIFY(spy.Events.isEmpty());
        QCOMPARE(field->text(), QStringLiteral("X"));
        // The focus goes only when the slide has ended, so this is checked after Settle.
        QVERIFY(!field->hasFocus());
    }

    void enterSendsPressAndReleaseThenSlidesOut()
    {
        QLineEdit* field = Page()->TopField();
        Raise(field);
        Type("btnO btnK");
        KeySpy spy(field);
        QSignalSpy entered(field, SIGNAL(returnPressed()));
        mScreen.Touch->Tap(Key("btnEnter"));
        QCOMPARE(spy.Events, (QStringList{"press 1000005 [\x05]", "release 1000005"}));
        // The press alone triggers returnPressed. The release must not cause a second one, and the
        // key's control character must not end up in the text.
        QCOMPARE(entered.count(), 1);
        QCOMPARE(field->text(), QStringLiteral("ok"));
        // The field stays the target until the slide has ended.
        mClock.Advance(VirtKbd::cSlideMs / 2);
        QVERIFY(VirtKbd::IsVisible());
        QVERIFY(field->hasFocus());
        Settle();
        QVERIFY(!VirtKbd::IsVisible());
        QVERIFY(!field->hasFocus());
        QCOMPARE(Page()->pos(), QPoint(0, 0));
    }

    void aRaisedFieldHasItsTextSelected()
    {
        QLineEdit* field = Page()->MiddleField();
        field->setText(QStringLiteral("Old name"));
        Raise(field);
        QCOMPARE(field->selectedText(), QStringLiteral("Old name"));
        // Since the whole old text is selected, the first key replaces it instead of adding to it.
        Type("btnN");
        QCOMPARE(field->text(), QStringLiteral("n"));
    }

    // Page lift: the field stays clear of the keyboard, by 10 px.
    void pageLift_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("fieldTop");
        QTest::addColumn<int>("pageY");
        QTest::newRow("near the top: 10 px") << "edtTop" << 40 << -10;
        QTest::newRow("in the middle: 10 px") << "edtMiddle" << 200 << -10;
        // This row and the next stand on either side of the limit: a bottom at 261 leaves the page
        // at 0, and one at 262 lifts it to -1.
        QTest::newRow("bottom 10 px above the keyboard: none") << "edtMiddle" << cClearTop << 0;
        QTest::newRow("bottom 1 px lower: 1 px") << "edtMiddle" << cClearTop + 1 << -1;
        QTest::newRow("low on the page, inside a frame") << "edtLow" << FieldPage::cLowFieldTop << cLowLift;
    }

    void pageLift()
    {
        QFETCH(QString, field);
        QFETCH(int, fieldTop);
        QFETCH(int, pageY);
        auto* edit = Page()->findChild<QLineEdit*>(field);
        const QRect was = edit->geometry();
        // Measured against the page and not the field's parent, because the low field sits inside
        // a frame and its own y would be too small.
        if (edit->mapTo(Page(), QPoint(0, 0)).y() != fieldTop)
            edit->move(was.x(), fieldTop);
        Raise(edit);
        QCOMPARE(Page()->pos(), QPoint(0, pageY));
        QCOMPARE(mKbd->pos(), Raised());
        QCOMPARE(mKbd->size(), QSize(800, 209));
        // The field's bottom is clear of the keyboard's top edge.
        const int fieldBottom = edit->mapTo(mScreen.Frame, QPoint(0, edit->height())).y();
        QVERIFY(fieldBottom <= cKeyboardTop - 10);
        // The page is shared by all the tests, so a field that was moved has to go back to its
        // place.
        edit->setGeometry(was);
    }

    void pageIsBackAfterTheSlideOut()
    {
        Raise(Page()->LowField());
        QCOMPARE(Page()->pos(), QPoint(0, cLowLift));
        mScreen.Touch->Tap(Key("btnHide"));
        mClock.Advance(VirtKbd::cSlideMs / 2);
        QVERIFY(Page()->y() < 0 && Page()->y() > cLowLift); // on its way back
        Settle();
        QCOMPARE(Page()->pos(), QPoint(0, 0));
        // The hidden keyboard rests with its top edge at 480, just below the screen. Its position
        // is in global coordinates, hence the mapping.
        QCOMPARE(mKbd->pos(), mScreen.Frame->mapToGlobal(QPoint(0, 480)));
        QVERIFY(!mKbd->isVisible());
    }

    // Slides.
    void showDuringSlideOutRaisesAtOnce()
    {
        Raise(Page()->TopField());
        mScreen.Touch->Tap(Key("btnHide"));
        mClock.Advance(VirtKbd::cSlideMs / 2);
        QVERIFY(mKbd->y() > Raised().y());
        mScreen.Touch->Tap(Page()->MiddleField());
        // The tap puts the keyboard back up at once, without a slide in.
        QCOMPARE(mKbd->pos(), Raised());
        QVERIFY(VirtKbd::IsVisible());
        // Steps through more than a whole slide, frame by frame: if the interrupted slide-out were
        // still running, it would pull the keyboard down again in one of them.
        for (int ms = 0; ms < VirtKbd::cSlideMs + 50; ms += TestAnimationClock::cFrameMs) {
            mClock.Advance(TestAnimationClock::cFrameMs);
            QCOMPARE(mKbd->pos(), Raised());
        }
        QVERIFY(VirtKbd::IsVisible());
        QCOMPARE(Page()->pos(), QPoint(0, -10));
        Type("btnM");
        QCOMPARE(Page()->MiddleField()->text(), QStringLiteral("m"));
        QVERIFY(Page()->TopField()->text().isEmpty());
    }

    // A field's follower, one however often a page attaches it: a touch on
    // the field that still has the focus while the keyboard slides away
    // brings the keyboard back and lifts the page for the field again.
    void touchOnTheFocusedFieldBringsTheKeyboardBack()
    {
        QLineEdit* field = Page()->LowField();
        VirtKbdField::Attach(field);
        QCOMPARE(field->findChildren<VirtKbdField*>().size(), 1);
        Raise(field);
        VirtKbd::Hide();
        mClock.Advance(VirtKbd::cSlideMs / 2);
        QVERIFY(mKbd->y() > Raised().y());
        // Above cLowLift means that the page has already started back to 0 along with the
        // keyboard.
        QVERIFY(Page()->y() > cLowLift);
        QVERIFY(field->hasFocus());
        mScreen.Touch->Tap(field);
        QCOMPARE(mKbd->pos(), Raised());
        Settle();
        QVERIFY(VirtKbd::IsVisible());
        QVERIFY(field->hasFocus());
        QCOMPARE(Page()->pos(), QPoint(0, cLowLift));
        Type("btnA");
        QCOMPARE(field->text(), QStringLiteral("a"));
    }

    void hideDuringSlideInReversesFromWhereItIs()
    {
        // A bare tap and not Raise, which would run the slide to its end and leave nothing to
        // reverse.
        mScreen.Touch->Tap(Page()->LowField());
        mClock.Advance(VirtKbd::cSlideMs / 2);
        const QPoint turn = mKbd->pos();
        const int pageTurn = Page()->y();
        QVERIFY(turn.y() > Raised().y() && turn.y() < Raised().y() + 209);
        QVERIFY(pageTurn < 0 && pageTurn > cLowLift);
        VirtKbd::Hide();
        int last = turn.y();
        int frames = 0;
        // The limit on frames keeps a keyboard that does not hide from looping here for ever; the
        // check after the loop then fails.
        while (mKbd->isVisible() && frames < 100) {
            mClock.Advance(TestAnimationClock::cFrameMs);
            QVERIFY(mKbd->y() >= last); // only down from where it turned
            QVERIFY(Page()->y() >= pageTurn);
            last = mKbd->y();
            ++frames;
        }
        QVERIFY(!mKbd->isVisible());
        // Turning round halfway may take at most one full slide, with one frame allowed for
        // rounding up to whole frames.
        QVERIFY(frames * TestAnimationClock::cFrameMs <= VirtKbd::cSlideMs + TestAnimationClock::cFrameMs);
        QCOMPARE(Page()->pos(), QPoint(0, 0));
    }

    void hideWhileHiddenDoesNothing()
    {
        // An offset other than 0 is needed to notice a Hide that wrongly sends the page back to 0.
        Page()->move(0, -20); // where nothing of the keyboard's puts it
        VirtKbd::Hide();
        QVERIFY(!VirtKbd::IsVisible());
        Settle();
        QVERIFY(!mKbd->isVisible());
        QCOMPARE(Page()->pos(), QPoint(0, -20));
        Page()->move(0, 0);
    }

    void secondFieldWhileUpMovesThePageOnly()
    {
        Raise(Page()->LowField());
        QCOMPARE(Page()->pos(), QPoint(0, cLowLift));
        mScreen.Touch->Tap(Key("btnCaps"));
        mScreen.Touch->Tap(Key("btnShift"));
        mScreen.Touch->Tap(Page()->MiddleField()); // in sight above the keyboard
        QVERIFY(Page()->MiddleField()->hasFocus());
        // Both keys were on for the low field. Moving to another field lets go of them, so the M
        // typed below comes out small.
        QVERIFY(!Key("btnShift")->isChecked());
        QVERIFY(!Key("btnCaps")->isChecked());
        QCOMPARE(Key("btnA")->text(), QStringLiteral("a"));
        for (int ms = 0; ms < VirtKbd::cSlideMs + 50; ms += TestAnimationClock::cFrameMs) {
            // Checked before each step: the keyboard must stand still while the page alone moves
            // from cLowLift to -10.
            QCOMPARE(mKbd->pos(), Raised());
            mClock.Advance(TestAnimationClock::cFrameMs);
        }
        QCOMPARE(Page()->pos(), QPoint(0, -10));
        Type("btnM");
        QCOMPARE(Page()->MiddleField()->text(), QStringLiteral("m"));
        QVERIFY(Page()->LowField()->text().isEmpty());
    }

    void keyTouchedDuringTheSlideOutReachesTheField()
    {
        QLineEdit* field = Page()->TopField();
        Raise(field);
        Type("btnA");
        mScreen.Touch->Tap(Key("btnHide"));
        mClock.Advance(VirtKbd::cSlideMs / 4);
        QVERIFY(mKbd->y() > Raised().y());
        // The keys still work while the keyboard moves down, and the field takes the letter.
        // Typing does not call the slide off, as the checks after Settle show.
        Type("btnB");
        QCOMPARE(field->text(), QStringLiteral("ab"));
        Settle();
        QVERIFY(!VirtKbd::IsVisible());
        QVERIFY(!field->hasFocus());
    }

    void aPageSlideTakesTheKeyboardAway()
    {
        Raise(Page()->LowField());
        gGuiNavigator.GotoPage(eAboutPage);
        QVERIFY(WaitIdle());
        // WaitIdle is for the change of pages; the keyboard's own slide needs the clock moved on.
        Settle();
        QVERIFY(!VirtKbd::IsVisible());
        QVERIFY(Page()->isHidden());
        // The page must not keep its lift while hidden, or it would come back displaced.
        QCOMPARE(Page()->pos(), QPoint(0, 0));
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        mScreen.DblPress->Expire();
        QCOMPARE(Page()->pos(), QPoint(0, 0));
    }

    void whatIsTypedIsNeitherLoggedNorKept()
    {
        QStringList messages;
        // A message handler is a plain function pointer, so the lambda cannot capture the list and
        // reaches it through this static.
        static QStringList* sMessages = nullptr;
        sMessages = &messages;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { sMessages->append(text); });
        QLineEdit* field = Page()->TopField();
        Raise(field);
        Type("btnS btnE btnC btnR btnE btnT btnEnter");
        Settle();
        // Put back before the checks, as a failed check returns at once and would leave a handler
        // writing to a list that no longer exists.
        qInstallMessageHandler(previous);
        QCOMPARE(field->text(), QStringLiteral("secret"));
        QVERIFY2(messages.filter("secret").isEmpty(), qPrintable(messages.join('\n')));
        QFile log(LogFilePath());
        // If the log file cannot be opened, there is nothing in it to check.
        if (log.open(QIODevice::ReadOnly))
            QVERIFY(!log.readAll().contains("secret"));
        // Nothing of it stays in the keyboard: no key, property or text.
        for (QObject* child : mKbd->findChildren<QObject*>()) {
            if (auto* key = qobject_cast<QPushButton*>(child))
                QVERIFY(!key->text().contains("secret"));
            for (const QByteArray& name : child->dynamicPropertyNames())
                QVERIFY(!child->property(name).toString().contains("secret"));
        }
    }

private:
    // Asked of the navigator each time; the cast gives null if the page under this id is not a
    // FieldPage.
    FieldPage* Page() const { return qobject_cast<FieldPage*>(gGuiNavigator.GetPage(eMemEditPage)); }
    QPushButton* Key(const char* name) const { return mKbd->findChild<QPushButton*>(name); }
    QPoint Raised() const { return mScreen.Frame->mapToGlobal(QPoint(0, 480 - 209)); }

    // One whole slide and two frames more, so that the last step and what follows the end of the
    // slide have both happened.
    void Settle() { mClock.Advance(VirtKbd::cSlideMs + 2 * TestAnimationClock::cFrameMs); }

    void Raise(QLineEdit* field)
    {
        // The tap must bring focus and keyboard at once, while the final position is only reached
        // after Settle.
        mScreen.Touch->Tap(field);
        QVERIFY(field->hasFocus());
        QVERIFY(VirtKbd::IsVisible());
        Settle();
        QCOMPARE(mKbd->pos(), Raised());
    }

    void Type(const QString& keys)
    {
        for (const QString& name : keys.split(' ')) {
            QPushButton* key = Key(qPrintable(name));
            // A misspelt key name in a data row fails here with that name, before a null key is
            // tapped.
            QVERIFY2(key, qPrintable(name));
            mScreen.Touch->Tap(key);
        }
    }

    // Runs out the repeat timer of a held key, known by its interval.
    static bool RunRepeatTimer(QPushButton* key, int intervalMs)
    {
        // The button waits with one interval for the first repeat and another for those after it,
        // so the caller passes the one that should be running.
        for (const QAbstractEventDispatcher::TimerInfo& timer :
             QAbstractEventDispatcher::instance()->registeredTimers(key)) {
            if (timer.interval != intervalMs)
                continue;
            // The timer event is sent by hand, so no real time passes. False means the key has no
            // timer with this interval, for instance because it is not held down.
            QTimerEvent event(timer.timerId);
            QCoreApplication::sendEvent(key, &event);
            return true;
        }
        return false;
    }
};

TESSRA_TEST_MAIN(VirtKbdTest)
#include "tst_virtkbd.moc"
