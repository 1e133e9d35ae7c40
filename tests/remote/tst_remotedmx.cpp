#include "FixtureRig.h"
#include "PatchRig.h"
#include "PatchStore.h"
#include "ProtocolFakes.h"
#include "RemoteCodec.h"
#include "RemoteDmxMask.h"
#include "RemoteNode.h"
#include "RemoteTestSupport.h"
#include "TestMain.h"
#include "VexaProtocol.h"

#include <memory>

// Remote DMX sent to the console whose show is open: the slots it may take
// over come from the real patch (library thread, fixture types with fine
// channels and attributes that stay out), and the datagram is checked as
// bytes on a fake socket and as what a receiving console makes of it.
class RemoteDmxTest : public QObject
{
    Q_OBJECT

private:
    FakeStreamIo mIo;
    FakeRemoteHost mHost;
    std::unique_ptr<VexaProtocol> mProtocol;

    // The rig's six channels (see FixtureRig.h): intensity, colour, pan and
    // tilt with their fine slots; not UNUSED (18, 49), Gobo (45), Zoom and
    // its fine slot (46, 47), Focus (48), Colour Wheel (71).
    static QList<int> RigSlots()
    {
        QList<int> carried{0};
        for (int slot = 10; slot <= 17; ++slot)
            carried << slot;
        carried << 30 << 31 << 32 << 33 << 34 << 40 << 41 << 42 << 43 << 44 << 60 << 61 << 62 << 70;
        return carried;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FixtureRig::Start());
        QVERIFY(FixtureRig::PatchAll());
    }

    void cleanupTestCase()
    {
        FixtureRig::Clear();
        FixtureRig::Stop();
    }

    void init()
    {
        OpenProtocol(mIo, mHost, mProtocol);
    }

    void cleanup()
    {
        CloseProtocol(mProtocol);
    }

    void slotsOfThePatch()
    {
        QCOMPARE(RemoteDmxMask::PatchSlots(), RigSlots());
    }

    void maskBits_data()
    {
        QTest::addColumn<int>("frameBytes");
        QTest::addColumn<QList<int>>("carried");
        QTest::addColumn<QByteArray>("mask");
        QTest::newRow("first bit lowest") << 16 << QList<int>{0, 9, 15} << QByteArray::fromHex("0182");
        QTest::newRow("a part byte of frame has no mask bit")
            << 20 << QList<int>{7, 16, 19} << QByteArray::fromHex("8000");
        QTest::newRow("short frame") << 7 << QList<int>{0} << QByteArray();
        QTest::newRow("out of range") << 8 << QList<int>{-1, 8} << QByteArray::fromHex("00");
    }

    void maskBits()
    {
        QFETCH(int, frameBytes);
        QFETCH(QList<int>, carried);
        QFETCH(QByteArray, mask);
        QCOMPARE(RemoteDmxMask::Build(frameBytes, carried), mask);
    }

    void sentOnlyForAShowOfAnotherConsole()
    {
        Socket()->sent.clear();
        QVERIFY(!mProtocol->SendDmxData(QByteArray(512, '\x10')));
        QVERIFY(Socket()->sent.isEmpty());
    }

    void datagramBytesAndTheReceiversOverride()
    {
        gRemoteShowNode = QStringLiteral("2.0.0.9");
        QByteArray frame(80, '\0');
        for (int i = 0; i < frame.size(); ++i)
            frame[i] = char(i * 3);
        // The rig's slots in mask bytes: 0, 10-17, 30-34, 40-44, 60-62, 70.
        const QByteArray mask = QByteArray::fromHex("01fc03c0071f00704000");
        QCOMPARE(RemoteDmxMask::Build(frame.size(), RigSlots()), mask);

        Socket()->sent.clear();
        QVERIFY(mProtocol->SendDmxData(frame));
        QCOMPARE(Socket()->sent.size(), 1);
        const auto sent = Socket()->sent.first();
        QCOMPARE(sent.to, QHostAddress(QStringLiteral("2.0.0.9")));
        QCOMPARE(sent.port, RemoteCodec::cPort);
        QCOMPARE(sent.data, QByteArray("Tessra:::DmxData:::Req:::") + mask.toHex() + ":::" + frame.toHex());

        // Not in the traffic log, which stays on for everything else.
        QVERIFY(!ReadLog().contains("DmxData"));
        QVERIFY(VexaProtocol::TrafficLog());

        // The console at the node takes it over as its override.
        FakeStreamIo peerIo;
        peerIo.entries = mIo.entries;
        VexaProtocol peer(&peerIo);
        peer.Start();
        peerIo.LastSocket()->Deliver(sent.data, QHostAddress(QStringLiteral("2.0.0.1")));
        QCOMPARE(mHost.dmx.size(), 1);
        QCOMPARE(mHost.dmx.first().first, frame);
        QCOMPARE(mHost.dmx.first().second, mask);
    }

    void everyFixtureOfAChannelAndTheWingUniverses()
    {
        // A dimmer channel driving two dimmers, the second in universe 3.
        PatchItem item = PatchRig::Item(6, QStringLiteral("Dimmer"), 100, 100);
        item.startList = {100, 1100};
        QVERIFY2(gPatchStore.AddPatch({item}, false), qPrintable(gPatchStore.mLastError));
        const QList<int> carried = RemoteDmxMask::PatchSlots();
        gPatchStore.Unpatch(QByteArray(1, char(6)));
        QVERIFY(carried.contains(100));
        QVERIFY(carried.contains(1100));

        gRemoteShowNode = QStringLiteral("2.0.0.9");
        Socket()->sent.clear();
        QVERIFY(mProtocol->SendDmxData(QByteArray(1536, '\0')));
        const QStringList fields = RemoteCodec::SplitDatagram(Socket()->sent.first().data);
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields.at(3).size(), 2 * 1536 / 8);
        QCOMPARE(fields.at(4).size(), 2 * 1536);
    }

private:
    FakeDatagramSocket* Socket() const { return mIo.LastSocket(); }
};

TESSRA_TEST_MAIN(RemoteDmxTest)
#include "tst_remotedmx.moc"
