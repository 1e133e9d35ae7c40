/*
 * Checks the framing between OrvDevice and a board in both directions, with a fake board at the
 * far end of a pty. A Link sets up the pair; a test then calls the device's send methods and looks
 * at what the board decoded, or has the board send bytes and pumps device.Read() until a signal or
 * field shows the result. Key, fader and touch input comes out as signals of the global gHwApi, so
 * spies must exist before the bytes are read. That object and the WingCtrlTest state outlive a
 * single test, hence the resets in init().
 */
#include "FakeBoard.h"
#include "FakeFrameSource.h"
#include "FakeWings.h"
#include "HwApi.h"
#include "LogWatch.h"
#include "OrvDevice.h"
#include "TestMain.h"

#include <QSignalSpy>

#include <sys/ioctl.h>

using namespace LinkProtocol;

// The frames between the console and a board, both ways, with the device
// driven by hand from the test thread (its own thread is not started).
class FrameProtocolTest : public QObject
{
    Q_OBJECT

private:
    // Only a hang waits this long for the pty.
    static constexpr int cHangMs = 30000;

    // A board on a pty and a device connected to it.
    struct Link
    {
        // A product of 0 means "pick by type". Both wing types are built as eWing1; a wing 2 is
        // switched over with SetWingType() once Connect() has run.
        explicit Link(E_DeviceType type, quint16 product = 0)
            : board(product ? product : (type == eSurface ? cProductSurface : cProductWing))
            , device(type == eSurface ? eSurface : eWing1)
        {
            // Set before Plug() so that the board adds no messages of its own: Deliver() and
            // several tests count messages, and an unasked one would meet the count too early.
            board.SetAnswerInfo(false);
            board.SetHeartbeat(0);
            board.Plug();
            // With the device's thread not running, the connected flag has to be set by hand from
            // the result of Connect().
            device.mConnected = device.Connect();
            if (type == eWing2)
                device.SetWingType(eWing2);
        }
        // Lets the device read until the condition holds (the pty passes
        // the board's bytes on in its own time).
        template <typename Condition>
        bool ReadUntil(Condition condition)
        {
            // The read comes before the check in each poll, so even a condition that already holds
            // costs one Read(). Gives false after cHangMs, which callers must check.
            return QTest::qWaitFor(
                [&] {
                    device.Read();
                    return bool(condition());
                },
                cHangMs);
        }
        // Waits until the device's port holds at least this many unread
        // bytes, so that one read takes them all.
        bool WaitUnread(int bytes)
        {
            // FIONREAD tells how many bytes are queued without taking them, so the device's next
            // Read() still finds them all. A failing ioctl counts as "not yet" and ends in the
            // timeout.
            return QTest::qWaitFor(
                [&] {
                    int unread = 0;
                    return ::ioctl(device.mPort.mFd.load(), FIONREAD, &unread) == 0 && unread >= bytes;
                },
                cHangMs);
        }
        // Sends plain messages in one write and lets the device take them all.
        void Deliver(const QByteArray& plain, int messages = 1)
        {
            // The spy is new for each call, so messages delivered earlier do not count. It has to
            // exist before the bytes go out. A failed QVERIFY marks the test as failed but returns
            // from Deliver() alone; the caller runs on.
            QSignalSpy received(&device, &OrvDevice::MessageReceived);
            board.SendPlain(plain);
            QVERIFY(ReadUntil([&] { return received.count() >= messages; }));
        }
        // The next message the device sends, with the size of its frame on
        // the wire: a frame's end shows only where the next one starts, so
        // an info request follows it.
        template <typename Send>
        T_BoardMessage NextFrame(Send send)
        {
            // The index of the frame that send() is about to cause. This works if send() produces
            // exactly one frame: the wait for count + 2 then covers that frame and the info
            // request behind it, and at(count) is the first of the two.
            const int count = board.Received().size();
            send();
            device.SendInfoRequest();
            // On a timeout the caller gets a default message instead of an out-of-range access,
            // and its checks on size and command are what report the failure.
            if (!QTest::qWaitFor([&] { return board.Received().size() >= count + 2; }, cHangMs))
                return T_BoardMessage();
            return board.Received().at(count);
        }
        // The board is declared first, so it exists before the device connects to it and is
        // destroyed after the device.
        FakeBoard board;
        OrvDevice device;
    };

    // Six key bytes, the last two left at zero. Bits count from the most significant one: key
    // index = byte * 8 + position from the left, so mask 0x08 in byte 2 is index 16 + 4 = 20.
    static QByteArray Keys(BYTE byte0, BYTE byte1 = 0, BYTE byte2 = 0, BYTE byte3 = 0)
    {
        QByteArray keys(6, '\0');
        keys[0] = char(byte0);
        keys[1] = char(byte1);
        keys[2] = char(byte2);
        keys[3] = char(byte3);
        return keys;
    }

    static QByteArray Payload(int size, char fill = '\0') { return QByteArray(size, fill); }

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees wings or
    // fader positions left by the one before.
    void init()
    {
        WingCtrlTest::Reset();
        gHwApi.ResetFaders();
    }

    // Also runs when a test has failed halfway, so wing state set by hand, as in
    // wingInputWaitsForAcceptance(), does not leak.
    void cleanup()
    {
        WingCtrlTest::Reset();
    }

    void connectsToTheListedPort()
    {
        // Created before the Link, because the line it looks for is written while the Link's
        // constructor connects.
        LogWatch log;
        Link link(eSurface);
        QVERIFY(link.board.IsValid());
        QVERIFY(link.device.mConnected);
        QCOMPARE(link.device.mPort.Path(), link.board.PortPath());
        // The general count next to the exact one shows that no second port was opened under
        // another name or path.
        QCOMPARE(log.Count(" successfully opened "), 1);
        QCOMPARE(log.Count("Tessra Surface successfully opened " + link.board.PortPath()), 1);
    }

    void framesAreWholeBlocksWithATail_data()
    {
        QTest::addColumn<char>("command");
        QTest::addColumn<int>("blocks");
        QTest::newRow("info request") << cCmdInfoRequest << 1;
        // Payload 514 plus the 4-byte header is 518 bytes, which takes nine blocks of 64 (576).
        QTest::newRow("DMX") << cCmdDmx << 9;
        // The image is 64 bytes; with the header that makes 68, just over one block, so two are
        // sent.
        QTest::newRow("LED image") << cCmdLeds << 2;
        QTest::newRow("backlight") << cCmdBacklight << 1;
    }

    void framesAreWholeBlocksWithATail()
    {
        QFETCH(char, command);
        QFETCH(int, blocks);
        FakeFrameSource source;
        source.SetFrame(QByteArray(1536, '\x11'));
        Link link(eSurface);
        bool lit[cNumLogicalLeds] = {};
        quint16 noise = 0;
        for (int round = 0; round < 8; ++round) {
            // The lambda must send one frame per round, whatever the command, or NextFrame() would
            // return the wrong one.
            const T_BoardMessage message = link.NextFrame([&] {
                switch (command) {
                case cCmdInfoRequest:
                    link.device.SendInfoRequest();
                    break;
                case cCmdDmx:
                    link.device.SendDmx();
                    break;
                case cCmdLeds:
                    // Toggled each round because an unchanged image is not sent again; without it
                    // the second round would wait for a frame that never comes.
                    lit[0] = !lit[0];
                    link.device.UpdateLeds(lit);
                    link.device.SendLedData();
                    break;
                default:
                    link.device.SetBacklight(BYTE(round), true);
                    break;
                }
            });
            const int size = message.frameSize;
            // The size on the wire is whole blocks plus a tail of cMinTail to cMaxTail bytes. One
            // block may therefore measure from 64 + cMinTail to 64 + cMaxTail.
            QVERIFY2(size >= blocks * 64 + cMinTail && size <= blocks * 64 + cMaxTail, qPrintable(QString::number(size)));
            QCOMPARE(message.command, command);
            QCOMPARE(int(message.lengthField & cLengthMask), message.payload.size());
            // Collected over all rounds, since the noise bits of a single frame could happen to be
            // zero.
            noise |= message.lengthField & ~cLengthMask;
        }
        QCOMPARE(link.board.BadFrames(), 0);
        QVERIFY(noise != 0);  // the bits above the length carry noise
    }

    // A board that reads slower than the console sends fills the port: each
    // frame is finished as the board makes room, none is cut, and the
    // connection stays.
    void aSlowBoardGetsEveryFrameWhole()
    {
        FakeFrameSource source;
        source.SetFrame(QByteArray(1536, '\x33'));
        Link link(eSurface);
        // Has to run before the sending loop: the loop blocks the test thread, so something else
        // must empty the pty meanwhile.
        link.board.DrainInBackground(1024);
        LogWatch log;
        // More than the pty holds: the writes meet a full port.
        const int frames = 200;
        // Each DMX frame is at least 576 bytes, so 200 of them come to more than 115,000 bytes.
        for (int i = 0; i < frames; ++i)
            link.device.SendDmx();
        QVERIFY(link.device.mConnected);
        QVERIFY(link.device.mPort.IsOpen());
        QCOMPARE(log.Count("failed on write"), 0);
        QCOMPARE(log.Count("UsbSerial::write"), 0);
        // Sending is over by now, but the board may still be working through what the pty holds,
        // so the count is waited for rather than compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(link.board.Count(cCmdDmx), frames, cHangMs);
        QCOMPARE(link.board.BadFrames(), 0);
        QCOMPARE(link.board.Last(cCmdDmx).payload.mid(2), QByteArray(512, '\x33'));
    }

    void dmxCarriesTheDevicesUniverse_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("frameSize");
        QTest::addColumn<int>("offset");  // -1: zeros
        QTest::newRow("surface") << int(eSurface) << 1536 << 0;
        QTest::newRow("wing 1") << int(eWing1) << 1536 << 512;
        QTest::newRow("wing 2") << int(eWing2) << 1536 << 1024;
        // The wing 2 universe starts at 1024, exactly where this frame ends, so there is nothing
        // to copy and 512 zeros are expected.
        QTest::newRow("wing 2, frame cut to 1024") << int(eWing2) << 1024 << -1;
        QTest::newRow("surface before the first tick") << int(eSurface) << 0 << -1;
    }

    void dmxCarriesTheDevicesUniverse()
    {
        QFETCH(int, type);
        QFETCH(int, frameSize);
        QFETCH(int, offset);
        QByteArray frame(frameSize, '\0');
        // i * 13 alone repeats every 256 bytes, which would make the three universes identical.
        // Adding i / 512 sets them apart: bytes 0, 512 and 1024 become 0, 1 and 2, so a wrong
        // offset shows.
        for (int i = 0; i < frameSize; ++i)
            frame[i] = char(i * 13 + i / 512);
        FakeFrameSource source;
        source.SetFrame(frame);
        Link link{E_DeviceType(type)};
        link.device.SendDmx();
        QTRY_COMPARE(link.board.Count(cCmdDmx), 1);
        const QByteArray payload = link.board.Last(cCmdDmx).payload;
        QCOMPARE(payload.size(), 514);
        // Two zero bytes come ahead of the 512 channel values, which gives the 514.
        QCOMPARE(payload.left(2), QByteArray(2, '\0'));
        QCOMPARE(payload.mid(2), offset < 0 ? QByteArray(512, '\0') : frame.mid(offset, 512));
    }

    void noDmxInSniffMode()
    {
        FakeFrameSource source;
        source.SetFrame(QByteArray(1536, '\x22'));
        Link link(eSurface);
        link.device.SetSniffMode(true);
        QTRY_COMPARE(link.board.Count(cCmdSniffMode), 1);
        QCOMPARE(link.board.Last(cCmdSniffMode).payload, QByteArray("\x00\x01", 2));
        // The "sniff off" message is sent after this call on the same line. Once the board has
        // counted it, a DMX frame sent earlier would have been counted too, so the zero below is
        // final and not just early.
        link.device.SendDmx();
        link.device.SetSniffMode(false);
        QTRY_COMPARE(link.board.Count(cCmdSniffMode), 2);
        QCOMPARE(link.board.Count(cCmdDmx), 0);
    }

    void ledImagePacksSlotsIntoBits_data()
    {
        QTest::addColumn<int>("led");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("bits");
        // Slot n lands in byte n / 8, bit n % 8 from the least significant end. Slot 34 gives byte
        // 4, bit 2, so 0x04. This is the reverse of the bit order used for keys.
        QTest::newRow("HELP on slot 3") << 83 << 0 << 0x08;
        QTest::newRow("live 0 on slot 24") << 0 << 3 << 0x01;
        QTest::newRow("playback 0 on slot 34") << 48 << 4 << 0x04;
    }

    void ledImagePacksSlotsIntoBits()
    {
        QFETCH(int, led);
        QFETCH(int, byte);
        QFETCH(int, bits);
        Link link(eSurface);
        bool leds[cNumLogicalLeds] = {};
        leds[led] = true;
        link.device.UpdateLeds(leds);
        link.device.SendLedData();
        QTRY_COMPARE(link.board.Count(cCmdLeds), 1);
        QByteArray expected(64, '\0');
        expected[byte] = char(bits);
        QCOMPARE(link.board.Last(cCmdLeds).payload, expected);
        // Unchanged: nothing more goes out.
        link.device.UpdateLeds(leds);
        link.device.SendLedData();
        // A marker: when it arrives, a second LED frame sent before it would have arrived as well.
        link.device.SendInfoRequest();
        QTRY_COMPARE(link.board.Count(cCmdInfoRequest), 1);
        QCOMPARE(link.board.Count(cCmdLeds), 1);
    }

    void ledsOnlyFromTheDevicesMap()
    {
        Link link(eWing1);
        bool leds[cNumLogicalLeds];
        std::fill(std::begin(leds), std::end(leds), true);
        link.device.UpdateLeds(leds);
        // One byte per slot here; the packing into bits is left to the frame that SendLedData()
        // sends.
        const QByteArray image = link.device.LedImage();
        int lit = 0;
        for (const char slot : image)
            lit += slot ? 1 : 0;
        QCOMPARE(lit, 27);  // the wing map's pairs
        // Slot 3 is where the surface has HELP. The wing must leave it dark although all logical
        // LEDs are on.
        QVERIFY(image[22] && image[23] && !image[3]);
    }

    void oldWingGetsNoLedsOrBacklight()
    {
        Link link(eWing1, cProductWingOld);
        QCOMPARE(int(link.device.mProductId), int(cProductWingOld));
        bool leds[cNumLogicalLeds] = {};
        leds[24] = true;
        link.device.UpdateLeds(leds);
        link.device.SendLedData();
        link.device.SetBacklight(200, true);
        link.device.SetSniffMode(true);
        // Sent last, so that its arrival proves the LED and backlight calls before it put nothing
        // on the wire. Sniff mode still goes out to the old wing.
        link.device.Reset(eResetBootLoader);
        QTRY_COMPARE(link.board.Count(cCmdReset), 1);
        QCOMPARE(link.board.Count(cCmdSniffMode), 1);
        QCOMPARE(link.board.Count(cCmdLeds), 0);
        QCOMPARE(link.board.Count(cCmdBacklight), 0);
        QCOMPARE(link.board.Last(cCmdReset).payload, QByteArray("\xFF\x00\x00\x00", 4));
    }

    void backlightCarriesOnAndLevel()
    {
        Link link(eSurface);
        link.device.SetBacklight(180, true);
        QTRY_COMPARE(link.board.Count(cCmdBacklight), 1);
        // The on flag comes first, then the level: 180 is 0xB4.
        QCOMPARE(link.board.Last(cCmdBacklight).payload, QByteArray("\x01\xB4", 2));
    }

    void surfaceSizeMustMatchItsLayout_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("length");
        QTest::newRow("16-bit layout with 49") << 1 << 49;
        QTest::newRow("8-bit layout with 90") << 0 << 90;
    }

    void surfaceSizeMustMatchItsLayout()
    {
        QFETCH(int, layout);
        QFETCH(int, length);
        Link link(eSurface);
        QByteArray payload(length, '\0');
        payload[0] = 6;
        payload[2] = char(layout);
        // The key bytes start at 84 in the 16-bit layout and at 3 in the 8-bit one. In the 49-byte
        // row offset 84 lies past the end, so the check below keeps the write inside the array and
        // no key byte is set.
        const int keysAt = layout == 1 ? 84 : 3;
        if (keysAt < length)
            payload[keysAt] = char(0xFF);  // keys pressed, if it were taken
        LogWatch log;
        QSignalSpy down(&gHwApi, &HwApi::BtnDown);
        QSignalSpy faders(&gHwApi, &HwApi::FaderChange);
        link.Deliver(FakeBoard::Message(cCmdSurface, payload));
        QCOMPARE(log.Count(QStringLiteral("[Tessra Surface] ProcSurfacePacket: Invalid packet size %1.").arg(length)), 1);
        QCOMPARE(down.count(), 0);
        QCOMPARE(faders.count(), 0);
        // The key state did not change: the next good message presses them.
        link.Deliver(FakeBoard::Surface16(Keys(0xFF), {}));
        // One press for each of the eight bits. Had the refused 90-byte message been stored as key
        // state, its 0xFF would equal this one and no press would be reported.
        QCOMPARE(down.count(), 8);
    }

    void changedKeyBitsOnly()
    {
        Link link(eSurface);
        QSignalSpy down(&gHwApi, &HwApi::BtnDown);
        QSignalSpy up(&gHwApi, &HwApi::BtnUp);
        // Key byte 2: index 16 (mask 0x80) is key 27, index 23 (mask 0x01) key 23.
        link.Deliver(FakeBoard::Surface16(Keys(0, 0, 0x81), {}));
        QCOMPARE(down.count(), 2);
        QCOMPARE(down.at(0).at(0).toInt(), 27);  // most significant bit first
        QCOMPARE(down.at(1).at(0).toInt(), 23);
        // Going from 0x81 to 0x01 changes index 16 alone: key 27 is released, and key 23, still
        // held, is not reported again.
        link.Deliver(FakeBoard::Surface16(Keys(0, 0, 0x01), {}));
        QCOMPARE(up.count(), 1);
        QCOMPARE(up.at(0).at(0).toInt(), 27);
        QCOMPARE(down.count(), 2);
    }

    void unmappedKeyBitsGiveNothingButAreKept()
    {
        Link link(eSurface);
        QSignalSpy down(&gHwApi, &HwApi::BtnDown);
        QSignalSpy up(&gHwApi, &HwApi::BtnUp);
        // Key byte 1, mask 0x20 (index 10) has no key; mask 0x80 (index 8) is PAGE.
        link.Deliver(FakeBoard::Surface16(Keys(0, 0x20), {}));
        // 0xA0 is the unmapped 0x20 still held plus 0x80 newly set, so the one press expected is
        // key 3.
        link.Deliver(FakeBoard::Surface16(Keys(0, 0xA0), {}));
        QCOMPARE(down.count(), 1);
        QCOMPARE(down.at(0).at(0).toInt(), 3);
        QCOMPARE(up.count(), 0);
    }

    void noKeyBytesStillReportsFaders()
    {
        Link link(eSurface);
        QSignalSpy down(&gHwApi, &HwApi::BtnDown);
        QSignalSpy live(&gHwApi, &HwApi::LiveFaderMove);
        QSignalSpy play(&gHwApi, &HwApi::PlayFaderMove);
        QSignalSpy liveMaster(&gHwApi, &HwApi::LiveMasterMove);
        QSignalSpy playMaster(&gHwApi, &HwApi::PlayMasterMove);
        QVector<quint16> faders(36, 1000);
        // The third argument sets the number of key bytes to 0. The 0xFF bytes must then be
        // ignored while the faders are still read: 24 live, 10 playback and 2 masters make up the
        // 36.
        link.Deliver(FakeBoard::Surface16(Keys(0xFF, 0xFF), faders, 0));
        QCOMPARE(down.count(), 0);
        QCOMPARE(live.count(), 24);
        QCOMPARE(play.count(), 10);
        QCOMPARE(liveMaster.count(), 1);
        QCOMPARE(playMaster.count(), 1);
        QCOMPARE(play.at(0).at(0).toInt(), 0);  // fader index 26 is playback slot 0
        // A raw value of 0 to 4095 is spread over 0 to 65535 in integer arithmetic; 1000 gives
        // 16003.
        QCOMPARE(gHwApi.GetFaderPos(50), 1000 * 65535 / 4095);
    }

    void eightBitFadersAreRaisedTo12Bits()
    {
        Link link(eSurface);
        QSignalSpy live(&gHwApi, &HwApi::LiveFaderMove);
        QVector<quint8> faders(36, 0);
        // The raw values match v * 4095 / 255 rounded down: 128 gives 2055.5, so 2055, and 1 gives
        // 16. Both ends of the range are kept, whereas a plain shift by four would stop at 4080.
        faders[2] = 255;
        faders[3] = 128;
        faders[4] = 1;
        link.Deliver(FakeBoard::Surface8(Keys(0), faders));
        QCOMPARE(gHwApi.GetFaderPos(2), 65535);               // raw 4095
        QCOMPARE(gHwApi.GetFaderPos(3), 2055 * 65535 / 4095);  // raw 2055
        QCOMPARE(gHwApi.GetFaderPos(4), 16 * 65535 / 4095);    // raw 16
    }

    void wingInputWaitsForAcceptance()
    {
        Link link(eWing1);
        WingCtrlTest::SetConnected(0, true);
        QSignalSpy down(&gHwApi, &HwApi::BtnDown);
        QSignalSpy up(&gHwApi, &HwApi::LiveBtnUp);
        QSignalSpy faders(&gHwApi, &HwApi::LiveFaderMove);
        // Key byte 2, mask 0x08 (index 20) is wing 1's key 44, channel 24.
        link.Deliver(FakeBoard::Surface16(Keys(0, 0, 0x08), QVector<quint16>(36, 4095)));
        QCOMPARE(down.count(), 0);
        QCOMPARE(faders.count(), 0);

        link.device.mWingAccepted = true;
        // The same bytes as before acceptance. That they now count as a press shows the earlier
        // message was not stored as key state; otherwise nothing would have changed.
        link.Deliver(FakeBoard::Surface16(Keys(0, 0, 0x08), QVector<quint16>(36, 4095)));
        QCOMPARE(down.count(), 1);
        QCOMPARE(down.at(0).at(0).toInt(), 44);
        QCOMPARE(faders.count(), 12);
        QCOMPARE(gHwApi.GetFaderPos(26), 65535);

        // The wing is let go while the key is held: the reset still releases
        // it and brings the wing's faders to zero.
        link.device.mWingAccepted = false;
        // Clears the moves from the message above, so the 12 counted below come from the reset
        // alone.
        faders.clear();
        link.device.ResetSurfaceData();
        QCOMPARE(up.count(), 1);
        QCOMPARE(up.at(0).at(0).toInt(), 24);
        QCOMPARE(faders.count(), 12);
        QCOMPARE(gHwApi.GetFaderPos(26), 0);
    }

    void touchTurnsX_data()
    {
        QTest::addColumn<int>("rawX");
        QTest::addColumn<int>("x");
        // x is mirrored as 799 - rawX, so 300 becomes 499. y, type and the reserved byte pass
        // through as sent.
        QTest::newRow("left edge of the panel") << 0 << 799;
        QTest::newRow("right edge") << 799 << 0;
        QTest::newRow("middle") << 300 << 499;
    }

    void touchTurnsX()
    {
        QFETCH(int, rawX);
        QFETCH(int, x);
        Link link(eSurface);
        QSignalSpy touches(&gHwApi, &HwApi::TouchEvent);
        link.board.SendTouch(2, 7, WORD(rawX), 123);
        QVERIFY(link.ReadUntil([&] { return touches.count() == 1; }));
        const auto tev = touches.at(0).at(0).value<T_TouchEvent>();
        QCOMPARE(int(tev.type), 2);
        QCOMPARE(int(tev.reserved), 7);
        QCOMPARE(int(tev.x), x);
        QCOMPARE(int(tev.y), 123);
    }

    void wingIdentifiesOnce()
    {
        Link link(eWing2);
        LogWatch log;
        QSignalSpy connected(&link.device, &OrvDevice::WingConnected);
        link.board.SetIdentity(0x00ABCDEF, 5, 0x11, 0x22);
        // The message has a valid size and raises MessageReceived, so Deliver() returns, but its
        // all-0xFF content must not identify the wing.
        link.Deliver(FakeBoard::Message(cCmdInfo, QByteArray(22, '\xFF')));  // no serial number yet
        QVERIFY(!link.device.mIdentified);
        QCOMPARE(connected.count(), 0);
        link.board.SendInfo();
        QVERIFY(link.ReadUntil([&] { return link.device.mIdentified.load(); }));
        // A second info message is taken, and logs and emits nothing.
        QSignalSpy received(&link.device, &OrvDevice::MessageReceived);
        link.board.SendInfo();
        QVERIFY(link.ReadUntil([&] { return received.count() == 1; }));
        QCOMPARE(connected.count(), 1);
        QCOMPARE(connected.at(0).at(0).toBool(), true);
        QCOMPARE(connected.at(0).at(1).value<DWORD>(), DWORD(0x00ABCDEF));
        const QStringList lines = log.Matching("ProcInfoPacket");
        QCOMPARE(lines.size(), 1);
        // The serial number is printed as eight hex digits with leading zeros.
        QVERIFY(lines[0].endsWith("[Tessra Wing 2] ProcInfoPacket: DeviceType = Wing2-0x00abcdef"));
        QCOMPARE(link.device.mSerialNumber.load(), DWORD(0x00ABCDEF));
        QCOMPARE(int(link.device.mHwRevision), 5);
        QCOMPARE(link.device.mBootVersion.load(), 0x11u);
        QCOMPARE(link.device.mFwVersion.load(), 0x22u);
        QCOMPARE(int(link.device.mProductId), int(cProductWing));
    }

    void statusIsStored()
    {
        Link link(eSurface);
        link.board.SendStatus(12100, 5020, 3600);
        // Waits for the nonzero run time, so the voltages are compared after the message was
        // handled and not while the fields still have their starting values.
        QVERIFY(link.ReadUntil([&] { return link.device.mRunTime.load() == 3600; }));
        QCOMPARE(int(link.device.mVolt12), 12100);
        QCOMPARE(int(link.device.mVolt5), 5020);
        LogWatch log;
        // One byte short of the 18 that a status message carries. The device logs it and also
        // clears the stored values, so old readings do not remain.
        link.Deliver(FakeBoard::Message(cCmdStatus, Payload(17)));
        QCOMPARE(log.Count("[Tessra Surface] ProcStatusPacket: Invalid packet size (17)."), 1);
        QCOMPARE(int(link.device.mVolt12), 0);
        QCOMPARE(link.device.mRunTime.load(), 0u);
    }

    // The sniff message carries two bytes and the signal passes exactly those.
    void sniffPassesTheBytesOfTheMessage()
    {
        Link link(eSurface);
        QSignalSpy sniff(&link.device, &OrvDevice::SniffData);
        link.board.SendSniff(0x12, 0x34);
        QVERIFY(link.ReadUntil([&] { return sniff.count() == 1; }));
        QCOMPARE(sniff.at(0).at(0).toByteArray(), QByteArray("\x12\x34", 2));
        LogWatch log;
        // Delivered and counted as a message, but one byte too long, so SniffData must stay at its
        // single emission.
        link.Deliver(FakeBoard::Message(cCmdSniff, Payload(3)));
        QCOMPARE(log.Count("[Tessra Surface] ProcSniffPacket: Invalid packet size 3."), 1);
        QCOMPARE(sniff.count(), 1);
    }

    void twoMessagesInOneRead()
    {
        Link link(eSurface);
        QSignalSpy down(&gHwApi, &HwApi::BtnDown);
        QSignalSpy received(&link.device, &OrvDevice::MessageReceived);
        QByteArray status(cStatusLength, '\0');
        // Offset 8 holds the low byte of the 12 V reading, so mVolt12 becomes 0x10.
        status[8] = char(0x10);
        const QByteArray both = FakeBoard::Message(cCmdStatus, status) + FakeBoard::Surface16(Keys(0x80), {});
        // Status is 4 + 18 = 22 bytes, so one block; the surface message is 4 + 90 = 94 bytes, so
        // two.
        QCOMPARE(both.size(), 64 + 128);
        link.Deliver(both, 2);
        QCOMPARE(received.count(), 2);
        QCOMPARE(int(link.device.mVolt12), 0x10);
        QCOMPARE(down.count(), 1);
        QCOMPARE(down.at(0).at(0).toInt(), 101);
    }

    // A serial line delivers what it has: a message may come in pieces,
    // each taken by a read of its own, and is still taken whole.
    void messageCutByTheReadIsJoined_data()
    {
        // Cuts are offsets into the 256-byte stream, in ascending order. Each message fills 128
        // bytes, so {100, 150, 200} has a piece that spans the join.
        QTest::addColumn<QList<int>>("cuts");
        QTest::newRow("inside the first block") << QList<int>{30};
        QTest::newRow("after the header") << QList<int>{2};
        QTest::newRow("at a block edge") << QList<int>{64};
        QTest::newRow("three pieces") << QList<int>{10, 100};
        QTest::newRow("across both messages") << QList<int>{100, 150, 200};
        QTest::newRow("byte by byte at the join") << QList<int>{127, 128, 129, 130};
    }

    void messageCutByTheReadIsJoined()
    {
        QFETCH(QList<int>, cuts);
        Link link(eSurface);
        LogWatch log;
        QSignalSpy down(&gHwApi, &HwApi::BtnDown);
        QSignalSpy up(&gHwApi, &HwApi::BtnUp);
        // A press followed by a release of the same key. The stream is enciphered before it is
        // cut, so the pieces are parts of one unbroken byte sequence.
        const QByteArray stream = FakeBoard::Encipher(FakeBoard::Surface16(Keys(0x80), {}) +
                                                      FakeBoard::Surface16(Keys(0x00), {}));
        int from = 0;
        // The stream's end is added as the last cut, so the rest after the final listed offset is
        // sent too: {10, 100} gives pieces of 10, 90 and 156 bytes.
        for (const int cut : cuts + QList<int>{stream.size()}) {
            const QByteArray piece = stream.mid(from, cut - from);
            link.board.SendRaw(piece);
            from = cut;
            // Each piece a read of its own: the read waits until the pty has
            // handed the whole piece on, however loaded the machine is.
            QVERIFY(link.WaitUnread(piece.size()));
            link.device.Read();
        }
        QVERIFY(link.ReadUntil([&] { return up.count() == 1; }));
        QCOMPARE(down.count(), 1);
        QCOMPARE(down.at(0).at(0).toInt(), 101);
        QCOMPARE(log.Count("Message too short."), 0);
        QCOMPARE(log.Count("ParseRx: Bad"), 0);
    }

    // Noise between two messages, in writes of its own, costs nothing of the
    // messages around it.
    void noiseBetweenMessagesIsSkipped_data()
    {
        QTest::addColumn<QByteArray>("noise");
        QTest::newRow("one byte") << QByteArray(1, char(0x55));
        QTest::newRow("part of a block") << QByteArray(37, char(0xA5));
        QTest::newRow("one block") << QByteArray(64, 'x');
        QTest::newRow("blocks and a part") << QByteArray(200, char(0x3C));
        QTest::newRow("a start code") << QByteArray("Us\x10\x00", 4);
    }

    void noiseBetweenMessagesIsSkipped()
    {
        QFETCH(QByteArray, noise);
        Link link(eSurface);
        QSignalSpy down(&gHwApi, &HwApi::BtnDown);
        QSignalSpy up(&gHwApi, &HwApi::BtnUp);
        // Each write is read on its own, so the noise reaches the parser apart from the messages.
        // A failed QVERIFY in here leaves the lambda, not the test.
        const auto send = [&](const QByteArray& bytes) {
            link.board.SendRaw(bytes);
            QVERIFY(link.WaitUnread(bytes.size()));
            link.device.Read();
        };
        send(FakeBoard::Encipher(FakeBoard::Surface16(Keys(0x80), {})));
        send(noise);
        send(FakeBoard::Encipher(FakeBoard::Surface16(Keys(0x00), {})));
        send(noise);
        send(FakeBoard::Encipher(FakeBoard::Surface16(Keys(0x80), {})));
        // Press, release, press: two presses can be seen only if the release between them got
        // through. If noise had swallowed it, the second press would be no change.
        QVERIFY(link.ReadUntil([&] { return down.count() == 2; }));
        QCOMPARE(up.count(), 1);
    }

    void badBlocksAreLoggedOncePerRun()
    {
        Link link(eSurface);
        LogWatch log;
        QSignalSpy received(&link.device, &OrvDevice::MessageReceived);
        const QByteArray junk = QByteArray(64, 'x');
        QByteArray badCommand = FakeBoard::Message(cCmdStatus, Payload(18));
        badCommand[1] = 'Q';
        QByteArray badLength = FakeBoard::Message(cCmdStatus, Payload(18));
        // The length field is stored low byte first: 0x07, 0xFE reads as 0xFE07.
        badLength[2] = char(0x07);
        badLength[3] = char(0xFE);  // 0xFE07: payload length 0x207 = 519
        // Three bad blocks in a row: one line.
        // Each run arrives whole before the device reads: one read, one parse.
        link.board.SendPlain(junk + badCommand + badLength);
        // If the run were split over two reads, it would be parsed in two goes and could log a
        // second line, so the whole run has to be waiting first.
        QVERIFY(link.WaitUnread(3 * 64));
        link.device.Read();
        QCOMPARE(log.Count("ParseRx: Bad"), 1);
        QCOMPARE(log.Count("[Tessra Surface] ParseRx: Bad start code ('120' - 0x78)."), 1);
        // A good message in between re-arms the log.
        log.Reset();
        // Two lines are expected: the bad length opens a run, the good message ends it, and the
        // bad command opens another. The first line appears although no good message followed the
        // previous read, so a new parse starts with the log armed.
        link.board.SendPlain(badLength + FakeBoard::Message(cCmdStatus, Payload(18)) + badCommand);
        QVERIFY(link.WaitUnread(3 * 64));
        link.device.Read();
        QCOMPARE(log.Count("ParseRx: Bad"), 2);
        QCOMPARE(log.Count("[Tessra Surface] ParseRx: Bad length (0xfe07)."), 1);
        QCOMPARE(log.Count("[Tessra Surface] ParseRx: Bad command code ('81' - 0x51)."), 1);
        QCOMPARE(received.count(), 1);
    }

    // A block inside a claimed message that starts a message itself wins.
    void parserResynchronisesOnAStartInsideAMessage()
    {
        Link link(eSurface);
        QSignalSpy down(&gHwApi, &HwApi::BtnDown);
        QByteArray corrupt = FakeBoard::Message(cCmdStatus, Payload(18));
        corrupt[2] = char(90);  // claims 94 bytes: two blocks
        corrupt[3] = 0;
        // The first block claims a second one, and that place is taken by the start of the surface
        // message. A parser that trusted the claim would swallow it and lose the key press.
        link.Deliver(corrupt + FakeBoard::Surface16(Keys(0x80), {}));
        QCOMPARE(down.count(), 1);
    }

    void roundedSizeAddsABlockWhenFull()
    {
        QCOMPARE(int(RoundedSize(4)), 64);
        QCOMPARE(int(RoundedSize(63)), 64);
        // Computed as (size / 64 + 1) * 64, so a size that is already a multiple of 64 still gets
        // one more block: 63 gives 64, 64 gives 128.
        QCOMPARE(int(RoundedSize(64)), 128);  // payload 60: two blocks
        QCOMPARE(int(RoundedSize(518)), 576);
        QCOMPARE(FakeBoard::Message(cCmdStatus, Payload(60)).size(), 128);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated .moc has to be included after the
// class definition for its signal and slot code to be built.
TESSRA_TEST_MAIN(FrameProtocolTest)
#include "tst_frameprotocol.moc"
