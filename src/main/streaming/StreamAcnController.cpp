#include "StreamAcnController.h"

#include "DatagramSocket.h"
#include "LogMsg.h"
#include "StreamIo.h"
#include "UniverseOut.h"

#include <QDebug>
#include <QVarLengthArray>

#include <atomic>

namespace
{
// The first socket or send error after a controller bound is written; later
// ones are not.
std::atomic<bool> sErrorReported{false};

bool ReportOnce()
{
    return !sErrorReported.exchange(true);
}

bool SameHost(const QHostAddress& a, const QHostAddress& b)
{
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}
}  // namespace

StreamAcnController::StreamAcnController(const QString& interfaceAddress, const QByteArray& cid, StreamIo* io,
                                         QObject* parent, const QString& interfaceName, UniverseSequences* sequences)
    : QObject(parent)
    , mAddress(interfaceAddress)
    , mInterfaceName(interfaceName)
    , mSocket(io->CreateSocket(this))
    , mCodec(cid, sequences)
    , mIo(io)
{
    if (!mSocket->Bind(QHostAddress::AnyIPv4, E131Codec::cPort))
        qDebug() << "[sACN] Error: Unable to bind to UDP socket.";
    if (!mSocket->IsBound()) {
        qDebug() << "[sACN] Unable to bind" << mSocket->State();
        return;
    }
    mSocket->SetMulticastInterface(mAddress);
    sErrorReported = false;
    connect(mSocket, &DatagramSocket::errorOccurred, this, &StreamAcnController::OnError);
}

StreamAcnController::~StreamAcnController()
{
    leaveInputUniverses();
    delete mSocket;
}

void StreamAcnController::sendDmx(quint32 universeWord, const QByteArray& data)
{
    const T_UniverseOut one{universeWord, data};
    sendDmx(&one, 1);
}

void StreamAcnController::sendDmx(const T_UniverseOut* universes, int count)
{
    QVarLengthArray<T_OutDatagram, 4> datagrams;
    for (int i = 0; i < count; ++i) {
        const quint32 universeWord = universes[i].universe;
        datagrams.append({mCodec.buildDmxPacket(universeWord, universes[i].data), GroupOf(quint16(universeWord & 0xFFFF))});
    }
    const int sent = mSocket->WriteDatagrams(datagrams.constData(), datagrams.size(), E131Codec::cPort);
    mPacketsSent += quint64(sent);
    if (sent < datagrams.size() && ReportOnce())
        qDebug() << "[sACN] Error (sendDmx):" << mSocket->Error() << mSocket->ErrorString();
}

const QHostAddress& StreamAcnController::GroupOf(quint16 universe)
{
    auto found = mGroups.constFind(universe);
    if (found == mGroups.constEnd())
        found = mGroups.insert(universe, E131Codec::multicastGroup(universe));
    return found.value();
}

void StreamAcnController::joinInputUniverse(quint16 universe)
{
    if (quint16(universe - 1) > cMaxUniverse - 1)
        return;
    if (mInputUniverses.contains(universe))
        return;
    mInputUniverses.append(universe);
    if (mInputUniverses.size() == 1) {
        // Room for a burst while the engine thread ticks; where the system
        // grants less, its own bound holds.
        if (!mSocket->SetReceiveBuffer(cReceiveBufferBytes))
            qDebug() << "[sACN] Rx: receive buffer below" << cReceiveBufferBytes << "bytes";
        connect(mSocket, &DatagramSocket::readyRead, this, &StreamAcnController::processPendingPackets,
                Qt::UniqueConnection);
    }
    const QHostAddress group = E131Codec::multicastGroup(universe);
    const bool joined = mInterfaceName.isEmpty() ? mSocket->JoinMulticastGroup(group)
                                                 : mSocket->JoinMulticastGroupOn(group, mInterfaceName);
    if (!joined)
        qDebug() << "[sACN] Rx: Unable to join multicast group.";
    else
        qDebug() << "[sACN] Listening to universe" << universe << "on" << group.toString();
}

void StreamAcnController::leaveInputUniverses()
{
    for (quint16 universe : qAsConst(mInputUniverses)) {
        const QHostAddress group = E131Codec::multicastGroup(universe);
        if (mInterfaceName.isEmpty())
            mSocket->LeaveMulticastGroup(group);
        else
            mSocket->LeaveMulticastGroupOn(group, mInterfaceName);
    }
    mInputUniverses.clear();
    mSources.Clear();
    disconnect(mSocket, &DatagramSocket::readyRead, this, &StreamAcnController::processPendingPackets);
}

void StreamAcnController::processPendingPackets()
{
    // Everything that waits, in batches, so that a flood does not outrun
    // the reading; past cMaxReadPerWake the engine tick (same thread) goes
    // first and the rest is read on the event loop's next pass.
    if (mBatch.empty())
        mBatch.resize(cReadBatch);
    int left = cMaxReadPerWake;
    while (left > 0) {
        const int wanted = qMin(left, cReadBatch);
        const int got = mSocket->ReadDatagrams(mBatch.data(), wanted);
        for (int i = 0; i < got; ++i)
            HandleDatagram(mBatch[size_t(i)].data, mBatch[size_t(i)].from);
        left -= got;
        if (got < wanted)
            break;
    }
}

void StreamAcnController::HandleDatagram(const QByteArray& datagram, const QHostAddress& sender)
{
    if (SameHost(sender, mAddress))
        return;  // our own packets, back through the group
    if (!E131Codec::isValidPacket(datagram))
        return;
    const quint16 universe = E131Codec::universeOf(datagram);
    if (!mInputUniverses.contains(universe))
        return;
    ++mPacketsReceived;
    if (!E131Codec::isDmxPacket(datagram))
        return;
    // A packet that claims slots it does not carry is refused before the
    // sources see it: it must neither make its sender a source nor end,
    // take or keep a universe, whatever its CID, priority or options say.
    if (!E131Codec::readDmxData(datagram, nullptr, nullptr))
        return;
    const quint8 priority = E131Codec::priorityOf(datagram);
    const SacnSources::E_Verdict verdict = mSources.Take(
        universe, E131Codec::cidOf(datagram), priority, E131Codec::isTerminated(datagram), mIo->MonotonicMs());
    if (verdict == SacnSources::eIgnore)
        return;
    // What a packet makes the console log (a universe full, a stream
    // ended, an override faded in) counts against the budget of lines its
    // host may cause.
    PeerLogScope peer(sender.toString());
    switch (verdict) {
    case SacnSources::eFollow:
        break;
    case SacnSources::eReleased:
        emit sourcesLeft(universe);
        return;
    case SacnSources::eIgnore:
        return;
    case SacnSources::eFull:
        // Once each time the universe fills up.
        LogMsg(QStringLiteral("[sACN] Universe %1 follows %2 sources; further sources are ignored until one stops")
                   .arg(universe)
                   .arg(SacnSources::cMaxSources));
        return;
    }
    QByteArray data;
    if (E131Codec::readDmxData(datagram, &data, nullptr))
        emit dmxDataRx(universe, data, priority);
}

void StreamAcnController::OnError(QAbstractSocket::SocketError error)
{
    Q_UNUSED(error)
    if (ReportOnce())
        qDebug() << "[sACN] Socket error: " << mSocket->ErrorString();
}
