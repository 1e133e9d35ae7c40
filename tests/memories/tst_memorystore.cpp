#include "EngineRig.h"
#include "FakeWings.h"
#include "FixtureCtrl.h"
#include "HwApi.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "PageIds.h"
#include "PatchStore.h"
#include "PendingPatch.h"
#include "Scene.h"
#include "Merger.h"
#include "RtThread.h"
#include "TestMain.h"

#include <QPointer>
#include <QTemporaryFile>

using namespace MemoryTestShows;

// The memory store: numbers, slots and pages, the PAGE and playback keys,
// the faders that keep the page they were raised on, wings, and loading.
class MemoryStoreTest : public EngineRigTest
{
    Q_OBJECT

    // One single-cue memory per number, each lighting dimmer channel 1.
    bool LoadMemories(const QList<int>& numbers)
    {
        QString show;
        for (int number : numbers) {
            show += MemoryGroup(number, 1);
            show += QStringLiteral("[Memory%1-Cue0]\nChannel1_Level=65535\n").arg(number);
        }
        return mRig->LoadShow(show);
    }

    // The patch of one fixture of type on channel 1, as a show's patch is
    // read; the rig is left with it patched.
    PatchStore::T_Loaded PatchOnChannel1(EngineRig::E_Fixture type)
    {
        mRig->Reset();
        PatchStore::T_Loaded loaded;
        if (!mRig->Patch(0, type, 0))
            return loaded;
        loaded.items << gPatchStore.GetItem(0);
        loaded.attributes[0] = gPatchStore.GetAttributes(0);
        return loaded;
    }

    static void PressPage(E_DeviceType device, int key = -1)
    {
        emit gHwApi.PageBtnDown(device);
        if (key >= 0) {
            emit gHwApi.PlayBtnDown(BYTE(key));
            emit gHwApi.PlayBtnUp(BYTE(key));
        }
        emit gHwApi.PageBtnUp(device);
    }

private slots:
    void init()
    {
        WingCtrlTest::Reset();
        mRig->Reset();
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
    }

    // --- Numbers, slots and pages -------------------------------------------

    void slotArithmetic_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QList<int>>("pages"); // console, wing 1, wing 2
        QTest::addColumn<int>("memory");
        QTest::newRow("console slot 3 on page 0") << 3 << QList<int>{0, 0, 0} << 3;
        QTest::newRow("console slot 3 on page 5") << 3 << QList<int>{5, 0, 0} << 53;
        QTest::newRow("wing 1 slot 16 on page 2") << 16 << QList<int>{0, 2, 0} << 126;
        QTest::newRow("wing 2 slot 29 on page 9") << 29 << QList<int>{0, 0, 9} << 299;
        QTest::newRow("beyond the slots") << 30 << QList<int>{1, 1, 1} << 0;
    }

    void slotArithmetic()
    {
        QFETCH(int, slot);
        QFETCH(QList<int>, pages);
        QFETCH(int, memory);
        gMemoryStore.SetPage(BYTE(pages[0]), eSurface);
        gMemoryStore.SetPage(BYTE(pages[1]), eWing1);
        gMemoryStore.SetPage(BYTE(pages[2]), eWing2);
        QCOMPARE(int(gMemoryStore.SlotToMemory(BYTE(slot))), memory);
        if (slot < MemoryStore::cNumSlots) {
            QCOMPARE(int(MemoryStore::MemoryToSlot(WORD(memory), 0)), slot);
            QCOMPARE(int(Memory::SlotIndex(WORD(memory))), slot);
        }
        gMemoryStore.SetPage(0, eWing1);
        gMemoryStore.SetPage(0, eWing2);
    }

    void pageKeys_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("page");
        QTest::newRow("PAGE alone steps") << 0 << -1 << 1;
        QTest::newRow("PAGE alone wraps from 9") << 9 << -1 << 0;
        QTest::newRow("PAGE with key 3 chooses page 3") << 7 << 3 << 3;
        QTest::newRow("console PAGE ignores wing keys") << 4 << 12 << 4;
    }

    void pageKeys()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, page);
        gMemoryStore.SetPage(BYTE(start), eSurface);
        PressPage(eSurface, key);
        QCOMPARE(int(gMemoryStore.GetPage(eSurface)), page);
    }

    void wingPageKeyTakesTheKeyModuloTen()
    {
        PressPage(eWing1, 17);
        QCOMPARE(int(gMemoryStore.GetPage(eWing1)), 7);
        QCOMPARE(int(gMemoryStore.GetPage(eSurface)), 0);
        gMemoryStore.SetPage(0, eWing1);
    }

    void raisedFaderKeepsItsPage()
    {
        QVERIFY(LoadMemories({2, 52}));
        mRig->MoveFader(EngineRig::PlayFader(2), 65535);
        Memory* two = gMemoryStore.GetMemory(2);
        QCOMPARE(int(two->GetLevel()), 65535);
        PressPage(eSurface, 5);
        QCOMPARE(int(gMemoryStore.GetSlotMemory(2)), 2);
        QCOMPARE(int(gMemoryStore.SlotToMemory(2)), 52);
        mRig->MoveFader(EngineRig::PlayFader(2), 0);
        QCOMPARE(int(two->GetLevel()), 0);
        QCOMPARE(int(gMemoryStore.GetSlotMemory(2)), 52);
        QCOMPARE(int(gMemoryStore.GetSlotPage(2)), 5);
    }

    // A fader pulled down slowly reports its last level under the move step
    // and then its end at 0: that is a move, and the memory ends, after a
    // reset too once the fader has reported since. Only a fader's first
    // report after the faders were forgotten, at rest at 0, moves nothing.
    void faderPulledDownSlowlyEndsItsMemory_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("no reset") << false;
        QTest::newRow("after a reset") << true;
    }

    void faderPulledDownSlowlyEndsItsMemory()
    {
        QFETCH(bool, reset);
        QVERIFY(LoadMemories({2}));
        Memory* two = gMemoryStore.GetMemory(2);
        if (reset) {
            gHwApi.ResetFaders();
            // The first report, at rest: nothing moves.
            gHwApi.OnFaderMove(EngineRig::PlayFader(2), 0);
            QCOMPARE(int(two->GetLevel()), 0);
        }
        // Up at once, then down a raw step (16 levels) at a time: a report
        // every fourth step, the last at raw 1, under the move step.
        gHwApi.OnFaderMove(EngineRig::PlayFader(2), 2001);
        QVERIFY(two->GetLevel() > 0);
        for (int raw = 2000; raw >= 0; --raw)
            gHwApi.OnFaderMove(EngineRig::PlayFader(2), raw);
        QCOMPARE(int(two->GetLevel()), 0);
    }

    void playbackMasterDownReattachesEveryFader()
    {
        mRig->MoveFader(EngineRig::PlayFader(4), 65535);
        mRig->MoveFader(EngineRig::PlayMasterFader(), 0);
        PressPage(eSurface, 6);
        QCOMPARE(int(gMemoryStore.GetSlotMemory(4)), 64);
    }

    void playKeysGoAndFlash()
    {
        QString show = MemoryGroup(0, 2) + QStringLiteral("[Memory0-Cue0]\nChannel1_Level=65535\n[Memory0-Cue1]\n"
                                                          "Channel1_Level=0\n");
        QVERIFY(mRig->LoadShow(show));
        Memory* memory = gMemoryStore.GetMemory(0);
        memory->SetLevel(65535, true);
        emit gHwApi.PlayBtnDown(0);
        emit gHwApi.PlayBtnUp(0);
        QCOMPARE(memory->GetCurrentCue(), WORD(1));
        // While a PAGE key is held the key chooses a page instead.
        emit gHwApi.PageBtnDown(eSurface);
        emit gHwApi.PlayBtnDown(0);
        emit gHwApi.PlayBtnUp(0);
        emit gHwApi.PageBtnUp(eSurface);
        QCOMPARE(memory->GetCurrentCue(), WORD(1));
        QCOMPARE(int(gMemoryStore.GetPage(eSurface)), 0);
    }

    void pickModeTogglesTheKeysMemory()
    {
        gMemoryStore.mPickMode = true;
        emit gHwApi.PlayBtnUp(3);
        emit gHwApi.PlayBtnUp(5);
        emit gHwApi.PlayBtnUp(3);
        QCOMPARE(gMemoryStore.PickList(), QList<WORD>{5});
        gMemoryStore.mPickRestart = true;
        emit gHwApi.PlayBtnUp(7);
        QCOMPARE(gMemoryStore.PickList(), QList<WORD>{7});
        gMemoryStore.mPickMode = false;
        gMemoryStore.ClearPlaySelection();
    }

    void liveKeysFlashOnlyOffTheSelectingPages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("flashes");
        QTest::newRow("Home") << int(eHomePage) << true;
        QTest::newRow("channel selection") << int(eSelectPage) << false;
        QTest::newRow("pan/tilt") << int(ePanTiltPage) << false;
        QTest::newRow("setup") << int(eSetupPage) << true;
    }

    void liveKeysFlashOnlyOffTheSelectingPages()
    {
        QFETCH(int, page);
        QFETCH(bool, flashes);
        gMemoryStore.SetCurrentPageQuery([page]() { return page; });
        emit gHwApi.LiveBtnDown(0);
        QCOMPARE(GetLiveScene()->GetFixture(0)->mFlash, flashes);
        emit gHwApi.LiveBtnUp(0);
        QVERIFY(!GetLiveScene()->GetFixture(0)->mFlash);
        gMemoryStore.SetCurrentPageQuery(nullptr);
    }

    // --- Wings ------------------------------------------------------------------

    void wingMemoryWithoutItsWingDoesNotExist()
    {
        QVERIFY(LoadMemories({5, 150, 250}));
        QVERIFY(gMemoryStore.Exists(5));
        QVERIFY(!gMemoryStore.Exists(150));
        QVERIFY(!gMemoryStore.GetMemory(150));
        QVERIFY(!gMemoryStore.GetMemory(42));
        QCOMPARE(gMemoryStore.GetMemory(300), GetLiveMemory());
        QCOMPARE(gMemoryStore.GetMemory(301), GetLiveMemory());
        WingCtrlTest::SetConnected(WingCtrl::eWingSlot1, true);
        QVERIFY(gMemoryStore.Exists(150));
        QVERIFY(!gMemoryStore.Exists(250)); // wing 2 is still away
        WingCtrlTest::SetConnected(WingCtrl::eWingSlot2, true);
        QVERIFY(gMemoryStore.Exists(250));

        // The tick walks the map whether the wing is there or not.
        Memory* wing = gMemoryStore.GetMemory(150);
        wing->FadeLevelTo(40000, 400);
        WingCtrlTest::Reset();
        QVERIFY(mRig->Tick(8));
        QCOMPARE(int(wing->GetLevel()), 40000);
    }

    // --- Loading -----------------------------------------------------------------

    void loadWithFadersUpHoldsTheNextPage()
    {
        mRig->MoveFader(EngineRig::PlayFader(1), 65535);
        QVERIFY(mRig->LoadShow(QStringLiteral("CurrentPage=3\nWing1Page=12\n[Memory31]\nNumScenes=1\n")));
        QCOMPARE(int(gMemoryStore.GetPage(eSurface)), 3);
        QCOMPARE(int(gMemoryStore.GetPage(eWing1)), 0); // above 9 reads as 0
        QCOMPARE(int(gMemoryStore.GetSlotPage(1)), 4);
        QCOMPARE(int(gMemoryStore.GetSlotPage(0)), 3);
        QVERIFY(gMemoryStore.Exists(31));
    }

    void loadSkipsGroupsThatAreNoPlaybackMemory()
    {
        QVERIFY(mRig->LoadShow(QStringLiteral("[Memory300]\nNumScenes=1\n[Memory7-Cue0]\nName=x\n"
                                              "[MemoryX]\nNumScenes=1\n[memory8]\nNumScenes=1\n")));
        QCOMPARE(gMemoryStore.Numbers(), QList<WORD>{0}); // "MemoryX" reads as 0
    }

    // A show load builds the new show's memories against the new show's
    // patch while the old show plays: nothing of them reaches the store,
    // its pages or the listeners of cue changes until they are entered (a
    // load refused before that leaves them all behind, freed), and once
    // entered with their patch taken they follow the patch store.
    void memoriesBuiltApartReachTheStoreOnlyWhenEntered()
    {
        // The new show's patch: a spot on channel 1. On stage: a dimmer there.
        const PatchStore::T_Loaded patch = PatchOnChannel1(EngineRig::eSpot);
        QCOMPARE(patch.items.size(), 1);
        QCOMPARE(PatchOnChannel1(EngineRig::eDimmer).items.size(), 1);
        QVERIFY(LoadMemories({7}));
        Memory* onStage = gMemoryStore.GetMemory(7);

        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("CurrentPage=2\n" +
                   (MemoryGroup(7, 2) + CueGroup(7, 0, 0, 0, {{1, 65535}}) + CueGroup(7, 1, 0, 0, {{1, 1000}}) +
                    MemoryGroup(3, 1) + CueGroup(3, 0, 0, 0, {{1, 65535}}))
                       .toUtf8());
        file.close();
        QSettings show(file.fileName(), QSettings::IniFormat);
        mRig->ClearRecords();
        QPointer<Memory> refused;
        {
            MemoryStore::T_Built built;
            gMemoryStore.BuildMemories(show, QString(), std::make_unique<PendingPatch>(patch), &built);
            QCOMPARE(built.memories.size(), 2);
            refused = built.memories.first();
        }
        QVERIFY(refused.isNull());
        MemoryStore::T_Built built;
        gMemoryStore.BuildMemories(show, QString(), std::make_unique<PendingPatch>(patch), &built);
        QCOMPARE(built.memories.size(), 2);
        Memory* three = built.memories.at(0);
        QCOMPARE(int(three->Number()), 3);
        // Built against its own patch, not the one on stage.
        QVERIFY(three->GetScene(0)->GetFixture(0)->mHasPosition);
        QVERIFY(!onStage->GetScene(0)->GetFixture(0)->mHasPosition);
        QCOMPARE(gMemoryStore.Numbers(), QList<WORD>{7});
        QCOMPARE(gMemoryStore.GetMemory(7), onStage);
        QCOMPARE(int(gMemoryStore.GetPage(eSurface)), 0);
        QVERIFY(mRig->Tick(1));
        QVERIFY(mRig->SceneChanges().isEmpty());

        // The pause of a load: the old show out, the new patch and memories in.
        QList<Memory*> retired;
        RtThread::GetInstance()->mPaused = true;
        gMemoryStore.StopFollowingPatch();
        gMerger.ClearOwners();
        gMemoryStore.Clear(&retired);
        gPatchStore.Take(patch);
        gMemoryStore.EnterMemories(built);
        RtThread::GetInstance()->mPaused = false;
        qDeleteAll(retired);
        QVERIFY(built.memories.isEmpty());
        QCOMPARE(gMemoryStore.Numbers(), (QList<WORD>{3, 7}));
        QCOMPARE(gMemoryStore.GetMemory(3), three);
        QCOMPARE(gMemoryStore.GetMemory(7)->CueCount(), 2);
        QCOMPARE(int(gMemoryStore.GetPage(eSurface)), 2);
        // Playback 4 on page 2 is memory 23; page 0 holds memory 3.
        QCOMPARE(int(gMemoryStore.GetSlotMemory(3)), 23);
        // Down at 0 the fader belongs to the console's page 0 again.
        gMemoryStore.SetPage(0, eSurface);
        for (int level : {30000, 0, 65535})
            mRig->MoveFader(EngineRig::PlayFader(3), level);
        QVERIFY(mRig->Tick(2));
        QCOMPARE(quint8(mRig->Frame().at(0)), quint8(255));
        // The patch store's changes reach the entered memories.
        QVERIFY(three->GetScene(0)->GetFixture(0)->mPatched);
        gPatchStore.Take(PatchStore::T_Loaded());
        QVERIFY(!three->GetScene(0)->GetFixture(0)->mPatched);
    }

    // A load builds a step at a time and lets the show on stage be edited
    // between its steps: a cue recorded there meanwhile takes the patch on
    // stage, never the new show's, while every cue of the build takes the
    // new show's. The old show's memories let go of the patch a memory at a
    // time too, and a patch change that comes between (an undo of a patch
    // edit) still reaches them until the pause takes them out.
    void buildAndLettingGoInStepsLeaveTheShowOnStageWhole()
    {
        const PatchStore::T_Loaded spot = PatchOnChannel1(EngineRig::eSpot);
        const PatchStore::T_Loaded dimmer = PatchOnChannel1(EngineRig::eDimmer);
        QCOMPARE(spot.items.size() + dimmer.items.size(), 2);
        QVERIFY(LoadMemories({7, 8}));
        Memory* onStage = gMemoryStore.GetMemory(7);

        QTemporaryFile file;
        QVERIFY(file.open());
        file.write((MemoryGroup(3, 2) + CueGroup(3, 0, 0, 0, {{1, 65535}}) + CueGroup(3, 1, 0, 0, {{1, 1000}}) +
                    MemoryGroup(4, 1) + CueGroup(4, 0, 0, 0, {{1, 65535}}))
                       .toUtf8());
        file.close();
        QSettings show(file.fileName(), QSettings::IniFormat);
        MemoryStore::Builder builder(show, QString(), std::make_unique<PendingPatch>(spot));
        // A cue the show on stage records between two steps of the build.
        std::unique_ptr<Scene> recorded;
        int steps = 0;
        while (!builder.Step()) {
            if (++steps == 2) {
                recorded = std::make_unique<Scene>(7);
                recorded->SetUsed(0, true);
            }
        }
        QVERIFY(steps > 3);
        QVERIFY(recorded && recorded->GetFixture(0));
        QVERIFY(!recorded->GetFixture(0)->mHasPosition);
        MemoryStore::T_Built built;
        builder.TakeBuilt(&built);
        QCOMPARE(built.memories.size(), 2);
        for (Memory* memory : qAsConst(built.memories)) {
            for (int cue = 0; cue < memory->CueCount(); ++cue)
                QVERIFY(memory->GetScene(cue)->GetFixture(0)->mHasPosition);
        }
        QCOMPARE(gMemoryStore.Numbers(), (QList<WORD>{7, 8}));

        // Let go one by one; the patch changes after the first.
        QVERIFY(gMemoryStore.StopFollowingPatchOfNext());
        gPatchStore.Take(spot);
        QVERIFY(onStage->GetScene(0)->GetFixture(0)->mHasPosition);
        QVERIFY(gMemoryStore.GetMemory(8)->GetScene(0)->GetFixture(0)->mHasPosition);
        QVERIFY(gMemoryStore.StopFollowingPatchOfNext());
        QVERIFY(!gMemoryStore.StopFollowingPatchOfNext());
        gPatchStore.Take(dimmer);
        QVERIFY(!onStage->GetScene(0)->GetFixture(0)->mHasPosition);
        QVERIFY(!gMemoryStore.GetMemory(8)->GetScene(0)->GetFixture(0)->mHasPosition);
        // Taken out, they follow nothing any more.
        QList<Memory*> retired;
        gMerger.ClearOwners();
        gMemoryStore.Clear(&retired);
        gPatchStore.Take(spot);
        QVERIFY(!onStage->GetScene(0)->GetFixture(0)->mHasPosition);
        qDeleteAll(retired);
    }

    void clearDeletesEveryMemory()
    {
        QVERIFY(LoadMemories({1, 2}));
        gMemoryStore.Clear();
        QVERIFY(gMemoryStore.Numbers().isEmpty());
        QCOMPARE(int(Scene::GetFlashLevel()), 65535);
    }
};

TESSRA_TEST_MAIN(MemoryStoreTest)
#include "tst_memorystore.moc"
