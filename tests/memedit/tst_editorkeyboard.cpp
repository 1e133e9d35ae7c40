#include "HomeDlg.h"
#include "MemEditRig.h"
#include "Memory.h"
#include "NameField.h"
#include "TestMain.h"
#include "VirtKbd.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedPointer>

// The on-screen keyboard over the memory editor's name field: it comes up
// under the page, at the window's left edge, whatever the page's slide is
// doing when the field takes the focus, and a touch on the focused field
// brings it back.
class EditorKeyboardTest : public MemEditRig
{
    Q_OBJECT

    VirtKbd* mKbd = nullptr;
    // A window of its own beside the console's, as the surface simulator
    // is: a click on it takes the activation from the console's window.
    QScopedPointer<QWidget> mOther;

    void StartMore() override
    {
        mKbd = new VirtKbd;
        mOther.reset(new QWidget);
        mOther->setWindowTitle(QStringLiteral("Simulator"));
        auto* key = new QPushButton(QStringLiteral("HELP"), mOther.data());
        key->setFocusPolicy(Qt::StrongFocus);
        mOther->move(800, 0);
        mOther->show();
        // The platform makes a window active as it shows.
        QCoreApplication::processEvents();
        // Fields take the focus only in the active window.
        QApplication::setActiveWindow(mFrame);
    }
    void StopMore() override
    {
        mOther.reset();
        delete mKbd;
        mKbd = nullptr;
    }

    // A click on the other window: it becomes the active one, and its key
    // takes the focus as a click gives it.
    void ActivateOther()
    {
        QApplication::setActiveWindow(mOther.data());
        mOther->findChild<QPushButton*>()->setFocus(Qt::MouseFocusReason);
        QVERIFY(!mFrame->isActiveWindow());
    }

    // A mouse click (the host's touch) on a point of a field in the console's
    // window while another window is active: the platform hands the window
    // the activation after the press, before or after the release.
    void ClickInactive(QWidget* widget, bool activateBeforeRelease)
    {
        QVERIFY(!mFrame->isActiveWindow());
        const QPoint at = widget->rect().center();
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
        if (activateBeforeRelease)
            QApplication::setActiveWindow(mFrame);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
        if (!activateBeforeRelease)
            QApplication::setActiveWindow(mFrame);
        QVERIFY(mFrame->isActiveWindow());
    }

    static QLineEdit* NameField() { return Editor<QLineEdit>("edtMemName"); }
    static QLineEdit* CueNameField() { return Editor<QLineEdit>("edtSceneName"); }
    QPushButton* Key(const QString& name) const { return mKbd->findChild<QPushButton*>(name); }
    // Keys of the keyboard touched one after the other ("btnG btnA ...").
    void Type(const QString& keys)
    {
        for (const QString& name : keys.split(QLatin1Char(' '))) {
            QPushButton* key = Key(name);
            QVERIFY2(key, qPrintable(name));
            key->click();
        }
    }
    QPoint Raised() const { return mFrame->mapToGlobal(QPoint(0, VexaDlgBase::cPageHeight - mKbd->height())); }
    void Settle() { mClock.Advance(VirtKbd::cSlideMs + 2 * TestAnimationClock::cFrameMs); }

private slots:
    void init()
    {
        QApplication::setActiveWindow(mFrame);
        ResetRig();
        VirtKbd::Hide();
        Settle();
        QVERIFY(!VirtKbd::IsVisible());
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0}, false, QStringLiteral("Look"))));
    }

    // The editor opens as a tap on its playback slot opens it, again and
    // again, whatever held the focus on the way and however the window came
    // back to the front: never with the keyboard up over the page's bottom
    // buttons. Only a touch on a field brings the keyboard.
    void opensWithoutTheKeyboard_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("after a visit") << QString();
        // What held the focus on Home passes it on along the focus chain as
        // Home leaves the screen.
        QTest::newRow("Home held the focus") << QStringLiteral("home");
        // The window, active again, gives the focus to its first field.
        QTest::newRow("window activated again") << QStringLiteral("activate");
    }

    void opensWithoutTheKeyboard()
    {
        QFETCH(QString, way);
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0, 0}, false, QStringLiteral("Songs"))));
        auto* home = static_cast<HomeDlg*>(gGuiNavigator.GetPage(eHomePage));
        auto* refresh = new ManualRepeatingTimer(HomeDlg::cRefreshMs);
        home->SetRefreshTimer(refresh);
        for (int visit = 1; visit <= 6; ++visit) {
            const QByteArray where = QStringLiteral("%1, visit %2").arg(way).arg(visit).toUtf8();
            // Home shows the memory on its slot.
            refresh->Start();
            refresh->Fire();
            if (way == QLatin1String("home"))
                home->setFocus();
            if (way == QLatin1String("activate"))
                QApplication::setActiveWindow(nullptr);
            Tap(home->findChild<QWidget*>(QStringLiteral("play01")));
            QVERIFY(WaitIdle());
            if (way == QLatin1String("activate"))
                QApplication::setActiveWindow(mFrame);
            Settle();
            QCOMPARE(gGuiNavigator.CurrentPageId(), eMemEditPage);
            QVERIFY2(!VirtKbd::IsVisible(), where.constData());
            // What the operator does there: a cue, its name, a filter.
            SelectOnly({1});
            Tap(CueNameField());
            Settle();
            QVERIFY2(VirtKbd::IsVisible(), where.constData());
            Tap(Editor("btnFilterC"));
            Settle();
            Back();
            Settle();
            QVERIFY2(!VirtKbd::IsVisible(), where.constData());
        }
    }

    // The first touch on a field selects its whole text, wherever the
    // finger lands, so that typing replaces the name; a second touch places
    // the caret for a change inside it. The same when the field had the
    // focus before the touch.
    void firstTouchSelectsTheName()
    {
        OpenEditor(0);
        Tap(NameField(), QPoint(NameField()->width() - 4, NameField()->height() / 2));
        Settle();
        QVERIFY(VirtKbd::IsVisible());
        QCOMPARE(NameField()->selectedText(), QStringLiteral("Look"));
        Tap(NameField(), QPoint(NameField()->width() - 4, NameField()->height() / 2));
        QVERIFY(WaitIdle());
        QVERIFY(!NameField()->hasSelectedText());
        Type(QStringLiteral("btnS"));
        QCOMPARE(NameField()->text(), QStringLiteral("Looks"));

        // Focus given without a touch, the keyboard up and the name
        // selected: the first touch keeps it all selected.
        Type(QStringLiteral("btnEnter"));
        Settle();
        NameField()->setFocus();
        Settle();
        QVERIFY(VirtKbd::IsVisible());
        Tap(NameField(), QPoint(4, NameField()->height() / 2));
        QVERIFY(WaitIdle());
        QCOMPARE(NameField()->selectedText(), QStringLiteral("Looks"));
        Type(QStringLiteral("btnShift btnS btnO btnN btnG btnS"));
        QCOMPARE(NameField()->text(), QStringLiteral("Songs"));
        Back();
        Settle();
        QCOMPARE(gMemoryStore.GetMemory(0)->Name(), QStringLiteral("Songs"));
    }

    // A memory name wider than its field shows from its start and ends in an
    // ellipsis at a whole letter, never cut through one at the field's edge;
    // a touch on it gives the whole name to edit, and leaving keeps it.
    void longNameShowsItsStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Blackout wash") << QStringLiteral("Blackout wash");
        QTest::newRow("Running lights") << QStringLiteral("Running lights");
    }

    void longNameShowsItsStart()
    {
        QFETCH(QString, name);
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0}, false, name)));
        OpenEditor(0);
        auto* field = Editor<::NameField>("edtMemName");
        QVERIFY(field);
        QCOMPARE(field->text(), name);
        const QString shown = field->ShownText();
        const QChar ellipsis(0x2026);
        QVERIFY2(shown.endsWith(ellipsis) && name.startsWith(shown.chopped(1)) && shown.size() > 3, qPrintable(shown));
        QVERIFY2(field->fontMetrics().horizontalAdvance(shown) <= field->contentsRect().width(), qPrintable(shown));
        Tap(field);
        Settle();
        QCOMPARE(field->ShownText(), name);
        Type(QStringLiteral("btnEnter"));
        Settle();
        QCOMPARE(field->ShownText(), shown);
        Back();
        QCOMPARE(gMemoryStore.GetMemory(0)->Name(), name);
    }

    // The name field has the focus while the page is still half way in: the
    // keyboard comes up at the window's left edge, never beside the screen,
    // and the page ends in place, lifted for the field.
    void focusDuringTheSlide_data()
    {
        QTest::addColumn<int>("slidMs"); // how far the page's slide is when the field takes the focus
        QTest::newRow("a frame in") << TestAnimationClock::cFrameMs;
        QTest::newRow("half way") << GuiNavigator::cSlideMs / 2;
        QTest::newRow("nearly in") << GuiNavigator::cSlideMs - 2 * TestAnimationClock::cFrameMs;
    }

    void focusDuringTheSlide()
    {
        QFETCH(int, slidMs);
        MemEditDlg::SetMemory(0);
        gGuiNavigator.GotoPage(eMemEditPage);
        mClock.Advance(slidMs);
        VexaDlgBase* page = gGuiNavigator.GetPage(eMemEditPage);
        QVERIFY(gGuiNavigator.IsSliding());
        QVERIFY(page->x() > 0);
        // As the page hands its first field the focus on arriving.
        if (!NameField()->hasFocus())
            NameField()->setFocus();
        QVERIFY(NameField()->hasFocus());
        for (int ms = 0; ms < GuiNavigator::cSlideMs + VirtKbd::cSlideMs; ms += TestAnimationClock::cFrameMs) {
            if (VirtKbd::IsVisible())
                QCOMPARE(mKbd->x(), Raised().x());
            mClock.Advance(TestAnimationClock::cFrameMs);
        }
        Settle();
        QVERIFY(!gGuiNavigator.IsSliding());
        QVERIFY(VirtKbd::IsVisible());
        QCOMPARE(mKbd->pos(), Raised());
        QCOMPARE(page->x(), 0);
        QCOMPARE(page->y(), -VirtKbd::cFieldGap);
        QVERIFY(NameField()->hasFocus());
        Back();
        Settle();
        QVERIFY(!VirtKbd::IsVisible());
    }

    // The operator works the surface's keys on the simulator, a window of
    // its own, and comes back to the console's window with a tap on a field:
    // that first tap brings the keyboard up with the field's text selected,
    // whichever field held the focus before, whether the page stayed or was
    // left for Help or the undo page and returned to, and whether the window
    // is activated before or after the finger lifts.
    void firstTapAfterAnotherWindow_data()
    {
        QTest::addColumn<QString>("held");   // the field that had the focus: "", "name", "cue"
        QTest::addColumn<QString>("tapped"); // "name" or "cue"
        QTest::addColumn<int>("away");       // the page visited meanwhile, or the editor itself
        QTest::addColumn<bool>("activateBeforeRelease");
        for (const bool early : {true, false}) {
            const char* when = early ? "activated on the press" : "activated after the release";
            for (const int away : {int(eMemEditPage), int(eHelpPage), int(eUndoPage)}) {
                const char* page = away == eHelpPage ? "Help" : away == eUndoPage ? "Undo" : "stayed";
                QTest::addRow("%s, %s, the same field", page, when) << "name"
                                                                    << "name" << away << early;
                QTest::addRow("%s, %s, another field", page, when) << "name"
                                                                   << "cue" << away << early;
                QTest::addRow("%s, %s, no field", page, when) << ""
                                                              << "name" << away << early;
            }
        }
    }

    void firstTapAfterAnotherWindow()
    {
        QFETCH(QString, held);
        QFETCH(QString, tapped);
        QFETCH(int, away);
        QFETCH(bool, activateBeforeRelease);
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0, 0}, false, QStringLiteral("Look"))));
        OpenEditor(0);
        SelectOnly({0});
        const auto field = [](const QString& which) {
            return which == QLatin1String("cue") ? CueNameField() : NameField();
        };
        if (!held.isEmpty()) {
            Tap(field(held));
            Settle();
            QVERIFY(VirtKbd::IsVisible());
            QVERIFY(field(held)->hasFocus());
        }
        ActivateOther();
        Settle();
        QVERIFY(!VirtKbd::IsVisible());
        if (away == eHelpPage) {
            gGuiNavigator.OnHelp();
            QVERIFY(WaitIdle());
            QCOMPARE(gGuiNavigator.CurrentPageId(), eHelpPage);
            gGuiNavigator.OnNavBtn();
            mDblPress->Stop();
        } else if (away == eUndoPage) {
            gGuiNavigator.OnUndo();
            QVERIFY(mDblPress->Expire());
            QVERIFY(WaitIdle());
            QCOMPARE(gGuiNavigator.CurrentPageId(), eUndoPage);
            gGuiNavigator.OnUndo();
        }
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eMemEditPage);
        Settle();
        QVERIFY(!VirtKbd::IsVisible());

        QLineEdit* target = field(tapped);
        ClickInactive(target, activateBeforeRelease);
        QVERIFY(target->hasFocus());
        Settle();
        QVERIFY(VirtKbd::IsVisible());
        QVERIFY(!target->text().isEmpty());
        QCOMPARE(target->selectedText(), target->text());
        Type(QStringLiteral("btnEnter"));
        Settle();
        Back();
        Settle();
        QVERIFY(!VirtKbd::IsVisible());
    }

    // A long name, its field tapped and the whole name selected; the
    // operator goes Home with the simulator's NAV and opens the editor again
    // with a tap on the playback slot, the console's window activated by
    // that tap. The editor opens with no field focused and the keyboard
    // down, and the name shows its start, cut after a whole letter, never
    // its end: on every opening.
    void longNameShowsItsStartAfterTheWindowCameBack_data()
    {
        QTest::addColumn<bool>("activateBeforeRelease");
        QTest::newRow("activated on the press") << true;
        QTest::newRow("activated after the release") << false;
    }

    void longNameShowsItsStartAfterTheWindowCameBack()
    {
        QFETCH(bool, activateBeforeRelease);
        const QString name = QStringLiteral("Blackout wash stage left and right plus extra");
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0, 0}, false, name)));
        auto* home = static_cast<HomeDlg*>(gGuiNavigator.GetPage(eHomePage));
        auto* refresh = new ManualRepeatingTimer(HomeDlg::cRefreshMs);
        home->SetRefreshTimer(refresh);
        auto* field = Editor<::NameField>("edtMemName");
        QVERIFY(field);
        const QChar ellipsis(0x2026);
        for (int visit = 1; visit <= 3; ++visit) {
            const QByteArray where = QByteArray("visit ") + QByteArray::number(visit);
            refresh->Start();
            refresh->Fire();
            QWidget* slot = home->findChild<QWidget*>(QStringLiteral("play01"));
            if (mFrame->isActiveWindow())
                Tap(slot);
            else
                ClickInactive(slot, activateBeforeRelease);
            QVERIFY(WaitIdle());
            Settle();
            QCOMPARE(gGuiNavigator.CurrentPageId(), eMemEditPage);
            QVERIFY2(!VirtKbd::IsVisible(), where.constData());
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(!qobject_cast<QLineEdit*>(focus),
                     qPrintable(where + " focus on " + (focus ? focus->objectName().toUtf8() : QByteArray())));
            const QString shown = field->ShownText();
            QVERIFY2(shown.endsWith(ellipsis) && shown.size() > 3 && name.startsWith(shown.chopped(1)),
                     qPrintable(where + ": " + shown));

            // The name tapped, whole and selected to be typed over.
            Tap(field);
            Settle();
            QVERIFY(VirtKbd::IsVisible());
            QCOMPARE(field->selectedText(), name);
            QCOMPARE(field->ShownText(), name);
            // The simulator's NAV: Home, the console's window no longer the
            // active one.
            ActivateOther();
            gGuiNavigator.OnNavBtn();
            mDblPress->Stop();
            QVERIFY(WaitIdle());
            Settle();
            QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
            QVERIFY(!VirtKbd::IsVisible());
        }
        QCOMPARE(gMemoryStore.GetMemory(0)->Name(), name);
    }

    // The name tapped (the keyboard up, the whole name selected), then the
    // simulator's window takes the activation and the operator comes back
    // with a tap beside the field: the page stayed, and the focus the window
    // hands out as it comes back goes to no field nobody touched, or, where
    // it does, the name still shows its start.
    void nameShowsItsStartWhenTheWindowComesBack_data()
    {
        QTest::addColumn<bool>("enter"); // the keyboard put away with Enter before
        QTest::newRow("keyboard up") << false;
        QTest::newRow("keyboard put away") << true;
    }

    void nameShowsItsStartWhenTheWindowComesBack()
    {
        QFETCH(bool, enter);
        const QString name = QStringLiteral("Blackout wash stage left and right plus extra");
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0, 0}, false, name)));
        OpenEditor(0);
        auto* field = Editor<::NameField>("edtMemName");
        QVERIFY(field);
        Tap(field);
        Settle();
        QCOMPARE(field->selectedText(), name);
        if (enter) {
            Type(QStringLiteral("btnEnter"));
            Settle();
        }
        ActivateOther();
        Settle();
        QVERIFY(!VirtKbd::IsVisible());
        for (const bool early : {true, false}) {
            ClickInactive(Editor("lblTitle"), early);
            Settle();
            QVERIFY(!VirtKbd::IsVisible());
            const QString shown = field->ShownText();
            QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() > 3 && name.startsWith(shown.chopped(1)),
                     qPrintable(shown));
            ActivateOther();
        }
        QApplication::setActiveWindow(mFrame);
        Back();
        QCOMPARE(gMemoryStore.GetMemory(0)->Name(), name);
    }

    // The keyboard on its way down under the focused field: a touch on the
    // field brings it back up, and the field keeps the focus.
    void touchOnTheFocusedFieldRaisesIt()
    {
        OpenEditor(0);
        Tap(NameField());
        Settle();
        QVERIFY(NameField()->hasFocus());
        QVERIFY(VirtKbd::IsVisible());
        VirtKbd::Hide();
        mClock.Advance(VirtKbd::cSlideMs / 2);
        QVERIFY(VirtKbd::IsVisible());
        QVERIFY(NameField()->hasFocus());
        Tap(NameField());
        Settle();
        QVERIFY(VirtKbd::IsVisible());
        QCOMPARE(mKbd->pos(), Raised());
        QVERIFY(NameField()->hasFocus());
        Back();
        Settle();
    }

    // A memory name typed and not applied yet, the keyboard put away with
    // Enter, then a double UNDO: the rebuilt page keeps the typed name, the
    // keyboard stays away, and leaving applies the name.
    void typedMemoryNameOutlivesADoubleUndo()
    {
        OpenEditor(0);
        Tap(Editor("btnFilterI"));
        QCOMPARE(gUndoStack.count(), 1);
        Tap(NameField());
        Settle();
        Type(QStringLiteral("btnBackspace btnBackspace btnBackspace btnBackspace btnShift btnG btnA btnL btnA"));
        QCOMPARE(NameField()->text(), QStringLiteral("Gala"));
        Type(QStringLiteral("btnEnter"));
        Settle();
        QVERIFY(!VirtKbd::IsVisible());
        DoubleUndo();
        Settle();
        QCOMPARE(gUndoStack.index(), 0);
        QVERIFY(Editor<QPushButton>("btnFilterI")->isChecked());
        QCOMPARE(NameField()->text(), QStringLiteral("Gala"));
        QVERIFY(!VirtKbd::IsVisible());
        Back();
        QCOMPARE(gMemoryStore.GetMemory(0)->Name(), QStringLiteral("Gala"));
    }

    // A cue name being typed when UNDO is pressed twice: the rebuilt page
    // keeps the typed name in the field, which keeps the focus and its
    // keyboard; Rename then applies it.
    void typedCueNameOutlivesADoubleUndo()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0, 0}, false, QStringLiteral("Look"))));
        OpenEditor(0);
        Tap(Editor("btnFilterI"));
        SelectOnly({0});
        Tap(CueNameField());
        Settle();
        QVERIFY(VirtKbd::IsVisible());
        Type(QStringLiteral("btnBackspace btnBackspace btnBackspace btnBackspace btnBackspace btnI btnN"));
        QCOMPARE(CueNameField()->text(), QStringLiteral("in"));
        DoubleUndo();
        Settle();
        QCOMPARE(gUndoStack.index(), 0);
        QCOMPARE(CueNameField()->text(), QStringLiteral("in"));
        QVERIFY(CueNameField()->hasFocus());
        QVERIFY(VirtKbd::IsVisible());
        QCOMPARE(mKbd->pos(), Raised());
        Tap(Editor("btnRename"));
        QCOMPARE(gMemoryStore.GetMemory(0)->GetScene(0)->Name(), QStringLiteral("in"));
        Back();
        Settle();
    }
};

TESSRA_TEST_MAIN(EditorKeyboardTest)
#include "tst_editorkeyboard.moc"
