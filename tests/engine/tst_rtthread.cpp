#include "EngineRig.h"
#include "FinalOutput.h"
#include "MemoryTestShows.h"
#include "Merger.h"
#include "RtThread.h"
#include "Scene.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <sched.h>

using namespace MemoryTestShows;

namespace
{
// Whether the pause seam pauses the engine at its next call.
std::atomic<bool> sPauseInSeam{false};
} // namespace

// The engine tick and the engine thread: the paused tick, the order of the
// tick's receivers, and the thread's start, priority and end.
class RtThreadTest : public QObject
{
    Q_OBJECT

    QScopedPointer<EngineRig> mRig;
    RtThread* mEngine = RtThread::GetInstance();

private slots:
    void initTestCase()
    {
        QVERIFY(EngineRig::Start());
        mRig.reset(new EngineRig);
    }

    void cleanupTestCase()
    {
        mRig.reset();
        EngineRig::Stop();
    }

    void init()
    {
        mRig->Reset();
        FinalOutput::GetInstance()->Reset();
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 65535}})));
    }

    // While paused nothing moves: no counter, no memory, no frame.
    void pausedTickDoesNothing()
    {
        QVERIFY(mRig->Tick(2));
        const quint32 count = mEngine->mTickCount;
        const QByteArray before = mRig->Frame();
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        mEngine->mPaused = true;
        QVERIFY(!mEngine->Tick());
        QCOMPARE(mEngine->mTickCount.load(), count);
        QCOMPARE(mRig->Frame(), before);
        mEngine->mPaused = false;
        QVERIFY(mRig->Tick(3));
        QCOMPARE(mEngine->mTickCount.load(), count + 3);
        QCOMPARE(quint8(mRig->Frame().at(0)), quint8(255));
    }

    // A show load that pauses the engine while a tick is reading the pause:
    // that tick runs on as one of the old show (it had begun), and the first
    // tick after the load still knows itself as the first, so the network
    // output never carries the old show's frame after the load. The seam
    // places the pause exactly where a tick reading flag and count apart
    // would have seen the flag clear and the count already moved.
    void pauseBeginningWhileTheTickReads()
    {
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(2));
        QCOMPARE(quint8(mRig->Frame().at(0)), quint8(255));
        QList<QByteArray> seenByNetwork;
        const auto connection = connect(
            mEngine, &RtThread::RtTick, this, [&]() { seenByNetwork.append(FinalOutput::GetInstance()->GetDmx()); },
            Qt::DirectConnection);
        sPauseInSeam.store(true);
        mEngine->SetPauseReadSeam([] {
            if (sPauseInSeam.exchange(false))
                RtThread::GetInstance()->mPaused = true;
        });
        // The tick under way as the load pauses the engine: the old show's.
        const bool ran = mEngine->Tick();
        mEngine->SetPauseReadSeam(nullptr);
        QVERIFY(ran);
        QVERIFY(mEngine->mPaused);
        QVERIFY(!mEngine->Tick());
        mEngine->WaitForTickEnd();
        // The load swaps the new show in (its frame stands for it here) and
        // resumes the engine.
        const QByteArray newShow(FinalOutput::cFrameSlots, char(0x42));
        gMerger.SetTestFrame(newShow);
        seenByNetwork.clear();
        mEngine->mPaused = false;
        QVERIFY(mEngine->Tick());
        QVERIFY(mEngine->Tick());
        disconnect(connection);
        gMerger.SetTestFrame(QByteArray());
        QCOMPARE(seenByNetwork.size(), 2);
        for (const QByteArray& sent : qAsConst(seenByNetwork))
            QCOMPARE(sent, newShow);
    }

    // A test frame of any length is the frame of every tick until it is
    // emptied.
    void testFrameReplacesTheMerge()
    {
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        const QByteArray test(100, char(0x42));
        gMerger.SetTestFrame(test);
        QVERIFY(mRig->Tick(2));
        QCOMPARE(mRig->Frame(), test);
        gMerger.SetTestFrame(QByteArray());
        QVERIFY(mRig->Tick(1));
        QCOMPARE(mRig->Frame().size(), 1536);
        QCOMPARE(quint8(mRig->Frame().at(0)), quint8(255));
    }

    // The network output, the first receiver of the tick signal, sees the
    // final frame of the previous tick; the boards read the new one once
    // the counter has moved.
    void networkOutputCarriesThePreviousFrame()
    {
        QList<QByteArray> seenByNetwork;
        QList<quint32> countsSeen;
        const auto connection = connect(
            mEngine, &RtThread::RtTick, this,
            [&]() {
                seenByNetwork.append(FinalOutput::GetInstance()->GetDmx());
                countsSeen.append(mEngine->mTickCount);
            },
            Qt::DirectConnection);
        QVERIFY(mRig->Tick(2));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(3));
        mRig->MoveFader(EngineRig::PlayFader(0), 0);
        QVERIFY(mRig->Tick(3));
        disconnect(connection);

        const QList<QByteArray>& frames = mRig->Frames();
        QCOMPARE(seenByNetwork.size(), frames.size());
        for (int i = 1; i < frames.size(); ++i) {
            QCOMPARE(seenByNetwork.at(i), frames.at(i - 1));
            QCOMPARE(countsSeen.at(i), countsSeen.at(i - 1) + 1);
        }
        QCOMPARE(quint8(frames.at(2).at(0)), quint8(255));
        QCOMPARE(quint8(seenByNetwork.at(2).at(0)), quint8(0));
        QCOMPARE(quint8(frames.last().at(0)), quint8(0));
    }

    // The engine thread ticks on its own, at the caller's priority in the
    // host build, and leaves no override timer behind when it ends.
    void engineThreadTicksAndStops()
    {
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        const quint32 start = mEngine->mTickCount;
        mEngine->Start();
        QVERIFY(mEngine->IsRunning());
        QTRY_VERIFY(mEngine->mTickCount.load() >= start + 3);
#if !defined(TESSRA_BOARD)
        QCOMPARE(mEngine->ThreadPolicy(), int(SCHED_OTHER));
#endif
        QVERIFY(FinalOutput::GetInstance()->OverrideTimer(0));
        QCOMPARE(FinalOutput::GetInstance()->OverrideTimer(0)->thread()->objectName(), QStringLiteral("RtThread"));
        QTRY_COMPARE(quint8(FinalOutput::GetInstance()->GetDmx().left(1).leftJustified(1, char(0)).at(0)), quint8(255));
        mEngine->Stop();
        QVERIFY(!mEngine->IsRunning());
        QVERIFY(!FinalOutput::GetInstance()->OverrideTimer(0));
        // A second stop finds nothing to do.
        mEngine->Stop();
    }

    // With no board and no network output, quiet ticks let the engine rest;
    // each kind of change wakes it at once, and the next tick shows it.
    void restsUntilSomethingChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("playback fader") << QStringLiteral("fader");
        QTest::newRow("network input") << QStringLiteral("network");
        QTest::newRow("live scene edit") << QStringLiteral("live");
        QTest::newRow("operator input") << QStringLiteral("input");
    }

    void restsUntilSomethingChanges()
    {
        QFETCH(QString, change);
        QVERIFY(mRig->Tick(1));
        QVERIFY(!mEngine->Rest());  // one quiet tick is not enough
        QVERIFY(mRig->Tick(RtThread::cQuietTicks));
        QSignalSpy rests(mEngine, &RtThread::RestChanged);
        QVERIFY(mEngine->Rest());
        QVERIFY(mEngine->IsResting());
        QCOMPARE(rests.size(), 1);
        QCOMPARE(rests.at(0).at(0).toBool(), true);
        const QByteArray before = mRig->Frame();

        if (change == QLatin1String("fader")) {
            mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        } else if (change == QLatin1String("network")) {
            QVERIFY(FinalOutput::GetInstance()->SetArtNetData(0, QByteArray(512, char(0x80))));
        } else if (change == QLatin1String("live")) {
            GetLiveScene()->SetIntensity(0, 65535, 0);
        } else {
            mEngine->Wake();
        }
        QVERIFY(!mEngine->IsResting());
        QCOMPARE(rests.size(), 2);
        QCOMPARE(rests.at(1).at(0).toBool(), false);
        QVERIFY(mRig->Tick(1));
        if (change == QLatin1String("fader"))
            QVERIFY(mRig->Frame() != before);
        // An override fades in from the tick after it came.
        if (change == QLatin1String("network")) {
            QCOMPARE(FinalOutput::GetInstance()->GetOverrideSource(0), FinalOutput::eArtNet);
            QVERIFY(mRig->Tick(1));
            QVERIFY(mRig->Frame() != before);
        }
        // Awake again, it needs its quiet ticks before the next rest.
        QVERIFY(!mEngine->Rest());
        FinalOutput::GetInstance()->Reset();
    }

    // What keeps the engine ticking: a frame owed to the network, and a
    // memory with work (a chase steps on every tick).
    void noRestWhileOutputOrWork_data()
    {
        QTest::addColumn<bool>("output");
        QTest::newRow("network output") << true;
        QTest::newRow("running chase") << false;
    }

    void noRestWhileOutputOrWork()
    {
        QFETCH(bool, output);
        if (output) {
            mEngine->SetOutputQuery([] { return true; });
        } else {
            QVERIFY(mRig->LoadShow(MemoryGroup(0, 2, true) + CueGroup(0, 0, 0, 0, {{1, 65535}}) +
                                   CueGroup(0, 1, 0, 0, {{1, 0}})));
            mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        }
        QVERIFY(mRig->Tick(4 * RtThread::cQuietTicks));
        const bool rested = mEngine->Rest();
        mEngine->SetOutputQuery(nullptr);
        QVERIFY(!rested);
        QVERIFY(!mEngine->IsResting());
    }

    // Freed memory goes back to the system where the walk cannot delay a
    // tick: at once while the engine does not tick, and in the engine thread
    // itself, after a tick, while it ticks.
    void freedMemoryGoesBackBetweenTicks()
    {
        static std::atomic<int> sReturns{0};
        static std::atomic<QThread*> sThread{nullptr};
        sReturns = 0;
        mEngine->SetMemoryReturn([] {
            sThread = QThread::currentThread();
            ++sReturns;
        });
        mEngine->ReturnFreedMemory();
        QCOMPARE(sReturns.load(), 1);
        QCOMPARE(sThread.load(), QThread::currentThread());

        // Ticking: a board listens.
        mEngine->SetOutputQuery([] { return true; });
        mEngine->Start();
        const quint32 count = mEngine->mTickCount;
        QTRY_VERIFY(mEngine->mTickCount.load() > count);
        mEngine->ReturnFreedMemory();
        QTRY_COMPARE(sReturns.load(), 2);
        QCOMPARE(sThread.load(), mEngine->Thread());
        mEngine->Stop();
        mEngine->SetOutputQuery(nullptr);
        mEngine->SetMemoryReturn(nullptr);
    }

    // The engine thread rests by itself and a fader wakes it: the next tick
    // comes and carries the new level.
    void engineThreadRestsAndWakes()
    {
        mEngine->Start();
        QTRY_VERIFY(mEngine->IsResting());
        const quint32 count = mEngine->mTickCount;
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QTRY_VERIFY(mEngine->mTickCount.load() > count);
        QTRY_COMPARE(quint8(FinalOutput::GetInstance()->GetDmx().left(1).leftJustified(1, char(0)).at(0)), quint8(255));
        mEngine->Stop();
    }

    // Last: the engine thread is left running (paused, so that the rig's
    // clean-up meets no tick); the program's exit stops and joins it when the
    // application object goes, before any global object. A sanitizer build
    // (tools/sanitize.sh) checks that exit.
    void engineThreadLeftRunningAtExit()
    {
        mEngine->mPaused = true;
        mEngine->Start();
        QVERIFY(mEngine->IsRunning());
    }
};

TESSRA_TEST_MAIN(RtThreadTest)
#include "tst_rtthread.moc"
