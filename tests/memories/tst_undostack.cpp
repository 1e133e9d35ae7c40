#include "EngineRig.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "Scene.h"
#include "Show.h"
#include "TestMain.h"
#include "UndoDefaultFadeTime.h"
#include "UndoFlashLevel.h"
#include "UndoStack.h"

#include <QScopedPointer>
#include <QSignalSpy>

using namespace MemoryTestShows;

// The conventions of the global undo stack as the console's own commands
// keep them: the show counts as changed exactly while a step is done (and
// says so when that turns), pushing applies the edit, a new edit drops the
// undone steps, a macro is one step undone newest first, nothing is dropped
// for want of room, and a run of one setting leaves one step.
//
// The show: memory 0, a cue list of two cues, unnamed (P1-M1).
class UndoStackTest : public EngineRigTest
{
    Q_OBJECT

    QScopedPointer<Show> mShow;
    QScopedPointer<QSignalSpy> mChanged;

    static Memory* Mem() { return gMemoryStore.GetMemory(0); }

    // The last changed flag the show announced; none yet: -1.
    int Announced() const { return mChanged->isEmpty() ? -1 : int(mChanged->last().at(0).toBool()); }

    static QString TopText()
    {
        const int index = gUndoStack.index();
        return index > 0 ? gUndoStack.text(index - 1) : QString();
    }

private slots:
    void init()
    {
        mRig->Reset();
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 2) + CueGroup(0, 0, 0, 0, {{1, 65535}}) +
                               CueGroup(0, 1, 0, 0, {{1, 30000}})));
        Scene::StoreFlashLevel(65535);
        Scene::StoreDefaultFadeTime(2000);
        gUndoStack.clear();
        mShow.reset(new Show(QString()));
        mChanged.reset(new QSignalSpy(mShow.data(), &Show::ShowChanged));
    }

    void cleanup()
    {
        mChanged.reset();
        mShow.reset();
    }

    // Undo and redo with nothing done change nothing; a save to the show's
    // own file (which clears the stack) leaves nothing to undo and the show
    // unchanged.
    void emptyOrClearedStackLeavesTheShowUnchanged()
    {
        gUndoStack.undo();
        gUndoStack.redo();
        QCOMPARE(gUndoStack.count(), 0);
        QVERIFY(!mShow->IsChanged());
        QCOMPARE(Announced(), -1);

        Mem()->Rename(QStringLiteral("Intro"));
        QVERIFY(mShow->IsChanged());
        QCOMPARE(Announced(), 1);
        gUndoStack.clear();
        QVERIFY(!mShow->IsChanged());
        QCOMPARE(Announced(), 0);
        gUndoStack.undo();
        gUndoStack.redo();
        QCOMPARE(Mem()->Name(), QStringLiteral("Intro"));
        QVERIFY(!mShow->IsChanged());
    }

    // The push applies the edit (its redo runs), the step carries its text,
    // and the show is changed exactly while the step is done; a filter
    // change is a step with an empty text and changes the show all the same.
    void anEditAppliesAtOnceAndChangesTheShow_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("text");
        QTest::newRow("chase speed") << 0 << "Set chase speed for Memory P1-M1 to 120 BPM";
        QTest::newRow("rename") << 1 << "Rename Memory 'P1-M1' to 'Intro'";
        QTest::newRow("filter") << 2 << "";
    }

    void anEditAppliesAtOnceAndChangesTheShow()
    {
        QFETCH(int, edit);
        QFETCH(QString, text);
        const auto edited = [edit]() {
            return edit == 0 ? Mem()->ChaseBpm() == 120
                             : edit == 1 ? Mem()->Name() == QLatin1String("Intro")
                                         : Mem()->GetFilter(Memory::eFilterColour);
        };
        if (edit == 0)
            Mem()->SetChaseBpm(120, true);
        else if (edit == 1)
            Mem()->Rename(QStringLiteral("Intro"));
        else
            Mem()->SetFilter(Memory::eFilterColour, true);
        QVERIFY(edited());
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(TopText(), text);
        QVERIFY(mShow->IsChanged());
        QCOMPARE(Announced(), 1);

        gUndoStack.undo();
        QVERIFY(!edited());
        QVERIFY(!mShow->IsChanged());
        QCOMPARE(Announced(), 0);
        gUndoStack.redo();
        QVERIFY(edited());
        QCOMPARE(Announced(), 1);
    }

    // An edit after an undo drops the undone step for good.
    void newEditDropsTheUndoneStep()
    {
        Mem()->Rename(QStringLiteral("Intro"));
        Mem()->SetChaseBpm(120, true);
        gUndoStack.undo();
        Mem()->SetXfade(50, true);
        gUndoStack.redo();
        QCOMPARE(Mem()->ChaseBpm(), WORD(60));
        QCOMPARE(gUndoStack.count(), 2);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Rename Memory 'P1-M1' to 'Intro'"));
        QCOMPARE(gUndoStack.text(1), QStringLiteral("Set chase cross-fade for Memory P1-M1 to 50%"));
    }

    // A group edit, as the memory-edit page makes one, is one step with the
    // macro's text: the show changes when it closes, one undo reverts every
    // child newest first (so that two changes of one setting end at the
    // value before both) and redo applies them oldest first.
    void macroIsOneStepUndoneNewestFirst()
    {
        gUndoStack.beginMacro(QStringLiteral("Edit Memory P1-M1"));
        Mem()->SetChaseBpm(120, true);
        Mem()->SetChaseBpm(240, true);
        Mem()->Rename(QStringLiteral("Intro"));
        QCOMPARE(Mem()->ChaseBpm(), WORD(240));
        QVERIFY(!mShow->IsChanged());
        gUndoStack.endMacro();
        QVERIFY(mShow->IsChanged());
        QCOMPARE(Announced(), 1);
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Edit Memory P1-M1"));
        QCOMPARE(gUndoStack.command(0)->childCount(), 3);

        gUndoStack.undo();
        QCOMPARE(Mem()->ChaseBpm(), WORD(60));
        QVERIFY(Mem()->Name().isEmpty());
        QVERIFY(!mShow->IsChanged());
        gUndoStack.redo();
        QCOMPARE(Mem()->ChaseBpm(), WORD(240));
        QCOMPARE(Mem()->Name(), QStringLiteral("Intro"));
    }

    // No undo limit: every step of a long session stays, and undoing them
    // all returns the show to where it started, unchanged.
    void manyEditsKeepEveryStep()
    {
        const int edits = 1000;
        for (int i = 0; i < edits; ++i)
            Mem()->Rename(QStringLiteral("Name %1").arg(i));
        QCOMPARE(gUndoStack.count(), edits);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Rename Memory 'P1-M1' to 'Name 0'"));
        while (gUndoStack.canUndo())
            gUndoStack.undo();
        QVERIFY(Mem()->Name().isEmpty());
        QVERIFY(!mShow->IsChanged());
    }

    void aRunOfFlashLevelChangesIsOneStep()
    {
        Scene::SetFlashLevel(40000);
        Scene::SetFlashLevel(32768);
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Set flash level to 50%"));
        QCOMPARE(int(Scene::GetFlashLevel()), 32768);
        gUndoStack.undo();
        QCOMPARE(int(Scene::GetFlashLevel()), 65535);

        // Another edit in between ends the run.
        gUndoStack.clear();
        Scene::SetFlashLevel(100);
        Mem()->SetChaseBpm(120, true);
        Scene::SetFlashLevel(200);
        QCOMPARE(gUndoStack.count(), 3);
    }

    void defaultFadeTimeCommand_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("2 s") << 2000 << "Set default fade time to 2 sec";
        QTest::newRow("1.5 s") << 1500 << "Set default fade time to 1.5 sec";
        QTest::newRow("0.04 s") << 40 << "Set default fade time to 0.04 sec";
    }

    void defaultFadeTimeCommand()
    {
        QFETCH(int, ms);
        QFETCH(QString, text);
        Scene::SetDefaultFadeTime(3000);
        Scene::SetDefaultFadeTime(DWORD(ms));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), text);
        QCOMPARE(int(Scene::GetDefaultFadeTime()), ms);
        gUndoStack.undo();
        QCOMPARE(int(Scene::GetDefaultFadeTime()), 2000);
    }

    void loaderAppliesWithoutAStep()
    {
        UndoFlashLevel(1234).redo();
        QCOMPARE(int(Scene::GetFlashLevel()), 1234);
        QCOMPARE(gUndoStack.count(), 0);
    }
};

TESSRA_TEST_MAIN(UndoStackTest)
#include "tst_undostack.moc"
