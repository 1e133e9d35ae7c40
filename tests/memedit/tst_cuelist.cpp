#include "CueTimeSteps.h"
#include "MemEditRig.h"
#include "Memory.h"
#include "TestMain.h"
#include "TextUtils.h"

#include <QLineEdit>
#include <QPushButton>

// The memory editor's cue list: selection rules, time steps, rename,
// duplicate, delete, move, jump, and the step that commits a visit's cue
// edits.
class CueListTest : public MemEditRig
{
    Q_OBJECT

    static Memory* Mem(WORD number = 0) { return gMemoryStore.GetMemory(number); }
    static QPushButton* Button(const char* name) { return Editor<QPushButton>(name); }
    static QString Field(const char* name) { return Editor<QLineEdit>(name)->text(); }

    // Memory 0, "Look": a cue list of cues with these fade-in times.
    void OpenCueList(const QList<int>& fadeIns)
    {
        QVERIFY(mRig->LoadShow(MemoryIni(0, fadeIns, false, QStringLiteral("Look"))));
        OpenEditor(0);
    }

private slots:
    void init() { ResetRig(); }

    // From 0 the steps run 100 ms to 5 s, 1 s to 2 min, 10 s to 5 min and
    // 30 s to 30 min, and stop there; stepping down retraces them to 0.
    void stepsRunUpAndBack()
    {
        QList<DWORD> up{0};
        while (CueTimeSteps::Up(up.last()) != up.last())
            up.append(CueTimeSteps::Up(up.last()));
        QCOMPARE(up.size(), 1 + 50 + 115 + 18 + 50);
        QCOMPARE(up.at(50), DWORD(5000));
        QCOMPARE(up.at(165), DWORD(120000));
        QCOMPARE(up.at(183), DWORD(300000));
        QCOMPARE(up.last(), DWORD(1800000));
        QList<DWORD> down{up.last()};
        while (down.last() != 0)
            down.append(CueTimeSteps::Down(down.last()));
        std::reverse(down.begin(), down.end());
        QCOMPARE(down, up);
    }

    void step_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("5 s up") << "btnIncFadeIn" << "edtFadeIn" << 5000 << 6000;
        QTest::newRow("6 s down") << "btnDecFadeIn" << "edtFadeIn" << 6000 << 5000;
        QTest::newRow("5 s down") << "btnDecFadeIn" << "edtFadeIn" << 5000 << 4900;
        QTest::newRow("30 min up") << "btnIncFadeIn" << "edtFadeIn" << 1800000 << 1800000;
        QTest::newRow("50 ms down") << "btnDecFadeOut" << "edtFadeOut" << 50 << 0;
        QTest::newRow("29:55 min up") << "btnIncFadeOut" << "edtFadeOut" << 1795000 << 1800000;
        QTest::newRow("link 2 min up") << "btnIncLinkTime" << "edtLinkTime" << 120000 << 130000;
        QTest::newRow("link 5:30 min down") << "btnDecLinkTime" << "edtLinkTime" << 330000 << 300000;
    }

    // One cue selected: its own time steps, at once and without an undo
    // step; the field shows the cue's new time.
    void step()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(int, from);
        QFETCH(int, to);
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0, 0}, false, QStringLiteral("Look"))));
        Scene* cue = Mem()->GetScene(1);
        cue->SetFadeIn(DWORD(from));
        cue->SetFadeOut(DWORD(from));
        cue->SetLinkTime(DWORD(from));
        OpenEditor(0);
        SelectOnly({1});
        Tap(Button(qPrintable(button)));
        const DWORD times[] = {cue->FadeIn(), cue->FadeOut(), cue->LinkTime()};
        const int index = QStringList{"edtFadeIn", "edtFadeOut", "edtLinkTime"}.indexOf(field);
        QCOMPARE(int(times[index]), to);
        for (int other = 0; other < 3; ++other) {
            if (other != index)
                QCOMPARE(int(times[other]), from);
        }
        QCOMPARE(Field(qPrintable(field)), FormatTime(DWORD(to)));
        QCOMPARE(gUndoStack.count(), 0);
        QCOMPARE(int(Mem()->GetScene(0)->FadeIn()), 0);
    }

    // Two cues of different fade-in show "..."; + sets both to 2 s, then
    // steps both from there.
    void mixedTimes()
    {
        OpenCueList({0, 2000, 3000});
        SelectOnly({1, 2});
        QCOMPARE(Field("edtFadeIn"), QStringLiteral("..."));
        Tap(Button("btnIncFadeIn"));
        QCOMPARE(int(Mem()->GetScene(1)->FadeIn()), 2000);
        QCOMPARE(int(Mem()->GetScene(2)->FadeIn()), 2000);
        QCOMPARE(Field("edtFadeIn"), FormatTime(2000));
        Tap(Button("btnIncFadeIn"));
        QCOMPARE(int(Mem()->GetScene(1)->FadeIn()), 2100);
        QCOMPARE(int(Mem()->GetScene(2)->FadeIn()), 2100);
        QCOMPARE(Field("edtFadeIn"), FormatTime(2100));
    }

    // Two cues sharing 90 s show it, and + steps both to 91 s.
    void sharedTime()
    {
        OpenCueList({90000, 90000});
        SelectOnly({0, 1});
        QCOMPARE(Field("edtFadeIn"), QStringLiteral("1:30 min"));
        Tap(Button("btnIncFadeIn"));
        QCOMPARE(int(Mem()->GetScene(0)->FadeIn()), 91000);
        QCOMPARE(int(Mem()->GetScene(1)->FadeIn()), 91000);
    }

    // The tap after an edit commits it as one step holding only what
    // changed, and starts a new selection of the tapped row alone.
    void commitOnTheNextSelection()
    {
        OpenCueList({1000, 1000, 1000, 1000});
        SelectOnly({1});
        Tap(Button("btnIncFadeIn"));
        QCOMPARE(gUndoStack.count(), 0);
        TapRow(3);
        QCOMPARE(SelectedRows(), QList<int>{3});
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Memory Look: Cue configuration"));
        const QUndoCommand* macro = gUndoStack.command(0);
        QCOMPARE(macro->childCount(), 1);
        QVERIFY2(macro->child(0)->text().startsWith(QStringLiteral("Set fade in time for Cue 2 to ")),
                 qPrintable(macro->child(0)->text()));
        QCOMPARE(int(Mem()->GetScene(1)->FadeIn()), 1100);
        gUndoStack.undo();
        QCOMPARE(int(Mem()->GetScene(1)->FadeIn()), 1000);
        // Nothing further to commit on leaving.
        gUndoStack.redo();
        Back();
        QCOMPARE(gUndoStack.count(), 1);
    }

    // Two of five cues deleted as one step; the others keep their order.
    void deleteTwoCues()
    {
        OpenCueList({0, 0, 0, 0, 0});
        SelectOnly({1, 3});
        QVERIFY(Button("btnDelScene")->isEnabled());
        Tap(Button("btnDelScene"));
        QCOMPARE(Rows(), (QStringList{"Cue 1", "Cue 3", "Cue 5"}));
        QCOMPARE(Mem()->CueCount(), 3);
        QCOMPARE(Mem()->GetScene(1)->Name(), QStringLiteral("Cue 3"));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Memory Look Multiple Cues - delete"));
        QCOMPARE(gUndoStack.command(0)->childCount(), 2);
        Back();
        QCOMPARE(gUndoStack.count(), 1);
    }

    // The undo step of a deleted cue counts the cues as the list shows them:
    // the third row deleted reads "Delete cue 3".
    void deletedCueCountedAsShown()
    {
        OpenCueList({0, 0, 0});
        SelectOnly({2});
        Tap(Button("btnDelScene"));
        QCOMPARE(Rows(), (QStringList{"Cue 1", "Cue 2"}));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(TopText(), QStringLiteral("Delete cue 3 of Memory P1-M1"));
    }

    // At least one cue always stays: no delete with every cue selected, nor
    // on a memory of one cue.
    void deleteKeepsACue()
    {
        OpenCueList({0, 0, 0});
        SelectOnly({0, 1, 2});
        QVERIFY(!Button("btnDelScene")->isEnabled());
        SelectOnly({0, 1});
        QVERIFY(Button("btnDelScene")->isEnabled());
        Tap(Button("btnDelScene"));
        QCOMPARE(Rows(), QStringList{"Cue 3"});
        SelectOnly({0});
        QVERIFY(!Button("btnDelScene")->isEnabled());
        QVERIFY(!Button("btnChase")->isEnabled());
    }

    // Rows 2, 3 and 5 move up to 1, 2 and 4 as one step and stay selected;
    // up is disabled with the first row selected, down with the last.
    void moveUp()
    {
        OpenCueList({0, 0, 0, 0, 0, 0});
        SelectOnly({2, 3, 5});
        Tap(Button("btnMoveUp"));
        QCOMPARE(Rows(), (QStringList{"Cue 1", "Cue 3", "Cue 4", "Cue 2", "Cue 6", "Cue 5"}));
        QCOMPARE(SelectedRows(), (QList<int>{1, 2, 4}));
        for (int cue = 0; cue < 6; ++cue)
            QCOMPARE(Mem()->GetScene(cue)->Name(), Rows().at(cue));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Memory Look Multiple Cues - move up"));
        QCOMPARE(gUndoStack.command(0)->childCount(), 3);
        // The next tap commits the move and starts a new selection.
        TapRow(0);
        TapRow(3);
        QCOMPARE(SelectedRows(), (QList<int>{0, 3}));
        QVERIFY(!Button("btnMoveUp")->isEnabled());
        QVERIFY(Button("btnMoveDown")->isEnabled());
        SelectOnly({5});
        QVERIFY(Button("btnMoveUp")->isEnabled());
        QVERIFY(!Button("btnMoveDown")->isEnabled());
    }

    // A copy of the selected cue goes to the end and becomes current; its
    // undo takes it away again.
    void duplicate()
    {
        OpenCueList({0, 0, 0});
        SelectOnly({1});
        Tap(Button("btnDuplicate"));
        QCOMPARE(Rows(), (QStringList{"Cue 1", "Cue 2", "Cue 3", "Cue 2 copy"}));
        QCOMPARE(Cues()->currentRow(), 3);
        QCOMPARE(Mem()->CueCount(), 4);
        QCOMPARE(gUndoStack.count(), 1);
        DoubleUndo();
        QCOMPARE(Mem()->CueCount(), 3);
        QCOMPARE(Rows(), (QStringList{"Cue 1", "Cue 2", "Cue 3"}));
    }

    // A rename is a step at once, and again inside the step made on
    // leaving, from the name the page opened with.
    void rename()
    {
        OpenCueList({0, 0});
        SelectOnly({0});
        QVERIFY(!Button("btnRename")->isEnabled());
        Editor<QLineEdit>("edtSceneName")->setText(QStringLiteral("Intro"));
        QVERIFY(Button("btnRename")->isEnabled());
        Tap(Button("btnRename"));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Cue rename"));
        QCOMPARE(Rows().first(), QStringLiteral("Intro"));
        QCOMPARE(Mem()->GetScene(0)->Name(), QStringLiteral("Intro"));
        Back();
        QCOMPARE(gUndoStack.count(), 2);
        QCOMPARE(gUndoStack.text(1), QStringLiteral("Memory Look: Cue configuration"));
        QCOMPARE(gUndoStack.command(1)->childCount(), 1);
        QCOMPARE(gUndoStack.command(1)->child(0)->text(), QStringLiteral("Cue rename"));
    }

    // Jump fades the playing cue list to the chosen cue; the list then
    // follows the cue the playback key moves on to.
    void jump()
    {
        OpenCueList({0, 0, 0});
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(2));
        SelectOnly({2});
        Tap(Button("btnJumpTo"));
        QVERIFY(mRig->Tick(3));
        QCOMPARE(int(Mem()->GetCurrentCue()), 2);
        QCOMPARE(Mem()->GetScene(2)->GetMasterLevel(), WORD(65535));
        PlaybackKey(0);
        QCOMPARE(int(Mem()->GetCurrentCue()), 0);
        QCOMPARE(SelectedRows(), QList<int>{0});
    }

    // A wing memory's cue step is titled with its plain label.
    void wingMemoryTitle()
    {
        WingCtrlTest::SetConnected(0, true);
        QVERIFY(mRig->LoadShow(MemoryIni(102, {0, 0})));
        OpenEditor(102);
        SelectOnly({1});
        Tap(Button("btnIncFadeOut"));
        Back();
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Memory P1-M13: Cue configuration"));
    }
};

TESSRA_TEST_MAIN(CueListTest)
#include "tst_cuelist.moc"
