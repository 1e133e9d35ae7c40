#include "Animation.h"
#include "EffectParams.h"
#include "EngineRig.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "Merger.h"
#include "RecordingRig.h"
#include "Scene.h"
#include "Selection.h"
#include "Shape.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QScopedPointer>

using namespace MemoryTestShows;

// The record constructor: what a recorded cue takes from the output (the
// selected channels and the effects visible on stage, limited to what their
// cues own), how it is named, and what a copied cue keeps.
//
// The rig: four dimmers on channels 0..3. Memory 0 holds channel 0 and
// memory 1 channel 1, one cue each at full.
class RecordCueTest : public EngineRigTest
{
    Q_OBJECT

    static T_AnimateParams Intensity(const QByteArray& channels)
    {
        T_AnimateParams params;
        params.Type = T_AnimateParams::eIntensity;
        params.Speed = 60;
        params.Active = true;
        params.channels = channels;
        return params;
    }

    static T_ShapeParams Circle(const QByteArray& channels)
    {
        T_ShapeParams params;
        params.Speed = 4000;
        params.ExtX = 10;
        params.ExtY = 10;
        params.Active = true;
        params.channels = channels;
        return params;
    }

    static Memory* Mem(int number) { return gMemoryStore.GetMemory(WORD(number)); }

    static Scene* Record(Memory* memory = nullptr, WORD number = 9)
    {
        return new Scene(gMemoryStore.OutputScene(), number, memory, true);
    }

private slots:
    void init()
    {
        mRig->Reset();
        RecordingRig::LeaveRecordMode();
        for (int ch = 0; ch < 4; ++ch)
            QVERIFY(mRig->Patch(ch, EngineRig::eDimmer, ch));
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 65535}}) + MemoryGroup(1, 1) +
                               CueGroup(1, 0, 0, 0, {{2, 65535}})));
        gSelection.SetSelection(QByteArray());
    }

    // A playback's running effects count from 3 % of full after the playback
    // master: 1966 is below, 1967 above; at half master twice that.
    void visibleThreshold_data()
    {
        QTest::addColumn<int>("playMaster");
        QTest::addColumn<int>("level0");
        QTest::addColumn<int>("level1");
        QTest::addColumn<QByteArray>("taken");

        QTest::newRow("master full: 1966 stays, 1967 comes") << 65535 << 1966 << 1967 << QByteArray("\x01", 1);
        QTest::newRow("master at half: 1967 is too little") << 32768 << 1967 << 1967 << QByteArray();
        QTest::newRow("master at half: 3932 stays, 3933 comes") << 32768 << 3932 << 3933 << QByteArray("\x01", 1);
        QTest::newRow("master at half: both well up") << 32768 << 65535 << 3933 << QByteArray("\x00\x01", 2);
    }

    void visibleThreshold()
    {
        QFETCH(int, playMaster);
        QFETCH(int, level0);
        QFETCH(int, level1);
        QFETCH(QByteArray, taken);

        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        mRig->MoveFader(EngineRig::PlayFader(1), 65535);
        mRig->Tick();
        for (int number : {0, 1})
            Mem(number)->GetScene(0)->AddAnimation(Intensity(QByteArray(1, char(number))));
        Mem(0)->SetLevel(WORD(level0), true);
        Mem(1)->SetLevel(WORD(level1), true);
        gMemoryStore.OnPlayMasterMove(WORD(playMaster));

        QScopedPointer<Scene> recorded(Record());
        QByteArray got;
        for (int i = 0; i < recorded->AnimationCount(); ++i) {
            const Animation* copy = recorded->AnimationAt(i);
            got.append(copy->Params().channels);
            QVERIFY(copy->IsRunning());
        }
        QCOMPARE(got, taken);
        // Effects of other memories are copied, never taken away.
        QCOMPARE(Mem(0)->GetScene(0)->AnimationCount(), 1);
        QCOMPARE(Mem(1)->GetScene(0)->AnimationCount(), 1);
    }

    // The live scene runs an intensity animation on all four channels but
    // owns only 0 and 1 (memory 2 took 2 and 3): the recorded cue gets a
    // running copy that leaves 2 and 3 alone, and the live scene loses the
    // animation in one undo step, pushed before anything the caller pushes.
    void liveEffectsMoveLimitedToOwnedChannels()
    {
        QVERIFY(mRig->LoadShow(MemoryGroup(2, 1) + CueGroup(2, 0, 0, 0, {{3, 65535}, {4, 65535}})));
        // Shown, the live scene keeps the channels it is on top of.
        mRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
        mRig->MoveFader(EngineRig::PlayFader(2), 65535);
        mRig->Tick();
        Scene* live = GetLiveScene();
        live->AddAnimation(Intensity(QByteArray("\x00\x01\x02\x03", 4)));
        live->AddShape(Circle(QByteArray("\x02\x03", 2)));
        QCOMPARE(gMerger.Owner(0, Merger::eIntensity), live);
        QCOMPARE(gMerger.Owner(2, Merger::eIntensity), Mem(2)->GetScene(0));
        const int steps = gUndoStack.count();

        QScopedPointer<Scene> recorded(Record());
        QCOMPARE(recorded->AnimationCount(), 1);
        const Animation* copy = recorded->AnimationAt(0);
        QVERIFY(copy->IsRunning());
        QCOMPARE(copy->Excluded(), QByteArray("\x02\x03", 2));
        // The channels only the effect brings in are used in the new cue.
        for (int ch = 0; ch < 4; ++ch)
            QVERIFY2(recorded->IsUsed(BYTE(ch)), qPrintable(QString::number(ch)));
        QCOMPARE(live->AnimationCount(), 0);
        // The shape ran on channels the live scene does not own: it stays.
        QCOMPARE(recorded->ShapeCount(), 0);
        QCOMPARE(live->ShapeCount(), 1);
        QCOMPARE(gUndoStack.count(), steps + 1);

        // Undoing the move gives the live scene its animation back.
        gUndoStack.undo();
        QCOMPARE(live->AnimationCount(), 1);
    }

    // The selected channels at the output's intensity; nothing else.
    void selectedChannelsAtOutputLevel()
    {
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        mRig->Tick(2);
        gSelection.SetSelection(QByteArray("\x00\x02", 2));
        QScopedPointer<Scene> recorded(Record());
        QVERIFY(recorded->IsUsed(0));
        QVERIFY(!recorded->IsUsed(1));
        QVERIFY(recorded->IsUsed(2));
        QCOMPARE(recorded->GetIntensity(0), WORD(65535));
        QCOMPARE(recorded->GetIntensity(2), WORD(0));
        QCOMPARE(recorded->GetMasterLevel(), WORD(0));
    }

    // "Cue n": n is 1 plus the memory's cues named "Cue ..." (case-sensitive);
    // a copied cue keeps its source's name.
    void naming_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no cues, nothing selected") << QStringList() << "Cue 1";
        QTest::newRow("two of three named Cue") << QStringList{"Cue 1", "Intro", "Cue 7"} << "Cue 3";
        QTest::newRow("lower case does not count") << QStringList{"cue 1", "Cue"} << "Cue 2";
    }

    void naming()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        Memory memory(9);
        for (const QString& name : names) {
            Scene* cue = new Scene(9);
            cue->SetName(name);
            memory.AppendCue(cue);
        }
        QScopedPointer<Scene> recorded(Record(&memory));
        QCOMPARE(recorded->Name(), expected);
        if (names.isEmpty()) {
            for (int ch = 0; ch < Scene::cNumChannels; ++ch)
                QVERIFY(!recorded->IsUsed(BYTE(ch)));
        }
        QScopedPointer<Scene> copy(new Scene(recorded.data(), 9, &memory, false));
        QCOMPARE(copy->Name(), expected);
    }

    // Cloning a cue copies its effects stopped, with their excluded
    // channels; the copy starts dark with no link time.
    void cloneCopiesEffectsStopped()
    {
        QVERIFY(mRig->LoadShow(MemoryGroup(3, 2) + CueGroup(3, 0, 0, 0, {{1, 30000}}) +
                               CueGroup(3, 1, 0, 0, {{1, 65535}, {3, 20000}}, 500)));
        Memory* memory = Mem(3);
        Scene* source = memory->GetScene(1);
        source->SetName(QStringLiteral("Chase B"));
        source->AddAnimation(Intensity(QByteArray("\x00\x02", 2)));
        Animation* excluding = new Animation(3, source, *source->AnimationAt(0), QByteArray(1, 2));
        source->AppendAnimation(excluding);
        source->AddShape(Circle(QByteArray("\x00\x02", 2)));
        source->StartEffects();
        mRig->Tick();

        memory->CloneScene(1);
        QCOMPARE(memory->CueCount(), 3);
        Scene* copy = memory->GetScene(2);
        QCOMPARE(copy->Name(), QStringLiteral("Chase B copy"));
        QCOMPARE(copy->CueIndex(), WORD(2));
        QCOMPARE(copy->GetMasterLevel(), WORD(0));
        QCOMPARE(copy->LinkTime(), DWORD(0));
        QCOMPARE(copy->AnimationCount(), 2);
        QCOMPARE(copy->ShapeCount(), 1);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!copy->AnimationAt(i)->IsRunning());
            QCOMPARE(copy->AnimationAt(i)->Excluded(), source->AnimationAt(i)->Excluded());
            QVERIFY(copy->AnimationAt(i)->Id() != source->AnimationAt(i)->Id());
        }
        QCOMPARE(copy->AnimationAt(1)->Excluded(), QByteArray(1, 2));
        QVERIFY(!copy->ShapeAt(0)->IsRunning());
        // Each channel at the level its source gave on the last tick.
        for (BYTE ch : {BYTE(0), BYTE(2)})
            QCOMPARE(copy->GetIntensity(ch), source->GetOutputLevel(ch, false));
        QVERIFY(copy->GetIntensity(0) != 0);
        QCOMPARE(gSelection.GetSelected(), QByteArray("\x00\x02", 2));
        QCOMPARE(RecordingRig::TopText(), QStringLiteral("Duplicate Memory P1-M4 'Chase B'"));

        // Undo keeps the copy and redo puts the same cue back.
        gUndoStack.undo();
        QCOMPARE(memory->CueCount(), 2);
        gUndoStack.redo();
        QCOMPARE(memory->GetScene(2), copy);
        mRig->Tick(3);
    }
};

TESSRA_TEST_MAIN(RecordCueTest)
#include "tst_recordcue.moc"
