#include "EngineFrameSource.h"
#include "FakeBoard.h"
#include "FakeFrameSource.h"
#include "FakeWings.h"
#include "FinalOutput.h"
#include "HostPlatform.h"
#include "HwApi.h"
#include "LogWatch.h"
#include "OrvDevice.h"
#include "RtThread.h"
#include "TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>

#include <sys/syscall.h>
#include <unistd.h>

using namespace LinkProtocol;

// The device threads against fake boards on ptys: discovery, connection
// status, DMX per tick, silence, unplugging, suspend, stop, and the road of
// a key from the board to HwApi's signals.
class DeviceThreadTest : public QObject
{
    Q_OBJECT

private:
    // Signals from a device thread, collected in the test thread (queued).
    struct Watch : QObject
    {
        explicit Watch(OrvDevice* device)
        {
            connect(device, &OrvDevice::ConnectionStatus, this, [this](int status) { statuses << status; });
            connect(device, &OrvDevice::WingConnected, this,
                    [this](bool on, DWORD serial) { wing << qMakePair(on, serial); });
            // Direct: runs in the device thread, and tells which thread that is.
            connect(
                device, &OrvDevice::ConnectionStatus, this, [this](int) { tid = int(::syscall(SYS_gettid)); },
                Qt::DirectConnection);
        }
        QList<int> statuses;
        QList<QPair<bool, DWORD>> wing;
        std::atomic<int> tid{0};
    };

    // Voluntary context switches of one thread: how often it went to sleep.
    static qint64 ContextSwitches(int tid)
    {
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(tid));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                return line.mid(24).trimmed().toLongLong();
        }
        return -1;
    }

    static void Stop(OrvDevice& device)
    {
        device.Stop();
        QCoreApplication::processEvents();
    }

    HostPlatform& Host() { return static_cast<HostPlatform&>(Platform::Get()); }

    // Takes a board that is not connected out of the port table and lists it
    // again; the loop reports both changes, so it made its attempts
    // meanwhile. A check that nothing happened while the device waited
    // follows this instead of a pause.
    static void Relist(FakeBoard& board, const Watch& watch)
    {
        const int before = watch.statuses.size();
        board.Unlist();
        QTRY_COMPARE(watch.statuses.mid(before), QList<int>{OrvDevice::eStatusNotPresent});
        board.Plug();
        QTRY_COMPARE(watch.statuses.size(), before + 2);
    }

    // Changes the LED image and waits until the board has it. It goes out
    // at the device's next housekeeping, on a later turn than anything sent
    // before, and frames arrive in order: once it is here, so is all that
    // came before it.
    static void NextLedImage(OrvDevice& device, const FakeBoard& board, bool* leds)
    {
        const int images = board.Count(cCmdLeds);
        leds[0] = !leds[0];
        device.UpdateLeds(leds);
        QTRY_VERIFY(board.Count(cCmdLeds) > images);
    }

    // A device that missed a stop's wake sleeps until the silence interval
    // (3 s) or for ever; scheduling on a busy machine stays far below this.
    static constexpr qint64 cPromptMs = 2000;

private slots:
    void init()
    {
        WingCtrlTest::Reset();
        // Nothing plugged: the finder answers only what the tests list.
        for (const quint16 product : {cProductSurface, cProductWingOld, cProductWing})
            Host().SetSerialPorts(cVendorId, product, {});
    }

    void cleanup() { WingCtrlTest::Reset(); }

    // Without a board the thread reports "not present" once and then sleeps
    // between attempts instead of turning every millisecond.
    void absentBoardCostsNextToNothing()
    {
        OrvDevice device(eSurface);
        Watch watch(&device);
        device.start();
        QTRY_COMPARE(watch.statuses, QList<int>{OrvDevice::eStatusNotPresent});
        QTRY_VERIFY(watch.tid != 0);
        const qint64 before = ContextSwitches(watch.tid);
        QTest::qWait(500);
        const qint64 after = ContextSwitches(watch.tid);
        QVERIFY(before >= 0 && after >= 0);
        QVERIFY2(after - before < 30, qPrintable(QString::number(after - before)));  // a 1 ms loop: ~500
        QCOMPARE(watch.statuses, QList<int>{OrvDevice::eStatusNotPresent});
        Stop(device);
    }

    void pluggedBoardConnectsWithOneLogLine()
    {
        LogWatch log;
        OrvDevice device(eSurface);
        Watch watch(&device);
        device.start();
        QTRY_COMPARE(watch.statuses.size(), 1);
        FakeBoard board;
        board.Plug();
        QTRY_COMPARE(watch.statuses.size(), 3);
        QCOMPARE(watch.statuses, (QList<int>{1, 2, 3}));
        QVERIFY(device.mConnected);
        // Identified: the loop has gone on over the open port since.
        QTRY_VERIFY(device.mIdentified);
        QCOMPARE(log.Count(" closed."), 0);
        QCOMPARE(log.Count(" successfully opened "), 1);
        QCOMPARE(log.Count("Tessra Surface successfully opened " + board.PortPath()), 1);
        QCOMPARE(watch.statuses.size(), 3);
        Stop(device);
    }

    void dmxOncePerTick()
    {
        FakeFrameSource source;
        QByteArray frame(1536, '\0');
        for (int i = 0; i < frame.size(); ++i)
            frame[i] = char(i);
        source.SetFrame(frame);
        FakeBoard board;
        board.Plug();
        OrvDevice device(eSurface);
        Watch watch(&device);
        device.start();
        QTRY_VERIFY(watch.statuses.contains(3));
        // The first housekeeping comes turns after the connection; frames
        // arrive in order, so a DMX sent before it would be here.
        QTRY_VERIFY(board.Count(cCmdInfoRequest) >= 1);
        QCOMPARE(board.Count(cCmdDmx), 0);  // no tick yet
        for (int tick = 1; tick <= 5; ++tick) {
            frame[0] = char(tick);
            source.SetFrame(frame);
            source.Tick();
            QTRY_COMPARE(board.Count(cCmdDmx), tick);
            QCOMPARE(board.Last(cCmdDmx).payload.mid(2), frame.left(512));
        }
        // A second DMX for the last tick would come before the next image.
        bool leds[cNumLogicalLeds] = {};
        NextLedImage(device, board, leds);
        QCOMPARE(board.Count(cCmdDmx), 5);

        device.SetSniffMode(true);
        source.Tick();
        source.Tick();
        QTRY_COMPARE(board.Count(cCmdSniffMode), 1);
        NextLedImage(device, board, leds);
        QCOMPARE(board.Count(cCmdDmx), 5);
        QCOMPARE(board.BadFrames(), 0);
        Stop(device);
    }

    // A board that stops reading fills its port, and the device thread's
    // write waits for room. The backlight slider's call from the GUI thread
    // returns while that write still waits: its message goes to the
    // device's queue and reaches the board once the board reads again.
    void aStuckBoardNeverHoldsTheCaller()
    {
        FakeFrameSource source;
        source.SetFrame(QByteArray(1536, char(0x11)));
        FakeBoard board;
        board.Plug();
        OrvDevice device(eSurface);
        Watch watch(&device);
        device.start();
        QTRY_VERIFY(watch.statuses.contains(3));
        QTRY_VERIFY(board.Count(cCmdInfoRequest) >= 1);
        // Long enough that the write still waits whatever the machine does,
        // short enough that a caller held by it fails rather than hangs.
        device.mPort.SetWriteStallMs(30000);
        board.StopReading();
        // The port full to the brim: the next frame finds no room.
        const QByteArray filler(1024, '\0');
        while (::write(device.mPort.mFd.load(), filler.constData(), size_t(filler.size())) > 0) {
        }
        QTRY_VERIFY((source.Tick(), device.mPort.IsWaitingForRoom()));

        device.SetBacklight(40, true);
        QVERIFY(device.mPort.IsWaitingForRoom());
        QCOMPARE(device.QueuedMessages(), 1);
        // Slider moves while the board is stuck: only the latest waits.
        device.SetBacklight(55, true);
        QCOMPARE(device.QueuedMessages(), 1);

        board.ResumeReading();
        QTRY_COMPARE(board.Count(cCmdBacklight), 1);
        QCOMPARE(quint8(board.Last(cCmdBacklight).payload.at(1)), quint8(55));
        QCOMPARE(device.QueuedMessages(), 0);
        QVERIFY(device.mConnected);
        Stop(device);
    }

    // The console's own engine output plugs into the same seam.
    void engineOutputReachesTheBoard()
    {
        EngineFrameSource::Install();
        QByteArray frame(1536, '\0');
        frame[0] = 0x55;
        frame[511] = 0x2A;
        frame[512] = 0x77;
        // The final output's share of a tick, without a show to merge.
        FinalOutput::GetInstance()->OnRtTick(frame);
        FakeBoard board;
        board.Plug();
        OrvDevice device(eSurface);
        Watch watch(&device);
        device.start();
        QTRY_VERIFY(watch.statuses.contains(3));
        const int before = board.Count(cCmdDmx);
        RtThread::GetInstance()->mTickCount.fetch_add(1);
        DmxFrameSource::FrameReady();  // as the engine's tick does
        QTRY_COMPARE(board.Count(cCmdDmx), before + 1);
        QCOMPARE(board.Last(cCmdDmx).payload.mid(2), frame.left(512));
        Stop(device);
        DmxFrameSource::Install(nullptr);
    }

    void infoRequestsStopOnceIdentified()
    {
        FakeBoard board;
        board.SetAnswerInfo(false);
        board.Plug();
        OrvDevice device(eSurface);
        Watch watch(&device);
        device.start();
        QTRY_VERIFY(board.Count(cCmdInfoRequest) >= 3);  // every 41 turns
        board.SetAnswerInfo(true);
        QTRY_VERIFY(device.mIdentified);
        // A request would go out at a housekeeping, as a changed image does.
        // The first image after the identification closes the requests;
        // one more housekeeping must bring none.
        bool leds[cNumLogicalLeds] = {};
        NextLedImage(device, board, leds);
        const int requests = board.Count(cCmdInfoRequest);
        NextLedImage(device, board, leds);
        QCOMPARE(board.Count(cCmdInfoRequest), requests);
        QCOMPARE(watch.wing.size(), 0);  // the surface is no wing
        Stop(device);
    }

    // A silent board is given up after the silence interval and connected
    // again; the interval starts afresh with every connection.
    void silenceDisconnectsAndReconnects()
    {
        LogWatch log;
        FakeBoard board;
        board.SetAnswerInfo(false);
        board.SetHeartbeat(0);
        board.Plug();
        OrvDevice device(eSurface);
        device.SetSilenceMs(150);
        Watch watch(&device);
        device.start();
        QTRY_VERIFY(log.Count("Tessra Surface failed on read - closing port.") >= 2);
        QTRY_VERIFY(log.Count("Tessra Surface closed.") >= 2);
        QVERIFY(log.Count(" successfully opened ") >= 2);
        QTRY_VERIFY(watch.statuses.size() >= 4);
        QCOMPARE(watch.statuses.mid(0, 4), (QList<int>{2, 3, 2, 3}));
        Stop(device);
    }

    // A board that keeps talking is kept past the silence interval: each
    // status message is sent once the one before it has been taken, until
    // the interval has passed one and a half times over.
    void answeringBoardStaysConnected()
    {
        constexpr qint64 silenceMs = 1000;
        LogWatch log;
        FakeBoard board;
        board.Plug();
        board.SetHeartbeat(0);
        OrvDevice device(eSurface);
        device.SetSilenceMs(silenceMs);
        device.start();
        QTRY_VERIFY(device.mIdentified);
        QElapsedTimer talking;
        talking.start();
        for (quint32 i = 1; talking.elapsed() < silenceMs * 3 / 2; ++i) {
            board.SendStatus(12000, 5000, i);
            QTRY_COMPARE(device.BoardStatus().runTime, i);
        }
        QCOMPARE(log.Count("failed on read"), 0);
        QVERIFY(device.mConnected);
        Stop(device);
    }

    void unpluggedBoardIsClosed()
    {
        LogWatch log;
        auto* board = new FakeBoard(cProductWing);
        board->SetIdentity(0xCAFE0001);
        board->Plug();
        OrvDevice device(eWing1);
        Watch watch(&device);
        device.start();
        QTRY_VERIFY(device.mIdentified);
        QTRY_COMPARE(watch.wing.size(), 1);
        QCOMPARE(watch.wing[0], qMakePair(true, DWORD(0xCAFE0001)));
        delete board;
        QTRY_COMPARE(watch.wing.size(), 2);
        QCOMPARE(watch.wing[1], qMakePair(false, DWORD(0xCAFE0001)));
        QTRY_COMPARE(watch.statuses.last(), int(OrvDevice::eStatusNotPresent));
        QTRY_COMPARE(log.Count("Tessra Wing 1 closed."), 1);
        QVERIFY(!device.mConnected);
        QCOMPARE(device.mSerialNumber.load(), cNoSerial);
        Stop(device);
    }

    void suspendAndResume()
    {
        LogWatch log;
        FakeBoard board;
        board.Plug();
        OrvDevice device(eSurface);
        Watch watch(&device);
        device.start();
        QTRY_VERIFY(device.mIdentified);
        device.Suspend();
        QVERIFY(!device.mConnected);  // the loop let go before Suspend returned
        QVERIFY(!device.mPort.IsOpen());
        QCOMPARE(log.Count("Tessra Surface closed."), 1);
        QTRY_COMPARE(watch.statuses.last(), int(OrvDevice::eStatusPresent));
        QCOMPARE(watch.statuses, (QList<int>{2, 3, 2}));  // found at once: never "not present"
        // The suspended loop follows the port table but opens nothing.
        Relist(board, watch);
        QCOMPARE(watch.statuses, (QList<int>{2, 3, 2, 1, 2}));
        QVERIFY(!device.mConnected);
        QCOMPARE(log.Count(" successfully opened "), 1);
        device.Resume();
        QTRY_VERIFY(device.mConnected);
        QTRY_COMPARE(watch.statuses.last(), int(OrvDevice::eStatusConnected));
        QCOMPARE(log.Count(" successfully opened "), 2);
        Stop(device);
    }

    // A suspended device keeps reporting presence as boards come and go in
    // the table of present ports, without opening them, and connects once
    // resumed.
    void plugAndUnplugDuringSuspend()
    {
        OrvDevice device(eSurface);
        Watch watch(&device);
        device.start();
        QTRY_COMPARE(watch.statuses, QList<int>{OrvDevice::eStatusNotPresent});
        device.Suspend();
        auto* board = new FakeBoard;
        board->Plug();
        QTRY_COMPARE(watch.statuses, (QList<int>{1, 2}));
        delete board;
        QTRY_COMPARE(watch.statuses, (QList<int>{1, 2, 1}));
        FakeBoard again;
        again.Plug();
        QTRY_COMPARE(watch.statuses, (QList<int>{1, 2, 1, 2}));
        QVERIFY(!device.mConnected);
        QCOMPARE(again.Count(cCmdInfoRequest), 0);
        device.Resume();
        QTRY_VERIFY(device.mIdentified);
        QCOMPARE(watch.statuses, (QList<int>{1, 2, 1, 2, 3}));
        Stop(device);
    }

    void stopReturnsPromptly_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("plugged");
        QTest::newRow("never started") << false << false;
        QTest::newRow("idle") << true << false;
        QTest::newRow("connected") << true << true;
    }

    void stopReturnsPromptly()
    {
        QFETCH(bool, started);
        QFETCH(bool, plugged);
        FakeBoard board;
        if (plugged)
            board.Plug();
        OrvDevice device(eSurface);
        if (started) {
            device.start();
            QTRY_VERIFY(device.Status() == (plugged ? 3 : 1));
            if (plugged)
                QTRY_VERIFY(device.mIdentified);  // nothing due until the silence interval
        }
        QElapsedTimer timer;
        timer.start();
        device.Stop();
        QVERIFY2(timer.elapsed() < cPromptMs, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!device.isRunning());
        QVERIFY(!device.mPort.IsOpen());
    }

    void connectRequestWithoutAutoConnect()
    {
        LogWatch log;
        FakeBoard board;
        board.SetAnswerInfo(false);
        board.SetHeartbeat(0);
        board.Plug();
        OrvDevice device(eSurface);
        device.mAutoConnect = false;
        device.SetSilenceMs(100);
        Watch watch(&device);
        device.start();
        QTRY_COMPARE(watch.statuses, QList<int>{OrvDevice::eStatusPresent});
        Relist(board, watch);
        QCOMPARE(watch.statuses, (QList<int>{2, 1, 2}));
        QVERIFY(!device.mConnected);
        device.RequestConnect();
        QTRY_VERIFY(device.mConnected);
        QVERIFY(!device.mConnectRequest);
        // Given up for silence, it stays away: only one connection was asked for.
        QTRY_VERIFY(log.Count("Tessra Surface closed.") == 1);
        QTRY_COMPARE(watch.statuses, (QList<int>{2, 1, 2, 3, 2}));
        Relist(board, watch);
        QCOMPARE(watch.statuses, (QList<int>{2, 1, 2, 3, 2, 1, 2}));
        QVERIFY(!device.mConnected);
        QCOMPARE(log.Count(" successfully opened "), 1);
        Stop(device);
    }

    // The second wing object waits for an identified first wing and then
    // takes the other board, never the open one.
    void secondWingTakesTheOtherBoard()
    {
        FakeBoard first(cProductWing);
        first.SetIdentity(0x1111);
        first.Plug();
        FakeBoard second(cProductWingOld);
        second.SetIdentity(0x2222);
        second.Plug();
        OrvDevice wingA(eWing1);
        OrvDevice wingB(eWing2);
        Watch watchB(&wingB);
        wingB.start();
        // Its first attempt found the boards and did not connect: slot 0 is empty.
        QTRY_COMPARE(watchB.statuses, QList<int>{OrvDevice::eStatusPresent});
        QVERIFY(!wingB.mConnected);
        wingA.start();
        QTRY_VERIFY(wingA.mIdentified);
        QVERIFY(!wingB.mConnected);  // slot 0 still has no wing
        WingCtrlTest::SetDevice(0, &wingA);
        QTRY_VERIFY(wingB.mIdentified);
        const QStringList ports{wingA.mPort.Path(), wingB.mPort.Path()};
        QVERIFY(ports.contains(first.PortPath()));
        QVERIFY(ports.contains(second.PortPath()));
        QCOMPARE(wingA.mSerialNumber ^ wingB.mSerialNumber, DWORD(0x1111 ^ 0x2222));
        Stop(wingB);
        Stop(wingA);
    }

    void wingPortThroughASymbolicLink()
    {
        FakeBoard board(cProductWingOld);
        board.SetAnswerInfo(false);  // keeps the info requests coming: each marks 41 turns
        const QString link = QDir::tempPath() + "/wing-port";
        QFile::remove(link);
        QVERIFY(QFile::link(board.PortPath(), link));
        board.PlugAs(link);
        OrvDevice device(eWing1);
        bool leds[cNumLogicalLeds];
        std::fill(std::begin(leds), std::end(leds), true);
        device.UpdateLeds(leds);
        device.start();
        QTRY_VERIFY(device.mConnected);
        QCOMPARE(device.mPort.Path(), board.PortPath());
        device.UpdateLeds(leds);
        QTRY_VERIFY(board.Count(cCmdInfoRequest) >= 2);
        QCOMPARE(board.Count(cCmdLeds), 0);  // an older wing takes no LED image
        Stop(device);
    }

    void ledChangesReachTheBoard()
    {
        FakeBoard board;
        board.SetAnswerInfo(false);  // keeps the info requests coming: each marks a housekeeping
        board.Plug();
        OrvDevice device(eSurface);
        device.start();
        QTRY_VERIFY(device.mConnected);
        bool leds[cNumLogicalLeds] = {};
        leds[78] = true;  // SELECT, board slot 23
        device.UpdateLeds(leds);
        // The first image after a connection goes out whatever it holds; the
        // change follows within 41 turns.
        QTRY_COMPARE(int(BYTE(board.Last(cCmdLeds).payload.leftJustified(64, 0).at(2))), 0x80);
        const int images = board.Count(cCmdLeds);
        // Unchanged, it is not sent again: two more housekeepings bring
        // their requests (each ahead of its image) and no image.
        const int requests = board.Count(cCmdInfoRequest);
        QTRY_VERIFY(board.Count(cCmdInfoRequest) >= requests + 2);
        QCOMPARE(board.Count(cCmdLeds), images);
        Stop(device);
    }

    // A key, a fader and a touch from the board arrive as HwApi signals in
    // this thread, queued from the device thread, in the board's order.
    void inputRoadFromBoardToSignals()
    {
        QStringList events;
        QObject context;  // ends the connections however the test ends
        connect(&gHwApi, &HwApi::PageBtnDown, &context, [&](E_DeviceType d) { events << QString("PageDown %1").arg(d); });
        connect(&gHwApi, &HwApi::BtnUp, &context, [&](int id) { events << QString("Up %1").arg(id); });
        connect(&gHwApi, &HwApi::LiveFaderMove, &context,
                [&](BYTE ch, WORD level) { events << QString("Live %1 %2").arg(ch).arg(level); });
        connect(&gHwApi, &HwApi::TouchEvent, &context,
                [&](T_TouchEvent tev) { events << QString("Touch %1 %2 %3").arg(tev.type).arg(tev.x).arg(tev.y); });
        FakeBoard board;
        board.Plug();
        OrvDevice device(eSurface);
        device.start();
        QTRY_VERIFY(device.mConnected);
        gHwApi.ResetFaders();
        // The first message makes every channel fader report once, one
        // signal each from the device thread: all of them are awaited, or a
        // slow thread's last few would land among the events below.
        const int channelFaders = 24;  // on the surface; the wings have the others
        board.MoveFader(5, 4095);
        QTRY_COMPARE(events.size(), channelFaders);
        QVERIFY(events.contains("Live 3 65535"));
        events.clear();
        board.PressKey(8);  // PAGE
        board.ReleaseKey(8);
        board.SendTouch(1, 0, 100, 200);
        QTRY_COMPARE(events, (QStringList{"PageDown 0", "Up 3", "Touch 1 699 200"}));
        Stop(device);
    }

    // HwApi starts the surface thread and forgets fader positions on every
    // change of the surface's connection. Runs last: a stopped device thread
    // does not start again.
    void hwApiRunsTheSurface()
    {
        FakeBoard board;
        gHwApi.Init();
        QTRY_COMPARE(gKz4.Status(), int(OrvDevice::eStatusNotPresent));
        QCOMPARE(gHwApi.mTimerId, -1);  // no board, no GPIO: the LED timer rests
        gHwApi.OnFaderMove(2, 4095);
        QCOMPARE(gHwApi.GetFaderPos(2), 65535);
        board.Plug();
        QTRY_COMPARE(gKz4.Status(), int(OrvDevice::eStatusConnected));
        QTRY_VERIFY(gHwApi.mTimerId != -1);
        gHwApi.SetLed(eLedNav, true);
        QTRY_VERIFY(board.Count(cCmdLeds) >= 1);
        QTRY_COMPARE(gHwApi.GetFaderPos(2), 0);  // forgotten, and never read as a level
        board.MoveFader(2, 2048);
        QTRY_COMPARE(gHwApi.GetFaderPos(2), 32775);

        gHwApi.Suspend();
        QVERIFY(!gKz4.mConnected);
        QTRY_COMPARE(gHwApi.mTimerId, -1);
        gHwApi.Resume();
        QTRY_VERIFY(gKz4.mConnected);
        QTRY_VERIFY(gHwApi.mTimerId != -1);
        QElapsedTimer timer;
        timer.start();
        gHwApi.Close();
        QVERIFY2(timer.elapsed() < cPromptMs, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!gKz4.isRunning());
    }
};

TESSRA_TEST_MAIN(DeviceThreadTest)
#include "tst_devicethread.moc"
