/*
 * Checks the engine's locks in two ways: one test takes them through the guard and lets a second
 * thread try them, the other edits, clears and reloads a small show while an EngineTicker runs.
 * Both work on the global gMemoryStore. A deadlock would keep the second test from reaching its
 * final checks.
 */
#include "EngineLocks.h"
#include "EngineRig.h"
#include "EngineTicker.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "Scene.h"
#include "TestMain.h"

#include <atomic>
#include <thread>

using namespace MemoryTestShows;

// The engine's lock order under two threads: the engine thread ticks while
// the GUI thread moves faders, steps cue lists and loads and clears shows.
class EngineThreadTest : public EngineRigTest
{
    Q_OBJECT

    static QString Show()
    {
        // Channels count from 1 here but from 0 in Patch(): channel 1 is the dimmer patched as 0,
        // channel 2 the RGB par patched as 1.
        return MemoryGroup(0, 3) + CueGroup(0, 0, 400, 400, {{1, 65535}}) + CueGroup(0, 1, 0, 800, {{2, 65535}}) +
               CueGroup(0, 2, 200, 0, {{1, 30000}, {2, 30000}}) + MemoryGroup(1, 2, true, 480, 50) +
               CueGroup(1, 0, 0, 0, {{1, 65535}}) + CueGroup(1, 1, 0, 0, {{2, 65535}});
    }

private slots:

    void guardTakesAndReleasesInOrder()
    {
        std::atomic<bool> storeFree{false};
        std::atomic<bool> listFree{false};
        // Run on a thread of its own, so it finds what a thread other than the holder would; a
        // lock it gets is given back at once.
        auto probe = [&]() {
            storeFree = gMemoryStore.mMutex.tryLock();
            if (storeFree)
                gMemoryStore.mMutex.unlock();
            listFree = Memory::ListMutex().tryLock();
            if (listFree)
                Memory::ListMutex().unlock();
        };
        {
            EngineLocks locks;
            locks.Store().List();
            QCOMPARE(locks.Highest(), EngineLocks::eList);
            std::thread(probe).join();
            QVERIFY(!storeFree);
            QVERIFY(!listFree);
        }
        // The guard's scope has ended, so both locks must be free again.
        std::thread(probe).join();
        QVERIFY(storeFree);
        QVERIFY(listFree);
    }

    void tickingAgainstEditsNeitherDeadlocksNorLosesTheShow()
    {
        mRig->Reset();
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eRgbPar, 4));
        QVERIFY(mRig->LoadShow(Show()));
        EngineTicker engine;
        // At least 400 edits, and on until the engine has ticked 200 times
        // meanwhile (bounded, in case it never gets the processor).
        for (int i = 0; i < 400 || (engine.Ticks() < 200 && i < 40000); ++i) {
            // Alternates between faders 0 and 1 with levels that jump about and wrap: pass 9 gives
            // 71271 % 65536 = 5735.
            gMemoryStore.OnPlayFaderMove(BYTE(i % 2), WORD((i * 7919) % 65536));
            if (Memory* list = gMemoryStore.GetMemory(0))
                list->Go();
            if (Memory* chase = gMemoryStore.GetMemory(1))
                chase->FadeLevelTo(WORD(i % 3 ? 65535 : 0), 200);
            GetLiveScene()->SetIntensity(0, WORD(i * 131), 120);
            // Passes 39, 79 and so on reload within the same pass, so the loop never ends on an
            // empty store.
            if (i % 40 == 39) {
                gMemoryStore.Clear();
                QVERIFY(mRig->LoadShow(Show()));
            }
            QCoreApplication::processEvents();
        }
        const int ticked = engine.Stop();
        QVERIFY2(ticked >= 200, qPrintable(QStringLiteral("the engine ticked %1 times").arg(ticked)));
        QCOMPARE(gMemoryStore.Numbers(), (QList<WORD>{0, 1}));
        QCOMPARE(gMemoryStore.GetMemory(0)->CueCount(), 3);
    }
};

TESSRA_TEST_MAIN(EngineThreadTest)
#include "tst_enginethread.moc"
