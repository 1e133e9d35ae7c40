#include "EngineRig.h"
#include "LiveSceneLink.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "Merger.h"
#include "PatchStore.h"
#include "RtThread.h"
#include "Scene.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QSettings>
#include <QTemporaryFile>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace MemoryTestShows;

// The engine's lock order under load: patch changes, live faders and
// ownership changes in the GUI thread against ticks in an engine thread.
// The GUI side waits for the engine to have ticked after each of its
// changes (driven, not timed), so the two interleave throughout; a watchdog
// ends the program with a message instead of hanging should they deadlock.
class EngineLocksTest : public EngineRigTest
{
    Q_OBJECT

    // Fails the whole program when the scenario has not ended in time.
    class Watchdog
    {
    public:
        explicit Watchdog(int seconds)
            : mThread([this, seconds] {
                std::unique_lock<std::mutex> lock(mMutex);
                if (!mDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return mFinished; })) {
                    std::fprintf(stderr, "deadlock: the GUI and engine threads did not finish\n");
                    std::abort();
                }
            })
        {
        }
        ~Watchdog()
        {
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mFinished = true;
            }
            mDone.notify_all();
            mThread.join();
        }

    private:
        std::mutex mMutex;
        std::condition_variable mDone;
        bool mFinished = false;
        std::thread mThread;
    };

    // Ticks the engine as fast as it can until told to stop.
    class EngineThread : public QThread
    {
    public:
        std::atomic<bool> stop{false};
        std::atomic<quint32> ticks{0};

    protected:
        void run() override
        {
            while (!stop) {
                RtThread::GetInstance()->Tick();
                ++ticks;
            }
        }
    };

    // Lets the engine tick at least once more.
    static void AwaitTick(const EngineThread& engine)
    {
        const quint32 seen = engine.ticks;
        while (engine.ticks == seen)
            QThread::yieldCurrentThread();
    }

private slots:
    void init()
    {
        mRig->Reset();
        QVERIFY(mRig->Patch(0, EngineRig::eSpot, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eRgbPar, 9));
        QVERIFY(mRig->Patch(2, EngineRig::eDimmer, 13));
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 2, true, 480, 50) + CueGroup(0, 0, 0, 0, {{1, 65535}, {2, 65535}}) +
                               CueGroup(0, 1, 0, 0, {{1, 20000}, {3, 65535}}) + MemoryGroup(1, 1) +
                               CueGroup(1, 0, 200, 200, {{2, 40000}, {3, 40000}})));
    }

    void patchChangesAgainstTicks()
    {
        mRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        const Watchdog watchdog(120);
        EngineThread engine;
        engine.start();
        for (int round = 0; round < 150; ++round) {
            // A patch change of a live channel: the output lock, then the
            // merger's link; the engine merges under its own lock.
            gPatchStore.Unpatch(QByteArray(1, char(round % 3)));
            AwaitTick(engine);
            gUndoStack.undo();
            AwaitTick(engine);
            // Ownership from the GUI thread.
            mRig->MoveFader(EngineRig::LiveFader(round % 3), (round * 4099) % 65536);
            mRig->MoveFader(EngineRig::PlayFader(1), round % 2 ? 65535 : 0);
            gMemoryStore.GetMemory(0)->Go();
            AwaitTick(engine);
        }
        engine.stop = true;
        engine.wait();

        // The patch as it was, and the engine still merges: a live fader
        // brought down and up again catches its channel.
        for (int ch = 0; ch < 3; ++ch)
            QVERIFY(gPatchStore.IsPatched(BYTE(ch)));
        mRig->MoveFader(EngineRig::LiveFader(2), 0);
        mRig->MoveFader(EngineRig::LiveFader(2), 65535);
        QVERIFY(mRig->Tick(30));
        QCOMPARE(quint8(mRig->Frame().at(13)), quint8(255));
    }

    // A show's patch read on the GUI thread while the engine ticks: the load
    // tells the live scene of every channel it patches (which takes the
    // memories' locks), so it must not hold the patch lock meanwhile, or it
    // and a tick waiting for the patch lock under the memories' locks stop
    // each other.
    void showPatchLoadAgainstTicks()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        QSettings show(file.fileName(), QSettings::IniFormat);
        SettingsShowWriter showWriter(show);
        gPatchStore.Save(showWriter);
        show.sync();
        gPatchStore.SetLiveSceneSource([]() -> LiveSceneLink* { return GetLiveScene(); });
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        {
            const Watchdog watchdog(120);
            EngineThread engine;
            engine.start();
            for (int round = 0; round < 60; ++round) {
                gPatchStore.Load(show);
                AwaitTick(engine);
            }
            engine.stop = true;
            engine.wait();
        }
        gPatchStore.SetLiveSceneSource(nullptr);
        for (int ch = 0; ch < 3; ++ch)
            QVERIFY(gPatchStore.IsPatched(BYTE(ch)));
    }
};

TESSRA_TEST_MAIN(EngineLocksTest)
#include "tst_enginelocks.moc"
