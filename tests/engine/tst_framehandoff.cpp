#include "EngineFrameSource.h"
#include "EngineRig.h"
#include "FakeBoard.h"
#include "FinalOutput.h"
#include "HwApi.h"
#include "MemoryTestShows.h"
#include "OrvDevice.h"
#include "RtThread.h"
#include "TestMain.h"

#include <atomic>
#include <thread>

using namespace LinkProtocol;
using namespace MemoryTestShows;

// The frame's road out of the engine with every thread at work: the engine
// thread ticking on its own timer, the surface's device thread sending the
// frame of each tick to a board on a pseudo-terminal, another reader taking
// frames as the DMX view does, and the GUI thread moving faders. Every frame
// a reader gets is whole, and its tick count never goes back. Run under
// the thread sanitizer (-DTESSRA_SANITIZE=thread) it proves the hand-off
// free of data races.
class FrameHandOffTest : public EngineRigTest
{
    Q_OBJECT

private slots:
    void init()
    {
        mRig->Reset();
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eRgbPar, 1));
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 2, true, 240, 50) + CueGroup(0, 0, 0, 0, {{1, 65535}, {2, 30000}}) +
                               CueGroup(0, 1, 0, 0, {{1, 20000}, {2, 65535}})));
    }

    void framesReachEveryReaderWhole()
    {
        EngineFrameSource::Install();
        FakeBoard board;
        QVERIFY(board.IsValid());
        board.DrainInBackground();
        gHwApi.Init();
        board.Plug();
        QTRY_COMPARE(gKz4.Status(), int(OrvDevice::eStatusConnected));

        std::atomic<bool> stop{false};
        std::atomic<int> bad{0};
        std::atomic<int> reads{0};
        std::thread reader([&] {
            DmxFrameSource* source = DmxFrameSource::Installed();
            quint32 last = 0;
            while (!stop) {
                const quint32 count = source->TickCount();
                const QByteArray frame = source->GetDmx();
                if (count < last || (!frame.isEmpty() && frame.size() % 512 != 0))
                    ++bad;
                last = count;
                ++reads;
            }
        });

        RtThread* engine = RtThread::GetInstance();
        const quint32 start = engine->mTickCount;
        engine->Start();
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        // About three seconds of ticks, with the GUI thread busy meanwhile.
        for (int step = 0; step < 15; ++step) {
            QTRY_VERIFY(engine->mTickCount.load() >= start + quint32(5 * (step + 1)));
            mRig->MoveFader(EngineRig::LiveFader(1), (step * 9000) % 65536);
            mRig->MoveFader(EngineRig::PlayMasterFader(), step % 2 ? 65535 : 40000);
        }
        QTRY_VERIFY(board.Count(cCmdDmx) > 10);
        engine->Stop();
        stop = true;
        reader.join();
        // The board gets the frame of the last tick.
        QTRY_COMPARE(board.Last(cCmdDmx).payload.mid(2), FinalOutput::GetInstance()->GetDmx().left(512));
        gHwApi.Close();

        QVERIFY(reads > 0);
        QCOMPARE(bad.load(), 0);
    }
};

TESSRA_TEST_MAIN(FrameHandOffTest)
#include "tst_framehandoff.moc"
