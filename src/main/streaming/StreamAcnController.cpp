#include "StreamAcnController.h"

#include "DatagramSocket.h"
#include "StreamIo.h"

#include <QDebug>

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
                                         QObject* parent, const QString& interfaceName)
    : QObject(parent)
    , mAddress(interfaceAddress)
    , mInterfaceName(interfaceName)
    , mSocket(io->CreateSocket(this))
    , mCodec(cid)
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
    const QHostAddress group = E131Codec::multicastGroup(quint16(universeWord & 0xFFFF));
    const QByteArray packet = mCodec.buildDmxPacket(universeWord, data);
    if (mSocket->WriteDatagram(packet, group, E131Codec::cPort) == packet.size()) {
        ++mPacketsSent;
    } else if (ReportOnce()) {
        qDebug() << "[sACN] Error (sendDmx):" << universeWord << mSocket->Error() << mSocket->ErrorString();
    }
}

void StreamAcnController::joinInputUniverse(quint16 universe)
{
    if (quint16(universe - 1) > cMaxUniverse - 1)
        return;
    if (mInputUniverses.contains(universe))
        return;
    mInputUniverses.append(universe);
    if (mInputUniverses.size() == 1)
        connect(mSocket, &DatagramSocket::readyRead, this, &StreamAcnController::processPendingPackets,
                Qt::UniqueConnection);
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
    disconnect(mSocket, &DatagramSocket::readyRead, this, &StreamAcnController::processPendingPackets);
}

void StreamAcnController::processPendingPackets()
{
    while (mSocket->HasPendingDatagrams()) {
        QHostAddress sender;
        const QByteArray datagram = mSocket->ReadDatagram(&sender);
        HandleDatagram(datagram, sender);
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
    QByteArray data;
    if (E131Codec::readDmxData(datagram, &data, nullptr))
        emit dmxDataRx(universe, data, uchar(datagram[E131Codec::ePriority]));
}

void StreamAcnController::OnError(QAbstractSocket::SocketError error)
{
    Q_UNUSED(error)
    if (ReportOnce())
        qDebug() << "[sACN] Socket error: " << mSocket->ErrorString();
}
