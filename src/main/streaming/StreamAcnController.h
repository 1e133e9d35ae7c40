#pragma once

#include "DatagramSocket.h"
#include "E131Codec.h"
#include "SacnSources.h"

#include <QAbstractSocket>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

#include <vector>

struct T_UniverseOut;
class StreamIo;

// The console's sACN (E1.31) node on one interface address: sends each
// output universe to its multicast group and, for the universes it was asked
// to listen to, joins their groups and hands valid packets on as dmxDataRx:
// of several sources of a universe, only the one that owns it
// (SacnSources), and sourcesLeft when its owner ended its stream and no
// other source sends. Engine thread only.
class StreamAcnController : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 cMaxUniverse = 63998;
    // The input socket's queue: some 40 ms of a flood of 50,000 packets a
    // second, longer than an engine tick keeps the thread from reading.
    static constexpr int cReceiveBufferBytes = 2 * 1024 * 1024;
    // Datagrams read per batch, and at most per wake-up of the socket.
    static constexpr int cReadBatch = 64;
    static constexpr int cMaxReadPerWake = 4096;

    // cid: the console's 16-byte component identifier. interfaceName: the
    // interface that holds the address, on which the input joins its groups
    // (a fixed-address lighting network often has no route for them); ""
    // lets the system choose.
    // sequences: the plugin's, which outlive this node (E131Codec).
    StreamAcnController(const QString& interfaceAddress, const QByteArray& cid, StreamIo* io, QObject* parent,
                        const QString& interfaceName = QString(), UniverseSequences* sequences = nullptr);
    ~StreamAcnController() override;

    // universeWord: priority in bits 24-31, universe in bits 0-15.
    void sendDmx(quint32 universeWord, const QByteArray& data);
    // Every universe of a tick (universe words as above), in one go.
    void sendDmx(const T_UniverseOut* universes, int count);
    void joinInputUniverse(quint16 universe);
    void leaveInputUniverses();
    QList<quint16> inputUniverses() const { return mInputUniverses; }

    // Who owns each input universe.
    const SacnSources& Sources() const { return mSources; }

    quint64 packetsSent() const { return mPacketsSent; }
    quint64 packetsReceived() const { return mPacketsReceived; }
    QString interfaceAddress() const { return mAddress.toString(); }

public slots:
    void processPendingPackets();
    void OnError(QAbstractSocket::SocketError error);

signals:
    void dmxDataRx(uint universe, const QByteArray& data, uchar priority);
    // The universe's last source ended its stream: nothing sends it now.
    void sourcesLeft(uint universe);
    // Declared for the plugin interface; never emitted.
    void valueChanged(uint universe, uint input, uint channel, uchar value);

private:
    void HandleDatagram(const QByteArray& datagram, const QHostAddress& sender);
    // The multicast group of an output universe, made once.
    const QHostAddress& GroupOf(quint16 universe);

    QHostAddress mAddress;
    QString mInterfaceName;
    quint64 mPacketsSent = 0;
    quint64 mPacketsReceived = 0;
    DatagramSocket* mSocket;
    E131Codec mCodec;
    QList<quint16> mInputUniverses;
    SacnSources mSources;
    StreamIo* mIo;
    QHash<quint16, QHostAddress> mGroups;
    // The read batch, kept: its arrays keep their room between wake-ups.
    std::vector<T_InDatagram> mBatch;
};
