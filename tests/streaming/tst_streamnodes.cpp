#include "ArtNetCodec.h"
#include "ArtNetController.h"
#include "ArtNetPlugin.h"
#include "E131Codec.h"
#include "FakeStreamIo.h"
#include "GoldenPacket.h"
#include "LogMsg.h"
#include "MessageLog.h"
#include "StreamAcnController.h"
#include "StreamIo.h"
#include "TestMain.h"
#include "TestNetwork.h"
#include "UniverseOut.h"
#include "sAcnPlugin.h"

#include <QFile>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUdpSocket>

// The Art-Net and sACN nodes and the two plugins on fake sockets and timers:
// what goes out, what is answered, what is passed on and what is dropped.
class StreamNodesTest : public QObject
{
    Q_OBJECT

private:
    const QHostAddress mEth0{QStringLiteral("2.0.0.1")};
    const QHostAddress mPeer{QStringLiteral("2.0.0.9")};

    static NetAddressEntry Entry(int index) { return FakeStreamIo::ConsoleEntries().at(index); }
    static QByteArray Reply(const QString& shortName)
    {
        QByteArray reply = ArtNetCodec().buildPollReply(QStringLiteral("2.0.0.9"), QStringLiteral("0:0:0:0:0:9"));
        reply.replace(26, 18, shortName.toLatin1().leftJustified(18, '\0'));
        return reply;
    }
    static QByteArray SacnPacket(quint16 universe, const QByteArray& data, quint8 priority = 100)
    {
        return E131Codec(GoldenPacket::TestCid()).buildDmxPacket(quint32(priority) << 24 | universe, data);
    }

    // A node listening to universe 11 on a fake socket, and what it hands on.
    struct SacnInput
    {
        SacnInput() { node.joinInputUniverse(11); }
        FakeStreamIo io;
        StreamAcnController node{QStringLiteral("2.0.0.1"), GoldenPacket::TestCid(), &io, nullptr};
        QSignalSpy received{&node, &StreamAcnController::dmxDataRx};
    };

private slots:
    // The budget of lines other hosts cause starts afresh for each case.
    void init() { PeerLogScope::SetClock({}); }

    void ArtNetAddresses()
    {
        FakeStreamIo io;
        ArtNetController eth(Entry(1), &io, nullptr);
        QCOMPARE(eth.broadcastAddress().toString(), QStringLiteral("2.255.255.255"));
        QCOMPARE(eth.macText(), QStringLiteral("02:00:00:00:00:01"));
        QCOMPARE(io.LastSocket()->boundPort, ArtNetCodec::cPort);
        QCOMPARE(io.LastSocket()->boundAddress, QHostAddress(QHostAddress::AnyIPv4));
        ArtNetController wlan(Entry(2), &io, nullptr);
        QCOMPARE(wlan.broadcastAddress().toString(), QStringLiteral("192.168.1.255"));
        ArtNetController loop(Entry(0), &io, nullptr);
        QCOMPARE(loop.broadcastAddress().toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(loop.macText(), QStringLiteral("11:22:33:44:55:66"));
    }

    // The node has the system drop its own ArtDmx, which its broadcasts
    // bring back on every tick: from its line's address, the OpCode's bytes
    // at their place.
    void ArtNetDropsItsOwnDmx()
    {
        FakeStreamIo io;
        ArtNetController node(Entry(1), &io, nullptr);
        const FakeDatagramSocket::Dropped& dropped = io.LastSocket()->dropped;
        QCOMPARE(dropped.sender, mEth0);
        const QByteArray dmx = ArtNetCodec().buildDmx(0, QByteArray(2, 'x'));
        QCOMPARE(dropped.word, quint16(quint8(dmx.at(dropped.offset)) << 8 | quint8(dmx.at(dropped.offset + 1))));
        QVERIFY(dropped.word != quint16(quint8(ArtNetCodec().buildPoll().at(dropped.offset)) << 8));
    }

    // What the fake socket holds to: a socket bound to IPv4 cannot send to
    // an IPv4-mapped IPv6 address, only to the plain one.
    void SystemIpv4SocketSendsToPlainAddressesOnly()
    {
        QScopedPointer<DatagramSocket> socket(StreamIo::System()->CreateSocket(nullptr));
        QVERIFY(socket->Bind(QHostAddress::AnyIPv4, 0));
        const QByteArray data("x");
        QCOMPARE(socket->WriteDatagram(data, QHostAddress(QStringLiteral("::ffff:127.0.0.1")), 16455), qint64(-1));
        QCOMPARE(socket->WriteDatagram(data, QHostAddress(QStringLiteral("127.0.0.1")), 16455), qint64(1));
    }

    // The system socket's filter on loopback: of the datagrams sent in this
    // order (own ArtDmx, a peer's ArtDmx, own ArtPoll, own datagram too short
    // for an OpCode) all but the first arrive, in order.
    void SystemSocketDropsWhatItIsAskedTo()
    {
        const quint16 port = 16454;
        QScopedPointer<DatagramSocket> socket(StreamIo::System()->CreateSocket(nullptr));
        QVERIFY(socket->Bind(QHostAddress::AnyIPv4, port));
        const QHostAddress own(QStringLiteral("127.0.0.1"));
        const QHostAddress peer(QStringLiteral("127.0.0.2"));
        ArtNetCodec codec;
        const QByteArray dmx = codec.buildDmx(0, QByteArray(512, 'x'));
        const int offset = ArtNetCodec::cOpCodeOffset;
        QVERIFY(socket->DropFrom(own, offset, quint16(quint8(dmx.at(offset)) << 8 | quint8(dmx.at(offset + 1)))));

        QUdpSocket fromOwn;
        QUdpSocket fromPeer;
        QVERIFY(fromOwn.bind(own, 0));
        QVERIFY(fromPeer.bind(peer, 0));
        const QByteArray peerDmx = ArtNetCodec().buildDmx(7, QByteArray(512, 'y'));
        const QByteArray poll = codec.buildPoll();
        const QByteArray shortOne = dmx.left(offset + 1);
        QCOMPARE(fromOwn.writeDatagram(dmx, own, port), qint64(dmx.size()));
        QCOMPARE(fromPeer.writeDatagram(peerDmx, own, port), qint64(peerDmx.size()));
        QCOMPARE(fromOwn.writeDatagram(poll, own, port), qint64(poll.size()));
        QCOMPARE(fromOwn.writeDatagram(shortOne, own, port), qint64(shortOne.size()));

        const QList<QByteArray> expected{peerDmx, poll, shortOne};
        for (const QByteArray& datagram : expected) {
            // Loopback delivers within the send: the wait ends at once.
            QVERIFY(socket->WaitForReadyRead(5000));
            QHostAddress sender;
            QCOMPARE(socket->ReadDatagram(&sender), datagram);
        }
        QVERIFY(!socket->HasPendingDatagrams());
    }

    // A tick's universes in one go, each to its own address, arrive whole
    // and in order; a socket not yet open sends them one by one.
    void SystemSocketSendsABatch_data()
    {
        QTest::addColumn<bool>("bound");
        QTest::newRow("bound: one system call") << true;
        QTest::newRow("not bound yet") << false;
    }

    void SystemSocketSendsABatch()
    {
        QFETCH(bool, bound);
        QScopedPointer<DatagramSocket> socket(StreamIo::System()->CreateSocket(nullptr));
        if (bound)
            QVERIFY(socket->Bind(QHostAddress::AnyIPv4, 0));
        QUdpSocket first;
        QVERIFY(first.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        // The same port on another address: a batch has one port.
        QUdpSocket other;
        QVERIFY(other.bind(QHostAddress(QStringLiteral("127.0.0.2")), first.localPort()));
        const T_OutDatagram batch[] = {
            {ArtNetCodec().buildDmx(0, QByteArray(512, 'a')), first.localAddress()},
            {ArtNetCodec().buildDmx(1, QByteArray(512, 'b')), other.localAddress()},
            {ArtNetCodec().buildDmx(2, QByteArray(512, 'c')), first.localAddress()},
        };
        QCOMPARE(socket->WriteDatagrams(batch, 3, first.localPort()), 3);
        for (int i : {0, 2}) {
            QVERIFY(first.hasPendingDatagrams() || first.waitForReadyRead(TestWaits::cHangMs));
            QByteArray got(int(first.pendingDatagramSize()), '\0');
            first.readDatagram(got.data(), got.size());
            QCOMPARE(got, batch[i].data);
        }
        QVERIFY(other.hasPendingDatagrams() || other.waitForReadyRead(TestWaits::cHangMs));
        QByteArray got(int(other.pendingDatagramSize()), '\0');
        other.readDatagram(got.data(), got.size());
        QCOMPARE(got, batch[1].data);
    }

    // Replies go out on a socket of their own (the first the node makes),
    // never on the one the DMX goes out on. The node's dual-stack socket
    // names an IPv4 sender by its IPv4-mapped address; the reply goes to the
    // plain address, the only kind the IPv4 reply socket sends to.
    void ArtNetAnswersEveryPoll()
    {
        FakeStreamIo io;
        ArtNetController node(Entry(1), &io, nullptr);
        FakeDatagramSocket* socket = io.LastSocket();
        FakeDatagramSocket* replies = io.sockets.first();
        QVERIFY(replies != socket);
        QCOMPARE(replies->boundAddress, QHostAddress(QHostAddress::AnyIPv4));
        const QByteArray poll = ArtNetCodec().buildPoll();
        socket->Deliver(poll, QHostAddress(QStringLiteral("::ffff:2.0.0.9")));
        socket->Deliver(poll, QHostAddress(QStringLiteral("::ffff:2.0.0.1")));  // our own, back
        QCOMPARE(replies->sent.size(), 2);
        QVERIFY(socket->sent.isEmpty());
        QString why;
        QVERIFY2(GoldenPacket::Matches(QStringLiteral("artpollreply-2.0.0.1.bin"), replies->sent[0].data, &why),
                 qPrintable(why));
        QCOMPARE(replies->sent[0].to, mPeer);
        QCOMPARE(replies->sent[0].port, ArtNetCodec::cPort);
        QCOMPARE(node.packetsSent(), quint64(2));
        QCOMPARE(node.packetsReceived(), quint64(2));
    }

    // Polls from addresses that never answer leave the DMX alone: replies
    // that cannot go are dropped, a sender gets a few a window, and only so
    // many senders are answered in one.
    void ArtNetPollFloodLeavesTheDmxAlone()
    {
        FakeStreamIo io;
        ArtNetController node(Entry(1), &io, nullptr);
        FakeDatagramSocket* socket = io.LastSocket();
        FakeDatagramSocket* replies = io.sockets.first();
        const QByteArray poll = ArtNetCodec().buildPoll();
        replies->failWrites = true;  // the reply socket's buffer is full
        for (int i = 0; i < 1000; ++i)
            socket->Deliver(poll, QHostAddress(QStringLiteral("2.1.%1.%2").arg(i / 250).arg(i % 250 + 1)));
        node.sendDmx(0, QByteArray(512, 'x'));
        QCOMPARE(socket->sent.size(), 1);
        QCOMPARE(node.packetsSent(), quint64(1));

        replies->failWrites = false;
        FakeIntervalTimer* window = io.LastTimer();
        QVERIFY(window && window->active);
        QCOMPARE(window->intervalMs, ArtNetController::cReplyWindowMs);
        window->Fire();
        for (int i = 0; i < 10; ++i)
            socket->Deliver(poll, mPeer);
        QCOMPARE(replies->sent.size(), ArtNetController::cRepliesPerSender);
        for (int i = 0; i < 1000; ++i)
            socket->Deliver(poll, QHostAddress(QStringLiteral("2.1.%1.%2").arg(i / 250).arg(i % 250 + 1)));
        QCOMPARE(replies->sent.size(), ArtNetController::cMaxRepliedSenders + 1);
        window->Fire();
        socket->Deliver(poll, mPeer);
        QCOMPARE(replies->sent.size(), ArtNetController::cMaxRepliedSenders + 2);
    }

    // A controller that polled while the network was quiet is answered
    // every time through a flood of spoofed polls whose replies wait for
    // addresses that never answer and fill the reply socket; a quiet
    // network has every poll answered.
    void ArtNetKnownPollerIsAnsweredThroughAFlood()
    {
        FakeStreamIo io;
        ArtNetController node(Entry(1), &io, nullptr);
        FakeDatagramSocket* socket = io.LastSocket();
        FakeDatagramSocket* replies = io.sockets.at(0);
        FakeDatagramSocket* known = io.sockets.at(1);
        QVERIFY(known != socket);
        const QByteArray poll = ArtNetCodec().buildPoll();
        for (int i = 0; i < 5; ++i)
            socket->Deliver(poll, mPeer);
        QCOMPARE(replies->sent.size() + known->sent.size(), 5);

        FakeIntervalTimer* window = io.LastTimer();
        replies->failWrites = true;
        int answered = 0;
        for (int round = 0; round < 40; ++round) {
            window->Fire();
            known->sent.clear();
            for (int i = 0; i < 300; ++i)
                socket->Deliver(poll, QHostAddress(QStringLiteral("2.1.%1.%2").arg(i / 250).arg(i % 250 + 1)));
            socket->Deliver(poll, mPeer);
            for (const auto& sent : qAsConst(known->sent))
                answered += sent.to == mPeer ? 1 : 0;
        }
        QCOMPARE(answered, 40);
    }

    // The replies announce what the node sends now: a universe an earlier
    // show sent (before a load moved the output) is not announced.
    void ArtNetRepliesAnnounceWhatIsSentNow()
    {
        FakeStreamIo io;
        ArtNetController node(Entry(1), &io, nullptr);
        FakeDatagramSocket* replies = io.sockets.first();
        node.sendDmx(261, QByteArray());
        node.sendDmx(0, QByteArray());
        io.LastSocket()->Deliver(ArtNetCodec().buildPoll(), mPeer);
        QCOMPARE(replies->sent.size(), 1);
        const QByteArray reply = replies->sent[0].data;
        QCOMPARE(reply.mid(18, 2).toHex(), QByteArray("0000"));
        QCOMPARE(reply.mid(172, 2).toHex(), QByteArray("0001"));
        QCOMPARE(reply.mid(186, 4).toHex(), QByteArray("00000000"));
    }

    // The replies announce the universes the node sends (input ports, SwIn)
    // and takes in (output ports, SwOut), grouped by net and sub-net, as an
    // Art-Net 4 controller that sends only to subscribers reads them.
    void ArtNetRepliesAnnounceTheUniverses()
    {
        FakeStreamIo io;
        ArtNetController node(Entry(1), &io, nullptr);
        FakeDatagramSocket* replies = io.sockets.first();
        const T_UniverseOut tick[] = {{0x0000, QByteArray()}, {0x0001, QByteArray()}};
        node.sendDmx(tick, 2);
        node.addUniverse(0x000A);
        node.addUniverse(0x0123);
        io.LastSocket()->Deliver(ArtNetCodec().buildPoll(), mPeer);
        QCOMPARE(replies->sent.size(), 2);
        const QByteArray first = replies->sent[0].data;
        const QByteArray second = replies->sent[1].data;
        QCOMPARE(first.size(), ArtNetCodec::cPollReplySize);
        const auto bytes = [](const QByteArray& reply, int offset, int count) {
            return reply.mid(offset, count).toHex();
        };
        // Net 0, sub-net 0: sends 0 and 1, takes in 10.
        QCOMPARE(bytes(first, 18, 2), QByteArray("0000"));
        QCOMPARE(bytes(first, 172, 2), QByteArray("0003"));
        QCOMPARE(bytes(first, 174, 4), QByteArray("40408000"));
        QCOMPARE(bytes(first, 178, 4), QByteArray("80800000"));
        QCOMPARE(bytes(first, 182, 4), QByteArray("00008000"));
        QCOMPARE(bytes(first, 186, 4), QByteArray("00010000"));
        QCOMPARE(bytes(first, 190, 4), QByteArray("00000a00"));
        QCOMPARE(bytes(first, 211, 1), QByteArray("01"));
        // Net 1, sub-net 2: takes in universe 3.
        QCOMPARE(bytes(second, 18, 2), QByteArray("0102"));
        QCOMPARE(bytes(second, 172, 2), QByteArray("0001"));
        QCOMPARE(bytes(second, 174, 4), QByteArray("80000000"));
        QCOMPARE(bytes(second, 190, 4), QByteArray("03000000"));
        QCOMPARE(bytes(second, 211, 1), QByteArray("02"));
        QCOMPARE(second.mid(26, 18), first.mid(26, 18));

        // Closed again, the node answers as one without universes (the peer,
        // answered before, now through the known pollers' socket).
        node.clearSentUniverses();
        node.clearUniverses();
        io.LastSocket()->Deliver(ArtNetCodec().buildPoll(), mPeer);
        QString why;
        QVERIFY2(GoldenPacket::Matches(QStringLiteral("artpollreply-2.0.0.1.bin"), io.sockets.at(1)->sent.last().data,
                                       &why),
                 qPrintable(why));
    }

    // The node table keeps a bounded number of nodes, and a node that has
    // stopped replying goes after a few polls.
    void ArtNetNodeTableIsBounded()
    {
        FakeStreamIo io;
        ArtNetController node(Entry(1), &io, nullptr);
        FakeDatagramSocket* socket = io.LastSocket();
        for (int i = 0; i < 2000; ++i)
            socket->Deliver(Reply(QStringLiteral("N%1").arg(i)),
                            QHostAddress(QStringLiteral("2.2.%1.%2").arg(i / 250).arg(i % 250 + 1)));
        QCOMPARE(node.nodeCount(), ArtNetController::cMaxNodes);
        node.startPolling();
        socket->Deliver(Reply(QStringLiteral("Alive")), mPeer);
        for (int poll = 0; poll < ArtNetController::cNodeAgePolls; ++poll) {
            io.LastTimer()->Fire();
            socket->Deliver(Reply(QStringLiteral("Alive")), mPeer);
        }
        io.LastTimer()->Fire();
        QCOMPARE(node.nodeCount(), 1);
        QCOMPARE(node.node(mPeer).first, QStringLiteral("Alive"));
    }

    void ArtNetSendsFullUniverses()
    {
        FakeStreamIo io;
        ArtNetController node(Entry(1), &io, nullptr);
        node.sendDmx(0x0105, QByteArray::fromHex("010203"));
        const auto& sent = io.LastSocket()->sent;
        QCOMPARE(sent.size(), 1);
        QString why;
        QVERIFY2(GoldenPacket::Matches(QStringLiteral("artdmx-0105-seq0.bin"), sent[0].data, &why), qPrintable(why));
        QCOMPARE(sent[0].to.toString(), QStringLiteral("2.255.255.255"));
        QCOMPARE(quint8(sent[0].data[16]), quint8(0x02));
        QCOMPARE(quint8(sent[0].data[17]), quint8(0x00));
        QCOMPARE(node.packetsSent(), quint64(1));
        node.sendDmx(1, QByteArray(700, 'x'));  // never more than one universe
        QCOMPARE(io.LastSocket()->sent.last().data.size(), 530);
    }

    void ArtNetPolling()
    {
        FakeStreamIo io;
        ArtNetController node(Entry(1), &io, nullptr);
        node.startPolling();
        node.startPolling();
        QCOMPARE(io.LastSocket()->sent.size(), 1);
        QCOMPARE(io.timers.size(), 1);
        QCOMPARE(io.LastTimer()->intervalMs, 5000);
        QVERIFY(io.LastTimer()->active);
        io.LastTimer()->Fire();
        QCOMPARE(io.LastSocket()->sent.size(), 2);
        QCOMPARE(io.LastSocket()->sent[1].data, ArtNetCodec().buildPoll());
        node.stopPolling();
        QVERIFY(io.LastTimer() == nullptr);
        QVERIFY(!node.isPolling());
    }

    void ArtNetNodeTable()
    {
        FakeStreamIo io;
        ArtNetController node(Entry(1), &io, nullptr);
        FakeDatagramSocket* socket = io.LastSocket();
        socket->Deliver(Reply(QStringLiteral("First")), mPeer);
        socket->Deliver(Reply(QStringLiteral("Second")), QHostAddress(QStringLiteral("::ffff:2.0.0.9")));
        QCOMPARE(node.nodeCount(), 1);
        QCOMPARE(node.node(mPeer).first, QStringLiteral("Second"));
        QCOMPARE(node.packetsReceived(), quint64(2));
        MessageLog log;
        socket->Deliver(Reply(QStringLiteral("Short")).left(100), QHostAddress(QStringLiteral("2.0.0.10")));
        QCOMPARE(log.Count(QStringLiteral("[ArtNet] Bad ArtPollReply received")), 1);
        QCOMPARE(node.nodeCount(), 1);
    }

    void ArtNetInput()
    {
        FakeStreamIo io;
        ArtNetController node(Entry(1), &io, nullptr);
        QSignalSpy received(&node, &ArtNetController::dmxDataRx);
        FakeDatagramSocket* socket = io.LastSocket();
        ArtNetCodec peer;
        node.addUniverse(10);
        node.addUniverse(10);
        socket->Deliver(peer.buildDmx(10, QByteArray::fromHex("ff80")), mPeer);
        socket->Deliver(peer.buildDmx(11, QByteArray::fromHex("ff80")), mPeer);  // not listened to
        socket->Deliver(peer.buildDmx(10, QByteArray::fromHex("0101")), mEth0);  // our own
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toUInt(), 10u);
        QCOMPARE(received[0][1].toByteArray(), QByteArray::fromHex("ff80"));
        QCOMPARE(node.packetsReceived(), quint64(0));
        node.clearUniverses();
        socket->Deliver(peer.buildDmx(10, QByteArray::fromHex("ff80")), mPeer);
        QCOMPARE(received.size(), 1);

        MessageLog log;
        node.addUniverse(10);
        socket->Deliver(peer.buildDmx(10, QByteArray(4, 'x')).left(17), mPeer);
        socket->Deliver(peer.buildPoll().left(11), mPeer);
        socket->Deliver(QByteArray("Art-Net\0\x00\x30\x00\x0e", 12), mPeer);
        QCOMPARE(log.Count(QStringLiteral("[ArtNet] Bad DMX packet received")), 1);
        QCOMPARE(log.Count(QStringLiteral("[ArtNet] Malformed packet received")), 1);
        QCOMPARE(log.Count(QStringLiteral("[ArtNet] opCode not supported yet (12288)")), 1);
        QCOMPARE(received.size(), 1);
    }

    // A flood of bad datagrams writes no more than the budget of lines that
    // other hosts may cause, to the log and to the debug output alike, and
    // the count of the rest when the window is over.
    void ArtNetBadDatagramsStayWithinTheLogBudget()
    {
        qint64 now = 0;
        PeerLogScope::SetClock([&now] { return now; });
        const auto restore = qScopeGuard([] { PeerLogScope::SetClock({}); });
        QFile::remove(LogFilePath());
        FakeStreamIo io;
        ArtNetController node(Entry(1), &io, nullptr);
        FakeDatagramSocket* socket = io.LastSocket();
        MessageLog log;
        for (int i = 0; i < 1000; ++i)
            socket->Deliver(QByteArray("not Art-Net"), mPeer);
        QCOMPARE(log.Count(QStringLiteral("[ArtNet] Malformed packet received")), PeerLogScope::cLinesPerWindow);
        QCOMPARE(log.Lines().size(), PeerLogScope::cLinesPerWindow);
        QFile file(LogFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("[ArtNet] Malformed packet received"), PeerLogScope::cLinesPerWindow);

        now += PeerLogScope::cWindowMs;
        socket->Deliver(QByteArray("not Art-Net"), mPeer);
        QCOMPARE(log.Count(QStringLiteral("[Log] 980 log lines caused by other hosts suppressed")), 1);
        QCOMPARE(log.Count(QStringLiteral("[ArtNet] Malformed packet received")), PeerLogScope::cLinesPerWindow + 1);
    }

    void ArtNetBindFailureAndErrorsOnce()
    {
        FakeStreamIo io;
        io.bindSucceeds = false;
        MessageLog log;
        ArtNetController node(Entry(1), &io, nullptr);
        QVERIFY(!node.isBound());
        QCOMPARE(log.Count(QStringLiteral("[ArtNet] Error: Unable to bind to UDP socket.")), 1);
        QCOMPARE(log.Count(QStringLiteral("[ArtNet] Unable to bind")), 1);
        QSignalSpy received(&node, &ArtNetController::dmxDataRx);
        node.addUniverse(1);
        io.LastSocket()->Deliver(ArtNetCodec().buildDmx(1, QByteArray(2, 'x')), mPeer);
        QCOMPARE(received.size(), 0);  // nothing is read on an unbound socket
        node.sendDmx(1, QByteArray());
        QCOMPARE(io.LastSocket()->sent.size(), 1);  // but it still sends

        // A bound node clears the flag; then one line per run of failures.
        io.bindSucceeds = true;
        ArtNetController bound(Entry(1), &io, nullptr);
        io.LastSocket()->failWrites = true;
        bound.sendDmx(1, QByteArray());
        bound.sendDmx(1, QByteArray());
        bound.slotSendPoll();
        QCOMPARE(log.Count(QStringLiteral("[ArtNet] sendDmx failed")), 1);
        QCOMPARE(log.Count(QStringLiteral("[ArtNet] Unable to send Poll packet")), 0);
        QCOMPARE(log.Count(QStringLiteral("[ArtNet] Socket error")), 0);
        QCOMPARE(bound.packetsSent(), quint64(0));
        ArtNetController again(Entry(1), &io, nullptr);
        emit io.LastSocket()->errorOccurred(QAbstractSocket::NetworkError);
        emit io.LastSocket()->errorOccurred(QAbstractSocket::NetworkError);
        QCOMPARE(log.Count(QStringLiteral("[ArtNet] Socket error:  \"fake failure\"")), 1);
    }

    void SacnSends()
    {
        FakeStreamIo io;
        StreamAcnController node(QStringLiteral("2.0.0.1"), GoldenPacket::TestCid(), &io, nullptr);
        FakeDatagramSocket* socket = io.LastSocket();
        QCOMPARE(socket->boundPort, E131Codec::cPort);
        QCOMPARE(socket->multicastInterface, mEth0);
        node.sendDmx(0x64000102, GoldenPacket::Ramp(512));
        QCOMPARE(socket->sent.size(), 1);
        QCOMPARE(socket->sent[0].to.toString(), QStringLiteral("239.255.1.2"));
        QCOMPARE(socket->sent[0].port, E131Codec::cPort);
        QString why;
        QVERIFY2(GoldenPacket::Matches(QStringLiteral("e131-258-p100-seq0.bin"), socket->sent[0].data, &why),
                 qPrintable(why));
        QCOMPARE(node.packetsSent(), quint64(1));

        MessageLog log;
        socket->failWrites = true;
        node.sendDmx(0x64000001, QByteArray());
        node.sendDmx(0x64000001, QByteArray());
        QCOMPARE(log.Count(QStringLiteral("[sACN] Error (sendDmx):")), 1);
        QCOMPARE(node.packetsSent(), quint64(1));
        StreamAcnController again(QStringLiteral("2.0.0.1"), GoldenPacket::TestCid(), &io, nullptr);
        node.sendDmx(0x64000001, QByteArray());
        QCOMPARE(log.Count(QStringLiteral("[sACN] Error (sendDmx):")), 2);
    }

    void SacnJoins()
    {
        FakeStreamIo io;
        StreamAcnController node(QStringLiteral("2.0.0.1"), GoldenPacket::TestCid(), &io, nullptr);
        FakeDatagramSocket* socket = io.LastSocket();
        node.joinInputUniverse(0);
        node.joinInputUniverse(63999);
        QVERIFY(socket->joined.isEmpty());
        node.joinInputUniverse(63998);
        node.joinInputUniverse(1);
        node.joinInputUniverse(1);
        QCOMPARE(socket->joined, (QStringList{QStringLiteral("239.255.249.254"), QStringLiteral("239.255.0.1")}));
        QCOMPARE(node.inputUniverses(), (QList<quint16>{63998, 1}));
        node.leaveInputUniverses();
        QVERIFY(socket->joined.isEmpty());
        QVERIFY(node.inputUniverses().isEmpty());
    }

    void SacnReceives()
    {
        FakeStreamIo io;
        StreamAcnController node(QStringLiteral("2.0.0.1"), GoldenPacket::TestCid(), &io, nullptr);
        QSignalSpy received(&node, &StreamAcnController::dmxDataRx);
        FakeDatagramSocket* socket = io.LastSocket();
        socket->Deliver(SacnPacket(10, QByteArray(3, 'a')), mPeer);  // nothing joined yet: not even read
        QCOMPARE(socket->incoming.size(), 1);
        socket->incoming.clear();
        node.joinInputUniverse(10);

        socket->Deliver(SacnPacket(10, QByteArray(3, 'a'), 150), mPeer);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toUInt(), 10u);
        QCOMPARE(received[0][1].toByteArray(), QByteArray(3, 'a'));
        QCOMPARE(received[0][2].value<uchar>(), uchar(150));

        socket->Deliver(SacnPacket(10, QByteArray(3, 'b')), mEth0);  // our own
        socket->Deliver(SacnPacket(11, QByteArray(3, 'b')), mPeer);  // not joined
        QByteArray preview = SacnPacket(10, QByteArray(3, 'c'));
        preview[E131Codec::eOptions] = char(E131Codec::cOptionPreview);
        socket->Deliver(preview, mPeer);
        QByteArray lying = SacnPacket(10, QByteArray(3, 'd'));
        lying[E131Codec::eValueCount] = 0x02;
        socket->Deliver(lying, mPeer);
        socket->Deliver(SacnPacket(10, QByteArray(3, 'e')).left(124), mPeer);
        QCOMPARE(received.size(), 1);
        QCOMPARE(node.packetsReceived(), quint64(3));  // the first, the preview, the lying one

        socket->Deliver(SacnPacket(10, QByteArray()).left(125), mPeer);
        QCOMPARE(received.size(), 2);
        QVERIFY(received[1][1].toByteArray().isEmpty());
    }

    // Two other consoles send universe 11 (golden packets), 25 packets a
    // second each: A at priority 100 with every slot at 100, then B at 200
    // with 200. B's first packet only makes it known (a source that sent
    // one packet takes no universe from one that keeps sending); from its
    // second on only B's levels go on, never A's again; B's
    // stream-terminated packet gives the universe back to A at once, and
    // A's own leaves nobody: the node says so.
    void SacnFollowsTheHighestPriority()
    {
        FakeStreamIo io;
        StreamAcnController node(QStringLiteral("2.0.0.1"), GoldenPacket::TestCid(), &io, nullptr);
        QSignalSpy received(&node, &StreamAcnController::dmxDataRx);
        QSignalSpy left(&node, &StreamAcnController::sourcesLeft);
        node.joinInputUniverse(11);
        FakeDatagramSocket* socket = io.LastSocket();
        const QByteArray a = GoldenPacket::Read(QStringLiteral("e131-11-source-a-p100.bin"));
        const QByteArray b = GoldenPacket::Read(QStringLiteral("e131-11-source-b-p200.bin"));
        const QByteArray bEnds = GoldenPacket::Read(QStringLiteral("e131-11-source-b-terminated.bin"));
        const QByteArray aEnds = GoldenPacket::Read(QStringLiteral("e131-11-source-a-terminated.bin"));
        QVERIFY(!a.isEmpty() && !b.isEmpty() && !bEnds.isEmpty() && !aEnds.isEmpty());
        const QHostAddress hostA(QStringLiteral("2.0.0.7"));
        const QHostAddress hostB(QStringLiteral("2.0.0.8"));
        const auto levels = [&received] {
            QList<int> seen;
            for (const QList<QVariant>& signal : qAsConst(received))
                seen << quint8(signal.at(1).toByteArray().at(0));
            received.clear();
            return seen;
        };

        for (int i = 0; i < 5; ++i) {
            io.nowMs += 40;
            socket->Deliver(a, hostA);
        }
        QCOMPARE(levels(), QVector<int>(5, 100).toList());
        for (int i = 0; i < 38; ++i) {
            io.nowMs += 20;
            socket->Deliver(b, hostB);
            io.nowMs += 20;
            socket->Deliver(a, hostA);
        }
        QCOMPARE(levels(), QList<int>{100} + QVector<int>(37, 200).toList());
        QCOMPARE(QString::fromLatin1(node.Sources().Owner(11).toHex()),
                 QString::fromLatin1(E131Codec::cidOf(b).toHex()));

        socket->Deliver(bEnds, hostB);
        QVERIFY(levels().isEmpty());
        QVERIFY(left.isEmpty());
        io.nowMs += 20;
        socket->Deliver(a, hostA);
        QCOMPARE(levels(), QList<int>{100});
        socket->Deliver(aEnds, hostA);
        QVERIFY(levels().isEmpty());
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0][0].toUInt(), 11u);
        QCOMPARE(node.packetsReceived(), quint64(5 + 76 + 3));
    }

    // At equal priority the source that came first keeps the universe
    // while it sends; once it has been silent for E1.31's data-loss time
    // the other takes over, and keeps it when the first comes back.
    void SacnEqualPriorityFirstKeepsUntilItStops()
    {
        FakeStreamIo io;
        StreamAcnController node(QStringLiteral("2.0.0.1"), GoldenPacket::TestCid(), &io, nullptr);
        QSignalSpy received(&node, &StreamAcnController::dmxDataRx);
        node.joinInputUniverse(11);
        FakeDatagramSocket* socket = io.LastSocket();
        const QByteArray a = GoldenPacket::Read(QStringLiteral("e131-11-source-a-p100.bin"));
        const QByteArray c = GoldenPacket::Read(QStringLiteral("e131-11-source-c-p100.bin"));
        const QHostAddress hostA(QStringLiteral("2.0.0.7"));
        const QHostAddress hostC(QStringLiteral("2.0.0.9"));
        const auto last = [&received] { return int(quint8(received.last().at(1).toByteArray().at(0))); };
        socket->Deliver(a, hostA);
        for (int i = 0; i < 20; ++i) {
            io.nowMs += 20;
            socket->Deliver(c, hostC);
            io.nowMs += 20;
            socket->Deliver(a, hostA);
        }
        QCOMPARE(received.size(), 21);
        QCOMPARE(last(), 100);
        // A falls silent: C is ignored until A's last packet is older than
        // the data-loss time.
        const qint64 lastOfA = io.nowMs;
        while (io.nowMs + 40 - lastOfA <= SacnSources::cLossMs) {
            io.nowMs += 40;
            socket->Deliver(c, hostC);
        }
        QCOMPARE(received.size(), 21);
        io.nowMs += 40;
        socket->Deliver(c, hostC);
        QCOMPARE(received.size(), 22);
        QCOMPARE(last(), 150);
        io.nowMs += 20;
        socket->Deliver(a, hostA);
        io.nowMs += 20;
        socket->Deliver(c, hostC);
        QCOMPARE(received.size(), 23);
        QCOMPARE(last(), 150);
    }

    // A flood of packets with a new source in each, at the owner's
    // priority or above: a source that sent one packet takes no slot and no
    // universe, so the owner keeps it and every one of its packets goes on,
    // none of the flood's. A source that sends again gets in during the
    // flood and, at a higher priority, takes the universe from its second
    // packet. Sources that each send twice fill the universe's bound, which
    // it says once; once they have fallen silent it takes new ones again,
    // and says so again when it is full once more.
    void SacnFloodOfNewSourcesKeepsTheBound_data()
    {
        QTest::addColumn<int>("floodPriority");
        QTest::newRow("flood at the owner's priority") << 100;
        QTest::newRow("flood above the owner") << 200;
    }

    void SacnFloodOfNewSourcesKeepsTheBound()
    {
        QFETCH(int, floodPriority);
        SacnInput in;
        FakeDatagramSocket* socket = in.io.LastSocket();
        const QByteArray a = GoldenPacket::Read(QStringLiteral("e131-11-source-a-p100.bin"));
        const QByteArray b = GoldenPacket::Read(QStringLiteral("e131-11-source-b-p200.bin"));
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        const QHostAddress hostA(QStringLiteral("2.0.0.7"));
        const QHostAddress hostB(QStringLiteral("2.0.0.8"));
        const QByteArray cidA = E131Codec::cidOf(a);
        const QString full = QStringLiteral("[sACN] Universe 11 follows %1 sources").arg(SacnSources::cMaxSources);
        MessageLog log;
        socket->Deliver(a, hostA);
        int packetsOfA = 1;
        quint32 next = 0;
        // Every 400 packets of the flood, 40 ms pass and A sends.
        const auto flood = [&](int packets, int each) {
            for (int i = 0; i < packets; ++i) {
                ++next;
                const QByteArray cid = QByteArray(12, '\x5a') + QByteArray(reinterpret_cast<const char*>(&next), 4);
                const QByteArray packet = E131Codec(cid).buildDmxPacket(quint32(floodPriority) << 24 | 11,
                                                                        QByteArray(3, char(0xee)));
                for (int time = 0; time < each; ++time)
                    socket->Deliver(packet, mPeer);
                if (i % 400 == 0) {
                    in.io.nowMs += 40;
                    socket->Deliver(a, hostA);
                    ++packetsOfA;
                }
            }
        };
        flood(10000, 1);
        QCOMPARE(in.node.Sources().SourceCount(11), 1);
        QCOMPARE(in.node.Sources().Owner(11), cidA);
        QCOMPARE(in.received.size(), packetsOfA);
        for (const QList<QVariant>& signal : qAsConst(in.received))
            QCOMPARE(quint8(signal.at(1).toByteArray().at(0)), quint8(100));
        QCOMPARE(log.Count(full), 0);

        // B starts within the flood, 400 of the flood between two of its
        // packets: its second packet takes the universe, unless the flood
        // took B's place among the newcomers meanwhile (one time in 40);
        // then a later one does.
        in.received.clear();
        int packetsOfB = 0;
        while (packetsOfB < 6 && in.node.Sources().Owner(11) != E131Codec::cidOf(b)) {
            socket->Deliver(b, hostB);
            ++packetsOfB;
            flood(400, 1);
        }
        QCOMPARE(in.node.Sources().Owner(11), E131Codec::cidOf(b));
        QVERIFY(packetsOfB >= 2);
        QList<int> levels;
        for (const QList<QVariant>& signal : qAsConst(in.received))
            levels << quint8(signal.at(1).toByteArray().at(0));
        QCOMPARE(levels.count(200), 1);
        QCOMPARE(levels.last(), 200);
        QCOMPARE(levels.count(100), levels.size() - 1);

        // Sources that each send twice are sources: they fill the bound.
        flood(100, 2);
        QCOMPARE(in.node.Sources().SourceCount(11), SacnSources::cMaxSources);
        QCOMPARE(log.Count(full), 1);

        // The flood's sources and B fall silent while A sends on.
        for (int i = 0; i * 40 <= SacnSources::cLossMs; ++i) {
            in.io.nowMs += 40;
            socket->Deliver(a, hostA);
        }
        QCOMPARE(in.node.Sources().SourceCount(11), 1);
        QCOMPARE(in.node.Sources().Owner(11), cidA);
        flood(100, 2);
        QCOMPARE(in.node.Sources().SourceCount(11), SacnSources::cMaxSources);
        QCOMPARE(log.Count(full), 2);
    }

    // The first packet of a universe that nothing sends goes on at once (a
    // source that sends now and then works on a quiet network); once a
    // source that sent one packet came within the data-loss time, a new
    // source waits for its second packet even in an empty universe.
    void SacnFirstPacketOfAQuietUniverse()
    {
        SacnInput in;
        FakeDatagramSocket* socket = in.io.LastSocket();
        const QByteArray a = GoldenPacket::Read(QStringLiteral("e131-11-source-a-p100.bin"));
        const QByteArray c = GoldenPacket::Read(QStringLiteral("e131-11-source-c-p100.bin"));
        const QByteArray aEnds = GoldenPacket::Read(QStringLiteral("e131-11-source-a-terminated.bin"));
        QVERIFY(!a.isEmpty() && !c.isEmpty() && !aEnds.isEmpty());
        const QHostAddress hostA(QStringLiteral("2.0.0.7"));
        const QHostAddress hostC(QStringLiteral("2.0.0.9"));
        socket->Deliver(a, hostA);
        QCOMPARE(in.received.size(), 1);
        in.io.nowMs += 20;
        socket->Deliver(c, hostC);  // one packet beside A: only known
        socket->Deliver(aEnds, hostA);
        QCOMPARE(in.node.Sources().SourceCount(11), 0);
        in.io.nowMs += 20;
        socket->Deliver(a, hostA);  // a newcomer came 20 ms ago: A waits
        QCOMPARE(in.received.size(), 1);
        in.io.nowMs += 40;
        socket->Deliver(a, hostA);
        QCOMPARE(in.received.size(), 2);
        QCOMPARE(in.node.Sources().Owner(11), E131Codec::cidOf(a));
    }

    // A priority above 200 is outside E1.31's range: such a packet never
    // takes the universe from a source at 200, nor a universe nobody sends.
    void SacnPriorityAbove200IsDropped()
    {
        SacnInput in;
        FakeDatagramSocket* socket = in.io.LastSocket();
        const QByteArray b = GoldenPacket::Read(QStringLiteral("e131-11-source-b-p200.bin"));
        QByteArray above = GoldenPacket::Read(QStringLiteral("e131-11-source-a-p100.bin"));
        QVERIFY(!b.isEmpty() && !above.isEmpty());
        above[E131Codec::ePriority] = char(201);
        QVERIFY(E131Codec::isValidPacket(above));
        const QHostAddress hostA(QStringLiteral("2.0.0.7"));
        const QHostAddress hostB(QStringLiteral("2.0.0.8"));

        socket->Deliver(above, hostA);
        QVERIFY(in.received.isEmpty());
        QVERIFY(in.node.Sources().Owner(11).isEmpty());
        socket->Deliver(b, hostB);
        in.io.nowMs += 20;
        socket->Deliver(above, hostA);
        in.io.nowMs += 20;
        socket->Deliver(b, hostB);
        QCOMPARE(in.received.size(), 2);
        for (const QList<QVariant>& signal : qAsConst(in.received))
            QCOMPARE(signal.at(2).value<uchar>(), uchar(200));
        QCOMPARE(in.node.Sources().Owner(11), E131Codec::cidOf(b));
        QCOMPARE(in.node.Sources().SourceCount(11), 1);
    }

    // The same two senders on real sockets, in the test's own network
    // namespace: the console's node on eth0 (2.0.0.1) joins universe 11's
    // group, the senders multicast from 2.0.0.2 on the same interface, and
    // only B's levels come through until B ends its stream.
    void SacnTwoSendersOnRealSockets()
    {
        if (!TestNetwork::IsPrivateNamespace())
            QSKIP("needs the suite's own network namespace (tools/run-tests.sh)");
        TestNetwork network;
        QVERIFY(network.AddInterface(QStringLiteral("eth0"), QStringLiteral("2.0.0.1/8")));
        QVERIFY(network.SetAddress(QStringLiteral("eth0"), QStringLiteral("2.0.0.2/8")));
        StreamAcnController node(QStringLiteral("2.0.0.1"), GoldenPacket::TestCid(), StreamIo::System(), nullptr,
                                 QStringLiteral("eth0"));
        QSignalSpy received(&node, &StreamAcnController::dmxDataRx);
        QSignalSpy left(&node, &StreamAcnController::sourcesLeft);
        node.joinInputUniverse(11);
        const QNetworkInterface eth0 = QNetworkInterface::interfaceFromName(QStringLiteral("eth0"));
        QVERIFY(eth0.isValid());
        QUdpSocket senderA;
        QUdpSocket senderB;
        for (QUdpSocket* sender : {&senderA, &senderB}) {
            QVERIFY(sender->bind(QHostAddress(QStringLiteral("2.0.0.2")), 0));
            sender->setMulticastInterface(eth0);
        }
        const QHostAddress group = E131Codec::multicastGroup(11);
        // Each packet is awaited before the next goes: the node counts
        // every valid packet of a joined universe.
        const auto send = [&](QUdpSocket& sender, const char* golden) {
            const quint64 before = node.packetsReceived();
            const QByteArray packet = GoldenPacket::Read(QLatin1String(golden));
            if (sender.writeDatagram(packet, group, E131Codec::cPort) != packet.size())
                return false;
            return QTest::qWaitFor([&] { return node.packetsReceived() > before; }, TestWaits::cHangMs);
        };
        QVERIFY(send(senderA, "e131-11-source-a-p100.bin"));
        QVERIFY(send(senderB, "e131-11-source-b-p200.bin"));
        for (int i = 0; i < 5; ++i) {
            QVERIFY(send(senderA, "e131-11-source-a-p100.bin"));
            QVERIFY(send(senderB, "e131-11-source-b-p200.bin"));
        }
        QList<int> levels;
        for (const QList<QVariant>& signal : qAsConst(received))
            levels << quint8(signal.at(1).toByteArray().at(0));
        // B's first packet makes it known; its second takes the universe.
        QCOMPARE(levels, (QList<int>{100, 100, 200, 200, 200, 200, 200}));
        received.clear();
        QVERIFY(send(senderB, "e131-11-source-b-terminated.bin"));
        QVERIFY(send(senderA, "e131-11-source-a-p100.bin"));
        QCOMPARE(received.size(), 1);
        QCOMPARE(quint8(received.at(0).at(1).toByteArray().at(0)), quint8(100));
        QVERIFY(send(senderA, "e131-11-source-a-terminated.bin"));
        QCOMPARE(left.size(), 1);
    }

    void ArtNetPluginLines()
    {
        FakeStreamIo io;
        ArtNetPlugin plugin(&io);
        QCOMPARE(plugin.openOutput(QHostAddress(QStringLiteral("10.9.9.9"))), -1);
        QCOMPARE(plugin.openOutput(QHostAddress(QStringLiteral("127.0.0.1"))), -1);
        QCOMPARE(plugin.openInput(QHostAddress()), -1);
        QVERIFY(plugin.lines().isEmpty());

        QCOMPARE(plugin.openOutput(mEth0), 0);
        QCOMPARE(plugin.openInput(mEth0), 0);
        QCOMPARE(io.LiveSockets().size(), 3);  // one controller: its socket and its two reply sockets
        ArtNetController* controller = plugin.controller(0);
        QVERIFY(controller->isPolling());
        plugin.addInputUniverse(0, 0x0105);

        QSignalSpy received(&plugin, &ArtNetPlugin::dmxDataRx);
        plugin.closeOutput(0);
        QCOMPARE(plugin.controller(0), controller);
        QVERIFY(controller->isPolling());  // until the controller goes
        io.LastSocket()->Deliver(ArtNetCodec().buildDmx(0x0105, QByteArray(2, 'x')), mPeer);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][0].value<quint16>(), quint16(0x0105));
        plugin.closeInput(0);
        QVERIFY(plugin.controller(0) == nullptr);
        QVERIFY(io.LiveSockets().isEmpty());

        // Writes to a line without a controller, or beyond the list, are dropped.
        plugin.writeUniverse(0, 0, QByteArray(1, 'x'));
        plugin.writeUniverse(0, 7, QByteArray(1, 'x'));
        plugin.addInputUniverse(0, 1);

        // An address change: a new line; the old one stays without controller.
        QCOMPARE(plugin.openOutput(QHostAddress(QStringLiteral("192.168.1.20"))), 1);
        QCOMPARE(plugin.lines().size(), 2);
        QVERIFY(plugin.controller(0) == nullptr);
        plugin.writeUniverse(3, 1, QByteArray(1, 'x'));
        QCOMPARE(io.LastSocket()->sent.size(), 2);  // the poll and the universe
        QCOMPARE(io.LastSocket()->sent.last().to.toString(), QStringLiteral("192.168.1.255"));
        QCOMPARE(plugin.openOutput(mEth0), 0);  // the old line again, with a new controller
        QVERIFY(plugin.controller(0) != nullptr);
        QCOMPARE(plugin.outputs(), (QStringList{QStringLiteral("0: 2.0.0.1"), QStringLiteral("1: 192.168.1.20")}));
    }

    void SacnPluginLines()
    {
        FakeStreamIo io;
        sAcnPlugin plugin(&io, &GoldenPacket::TestCid);
        QCOMPARE(plugin.openInput(QHostAddress(QStringLiteral("127.0.0.1"))), -1);
        QCOMPARE(plugin.openOutput(mEth0), 0);
        QCOMPARE(plugin.openInput(mEth0), 0);
        QCOMPARE(io.LiveSockets().size(), 1);
        plugin.addInputUniverse(0, 12);
        // The group is joined on the line's own interface: a fixed-address
        // lighting network often has no route that would pick it.
        QCOMPARE(io.LastSocket()->joinedOn, QStringList{QStringLiteral("239.255.0.12%eth0")});
        QSignalSpy received(&plugin, &sAcnPlugin::dmxDataRx);
        plugin.writeUniverse(0x0A000003, 0, QByteArray(2, 'x'));
        QCOMPARE(io.LastSocket()->sent.size(), 1);
        QCOMPARE(quint8(io.LastSocket()->sent[0].data[108]), quint8(10));
        QCOMPARE(io.LastSocket()->sent[0].to.toString(), QStringLiteral("239.255.0.3"));

        plugin.closeOutput(0);
        io.LastSocket()->Deliver(SacnPacket(12, QByteArray(2, 'y'), 90), mPeer);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][2].value<uchar>(), uchar(90));
        plugin.closeInput(0);
        QVERIFY(io.LiveSockets().isEmpty());
        plugin.writeUniverse(0x64000001, 0, QByteArray(2, 'x'));
        QCOMPARE(plugin.inputs(), QStringList{QStringLiteral("2.0.0.1")});
        plugin.deinit();
        QVERIFY(plugin.lines().isEmpty());
    }
};

TESSRA_TEST_MAIN(StreamNodesTest)
#include "tst_streamnodes.moc"
