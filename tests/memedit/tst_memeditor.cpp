#include "MemEditRig.h"
#include "Memory.h"
#include "TestMain.h"
#include "UndoMemoryRecord.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTextDocumentFragment>

// The memory editor's own settings: the name, the filters, cue list or
// chase, the chase's speed, cross-fade and direction, deleting and copying
// the memory, and the refresh after a double UNDO.
class MemEditorTest : public MemEditRig
{
    Q_OBJECT

    static inline const QRect cScreen{0, 0, 800, 480};

    static Memory* Mem(WORD number) { return gMemoryStore.GetMemory(number); }
    static QPushButton* Button(const char* name) { return Editor<QPushButton>(name); }

    // The point of a horizontal touch slider that stands for value.
    static QPoint SliderPoint(const QSlider* slider, int value)
    {
        const int span = slider->width() - 2 * 15;
        const int x = 15 + (value - slider->minimum()) * span / (slider->maximum() - slider->minimum());
        return QPoint(x, slider->height() / 2);
    }

    void ShowTab(int index)
    {
        Editor<QTabWidget>("tabWidget")->setCurrentIndex(index);
        QCoreApplication::processEvents();
    }

private slots:
    void init() { ResetRig(); }

    // The page as the operator sees it over a cue list and over a chase's
    // speed.
    void forms()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(0, {2000, 3000, 5000}, false, QStringLiteral("Opening")) +
                               MemoryIni(1, {0, 0, 0}, true, QStringLiteral("Running"), 120, 50)));
        OpenEditor(0);
        SelectOnly({0, 1});
        FormGeometry::Verify(gGuiNavigator.GetPage(eMemEditPage), cScreen);
        Back();
        OpenEditor(1);
        ShowTab(0);
        FormGeometry::Verify(gGuiNavigator.GetPage(eMemEditPage), cScreen);
    }

    // Leaving the editor of an unnamed memory names it after its label: one
    // rename naming P2-M3 as old and new name; the next visit renames nothing.
    void unnamedMemoryTakesItsLabel()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(12, {0})));
        OpenEditor(12);
        QCOMPARE(Editor<QLineEdit>("edtMemName")->text(), QStringLiteral("P2-M3"));
        Back();
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Rename Memory 'P2-M3' to 'P2-M3'"));
        QCOMPARE(Mem(12)->Name(), QStringLiteral("P2-M3"));
        OpenEditor(12);
        Back();
        QCOMPARE(gUndoStack.count(), 1);
    }

    // A name longer than typing takes, from a show file, is shown whole,
    // read from its start, and left as it is.
    void longNameKeptWhole()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0}, false, QStringLiteral("Running lights"))));
        OpenEditor(0);
        QCOMPARE(Editor<QLineEdit>("edtMemName")->text(), QStringLiteral("Running lights"));
        QCOMPARE(Editor<QLineEdit>("edtMemName")->cursorPosition(), 0);
        Back();
        QCOMPARE(gUndoStack.count(), 0);
        QCOMPARE(Mem(0)->Name(), QStringLiteral("Running lights"));
    }

    // The speed follows the finger on the running chase; leaving makes one
    // step, and its undo goes back to the speed the page opened with.
    void speedDragIsLiveAndOneStep()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0, 0}, true, QStringLiteral("Chase"), 60)));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(2));
        OpenEditor(0);
        ShowTab(0);
        auto* slider = Editor<QSlider>("slideBpm");
        QVERIFY(slider->isVisible());
        const DWORD step60 = Mem(0)->StepTimeMs();
        Touch(1, slider, SliderPoint(slider, 60));
        Touch(2, slider, SliderPoint(slider, 90));
        Touch(2, slider, SliderPoint(slider, 120));
        QCOMPARE(int(Mem(0)->ChaseBpm()), 120);
        QCOMPARE(Editor<QLabel>("lblSpeedVal")->text(), QStringLiteral("120"));
        QCOMPARE(Mem(0)->StepTimeMs(), step60 / 2);
        Touch(0, slider, SliderPoint(slider, 120));
        QCOMPARE(gUndoStack.count(), 0);
        Back();
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Set chase speed for Memory P1-M1 to 120 BPM"));
        gUndoStack.undo();
        QCOMPARE(int(Mem(0)->ChaseBpm()), 60);
    }

    // Speed and cross-fade changed on one visit: one step holding both.
    void speedAndCrossFadeOneStep()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0, 0}, true, QStringLiteral("Chase"), 60, 50)));
        OpenEditor(0);
        ShowTab(0);
        Tap(Button("btnBpmInc"));
        Tap(Button("btnBpmInc"));
        ShowTab(1);
        Tap(Button("btnXfadeDec"));
        QCOMPARE(Editor<QLabel>("lblXFadeVal")->text(), QStringLiteral("49%"));
        QCOMPARE(int(Mem(0)->ChaseBpm()), 62);
        QCOMPARE(int(Mem(0)->Xfade()), 49);
        Back();
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Chase configuration"));
        QCOMPARE(gUndoStack.command(0)->childCount(), 2);
        gUndoStack.undo();
        QCOMPARE(int(Mem(0)->ChaseBpm()), 60);
        QCOMPARE(int(Mem(0)->Xfade()), 50);
    }

    // A chase turned into a cue list keeps the speed set on the same visit,
    // and no speed step is made for it.
    void chaseTurnedListKeepsItsSpeed()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0, 0}, true, QStringLiteral("Chase"), 60)));
        OpenEditor(0);
        ShowTab(0);
        Tap(Button("btnBpmInc"));
        SoftKey(2);
        QVERIFY(!Mem(0)->IsChase());
        QCOMPARE(Button("btnChase")->text(), QStringLiteral("Use as &Chase"));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Set Memory P1-M1 to cue list"));
        Back();
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(int(Mem(0)->ChaseBpm()), 61);
    }

    // The direction buttons are radio buttons; only a new direction is a step.
    void direction()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0, 0}, true, QStringLiteral("Chase"))));
        OpenEditor(0);
        ShowTab(2);
        Tap(Button("btnForward"));
        QVERIFY(Button("btnForward")->isChecked());
        QCOMPARE(gUndoStack.count(), 0);
        Tap(Button("btnRandom"));
        QVERIFY(Button("btnRandom")->isChecked());
        QVERIFY(!Button("btnForward")->isChecked());
        QVERIFY(!Button("btnBackward")->isChecked());
        QCOMPARE(Mem(0)->Direction(), int(Memory::eRandom));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Set Chase P1-M1 direction to Random"));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("category");
        QTest::newRow("intensity") << "btnFilterI" << int(Memory::eFilterIntensity);
        QTest::newRow("colour") << "btnFilterC" << int(Memory::eFilterColour);
        QTest::newRow("position") << "btnFilterP" << int(Memory::eFilterPosition);
        QTest::newRow("other attributes") << "btnFilterB" << int(Memory::eFilterAttributes);
    }

    // A lit filter button lets its category through; each toggle is one step.
    void filters()
    {
        QFETCH(QString, button);
        QFETCH(int, category);
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0}, false, QStringLiteral("Look"))));
        OpenEditor(0);
        QPushButton* filter = Button(qPrintable(button));
        QVERIFY(filter->isChecked());
        Tap(filter);
        QVERIFY(!filter->isChecked());
        QVERIFY(Mem(0)->GetFilter(category));
        QCOMPARE(gUndoStack.count(), 1);
        Tap(filter);
        QVERIFY(!Mem(0)->GetFilter(category));
        QCOMPARE(gUndoStack.count(), 2);
        Back();
        QCOMPARE(gUndoStack.count(), 2);
    }

    void deleteMemory_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("named");
        QTest::newRow("a console memory") << 3 << "<b>Gala</b>" << "&lt;b&gt;Gala&lt;/b&gt;";
        QTest::newRow("a wing memory") << 103 << QString() << "'>WING</font>-P1-M14";
    }

    // Asked first, with the name as typed (only the program's WING prefix is
    // markup); No keeps it, Yes deletes it and goes back, UNDO brings it back.
    void deleteMemory()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        QFETCH(QString, named);
        // Wing 1 connected: its memories are on the console.
        WingCtrlTest::SetConnected(0, true);
        QVERIFY(mRig->LoadShow(MemoryIni(number, {0, 0}, false, name)));
        OpenEditor(WORD(number));
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eNo);
        SoftKey(1);
        QVERIFY(WaitIdle());
        QCOMPARE(answers.Asked(), QStringList{QStringLiteral("Delete Memory")});
        QVERIFY2(BoxText().endsWith(named), qPrintable(BoxText()));
        QVERIFY(gMemoryStore.Exists(WORD(number)));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eMemEditPage);
        const int steps = gUndoStack.count();

        answers.Key(OperatorAnswers::eYes);
        SoftKey(1);
        QVERIFY(WaitIdle());
        QCOMPARE(answers.Pending(), 0);
        QVERIFY(!gMemoryStore.Exists(WORD(number)));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QCOMPARE(gUndoStack.count(), steps + 1);
        QCOMPARE(TopText(), QStringLiteral("Delete Memory %1").arg(Memory::Label(WORD(number))));
        gUndoStack.undo();
        QVERIFY(gMemoryStore.Exists(WORD(number)));
    }

    // Copy arms record mode on the memory and goes Home; the next playback
    // key makes the copy there.
    void copyMemory()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0, 0}, false, QStringLiteral("Source"))));
        OpenEditor(0);
        SoftKey(3);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QVERIFY(gMemoryStore.IsRecordMode());
        QCOMPARE(int(gMemoryStore.CopySource()), 0);
        PlaybackKey(5);
        QVERIFY(gMemoryStore.Exists(5));
        QCOMPARE(Mem(5)->CueCount(), 2);
        QVERIFY(!gMemoryStore.IsRecordMode());
    }

    // A double UNDO while the page is up undoes the newest step and builds
    // the page anew from the memory.
    void doubleUndoRebuilds()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0, 0}, false, QStringLiteral("Look"))));
        OpenEditor(0);
        Tap(Button("btnDuplicate"));
        QCOMPARE(Rows(), (QStringList{"Cue 1", "Cue 2", "Cue 1 copy"}));
        DoubleUndo();
        QCOMPARE(Mem(0)->CueCount(), 2);
        QCOMPARE(Rows(), (QStringList{"Cue 1", "Cue 2"}));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eMemEditPage);
    }

    // A cue other than the running one chosen, its name typed and not
    // renamed, and a double UNDO: the page built again keeps that cue
    // chosen, the name typed and Rename enabled; leaving without Rename
    // leaves the cue's name as it was.
    void doubleUndoKeepsTheChosenCue()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0, 0, 0}, false, QStringLiteral("Look"))));
        OpenEditor(0);
        SelectOnly({2});
        Tap(Button("btnFilterI"));
        auto* name = Editor<QLineEdit>("edtSceneName");
        name->setText(QStringLiteral("Finale"));
        QVERIFY(Button("btnRename")->isEnabled());
        DoubleUndo();
        QCOMPARE(gUndoStack.index(), 0);
        QCOMPARE(SelectedRows(), QList<int>{2});
        QCOMPARE(name->text(), QStringLiteral("Finale"));
        QVERIFY(Button("btnRename")->isEnabled());
        Back();
        QCOMPARE(Mem(0)->GetScene(2)->Name(), QStringLiteral("Cue 3"));
    }

    // A memory recorded from the live levels and opened at once: a double
    // UNDO takes the recording back under the page, which rebuilds once,
    // empty, and stays; it follows the next double UNDO once again (its
    // connection to the page manager is made anew, never twice).
    void undoOfARecordingRebuildsOnce()
    {
        QVERIFY(mRig->Tick(2));
        QCOMPARE(BYTE(mRig->Frame().at(0)), BYTE(255));
        RecordKey();
        PlaybackKey(0);
        QVERIFY(WaitIdle());
        QVERIFY(Mem(0));
        QCOMPARE(Mem(0)->CueCount(), 1);
        QCOMPARE(int(Mem(0)->GetScene(0)->GetFixture(0)->GetOutputLevel()), 65535);

        OpenEditor(0);
        QCOMPARE(Rows().size(), 1);
        QSignalSpy rebuilds(Cues()->model(), &QAbstractItemModel::modelReset);
        DoubleUndo();
        QVERIFY(!Mem(0));
        QCOMPARE(rebuilds.size(), 1);
        QVERIFY(Rows().isEmpty());
        QVERIFY(!Button("btnDelScene")->isEnabled());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eMemEditPage);

        DoubleUndo();
        QCOMPARE(rebuilds.size(), 2);
        SoftKey(1); // Delete Memory: nothing to delete, nothing asked
        QCOMPARE(gGuiNavigator.CurrentPageId(), eMemEditPage);
        Back();
        QVERIFY(!Mem(0));
    }

    // The memory on the page replaced by a copy, the copy undone and redone,
    // cues deleted and their deletion undone and redone, while the page
    // stays up and is used: it never holds on to a cue or memory that went.
    void memoryReplacedUnderThePage()
    {
        QVERIFY(mRig->LoadShow(MemoryIni(0, {0, 0, 0}, false, QStringLiteral("Source")) +
                               MemoryIni(3, {0, 0, 0, 0}, false, QStringLiteral("Target"))));
        OpenEditor(3);
        SelectOnly({1, 2});
        Tap(Button("btnDelScene"));
        QCOMPARE(Rows(), (QStringList{"Cue 1", "Cue 4"}));
        gUndoStack.push(new UndoCopyMemory(0, 3));
        DoubleUndo();
        QCOMPARE(Rows(), (QStringList{"Cue 1", "Cue 4"}));
        DoubleUndo();
        QCOMPARE(Rows(), (QStringList{"Cue 1", "Cue 2", "Cue 3", "Cue 4"}));
        gUndoStack.redo();
        gUndoStack.redo();
        SelectOnly({0});
        Tap(Button("btnIncFadeIn"));
        TapRow(1);
        Tap(Button("btnMoveUp"));
        Back();
        QCOMPARE(Mem(3)->CueCount(), 3);
    }
};

TESSRA_TEST_MAIN(MemEditorTest)
#include "tst_memeditor.moc"
