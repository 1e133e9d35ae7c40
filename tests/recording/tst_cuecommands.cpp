#include "EngineRig.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "RecordingRig.h"
#include "Scene.h"
#include "Selection.h"
#include "TestMain.h"
#include "UndoCueCommands.h"
#include "UndoStack.h"

#include <functional>

Q_DECLARE_METATYPE(std::function<void()>)

using namespace MemoryTestShows;
using RecordingRig::TopText;

// The memory and cue commands: where an added cue goes and what it does to
// the running cues, the checks that push nothing, the undo texts, and that
// undo returns every setting to the value it had before.
//
// The rig: two dimmers. Memory 0 is a cue list of five cues named A..E
// (fade-out 2 s, so that a cue left behind keeps running), memory 1 one cue.
class CueCommandsTest : public EngineRigTest
{
    Q_OBJECT

    static Memory* Mem(int number) { return gMemoryStore.GetMemory(WORD(number)); }

    static QString Names(const Memory* memory)
    {
        QStringList names;
        for (int i = 0; i < memory->CueCount(); ++i)
            names.append(memory->GetScene(i)->Name());
        return names.join(QLatin1Char(' '));
    }

    // The cue's stop report reaches the memory (disconnect answers whether
    // it was connected; it is connected again at once).
    static bool ReportsStop(Scene* cue, Memory* memory)
    {
        const bool connected = QObject::disconnect(cue, &Scene::Stopped, memory, &Memory::OnSceneStop);
        if (connected)
            QObject::connect(cue, &Scene::Stopped, memory, &Memory::OnSceneStop, Qt::UniqueConnection);
        return connected;
    }

    // Memory 2 on a third dimmer: cue i (A, B, C) lights channel i + 1 at
    // full, no fades. The playback fader of slot 2 up, cue `lit` on stage.
    Memory* ThreeCuesLit(int lit)
    {
        if (!mRig->Patch(2, EngineRig::eDimmer, 2))
            return nullptr;
        if (!mRig->LoadShow(MemoryGroup(2, 3) + CueGroup(2, 0, 0, 0, {{1, 65535}}) +
                            CueGroup(2, 1, 0, 0, {{2, 65535}}) + CueGroup(2, 2, 0, 0, {{3, 65535}})))
            return nullptr;
        Memory* memory = Mem(2);
        for (int cue = 0; cue < 3; ++cue)
            memory->GetScene(cue)->SetName(QString(QChar('A' + cue)));
        mRig->MoveFader(EngineRig::PlayFader(2), 65535);
        for (int step = 0; step < lit; ++step)
            memory->Go();
        mRig->Tick(3);
        return memory;
    }

    // Slots 1..3 of the frame on stage, "." for dark, "#" for full.
    QString Stage()
    {
        mRig->Tick(3);
        QString stage;
        for (int slot = 0; slot < 3; ++slot) {
            const int value = quint8(mRig->Frame().at(slot));
            stage += value == 0 ? QLatin1Char('.') : value == 255 ? QLatin1Char('#') : QLatin1Char('~');
        }
        return stage;
    }

private slots:
    void init()
    {
        mRig->Reset();
        RecordingRig::LeaveRecordMode();
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eDimmer, 1));
        QString show = MemoryGroup(0, 5);
        for (int cue = 0; cue < 5; ++cue)
            show += CueGroup(0, cue, 0, 2000, {{1, 10000 * (cue + 1)}});
        show += MemoryGroup(1, 1) + CueGroup(1, 0, 0, 0, {{2, 65535}});
        QVERIFY(mRig->LoadShow(show));
        for (int cue = 0; cue < 5; ++cue)
            Mem(0)->GetScene(cue)->SetName(QString(QChar('A' + cue)));
        gSelection.SetSelection(QByteArray(1, 0));
    }

    // Cue 2 of 5 is current while cue 3 still fades out (running [3, 2]):
    // the new cue goes in at 3, cue 3 moves to 4 and the memory goes on to
    // the new cue. Undo leaves cue 2 current; redo puts the same cue back.
    void addWhileCue2Of5Runs()
    {
        Memory* memory = Mem(0);
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        memory->GoToCue(3);
        memory->Back();
        QCOMPARE(memory->RunningCues(), (QList<WORD>{3, 2}));

        memory->AddScene(true);
        QCOMPARE(TopText(), QStringLiteral("Add cue to Memory P1-M1"));
        QCOMPARE(memory->CueCount(), 6);
        Scene* added = memory->GetScene(3);
        QCOMPARE(added->Name(), QStringLiteral("New cue"));
        QCOMPARE(Names(memory), QStringLiteral("A B C New cue D E"));
        QCOMPARE(memory->RunningCues(), (QList<WORD>{4, 2, 3}));
        QCOMPARE(memory->GetCurrentCue(), WORD(3));
        for (int i = 0; i < memory->CueCount(); ++i)
            QCOMPARE(memory->GetScene(i)->CueIndex(), WORD(i));
        QCOMPARE(added->FadeIn(), Scene::GetDefaultFadeTime());
        QVERIFY(ReportsStop(added, memory));

        gUndoStack.undo();
        QCOMPARE(Names(memory), QStringLiteral("A B C D E"));
        QCOMPARE(memory->RunningCues(), (QList<WORD>{3, 2}));
        QCOMPARE(memory->GetCurrentCue(), WORD(2));
        QVERIFY(!ReportsStop(added, memory));

        gUndoStack.redo();
        QCOMPARE(memory->GetScene(3), added);
        QCOMPARE(added->Name(), QStringLiteral("New cue"));
        QVERIFY(ReportsStop(added, memory));
        mRig->Tick(5);

        // A second one in the middle is numbered.
        memory->GoToCue(1);
        memory->AddScene(true);
        QCOMPARE(memory->GetScene(2)->Name(), QStringLiteral("New cue 1"));
    }

    // With the only running cue undone away the cue before it runs again.
    void undoOfTheOnlyRunningCue()
    {
        Memory* memory = Mem(0);
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        memory->GoToCue(2);
        memory->AddScene(true);
        mRig->Tick(60);
        QCOMPARE(memory->RunningCues(), (QList<WORD>{3}));
        gUndoStack.undo();
        QCOMPARE(memory->RunningCues(), (QList<WORD>{2}));
        QCOMPARE(memory->GetScene(2)->GetMasterLevel(), WORD(65535));
    }

    // On the last cue the new cue is appended and keeps its recorded name;
    // a memory without cues gets it as cue 0.
    void addAtTheEnd()
    {
        Memory* memory = Mem(0);
        memory->GoToCue(4);
        memory->AddScene(true);
        QCOMPARE(memory->GetScene(5)->Name(), QStringLiteral("Cue 1"));

        Memory empty(7);
        empty.AddScene(false);
        QCOMPARE(empty.CueCount(), 1);
        QCOMPARE(empty.GetScene(0)->Name(), QStringLiteral("Cue 1"));
        QCOMPARE(empty.RunningCues(), QList<WORD>{0});
    }

    // Nothing is pushed where nothing would change.
    void checksPushNothing()
    {
        const int steps = gUndoStack.count();
        Mem(1)->DeleteScene(0);
        QCOMPARE(Mem(1)->CueCount(), 1);
        Mem(0)->DeleteScene(5);
        Mem(0)->MoveScene(2, 2);
        Mem(0)->MoveScene(0, 5);
        Mem(0)->Rename(QString());
        Mem(0)->SetXfade(101, true);
        QCOMPARE(gUndoStack.count(), steps);
        QCOMPARE(Mem(0)->CueCount(), 5);

        Mem(0)->SetXfade(100, true);
        QCOMPARE(gUndoStack.count(), steps + 1);
    }

    void undoTexts_data()
    {
        QTest::addColumn<std::function<void()>>("edit");
        QTest::addColumn<QString>("text");
        auto m0 = [] { return Mem(0); };
        QTest::newRow("delete the first cue (counted from 1)")
            << std::function<void()>([=] { m0()->DeleteScene(0); }) << "Delete cue 1 of Memory P1-M1";
        QTest::newRow("overwrite the first cue (counted from 1)")
            << std::function<void()>([=] { m0()->ReplaceScene(); }) << "Overwrite cue 1 in Memory P1-M1";
        QTest::newRow("overwrite in a named memory") << std::function<void()>([=] {
            m0()->SetName(QStringLiteral("Intro"));
            m0()->ReplaceScene();
        }) << "Overwrite cue 1 in Memory Intro";
        QTest::newRow("move cue 0 to position 3")
            << std::function<void()>([=] { m0()->MoveScene(0, 2); }) << "Move Memory P1-M1 'A' to position 3";
        QTest::newRow("rename") << std::function<void()>([=] { m0()->Rename(QStringLiteral("Intro")); })
                                << "Rename Memory 'P1-M1' to 'Intro'";
        QTest::newRow("duplicate") << std::function<void()>([=] { m0()->CloneScene(1); })
                                   << "Duplicate Memory P1-M1 'B'";
        QTest::newRow("chase") << std::function<void()>([=] { m0()->SetIsChase(true); })
                               << "Set Memory P1-M1 to chase";
        QTest::newRow("cue list") << std::function<void()>([=] { m0()->SetIsChase(false); })
                                  << "Set Memory P1-M1 to cue list";
        QTest::newRow("speed") << std::function<void()>([=] { m0()->SetChaseBpm(120, true); })
                               << "Set chase speed for Memory P1-M1 to 120 BPM";
        QTest::newRow("cross-fade") << std::function<void()>([=] { m0()->SetXfade(50, true); })
                                    << "Set chase cross-fade for Memory P1-M1 to 50%";
        QTest::newRow("filter: an empty line") << std::function<void()>([=] { m0()->SetFilter(1, true); }) << "";
        QTest::newRow("backward") << std::function<void()>([=] { m0()->SetDirection(Memory::eBackward); })
                                  << "Set Chase P1-M1 direction to Backward";
        QTest::newRow("random") << std::function<void()>([=] { m0()->SetDirection(Memory::eRandom); })
                                << "Set Chase P1-M1 direction to Random";
        QTest::newRow("another direction reads Forward")
            << std::function<void()>([=] { m0()->SetDirection(7); }) << "Set Chase P1-M1 direction to Forward";
        // Wing 1 is away: the memory is not found, the text is still set.
        QTest::newRow("a wing memory's label")
            << std::function<void()>([] { gUndoStack.push(new UndoDeleteScene(105, 0)); })
            << "Delete cue 1 of Memory P1-M16";
    }

    void undoTexts()
    {
        QFETCH(std::function<void()>, edit);
        QFETCH(QString, text);
        const int steps = gUndoStack.count();
        edit();
        QCOMPARE(gUndoStack.count(), steps + 1);
        QCOMPARE(TopText(), text);
        // Every step undoes and redoes on the engine without harm.
        gUndoStack.undo();
        mRig->Tick();
        gUndoStack.redo();
        mRig->Tick();
        QCOMPARE(TopText(), text);
    }

    // Undo returns each setting to what it was before the command, also
    // when the command set the value it already had.
    void undoRestoresThePreviousValue()
    {
        Memory* memory = Mem(0);
        memory->SetIsChase(false);
        gUndoStack.undo();
        QVERIFY(!memory->IsChase());
        memory->SetIsChase(true);
        gUndoStack.undo();
        QVERIFY(!memory->IsChase());

        memory->SetFilter(Memory::eFilterPosition, false);
        gUndoStack.undo();
        QVERIFY(!memory->GetFilter(Memory::eFilterPosition));
        memory->SetFilter(Memory::eFilterPosition, true);
        QVERIFY(memory->GetFilter(Memory::eFilterPosition));
        gUndoStack.undo();
        QVERIFY(!memory->GetFilter(Memory::eFilterPosition));

        memory->SetChaseBpm(90, true);
        memory->SetChaseBpm(150, true);
        gUndoStack.undo();
        QCOMPARE(memory->ChaseBpm(), WORD(90));
        gUndoStack.undo();
        QCOMPARE(memory->ChaseBpm(), WORD(60));

        memory->SetDirection(Memory::eRandom);
        QCOMPARE(memory->Direction(), int(Memory::eRandom));
        gUndoStack.undo();
        QCOMPARE(memory->Direction(), int(Memory::eForward));

        memory->Rename(QStringLiteral("Intro"));
        gUndoStack.undo();
        QCOMPARE(memory->Name(), QString());
        gUndoStack.redo();
        QCOMPARE(memory->Name(), QStringLiteral("Intro"));
    }

    // The cue on stage moved, and the move undone or not: the running entry
    // goes with the cue, so that GO moves on from the cue that is lit and
    // the fader takes it down.
    void movedLitCueStaysTheOneOnStage_data()
    {
        QTest::addColumn<bool>("undo");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("afterGo");
        QTest::newRow("moved to the front") << false << "B A C" << "#..";
        QTest::newRow("moved and moved back") << true << "A B C" << "..#";
    }

    void movedLitCueStaysTheOneOnStage()
    {
        QFETCH(bool, undo);
        QFETCH(QString, names);
        QFETCH(QString, afterGo);
        Memory* memory = ThreeCuesLit(1);
        QVERIFY(memory);
        QCOMPARE(Stage(), QStringLiteral(".#."));
        memory->MoveScene(1, 0);
        if (undo)
            gUndoStack.undo();
        QCOMPARE(Names(memory), names);
        QCOMPARE(memory->GetScene(memory->GetCurrentCue())->Name(), QStringLiteral("B"));
        QCOMPARE(Stage(), QStringLiteral(".#."));
        memory->Go();
        QCOMPARE(Stage(), afterGo);
        mRig->MoveFader(EngineRig::PlayFader(2), 0);
        QCOMPARE(Stage(), QStringLiteral("..."));
    }

    // A cue deleted and the delete undone: the running entries name the
    // cues they named before, so that the next GO moves on from the cue on
    // stage; the lit cue itself comes back lit and current.
    void undoneDeleteGivesBackTheCueOnStage_data()
    {
        QTest::addColumn<int>("lit");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("afterDelete");
        QTest::addColumn<QString>("afterGo");
        QTest::newRow("a cue below the lit one") << 2 << 0 << "..#" << "#..";
        QTest::newRow("the lit cue itself") << 1 << 1 << "..." << "..#";
        QTest::newRow("a cue above the lit one") << 0 << 2 << "#.." << ".#.";
    }

    void undoneDeleteGivesBackTheCueOnStage()
    {
        QFETCH(int, lit);
        QFETCH(int, deleted);
        QFETCH(QString, afterDelete);
        QFETCH(QString, afterGo);
        Memory* memory = ThreeCuesLit(lit);
        QVERIFY(memory);
        Scene* onStage = memory->GetScene(lit);
        memory->DeleteScene(deleted);
        QCOMPARE(Stage(), afterDelete);
        gUndoStack.undo();
        QCOMPARE(Names(memory), QStringLiteral("A B C"));
        QCOMPARE(memory->RunningCues(), QList<WORD>{WORD(lit)});
        QCOMPARE(memory->GetScene(memory->GetCurrentCue()), onStage);
        QCOMPARE(Stage(), QString(3, QLatin1Char('.')).replace(lit, 1, QLatin1Char('#')));
        memory->Go();
        QCOMPARE(Stage(), afterGo);
        mRig->MoveFader(EngineRig::PlayFader(2), 0);
        QCOMPARE(Stage(), QStringLiteral("..."));

        // Redo takes it out again as the first time.
        gUndoStack.redo();
        QCOMPARE(memory->CueCount(), 2);
    }

    // Delete, overwrite and move bring back the very cues they took.
    void cuesComeBackAsTheSameObjects()
    {
        Memory* memory = Mem(0);
        Scene* b = memory->GetScene(1);
        memory->DeleteScene(1);
        QCOMPARE(Names(memory), QStringLiteral("A C D E"));
        QVERIFY(!ReportsStop(b, memory));
        mRig->Tick();
        gUndoStack.undo();
        QCOMPARE(memory->GetScene(1), b);
        QVERIFY(ReportsStop(b, memory));

        Scene* a = memory->GetScene(0);
        memory->ReplaceScene();
        Scene* fresh = memory->GetScene(0);
        QVERIFY(fresh != a);
        QCOMPARE(fresh->Name(), QStringLiteral("A"));
        QCOMPARE(fresh->FadeOut(), DWORD(2000));
        gUndoStack.undo();
        QCOMPARE(memory->GetScene(0), a);
        gUndoStack.redo();
        QCOMPARE(memory->GetScene(0), fresh);

        memory->MoveScene(0, 2);
        QCOMPARE(Names(memory), QStringLiteral("B C A D E"));
        gUndoStack.undo();
        QCOMPARE(Names(memory), QStringLiteral("A B C D E"));
        for (int i = 0; i < memory->CueCount(); ++i)
            QCOMPARE(memory->GetScene(i)->CueIndex(), WORD(i));
    }
};

TESSRA_TEST_MAIN(CueCommandsTest)
#include "tst_cuecommands.moc"
