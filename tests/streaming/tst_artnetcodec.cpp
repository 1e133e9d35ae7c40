/*
 * Builds packets with ArtNetCodec, compares them with the golden files or checks single bytes,
 * then gives them whole, cut short or altered to the static readers. The codec counts a sequence
 * number per universe, so what buildDmx returns depends on the calls before it. Each test that
 * checks built packets therefore starts with a codec of its own, while the readers need no object.
 */
#include "ArtNetCodec.h"
#include "GoldenPacket.h"
#include "TestMain.h"

// The Art-Net packets byte for byte against the golden files, the sequence
// numbers, and the readers on short and lying datagrams.
class ArtNetCodecTest : public QObject
{
    Q_OBJECT

private slots:
    void GoldenPackets()
    {
        ArtNetCodec codec;
        QString why;
        QVERIFY2(GoldenPacket::Matches(QStringLiteral("artpoll.bin"), codec.buildPoll(), &why), qPrintable(why));
        QVERIFY2(GoldenPacket::Matches(QStringLiteral("artpollreply-2.0.0.1.bin"),
                                       codec.buildPollReply(QStringLiteral("2.0.0.1"), QStringLiteral("02:00:00:00:00:01")),
                                       &why),
                 qPrintable(why));
        // The first packet of universe 0 carries sequence 1 and that of 0x0105 carries 0, as the
        // file names say. Building either a second time on this codec would give a packet that no
        // longer matches.
        QVERIFY2(GoldenPacket::Matches(QStringLiteral("artdmx-0-seq1.bin"), codec.buildDmx(0, GoldenPacket::Ramp(512)), &why),
                 qPrintable(why));
        QByteArray payload(512, '\0');
        payload[0] = 1;
        payload[1] = 2;
        payload[2] = 3;
        QVERIFY2(GoldenPacket::Matches(QStringLiteral("artdmx-0105-seq0.bin"), codec.buildDmx(0x0105, payload), &why),
                 qPrintable(why));
    }

    void DmxLengthIsEven_data()
    {
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<int>("length");
        // Even no slots at all give a length of 2, and an odd count is raised by one.
        QTest::newRow("empty") << 0 << 2;
        QTest::newRow("odd") << 3 << 4;
        QTest::newRow("even") << 24 << 24;
        QTest::newRow("full") << 512 << 512;
    }
    void DmxLengthIsEven()
    {
        QFETCH(int, slotCount);
        QFETCH(int, length);
        ArtNetCodec codec;
        const QByteArray packet = codec.buildDmx(7, QByteArray(slotCount, char(0xAA)));
        QCOMPARE(packet.size(), ArtNetCodec::cDmxHeaderSize + length);
        // The length goes high byte first: 512 is 0x02, 0x00.
        QCOMPARE(quint8(packet[16]) << 8 | quint8(packet[17]), length);
        // The slots are 0xAA, so padding that is not zero would show. For 3 slots one zero is
        // expected, for 24 nothing.
        QCOMPARE(packet.mid(ArtNetCodec::cDmxHeaderSize + slotCount), QByteArray(length - slotCount, '\0'));
    }

    void SequenceNumbers()
    {
        ArtNetCodec codec;
        // Byte 12 is the sequence number. Universes 0 to 3 begin at 1 on a fresh codec; 4 is the
        // first that begins at 0.
        for (quint16 universe = 0; universe < 4; ++universe)
            QCOMPARE(quint8(codec.buildDmx(universe, QByteArray())[12]), quint8(1));
        QCOMPARE(quint8(codec.buildDmx(4, QByteArray())[12]), quint8(0));
        // A universe outside the table starts at 0, and 0 comes only once:
        // after 255 comes 1.
        QList<quint8> seen;
        // 258 packets carry 0 to 255, then 1 and 2, just enough to see the wrap.
        for (int i = 0; i < 258; ++i)
            seen << quint8(codec.buildDmx(9, QByteArray())[12]);
        QCOMPARE(seen.mid(0, 3), (QList<quint8>{0, 1, 2}));
        QCOMPARE(seen.at(255), quint8(255));
        QCOMPARE(seen.at(256), quint8(1));
        QCOMPARE(seen.count(0), 1);
    }

    void SubUniAndNet()
    {
        ArtNetCodec codec;
        const QByteArray packet = codec.buildDmx(0x0105, QByteArray(1, 'x'));
        // The universe goes low byte first, the reverse of the length field: 0x0105 is 0x05 at 14
        // and 0x01 at 15.
        QCOMPARE(quint8(packet[14]), quint8(0x05));
        QCOMPARE(quint8(packet[15]), quint8(0x01));
        quint16 universe = 0;
        QByteArray data;
        QVERIFY(ArtNetCodec::parseDmx(packet, &universe, &data));
        QCOMPARE(universe, quint16(0x0105));
        // One slot was sent but two come back, since the reader can't tell the padding from data.
        QCOMPARE(data, QByteArray("x") + QByteArray(1, '\0'));
    }

    void HeaderTest_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("opCode");
        const QByteArray poll = ArtNetCodec().buildPoll();
        QTest::newRow("poll") << poll << true << int(ArtNetCodec::eOpPoll);
        QTest::newRow("header only") << poll.left(12) << true << int(ArtNetCodec::eOpPoll);
        QTest::newRow("11 bytes") << poll.left(11) << false << 0;
        QByteArray noZero = poll;
        // Byte 7 is the zero that ends the "Art-Net" identifier.
        noZero[7] = 'X';
        QTest::newRow("byte 7 not zero") << noZero << false << 0;
        QTest::newRow("empty") << QByteArray() << false << 0;
        QByteArray other = poll;
        other[8] = 0x00;
        other[9] = 0x99;
        // The opcode is read low byte first, so 0x00, 0x99 is 0x9900. The header check lets an
        // opcode it doesn't know through; sorting those out is left to the caller.
        QTest::newRow("other opcode") << other << true << 0x9900;
    }
    void HeaderTest()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, valid);
        QFETCH(int, opCode);
        quint16 got = 0;
        QCOMPARE(ArtNetCodec::checkHeader(datagram, &got), valid);
        if (valid)
            QCOMPARE(int(got), opCode);
    }

    void ShortAndLyingDatagrams()
    {
        ArtNetCodec codec;
        const QByteArray dmx = codec.buildDmx(3, QByteArray(10, char(7)));
        // An ArtDmx under 18 bytes has no complete universe and length.
        QVERIFY(!ArtNetCodec::parseDmx(dmx.left(17), nullptr, nullptr));
        QVERIFY(!ArtNetCodec::parseDmx(QByteArray(), nullptr, nullptr));
        QByteArray data;
        // The header alone is accepted although its length field says 10: the slots are limited to
        // what is there, here none.
        QVERIFY(ArtNetCodec::parseDmx(dmx.left(18), nullptr, &data));
        QVERIFY(data.isEmpty());
        // Length claims 512 slots, the datagram carries 5: only those 5.
        QByteArray lying = dmx.left(23);
        lying[16] = 0x02;
        lying[17] = 0x00;
        QVERIFY(ArtNetCodec::parseDmx(lying, nullptr, &data));
        QCOMPARE(data, QByteArray(5, char(7)));

        const QByteArray reply = codec.buildPollReply(QStringLiteral("10.0.0.9"), QStringLiteral("aa:bb:cc:dd:ee:ff"));
        QVERIFY(!ArtNetCodec::parsePollReply(reply.left(ArtNetCodec::cPollReplyNamesEnd - 1), nullptr, nullptr));
        // A reply may end right after the long name, and one byte less is refused. Both name
        // pointers may be null.
        QVERIFY(ArtNetCodec::parsePollReply(reply.left(ArtNetCodec::cPollReplyNamesEnd), nullptr, nullptr));
    }

    void PollReplyNames()
    {
        QByteArray reply = ArtNetCodec().buildPollReply(QStringLiteral("10.0.0.9"), QStringLiteral("1:2:3:4:5:6"));
        QCOMPARE(reply.mid(10, 4), QByteArray::fromHex("0a000009"));
        // Groups of a single hex digit are taken too: "1:2:3:4:5:6" gives six whole bytes.
        QCOMPARE(reply.mid(201, 6), QByteArray::fromHex("010203040506"));
        // A peer's names: Latin-1, up to the first zero, white space simplified;
        // a short name that fills its field has no zero.
        reply.replace(26, 18, QByteArray("  Peer\t\tnode  ABCD"));
        // The explicit 12 is needed because a plain literal would end at its zero; it takes in the
        // zero and the x, which must not appear in the name.
        reply.replace(44, 12, QByteArray("Long\xe9 name\0xy", 12));
        QString shortName;
        QString longName;
        QVERIFY(ArtNetCodec::parsePollReply(reply, &shortName, &longName));
        QCOMPARE(shortName, QStringLiteral("Peer node ABCD"));
        QCOMPARE(longName, QString::fromLatin1("Long\xe9 name"));
    }
};

TESSRA_TEST_MAIN(ArtNetCodecTest)
#include "tst_artnetcodec.moc"
