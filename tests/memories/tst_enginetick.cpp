#include "Animation.h"
#include "EngineRig.h"
#include "FixtureCtrl.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "RtThread.h"
#include "Scene.h"
#include "Shape.h"
#include "TestMain.h"

#include <QSet>
#include <QSignalSpy>

using namespace MemoryTestShows;

// The engine tick on the test's thread: golden DMX frames of cue-list fades
// and chases, and proof that skipping scenes in which nothing moves, and
// memories that rest, changes neither the frames nor any reported state.
class EngineTickTest : public EngineRigTest
{
    Q_OBJECT

    static QString Golden(const char* name) { return QStringLiteral(TESSRA_GOLDEN_DIR "/%1.frames").arg(name); }

    // Dimmers on channels 1..3 at slots 1..3, an RGB par on channel 4 at
    // 5..8, a moving head on channel 5 at 9..17.
    bool PatchRig()
    {
        for (int ch = 0; ch < 3; ++ch) {
            if (!mRig->Patch(ch, EngineRig::eDimmer, ch))
                return false;
        }
        return mRig->Patch(3, EngineRig::eRgbPar, 4) && mRig->Patch(4, EngineRig::eSpot, 8);
    }

    // Memories whose cues carry effects: a cue list (6) with an intensity
    // animation over the dimmers on its first cue, and a chase (7) with a
    // shape on the moving head on its first cue and a colour animation on
    // the par and the head on its second. The effects start and stop with
    // their cues; the chase is held still by its live speed for a while.
    static QString EffectsShow()
    {
        return MemoryGroup(6, 2) + CueGroup(6, 0, 200, 200, {{1, 65535}, {2, 30000}, {3, 10000}}) +
               CueGroup(6, 1, 0, 400, {{5, 65535}}) + MemoryGroup(7, 2, true, 120, 50) +
               CueGroup(7, 0, 0, 0, {{5, 50000}}) + CueGroup(7, 1, 0, 0, {{4, 65535}, {5, 65535}});
    }

    static void AddEffects()
    {
        // So slow that their own timers never fire in a run: the script
        // steps the running ones.
        T_AnimateParams intensity;
        intensity.Type = T_AnimateParams::eIntensity;
        intensity.Speed = Animation::cMinSpeed;
        intensity.FadeTime = 80;
        intensity.channels = QByteArray("\x00\x01\x02", 3);
        Scene* cue = gMemoryStore.GetMemory(6)->GetScene(0);
        cue->AppendAnimation(new Animation(6, cue, intensity));

        T_ShapeParams ellipse;
        ellipse.Speed = 1000;
        ellipse.ExtX = ellipse.ExtY = 20;
        ellipse.channels = QByteArray(1, char(4));
        cue = gMemoryStore.GetMemory(7)->GetScene(0);
        cue->AppendShape(new Shape(7, cue, ellipse));

        T_AnimateParams colour;
        colour.Type = T_AnimateParams::eColour;
        colour.Direction = T_AnimateParams::eReverse;
        colour.Speed = Animation::cMinSpeed;
        colour.FadeTime = 120;
        colour.channels = QByteArray("\x03\x04", 2);
        cue = gMemoryStore.GetMemory(7)->GetScene(1);
        cue->GetFixture(3)->SetColour(Qt::red, 0, true);
        cue->GetFixture(4)->SetColour(Qt::blue, 0, true);
        cue->AppendAnimation(new Animation(7, cue, colour));
    }

    // The steps the animations' timers would take: every running one.
    static void StepAnimations()
    {
        for (WORD number : {6, 7}) {
            Memory* memory = gMemoryStore.GetMemory(number);
            for (int i = 0; i < memory->CueCount(); ++i) {
                Scene* cue = memory->GetScene(i);
                for (int a = 0; a < cue->AnimationCount(); ++a) {
                    if (cue->AnimationAt(a)->IsRunning())
                        cue->AnimationAt(a)->TimerEvent();
                }
            }
        }
    }

    // A show with a cue list (0), a running chase (1), a chase left at 0
    // (2) and a one-cue memory (3), all on the rig's fixtures.
    static QString BusyShow()
    {
        return MemoryGroup(0, 2) + CueGroup(0, 0, 400, 800, {{1, 65535}, {4, 40000}}) +
               CueGroup(0, 1, 200, 400, {{2, 50000}}) + MemoryGroup(1, 3, true, 150, 50) +
               CueGroup(1, 0, 0, 0, {{3, 65535}}) + CueGroup(1, 1, 0, 0, {{3, 20000}}) +
               CueGroup(1, 2, 0, 0, {{4, 65535}}) + MemoryGroup(2, 2, true, 60, 100) +
               CueGroup(2, 0, 0, 0, {{1, 30000}}) + CueGroup(2, 1, 0, 0, {{2, 30000}}) + MemoryGroup(3, 1) +
               CueGroup(3, 0, 1000, 1000, {{2, 65535}});
    }

    // Every memory's level, running cues and each cue's master, one line.
    static QString StateOf()
    {
        QString state;
        for (WORD number : gMemoryStore.Numbers()) {
            Memory* memory = gMemoryStore.GetMemory(number);
            state += QStringLiteral("m%1 L%2 A%3 P%4 [")
                         .arg(number)
                         .arg(memory->GetLevel())
                         .arg(memory->IsActive())
                         .arg(memory->IsPaused());
            for (WORD cue : memory->RunningCues())
                state += QStringLiteral("%1 ").arg(cue);
            state += QStringLiteral("] ");
            for (int i = 0; i < memory->CueCount(); ++i) {
                Scene* scene = memory->GetScene(i);
                state += QStringLiteral("c%1:%2%3 ").arg(i).arg(scene->GetMasterLevel()).arg(scene->IsFading() ? "f" : "");
                for (int ch = 0; ch < 5; ++ch)
                    state += QStringLiteral("%1,").arg(scene->GetOutputLevel(BYTE(ch), false));
            }
        }
        return state;
    }

    // Plays BusyShow with EffectsShow for a scripted while; the frames, the
    // reported scene changes and the state after every tick. Besides the
    // playing memories the script changes resting ones (the chase left at
    // 0, a cue list taken down, a memory entered mid-show), whose next tick
    // must see it, and it wakes scenes by their effects: animations that
    // step and stop with their cues, a shape moving in the tick, a chase
    // held still by its live speed and an animation held by its own.
    struct T_Run
    {
        QList<QByteArray> frames;
        QList<EngineRig::T_SceneChange> changes;
        QStringList states;
    };

    static constexpr int cBusyShowTicks = 240;

    // What puts a resting memory back into the tick.
    enum E_Start
    {
        eGo,
        eBack,
        eGoToCue,
        eLevelFade,
        eFaderUp,
        eFlash,
        eSpeed,
        eBpm,
        ePause,
        eToChase,
        eToCueList,
        eEnter
    };

    T_Run PlayBusyShow()
    {
        mRig->Reset();
        T_Run run;
        if (!PatchRig() || !mRig->LoadShow(BusyShow() + EffectsShow()))
            return run;
        AddEffects();
        Memory* restingChase = gMemoryStore.GetMemory(2);
        Memory* effectsChase = gMemoryStore.GetMemory(7);
        Animation* heldAnimation = gMemoryStore.GetMemory(6)->GetScene(0)->AnimationAt(0);
        Memory* copy = nullptr;
        for (int tick = 0; tick < cBusyShowTicks; ++tick) {
            if (tick % 3 == 0)
                StepAnimations();
            switch (tick) {
            case 5:
                mRig->MoveFader(EngineRig::PlayFader(6), 65535);
                mRig->MoveFader(EngineRig::PlayFader(7), 65535);
                break;
            case 33:
                gMemoryStore.GetMemory(6)->Go();
                break;
            case 48:
                gMemoryStore.GetMemory(6)->Go();
                heldAnimation->SetHold(true);
                break;
            case 55:
                // Held still on whichever cue it stands.
                effectsChase->AdjustSpeed(true, -100.0f);
                break;
            case 70:
                heldAnimation->SetHold(false);
                break;
            case 95:
                effectsChase->ResetSpeed();
                break;
            case 170:
                mRig->MoveFader(EngineRig::PlayFader(6), 0);
                break;
            case 210:
                mRig->MoveFader(EngineRig::PlayFader(7), 0);
                break;
            case 2:
                mRig->MoveFader(EngineRig::PlayFader(0), 65535);
                mRig->MoveFader(EngineRig::PlayFader(1), 65535);
                break;
            case 10:
                // Fast enough to step on every tick, and a GO that its
                // next tick takes back to cue 0.
                restingChase->AdjustSpeed(true, 9900.0f);
                restingChase->Go();
                break;
            case 20:
                gMemoryStore.GetMemory(0)->Go();
                break;
            case 25:
                restingChase->SetPaused(true);
                break;
            case 30:
                restingChase->SetPaused(false);
                break;
            case 35:
                restingChase->SetChaseBpm(240, false);
                break;
            case 40:
                gMemoryStore.GetMemory(3)->PlayButton(true);
                break;
            case 45:
                gMemoryStore.GetMemory(3)->PlayButton(false);
                GetLiveScene()->SetIntensity(2, 40000, 400);
                break;
            case 60:
                mRig->MoveFader(EngineRig::PlayMasterFader(), 0);
                break;
            case 80:
                mRig->MoveFader(EngineRig::PlayMasterFader(), 65535);
                gMemoryStore.GetMemory(0)->FadeLevelTo(10000, 1000);
                break;
            case 100:
                gMemoryStore.GetMemory(3)->FadeLevelTo(65535, 800);
                break;
            case 120:
                mRig->MoveFader(EngineRig::PlayFader(1), 0);
                break;
            case 115:
                // After its level fade: the fader takes the level again.
                mRig->MoveFader(EngineRig::PlayFader(0), 30000);
                break;
            case 124:
                // A copy of the running chase, built while the engine ticks
                // on, entered at full: it chases on its own from its first
                // tick after the entry.
                copy = new Memory(5, *gMemoryStore.GetMemory(1));
                copy->PresetLevel(65535);
                break;
            case 125:
                gMemoryStore.AddMemory(copy);
                break;
            case 130:
                mRig->MoveFader(EngineRig::PlayFader(0), 0);
                gMemoryStore.GetMemory(1)->SetChase(false);
                break;
            case 139:
                // Slow again: the step counter it rests with changes, and
                // its first step once raised comes that much later.
                restingChase->ResetSpeed();
                break;
            case 140:
                mRig->MoveFader(EngineRig::PlayFader(2), 65535);
                gMemoryStore.GetMemory(0)->GoToCue(0);
                break;
            case 150:
                gMemoryStore.GetMemory(0)->Back();
                mRig->MoveFader(EngineRig::PlayFader(1), 40000);
                break;
            case 165:
                mRig->MoveFader(EngineRig::PlayFader(0), 65535);
                break;
            case 190:
                mRig->MoveFader(EngineRig::PlayFader(2), 0);
                gMemoryStore.GetMemory(1)->SetChase(true);
                break;
            case 200:
                mRig->MoveFader(EngineRig::PlayFader(2), 30000);
                break;
            }
            mRig->Tick();
            run.states.append(StateOf());
        }
        run.frames = mRig->Frames();
        run.changes = mRig->SceneChanges();
        return run;
    }

private slots:
    void init()
    {
        mRig->Reset();
        QVERIFY(PatchRig());
    }
    void cleanup() { Scene::SetTickEverything(false); }

    // --- Golden frames ------------------------------------------------------------

    void cueListFadesAndGo()
    {
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 2) + CueGroup(0, 0, 400, 800, {{1, 65535}, {4, 40000}}) +
                               CueGroup(0, 1, 200, 400, {{2, 50000}})));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(12));
        gMemoryStore.GetMemory(0)->Go();
        QVERIFY(mRig->Tick(16));
        QString why;
        QVERIFY2(mRig->MatchesGolden(Golden("cuelist_fade_go"), 8, &why), qPrintable(why));
    }

    void chaseStepsAndCrossFades_data()
    {
        QTest::addColumn<int>("xfade");
        QTest::addColumn<QString>("golden");
        QTest::newRow("cross-fade over the whole step") << 100 << Golden("chase_60bpm_xfade100");
        QTest::newRow("hard cuts") << 0 << Golden("chase_60bpm_xfade0");
    }

    void chaseStepsAndCrossFades()
    {
        QFETCH(int, xfade);
        QFETCH(QString, golden);
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 2, true, 60, xfade) + CueGroup(0, 0, 0, 0, {{1, 65535}}) +
                               CueGroup(0, 1, 0, 0, {{2, 65535}})));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(60));
        QString why;
        QVERIFY2(mRig->MatchesGolden(golden, 3, &why), qPrintable(why));
    }

    void pausedEngineSkipsTheTick()
    {
        RtThread::GetInstance()->mPaused = true;
        const quint32 before = RtThread::GetInstance()->mTickCount;
        QVERIFY(!mRig->Tick());
        QCOMPARE(RtThread::GetInstance()->mTickCount.load(), before);
        RtThread::GetInstance()->mPaused = false;
        QVERIFY(mRig->Tick());
        QCOMPARE(RtThread::GetInstance()->mTickCount.load(), before + 1);
    }

    // --- Cost follows the work that plays -------------------------------------

    void skippingIdleScenesChangesNothing()
    {
        Scene::SetTickEverything(true);
        const T_Run everything = PlayBusyShow();
        Scene::SetTickEverything(false);
        const T_Run skipping = PlayBusyShow();
        QCOMPARE(everything.frames.size(), cBusyShowTicks);
        // The run is not idle: the frames change and scenes report.
        QVERIFY(everything.frames.first() != everything.frames.last());
        QVERIFY(everything.changes.size() > 10);
        // The effects played: the shape moved the head (pan, slot 13), the
        // animations rotated the dimmers' levels (slot 1) and the colours
        // (the par's red, slot 6).
        const auto values = [&everything](int slot) {
            QSet<int> seen;
            for (const QByteArray& frame : everything.frames)
                seen.insert(quint8(frame.at(slot)));
            return seen.size();
        };
        QVERIFY(values(12) > 10);
        QVERIFY(values(0) > 10);
        QVERIFY(values(5) > 3);
        QCOMPARE(skipping.frames, everything.frames);
        QCOMPARE(skipping.states, everything.states);
        QVERIFY(skipping.changes == everything.changes);
    }

    void restingMemoriesLeaveTheTick_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("number");
        // Ticks for which the memory must stay in the tick after the start.
        QTest::addColumn<int>("busyTicks");
        QTest::newRow("GO on a cue list at 0") << int(eGo) << 0 << 0;
        QTest::newRow("a level fade") << int(eLevelFade) << 3 << 15;
        QTest::newRow("a cue list raised") << int(eFaderUp) << 0 << 5;
        QTest::newRow("a chase raised") << int(eFaderUp) << 1 << 100;
        QTest::newRow("a flash held") << int(eFlash) << 3 << 50;
        QTest::newRow("a speed change of a chase at 0") << int(eSpeed) << 2 << 0;
        QTest::newRow("a new chase speed") << int(eBpm) << 2 << 0;
        QTest::newRow("a chase paused") << int(ePause) << 2 << 0;
        QTest::newRow("BACK on a cue list at 0") << int(eBack) << 0 << 0;
        QTest::newRow("a cue chosen") << int(eGoToCue) << 0 << 0;
        QTest::newRow("a cue list made a chase") << int(eToChase) << 0 << 0;
        QTest::newRow("a chase made a cue list") << int(eToCueList) << 1 << 0;
        QTest::newRow("a raised chase entered") << int(eEnter) << 5 << 100;
    }

    // The tick walks only the memories with work to do: loaded and left at
    // 0 they leave it, whatever starts something puts its memory back, and
    // once that rests the memory leaves again.
    void restingMemoriesLeaveTheTick()
    {
        QFETCH(int, start);
        QFETCH(int, number);
        QFETCH(int, busyTicks);
        QVERIFY(mRig->LoadShow(BusyShow()));
        const auto busy = []() {
            QList<WORD> marked;
            for (WORD n = 0; n < MemoryStore::cFirstLiveNumber; ++n) {
                if (MemoryStore::IsBusy(n))
                    marked.append(n);
            }
            return marked;
        };
        // A loaded memory's first tick is due.
        for (WORD n : gMemoryStore.Numbers())
            QVERIFY(MemoryStore::IsBusy(n));
        QVERIFY(mRig->Tick(40));
        QCOMPARE(busy(), QList<WORD>());

        Memory* memory = gMemoryStore.GetMemory(WORD(number));
        const int fader = EngineRig::PlayFader(number);
        switch (start) {
        case eGo:
            memory->Go();
            break;
        case eBack:
            memory->Back();
            break;
        case eGoToCue:
            memory->GoToCue(1);
            break;
        case eBpm:
            memory->SetChaseBpm(240, false);
            break;
        case ePause:
            memory->SetPaused(true);
            break;
        case eToChase:
            memory->SetChase(true);
            break;
        case eToCueList:
            memory->SetChase(false);
            break;
        case eEnter: {
            // Built while the engine ticks on: only its entry can tell the
            // tick about it.
            memory = new Memory(WORD(number), *gMemoryStore.GetMemory(1));
            memory->PresetLevel(65535);
            QVERIFY(mRig->Tick());
            gMemoryStore.AddMemory(memory);
            break;
        }
        case eLevelFade:
            memory->FadeLevelTo(65535, 800);
            break;
        case eFaderUp:
            mRig->MoveFader(fader, 65535);
            break;
        case eFlash:
            memory->PlayButton(true);
            break;
        case eSpeed:
            memory->AdjustSpeed(true, 50.0f);
            break;
        }
        QCOMPARE(busy(), QList<WORD>{WORD(number)});
        for (int tick = 0; tick < busyTicks; ++tick) {
            QVERIFY(mRig->Tick());
            QVERIFY2(MemoryStore::IsBusy(WORD(number)), qPrintable(QStringLiteral("left after %1 ticks").arg(tick)));
        }
        if (start == eFaderUp)
            mRig->MoveFader(fader, 0);
        else if (start == eEnter)
            memory->SetLevel(0, false);
        else if (start == eFlash)
            memory->PlayButton(false);
        QVERIFY(mRig->Tick(60));
        QCOMPARE(busy(), QList<WORD>());
    }

    void heldChaseReportsNothingTickAfterTick_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("master");
        QTest::newRow("chase at level 0") << 0 << 65535;
        QTest::newRow("chase held by the playback master at 0") << 65535 << 0;
    }

    void heldChaseReportsNothingTickAfterTick()
    {
        QFETCH(int, level);
        QFETCH(int, master);
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 2, true, 60, 100) + CueGroup(0, 0, 0, 0, {{1, 65535}}) +
                               CueGroup(0, 1, 0, 0, {{2, 65535}})));
        mRig->MoveFader(EngineRig::PlayMasterFader(), master);
        Memory* chase = gMemoryStore.GetMemory(0);
        chase->SetLevel(WORD(level), true);
        QSignalSpy stops(chase->GetScene(0), &Scene::Stopped);
        QVERIFY(mRig->Tick(30)); // the hold and the fade it starts settle
        mRig->ClearRecords();
        const int stopsBefore = stops.size();
        QVERIFY(mRig->Tick(100));
        QCOMPARE(mRig->SceneChanges().size(), 0);
        QCOMPARE(stops.size(), stopsBefore);
        QCOMPARE(chase->RunningCues(), QList<WORD>{0});
        QCOMPARE(int(chase->GetScene(0)->GetMasterLevel()), level);
        // It plays as soon as both are up again.
        chase->SetLevel(65535, true);
        mRig->MoveFader(EngineRig::PlayMasterFader(), 65535);
        QVERIFY(mRig->Tick(26));
        QCOMPARE(chase->GetCurrentCue(), WORD(1));
    }
};

TESSRA_TEST_MAIN(EngineTickTest)
#include "tst_enginetick.moc"
