/*
 * Drives a memory through a simulated desk and checks its cue, level, timing and stored values.
 * Tests build a show as INI text, load it through the rig into the global memory store, then act
 * on the memory directly or through a rig fader or its play key. Engine time passes only when a
 * test asks the rig for ticks, so results are checked at exact tick counts and not against a
 * clock. The rig, the store and the hardware state are shared by the tests, so each test starts
 * from a reset rig with three dimmers patched. Data functions supply the rows that the test of the
 * same name fetches.
 */
#include "EngineRig.h"
#include "HwApi.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "Scene.h"
#include "TestMain.h"

using namespace MemoryTestShows;

// A memory as a cue list and as a chase: levels with their fades and the
// pick-up rule, GO and BACK, chase timing, the playback key, and its group
// of the show file.
class MemoryTest : public EngineRigTest
{
    Q_OBJECT

    Memory* Load(const QString& ini, WORD number = 0)
    {
        // A show that fails to load gives null, which callers test with QVERIFY before using the
        // pointer. The pointer comes from the global store, so tests don't delete it.
        if (!mRig->LoadShow(ini))
            return nullptr;
        return gMemoryStore.GetMemory(number);
    }

    // Builds the show text of a chase in memory 0. Cue i holds only channel i + 1 at full, so the
    // lit channel tells which cue is on. Channel numbers in the text count from 1, those in the
    // code from 0: channel 2 here is index 1 in a scene or frame.
    static QString TwoCueChase(int bpm, int xfade, int direction = 0, int cues = 2)
    {
        QString text = MemoryGroup(0, cues, true, bpm, xfade, direction);
        for (int i = 0; i < cues; ++i)
            text += CueGroup(0, i, 0, 0, {{i + 1, 65535}});
        return text;
    }

private slots:
    void init()
    {
        // Qt Test calls init() before every test function and every data row, and skips the test
        // if a check in here fails. The patch has to follow the reset and come before the show is
        // loaded, as the cues refer to these channels.
        mRig->Reset();
        for (int ch = 0; ch < 3; ++ch)
            QVERIFY(mRig->Patch(ch, EngineRig::eDimmer, ch));
    }

    // --- Chase timing --------------------------------------------------------------

    void chaseTiming_data()
    {
        // Step time is 60000 / bpm, scaled by 100 / speed, and the fade is xfade percent of the
        // step. At 120 bpm a step is 500 ms and a 50 % cross-fade 250 ms; at 60 bpm and 200 %
        // speed the step is 1000 * 100 / 200 = 500 ms. Speed 0 gives 0 for both times instead of a
        // division by zero.
        QTest::addColumn<int>("bpm");
        QTest::addColumn<float>("speed");
        QTest::addColumn<int>("xfade");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<int>("fadeMs");
        QTest::newRow("60 bpm") << 60 << 100.0f << 100 << 1000 << 1000;
        QTest::newRow("hard cuts") << 60 << 100.0f << 0 << 1000 << 0;
        QTest::newRow("half cross-fade at 120 bpm") << 120 << 100.0f << 50 << 500 << 250;
        QTest::newRow("double live speed") << 60 << 200.0f << 100 << 500 << 500;
        QTest::newRow("live speed 0 stands still") << 60 << 0.0f << 100 << 0 << 0;
    }

    void chaseTiming()
    {
        QFETCH(int, bpm);
        QFETCH(float, speed);
        QFETCH(int, xfade);
        QFETCH(int, stepMs);
        QFETCH(int, fadeMs);
        Memory* chase = Load(TwoCueChase(bpm, xfade));
        QVERIFY(chase && chase->IsChase());
        // AdjustSpeed takes a change and not a value. A freshly loaded chase runs at 100 %, so the
        // wanted speed less 100 is passed.
        chase->AdjustSpeed(true, speed - 100.0f);
        QCOMPARE(int(chase->StepTimeMs()), stepMs);
        QCOMPARE(int(chase->FadeTimeMs()), fadeMs);
    }

    // Whether a live speed change was taken: a preview answers whether the
    // whole step fits the range, a commit whether the speed is still inside
    // it, so that the speed page blocks its strip at either end.
    void chaseSpeedAnswers_data()
    {
        // All rows use 60 bpm, so 10 ms corresponds to a speed of 10000 %, the top of the range.
        // 9950 + 100 would be 10050 and is held at 10000. The held speed applies to the step time
        // even when the answer is false, and a preview changes the step time just as a commit
        // does.
        QTest::addColumn<float>("start");
        QTest::addColumn<float>("delta");
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("stepMs");
        QTest::newRow("preview inside") << 100.0f << 100.0f << false << true << 500;
        QTest::newRow("preview past the top") << 9950.0f << 100.0f << false << false << 10;
        QTest::newRow("preview past zero") << 100.0f << -200.0f << false << false << 0;
        QTest::newRow("commit inside") << 100.0f << -50.0f << true << true << 2000;
        QTest::newRow("commit to the top") << 9950.0f << 100.0f << true << false << 10;
        QTest::newRow("commit to zero") << 100.0f << -100.0f << true << false << 0;
    }

    void chaseSpeedAnswers()
    {
        QFETCH(float, start);
        QFETCH(float, delta);
        QFETCH(bool, commit);
        QFETCH(bool, taken);
        QFETCH(int, stepMs);
        Memory* chase = Load(TwoCueChase(60, 100));
        QVERIFY(chase);
        // Brings the speed to the row's start from the initial 100 %. Its answer is not checked,
        // as only the second call is under test.
        chase->AdjustSpeed(true, start - 100.0f);
        QCOMPARE(chase->AdjustSpeed(commit, delta), taken);
        QCOMPARE(int(chase->StepTimeMs()), stepMs);
    }

    void chaseStepsEveryTwentySixTicksAtSixtyBpm()
    {
        Memory* chase = Load(TwoCueChase(60, 100));
        QVERIFY(chase);
        chase->SetLevel(65535, true);
        // Records the tick of each cue change, so both the first step and the distance between
        // steps are pinned. 80 ticks leave room for three steps of 26; a fourth would come at tick
        // 104.
        QList<int> stepTicks;
        WORD current = chase->GetCurrentCue();
        for (int tick = 1; tick <= 80; ++tick) {
            QVERIFY(mRig->Tick());
            if (chase->GetCurrentCue() != current) {
                current = chase->GetCurrentCue();
                stepTicks.append(tick);
            }
        }
        QCOMPARE(stepTicks, (QList<int>{26, 52, 78}));
    }

    // A cue's link time runs on the engine's ticks: the next cue comes on
    // the tick that completes the time (3000 ms are 75 ticks), never a
    // few ticks early or late, whether the link started with the fader or
    // with a GO, and a GO meanwhile starts the next cue's own time afresh.
    void linkTimeEndsOnItsTick_data()
    {
        // A tick is 40 ms, and a link time that is no multiple of it is rounded up: 1010 / 40 =
        // 25.25, so the cue changes on tick 26. 3000 / 40 is exactly 75.
        QTest::addColumn<int>("linkMs");
        QTest::addColumn<bool>("byGo");
        QTest::addColumn<int>("linkTick");
        QTest::newRow("3000 ms from the fader") << 3000 << false << 75;
        QTest::newRow("3000 ms from a GO") << 3000 << true << 75;
        QTest::newRow("1010 ms: the tick after") << 1010 << true << 26;
        QTest::newRow("40 ms: the next tick") << 40 << true << 1;
    }

    void linkTimeEndsOnItsTick()
    {
        QFETCH(int, linkMs);
        QFETCH(bool, byGo);
        QFETCH(int, linkTick);
        // Cue 0 links to cue 1 when raised by the fader; a GO into cue 1
        // starts cue 1's link to cue 2.
        Memory* cues = Load(MemoryGroup(0, 3) + CueGroup(0, 0, 0, 0, {{1, 65535}}, byGo ? 0 : linkMs) +
                            CueGroup(0, 1, 0, 0, {{2, 65535}}, byGo ? linkMs : 0) + CueGroup(0, 2, 0, 0, {{3, 65535}}));
        QVERIFY(cues);
        const WORD from = byGo ? 1 : 0;
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        // The list first runs for two ticks on cue 0, so the GO reaches a memory that is already
        // up. Ticks are counted from the GO on, which is where cue 1's link starts.
        if (byGo) {
            QVERIFY(mRig->Tick(2));
            cues->Go();
            QCOMPARE(cues->GetCurrentCue(), from);
        }
        // Runs all ticks but the last and checks after each that the cue still stands, so an early
        // link fails with its tick number. For a link of one tick the loop does not run at all.
        for (int tick = 1; tick < linkTick; ++tick) {
            QVERIFY(mRig->Tick());
            QVERIFY2(cues->GetCurrentCue() == from, qPrintable(QStringLiteral("left at tick %1").arg(tick)));
        }
        QVERIFY(mRig->Tick());
        QCOMPARE(cues->GetCurrentCue(), WORD(from + 1));
        QVERIFY(!cues->IsLinkTimerActive());
        // The new cue is on stage in the frame of that tick.
        QCOMPARE(quint8(mRig->Frame().at(from + 1)), quint8(255));
    }

    // A GO while a link runs moves on at once and the link ends with it:
    // the cue the GO reached, without a link of its own, stays.
    void goEndsARunningLink()
    {
        Memory* cues = Load(MemoryGroup(0, 3) + CueGroup(0, 0, 0, 0, {{1, 65535}}, 3000) +
                            CueGroup(0, 1, 0, 0, {{2, 65535}}) + CueGroup(0, 2, 0, 0, {{3, 65535}}));
        QVERIFY(cues);
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        // The 3000 ms link needs 75 ticks, so after 10 it is still running with 65 to go. The 100
        // ticks after the GO pass the point where it would have fired and moved the list on to cue
        // 2.
        QVERIFY(mRig->Tick(10));
        QVERIFY(cues->IsLinkTimerActive());
        cues->Go();
        QVERIFY(!cues->IsLinkTimerActive());
        QVERIFY(mRig->Tick(100));
        QCOMPARE(cues->GetCurrentCue(), WORD(1));
    }

    void chaseStandsWhileThePlaybackMasterIsDown()
    {
        Memory* chase = Load(TwoCueChase(60, 100));
        chase->SetLevel(65535, true);
        mRig->MoveFader(EngineRig::PlayMasterFader(), 0);
        // 60 ticks would be two full steps of 26 if the chase ran on. After the master is raised
        // the first step still takes its whole 26 ticks, so no time is saved up while the master
        // is down.
        QVERIFY(mRig->Tick(60));
        QCOMPARE(chase->RunningCues(), QList<WORD>{0});
        QVERIFY(!chase->IsActive());
        mRig->MoveFader(EngineRig::PlayMasterFader(), 65535);
        QVERIFY(mRig->Tick(26));
        QCOMPARE(chase->GetCurrentCue(), WORD(1));
    }

    void randomChaseOfTwoAlternates()
    {
        // A random step never picks the cue that is already on. With two cues that leaves one
        // choice, which makes the order predictable. ChaseStep is called directly, so no ticks are
        // needed.
        Memory* chase = Load(TwoCueChase(600, 0, Memory::eRandom));
        chase->SetLevel(65535, true);
        QList<WORD> cues;
        for (int i = 0; i < 8; ++i) {
            chase->ChaseStep();
            cues.append(chase->GetCurrentCue());
        }
        QCOMPARE(cues, (QList<WORD>{1, 0, 1, 0, 1, 0, 1, 0}));
    }

    // --- Cue lists ------------------------------------------------------------------

    void goWrapsAndBackWrapsTheOtherWay_data()
    {
        // The list starts on cue 0. GO goes on to 1 and 2 and wraps to 0, while BACK wraps at once
        // from 0 to 2.
        QTest::addColumn<bool>("nav");
        QTest::addColumn<QList<int>>("cues");
        QTest::newRow("GO") << false << QList<int>{1, 2, 0, 1};
        QTest::newRow("NAV held: BACK") << true << QList<int>{2, 1, 0, 2};
    }

    void goWrapsAndBackWrapsTheOtherWay()
    {
        QFETCH(bool, nav);
        QFETCH(QList<int>, cues);
        QString show = MemoryGroup(0, 3);
        for (int i = 0; i < 3; ++i)
            show += CueGroup(0, i, 0, 0, {{i + 1, 65535}});
        Memory* list = Load(show);
        QVERIFY(list);
        list->SetLevel(65535, true);
        gHwApi.mNavHeld = nav;
        QList<int> seen;
        for (int i = 0; i < cues.size(); ++i) {
            list->PlayButton(true);
            list->PlayButton(false); // only the press acts
            seen.append(list->GetCurrentCue());
            mRig->Tick();
        }
        // Released before the comparison because a failing QCOMPARE returns from the function and
        // would leave the key held in the global hardware state.
        gHwApi.mNavHeld = false;
        QCOMPARE(seen, cues);
    }

    void oneCueMemoryFlashesWhileHeld()
    {
        // With a single cue there is nowhere to go, so the play key flashes the cue while pressed
        // instead of stepping. The fader was never raised, so releasing the key ends the flash and
        // leaves the cue dark.
        Memory* memory = Load(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 65535}}));
        Scene* cue = memory->GetScene(0);
        memory->PlayButton(true);
        QVERIFY(cue->IsFlashing());
        memory->PlayButton(false);
        QVERIFY(!cue->IsFlashing()); // its master is 0
        QCOMPARE(memory->GetCurrentCue(), WORD(0));
    }

    void faderUpStartsTheCueWithItsFade()
    {
        Memory* memory = Load(MemoryGroup(0, 1) + CueGroup(0, 0, 2000, 2000, {{1, 65535}}));
        Scene* cue = memory->GetScene(0);
        memory->OnFaderMove(65535);
        QVERIFY(memory->IsActive());
        QVERIFY(cue->IsFading());
        // The fade must be complete by tick 39. The later move from 65535 to 32767 covers half the
        // range and is complete within 19 ticks, so fade time scales with the distance travelled.
        QVERIFY(mRig->Tick(39));
        QCOMPARE(int(cue->GetMasterLevel()), 65535);
        QVERIFY(!cue->IsFading());
        memory->OnFaderMove(32767);
        QVERIFY(cue->IsFading()); // half the range over half the fade-out
        QVERIFY(mRig->Tick(19));
        QVERIFY(!cue->IsFading());
        QCOMPARE(int(cue->GetMasterLevel()), 32767);
    }

    // --- Level fade and pick-up ----------------------------------------------------

    void levelFadeTakesTwentyTicksAndEndsOnTarget()
    {
        Memory* memory = Load(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 65535}}));
        memory->SetLevel(65535, true);
        memory->FadeLevelTo(0, 1000);
        // 1000 ms are cut into 20 equal steps of 65535 / 20 = 3276. The 15 left over by the
        // integer division are taken off when the fade starts, giving 65520, so that 20 whole
        // steps land exactly on 0.
        const int step = 65535 / 20;
        QCOMPARE(int(memory->GetLevel()), 65535 - (65535 - 20 * step)); // the remainder at once
        QList<int> levels;
        for (int i = 0; i < 21; ++i) {
            QVERIFY(mRig->Tick());
            levels.append(memory->GetLevel());
        }
        // Index 19 is the 20th tick. One tick earlier a single step of 3276 is left, and one tick
        // later the level stays at 0 and does not wrap below it.
        QCOMPARE(levels.at(19), 0);
        QCOMPARE(levels.at(18), step);
        QCOMPARE(levels.at(20), 0);
    }

    void pickUpRule_data()
    {
        QTest::addColumn<int>("move");
        QTest::addColumn<bool>("takesOver");
        QTest::newRow("fader above the falling level is ignored") << 60000 << false;
        QTest::newRow("fader below the falling level takes over") << 1000 << true;
    }

    void pickUpRule()
    {
        QFETCH(int, move);
        QFETCH(bool, takesOver);
        Memory* memory = Load(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 65535}}));
        memory->SetLevel(65535, true);
        memory->FadeLevelTo(0, 1000);
        // After five ticks the level is 65520 - 5 * 3276 = 49140, which lies between the two fader
        // positions of the rows, 60000 and 1000.
        QVERIFY(mRig->Tick(5));
        const int fading = memory->GetLevel();
        memory->OnFaderMove(WORD(move));
        QCOMPARE(int(memory->GetLevel()), takesOver ? move : fading);
        // A fader that took over has ended the fade, so its level stands still. An ignored fader
        // leaves the fade running, here down to 39312 after three more ticks.
        QVERIFY(mRig->Tick(3));
        QVERIFY(takesOver ? memory->GetLevel() == move : memory->GetLevel() < fading);
        // Once the fade is over the fader acts at once again.
        QVERIFY(mRig->Tick(20));
        memory->OnFaderMove(30000);
        QCOMPARE(int(memory->GetLevel()), 30000);
    }

    void shortFadesSetTheLevelAtOnce_data()
    {
        QTest::addColumn<int>("ms");
        // A fade this short has at most one step, so the target is reached inside the call, with
        // no tick run.
        QTest::newRow("40 ms") << 40;
        QTest::newRow("one step") << 99;
    }

    void shortFadesSetTheLevelAtOnce()
    {
        QFETCH(int, ms);
        Memory* memory = Load(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 65535}}));
        memory->FadeLevelTo(40000, DWORD(ms));
        QCOMPARE(int(memory->GetLevel()), 40000);
    }

    // --- Names and the show file ------------------------------------------------

    void displayNames_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rich");
        // Each hundred numbers is one block of ten pages with ten memories each: 0 to 99 show as
        // M1 to M10, 100 to 199 as M11 to M20 and 200 to 299 as M21 to M30. So 105 is page 1, M16,
        // and 299 is page 10, M30. The last two blocks carry a coloured prefix, and a name
        // replaces the whole text, prefix included.
        const QString wing1 = QStringLiteral("<font style='color:rgb(0,153,0);'>WING</font>-");
        const QString wing2 = QStringLiteral("<font style='color:rgb(5,119,250);'>WING</font>-");
        QTest::newRow("37") << 37 << QString() << "P4-M8";
        QTest::newRow("105") << 105 << QString() << wing1 + "P1-M16";
        QTest::newRow("299") << 299 << QString() << wing2 + "P10-M30";
        QTest::newRow("named") << 150 << "Front wash" << "Front wash";
    }

    void displayNames()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        QFETCH(QString, rich);
        Memory memory{WORD(number)};
        memory.SetName(name);
        QCOMPARE(memory.DisplayName(true), rich);
    }

    void loadHoldsCountsToTheirRanges_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("cues");
        QTest::addColumn<bool>("chase");
        QTest::addColumn<int>("bpm");
        QTest::addColumn<int>("xfade");
        QTest::addColumn<int>("direction");
        // The values are held to 0 to 250 cues, at least 1 bpm and 0 to 100 % cross-fade, and an
        // unknown direction becomes 0. The chase flag survives only with two or more cues. A
        // missing key takes its default, which for the cue count is 1, whereas an explicit 0 stays
        // 0.
        QTest::newRow("defaults") << QString() << 1 << false << 60 << 100 << 0;
        QTest::newRow("no cues, no chase") << "NumScenes=0\nIsChase=true\n" << 0 << false << 60 << 100 << 0;
        QTest::newRow("one cue is never a chase") << "NumScenes=1\nIsChase=true\n" << 1 << false << 60 << 100 << 0;
        QTest::newRow("unknown direction") << "NumScenes=2\nIsChase=true\nDirection=7\n" << 2 << true << 60 << 100
                                           << 0;
        QTest::newRow("at most 250 cues") << "NumScenes=100000\n" << 250 << false << 60 << 100 << 0;
        QTest::newRow("speed and cross-fade held") << "NumScenes=2\nChaseBpm=0\nXfade=300\n" << 2 << false << 1
                                                   << 100 << 0;
        QTest::newRow("negative counts") << "NumScenes=-4\nChaseBpm=-1\nXfade=-1\nDirection=-1\n" << 0 << false
                                         << 1 << 0 << 0;
    }

    void loadHoldsCountsToTheirRanges()
    {
        QFETCH(QString, keys);
        QFETCH(int, cues);
        QFETCH(bool, chase);
        QFETCH(int, bpm);
        QFETCH(int, xfade);
        QFETCH(int, direction);
        // The row's keys are appended to the group header, so they must be whole lines of the
        // [Memory12] group. Number 12 also shows that the group is found by its number.
        Memory* memory = Load(QStringLiteral("[Memory12]\nName=\n") + keys, 12);
        QVERIFY(memory);
        QCOMPARE(memory->CueCount(), cues);
        QCOMPARE(memory->IsChase(), chase);
        QCOMPARE(int(memory->ChaseBpm()), bpm);
        QCOMPARE(int(memory->Xfade()), xfade);
        QCOMPARE(memory->Direction(), direction);
    }

    void memoryRoundTripsThroughTheShowFile()
    {
        // 90 bpm and 40 % differ from the defaults of 60 and 100, so a key lost on saving or
        // loading shows up as a wrong value.
        Memory* memory = Load(TwoCueChase(90, 40, Memory::eBackward));
        memory->SetName(QStringLiteral("Chase"));
        memory->StoreFilter(Memory::eFilterColour, true);
        const QString path = QDir::tempPath() + QStringLiteral("/memory.kvt");
        // QSettings opens an existing file and keeps its keys, so a file left by an earlier run
        // could hide a value that is no longer written.
        QFile::remove(path);
        {
            // The block destroys the QSettings object, which writes its pending changes to the
            // file, before the show is read back.
            QSettings show(path, QSettings::IniFormat);
            SettingsShowWriter showWriter(show);
            gMemoryStore.Save(showWriter);
        }
        // Resetting and patching again, as init() does, makes the checks below depend on the file
        // and not on what the first load left behind.
        mRig->Reset();
        for (int ch = 0; ch < 3; ++ch)
            QVERIFY(mRig->Patch(ch, EngineRig::eDimmer, ch));
        QSettings show(path, QSettings::IniFormat);
        gMemoryStore.Load(show);
        Memory* loaded = gMemoryStore.GetMemory(0);
        QVERIFY(loaded);
        QCOMPARE(loaded->Name(), QStringLiteral("Chase"));
        QVERIFY(loaded->IsChase());
        QCOMPARE(int(loaded->ChaseBpm()), 90);
        QCOMPARE(int(loaded->Xfade()), 40);
        QCOMPARE(loaded->Direction(), int(Memory::eBackward));
        QVERIFY(loaded->GetFilter(Memory::eFilterColour));
        // A filter that was not stored must come back unset, and cue 1 must not gain channel index
        // 0, which belongs to cue 0.
        QVERIFY(!loaded->GetFilter(Memory::eFilterIntensity));
        QCOMPARE(loaded->CueCount(), 2);
        QCOMPARE(int(loaded->GetScene(1)->GetIntensity(1)), 65535);
        QVERIFY(!loaded->GetScene(1)->IsUsed(0));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the moc output has to be included after it;
// without that the meta-object code is missing at link time.
TESSRA_TEST_MAIN(MemoryTest)
#include "tst_memory.moc"
