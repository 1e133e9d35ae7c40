/*
 * Builds E1.31 data packets with E131Codec, checks them against golden files and field by field,
 * then runs the three static readers over one good packet and altered copies of it. The codec
 * counts a sequence number per universe, so the order of builds matters within a test and each
 * test starts with a new codec. The readers judge separate things, and a packet may pass one and
 * fail another.
 */
#include "E131Codec.h"
#include "GoldenPacket.h"
#include "TestMain.h"

// The E1.31 data packet byte for byte against the golden files, its length
// fields, sequence numbers, groups, and the readers on short and lying
// datagrams.
class E131CodecTest : public QObject
{
    Q_OBJECT

private:
    // Reads two bytes, high byte first. The quint8 casts keep bytes from 0x80 up from turning
    // negative. Both offsets must lie inside the packet.
    static int U16(const QByteArray& packet, int offset)
    {
        return quint8(packet[offset]) << 8 | quint8(packet[offset + 1]);
    }

private slots:
    void GoldenPackets()
    {
        E131Codec codec(GoldenPacket::TestCid());
        QString why;
        // The first argument carries the priority in its top byte and the universe in its low
        // bytes: 0x64000102 is priority 100, universe 0x0102, which is 258.
        const QByteArray full = codec.buildDmxPacket(0x64000102, GoldenPacket::Ramp(512));
        QVERIFY2(GoldenPacket::Matches(QStringLiteral("e131-258-p100-seq0.bin"), full, &why), qPrintable(why));
        QVERIFY2(GoldenPacket::Matches(QStringLiteral("e131-1-empty-seq1.bin"),
                                       codec.buildDmxPacket(0x64000001, QByteArray()), &why),
                 qPrintable(why));

        // The fields of the 638-byte example, read back one by one.
        QCOMPARE(full.size(), 638);
        // Each of these three fields has 0x7 in its top four bits and, below, the length from the
        // field itself to the end of the packet: 638 - 16 = 622, 638 - 38 = 600, 638 - 115 = 523.
        QCOMPARE(U16(full, 16), 0x7000 + 622);
        QCOMPARE(U16(full, 38), 0x7000 + 600);
        QCOMPARE(U16(full, 115), 0x7000 + 523);
        // The count includes the start code: 512 slots make 513, or 0x0201.
        QCOMPARE(U16(full, 123), 0x0201);
        QCOMPARE(quint8(full[108]), quint8(100));
        QCOMPARE(quint8(full[113]), quint8(1));
        QCOMPARE(quint8(full[114]), quint8(2));
        QCOMPARE(E131Codec::multicastGroup(258).toString(), QStringLiteral("239.255.1.2"));
    }

    void EmptyData()
    {
        E131Codec codec(GoldenPacket::TestCid());
        const QByteArray packet = codec.buildDmxPacket(0x32000007, QByteArray());
        QCOMPARE(packet.size(), 126);
        QCOMPARE(U16(packet, 16), 0x7000 + 110);
        QCOMPARE(U16(packet, 38), 0x7000 + 88);
        QCOMPARE(U16(packet, 115), 0x7000 + 11);
        // No slots still leave the start code, hence a count of 1 and 126 bytes rather than 125.
        QCOMPARE(U16(packet, 123), 1);
        QCOMPARE(quint8(packet[108]), quint8(0x32));
    }

    void SequenceNumbers()
    {
        E131Codec codec(GoldenPacket::TestCid());
        QCOMPARE(quint8(codec.buildDmxPacket(0x64000001, QByteArray())[111]), quint8(1));
        QCOMPARE(quint8(codec.buildDmxPacket(0x64000007, QByteArray())[111]), quint8(0));
        // Packet 0 is already built, so these 254 carry 1 to 254.
        for (int i = 1; i < 255; ++i)
            codec.buildDmxPacket(0x64000007, QByteArray());
        // nextSequence only looks at the number: the packet built next still takes 255, and 1
        // follows because 0 is not used again.
        QCOMPARE(codec.nextSequence(7), quint8(255));
        codec.buildDmxPacket(0x64000007, QByteArray());
        QCOMPARE(codec.nextSequence(7), quint8(1));
    }

    void OversizedDataIsCut()
    {
        E131Codec codec(GoldenPacket::TestCid());
        const QByteArray packet = codec.buildDmxPacket(0x64000001, QByteArray(600, 'x'));
        QCOMPARE(packet.size(), 126 + 512);
        QCOMPARE(U16(packet, 123), 513);
    }

    void Readers_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("dmx");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("slotCount");

        E131Codec codec(GoldenPacket::TestCid());
        // The other rows change one thing in a copy of this packet or build for the same universe,
        // since Readers expects universe 5 wherever data can be read.
        const QByteArray good = codec.buildDmxPacket(0x64000005, GoldenPacket::Ramp(24));
        QTest::newRow("good") << good << true << true << true << 24;
        // One byte short of the smallest valid packet. isDmxPacket still says true, as it does not
        // check the size for its caller.
        QTest::newRow("124 bytes") << good.left(124) << false << true << false << 0;
        QByteArray preview = good;
        preview[E131Codec::eOptions] = char(0x80);
        // A preview packet is valid and its slots can be read; isDmxPacket alone tells it apart,
        // so a receiver has to ask all of them.
        QTest::newRow("preview") << preview << true << false << true << 24;
        QByteArray startCode = good;
        startCode[E131Codec::eStartCode] = char(0xCC);
        QTest::newRow("alternate start code") << startCode << true << false << true << 24;
        QByteArray notAcn = good;
        notAcn[4] = 'X';
        QTest::newRow("not ACN") << notAcn << false << true << true << 24;
        QByteArray sync = good;
        // Byte 43 is the last of the four-byte framing vector, which is 2 for data.
        sync[43] = 1;
        QTest::newRow("framing vector not data") << sync << false << true << true << 24;
        // 125 bytes with a count of 1: valid, no start code, no slots.
        QByteArray minimal = codec.buildDmxPacket(0x64000005, QByteArray()).left(125);
        QTest::newRow("125 bytes, count 1") << minimal << true << true << true << 0;
        // Count claims 512 slots, the datagram carries 24: dropped.
        QByteArray lying = good;
        lying[E131Codec::eValueCount] = 0x02;
        lying[E131Codec::eValueCount + 1] = 0x01;
        QTest::newRow("count beyond datagram") << lying << true << true << false << 0;
        QByteArray zeroCount = good;
        zeroCount[E131Codec::eValueCount] = 0;
        zeroCount[E131Codec::eValueCount + 1] = 0;
        QTest::newRow("count 0") << zeroCount << true << true << true << 0;
    }
    void Readers()
    {
        QFETCH(QByteArray, packet);
        QFETCH(bool, valid);
        QFETCH(bool, dmx);
        QFETCH(bool, readable);
        QFETCH(int, slotCount);
        QCOMPARE(E131Codec::isValidPacket(packet), valid);
        QCOMPARE(E131Codec::isDmxPacket(packet), dmx);
        // Filled beforehand so that a reader which reports success but leaves data alone fails,
        // above all in the rows with no slots, where data must come back empty.
        QByteArray data("stale");
        quint16 universe = 0;
        QCOMPARE(E131Codec::readDmxData(packet, &data, &universe), readable);
        if (readable) {
            QCOMPARE(universe, quint16(5));
            QCOMPARE(data, GoldenPacket::Ramp(slotCount));
        }
    }
};

TESSRA_TEST_MAIN(E131CodecTest)
#include "tst_e131codec.moc"
