#include "ArtNetController.h"

#include "DatagramSocket.h"
#include "IntervalTimer.h"
#include "LogMsg.h"
#include "StreamIo.h"
#include "UniverseOut.h"

#include <QDebug>
#include <QMutexLocker>
#include <QVarLengthArray>

namespace
{
// Keeps each kind of socket complaint to one line until a socket binds again.
std::atomic<bool> sErrorReported{false};

bool ReportOnce()
{
    return !sErrorReported.exchange(true);
}

// A sender given as an IPv4-mapped IPv6 address counts as its IPv4 address:
// the IPv4 reply socket can send only to the plain one.
QHostAddress PlainAddress(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

QString AddressKey(const QHostAddress& address)
{
    return PlainAddress(address).toString();
}
}  // namespace

ArtNetController::ArtNetController(const NetAddressEntry& entry, StreamIo* io, QObject* parent,
                                   UniverseSequences* sequences)
    : QObject(parent)
    , mLineAddress(entry.address)
    , mIo(io)
    , mReplySocket(io->CreateSocket(this))
    , mKnownReplySocket(io->CreateSocket(this))
    , mSocket(io->CreateSocket(this))
    , mCodec(sequences)
{
    // Sends only, from a port of the system's choosing: nothing arrives on
    // them that the node's own socket would miss.
    if (!mReplySocket->Bind(QHostAddress::AnyIPv4, 0) || !mKnownReplySocket->Bind(QHostAddress::AnyIPv4, 0))
        qDebug() << "[ArtNet] Error: Unable to bind the reply socket.";

    if (mLineAddress.isLoopback()) {
        mBroadcastAddress = mLineAddress;
        mMacText = QStringLiteral("11:22:33:44:55:66");
    } else {
        mBroadcastAddress = QHostAddress(mLineAddress.toIPv4Address() | ~entry.netmask.toIPv4Address());
        mMacText = entry.macText;
    }

    // IPv4 only: on a dual-stack socket every broadcast would take the
    // system's IPv6 path to a mapped address.
    if (!mSocket->Bind(QHostAddress::AnyIPv4, ArtNetCodec::cPort))
        qDebug() << "[ArtNet] Error: Unable to bind to UDP socket.";
    if (!mSocket->IsBound()) {
        qDebug() << "[ArtNet] Unable to bind" << mSocket->State();
        return;
    }
    sErrorReported = false;
    // The console's own ArtDmx broadcasts come back to this socket on every
    // tick; the system drops them (the node would only throw them away).
    // Its own polls and replies still arrive: it is a node of its own list.
    // The OpCode is little-endian on the wire, the filter's word big-endian.
    const quint16 dmxWord = quint16((ArtNetCodec::eOpDmx & 0xFF) << 8 | ArtNetCodec::eOpDmx >> 8);
    mSocket->DropFrom(mLineAddress, ArtNetCodec::cOpCodeOffset, dmxWord);
    connect(mSocket, &DatagramSocket::errorOccurred, this, &ArtNetController::OnError);
    connect(mSocket, &DatagramSocket::readyRead, this, &ArtNetController::processPendingPackets);
    qDebug() << "[ArtNetController] IP Address:" << mLineAddress.toString()
             << " Broadcast address:" << mBroadcastAddress.toString() << "(MAC:" << mMacText << ")";
}

ArtNetController::~ArtNetController()
{
    clearUniverses();
    delete mSocket;
    delete mKnownReplySocket;
    delete mReplySocket;
}

void ArtNetController::sendDmx(quint16 universe, const QByteArray& data)
{
    const T_UniverseOut one{universe, data};
    sendDmx(&one, 1);
}

void ArtNetController::sendDmx(const T_UniverseOut* universes, int count)
{
    QVarLengthArray<T_OutDatagram, 4> datagrams;
    // A tick sends every universe of the output at once: the replies
    // announce these, not those of an earlier show.
    mSentUniverses.clear();
    for (int i = 0; i < count; ++i) {
        const quint16 universe = quint16(universes[i].universe);
        const QByteArray& data = universes[i].data;
        // A whole universe goes out as it is; anything else is cut or padded
        // to one.
        QByteArray payload = data;
        if (payload.size() != cDmxSlots) {
            payload = QByteArray(cDmxSlots, '\0');
            payload.replace(0, qMin(data.size(), cDmxSlots), data.constData(), qMin(data.size(), cDmxSlots));
        }
        if (!mSentUniverses.contains(universe) && mSentUniverses.size() < cMaxSentUniverses)
            mSentUniverses.append(universe);
        datagrams.append({mCodec.buildDmx(universe, payload), mBroadcastAddress});
    }
    const int sent = mSocket->WriteDatagrams(datagrams.constData(), datagrams.size(), ArtNetCodec::cPort);
    mPacketsSent += quint64(sent);
    if (sent < datagrams.size() && ReportOnce()) {
        qWarning() << "[ArtNet] sendDmx failed";
        qWarning() << "         Errno: " << mSocket->Error();
        qWarning() << "         Errmgs: " << mSocket->ErrorString();
    }
}

void ArtNetController::startPolling()
{
    if (mPollTimer)
        return;
    slotSendPoll();
    mPollTimer = mIo->CreateTimer(this);
    connect(mPollTimer, &IntervalTimer::timeout, this, &ArtNetController::slotSendPoll);
    mPollTimer->Start(cPollIntervalMs);
}

void ArtNetController::stopPolling()
{
    if (!mPollTimer)
        return;
    mPollTimer->Stop();
    mPollTimer->disconnect();
    delete mPollTimer;
    mPollTimer = nullptr;
}

void ArtNetController::slotSendPoll()
{
    ++mPolls;
    AgeNodes();
    const QByteArray packet = mCodec.buildPoll();
    if (mSocket->WriteDatagram(packet, mBroadcastAddress, ArtNetCodec::cPort) == packet.size()) {
        ++mPacketsSent;
    } else if (ReportOnce()) {
        qWarning() << "[ArtNet] Unable to send Poll packet: errno=" << mSocket->Error() << "("
                   << mSocket->ErrorString() << ")";
    }
}

void ArtNetController::addUniverse(quint16 universe)
{
    QMutexLocker lock(&mUniverseMutex);
    if (!mInputUniverses.contains(universe))
        mInputUniverses.append(universe);
}

void ArtNetController::clearUniverses()
{
    QMutexLocker lock(&mUniverseMutex);
    mInputUniverses.clear();
}

bool ArtNetController::isBound() const
{
    return mSocket->IsBound();
}

QPair<QString, QString> ArtNetController::node(const QHostAddress& address) const
{
    const T_Node node = mNodes.value(AddressKey(address));
    return qMakePair(node.shortName, node.longName);
}

void ArtNetController::AgeNodes()
{
    for (auto it = mNodes.begin(); it != mNodes.end();) {
        if (mPolls - it->lastPoll > quint64(cNodeAgePolls))
            it = mNodes.erase(it);
        else
            ++it;
    }
}

void ArtNetController::StoreNode(const QString& key, const QString& shortName, const QString& longName)
{
    if (!mNodes.contains(key) && mNodes.size() >= cMaxNodes) {
        auto oldest = mNodes.begin();
        for (auto it = mNodes.begin(); it != mNodes.end(); ++it) {
            if (it->lastPoll < oldest->lastPoll)
                oldest = it;
        }
        mNodes.erase(oldest);
    }
    mNodes.insert(key, T_Node{shortName, longName, mPolls});
}

void ArtNetController::ReplyToPoll(const QHostAddress& sender)
{
    if (!mReplyWindow) {
        mReplyWindow = mIo->CreateTimer(this);
        connect(mReplyWindow, &IntervalTimer::timeout, this, [this] {
            mRepliesThisWindow.clear();
            mPollsLastWindow = mPollsThisWindow;
            mPollsThisWindow = 0;
            mReplyWindow->Stop();
        });
    }
    if (!mReplyWindow->IsActive())
        mReplyWindow->Start(cReplyWindowMs);
    ++mPollsThisWindow;
    // Quiet: this window and the one before held few polls, so the first
    // polls of a flood do not count as quiet.
    const bool quiet = mPollsThisWindow <= cQuietPolls && mPollsLastWindow <= cQuietPolls;

    // A flood of polls, from one sender or from many, is answered only in
    // part: what the node sends never waits for it. A controller that
    // polled while the network was quiet is answered through a socket of
    // its own, which no reply to an address that never answers can fill.
    const QString key = AddressKey(sender);
    const bool known = mKnownPollers.contains(key);
    auto replied = mRepliesThisWindow.find(key);
    if (replied == mRepliesThisWindow.end()) {
        if (!quiet && !known && mRepliesThisWindow.size() >= cMaxRepliedSenders)
            return;
        replied = mRepliesThisWindow.insert(key, 0);
    }
    if (!quiet && replied.value() >= (known ? cRepliesPerKnownPoller : cRepliesPerSender))
        return;
    ++replied.value();

    QList<quint16> received;
    {
        QMutexLocker lock(&mUniverseMutex);
        received = mInputUniverses;
    }
    const QList<QByteArray> replies =
        mCodec.buildPollReplies(mLineAddress.toString(), mMacText, mSentUniverses, received);
    DatagramSocket* socket = known ? mKnownReplySocket : mReplySocket;
    bool answered = true;
    for (const QByteArray& reply : replies) {
        // A reply that cannot go at once is dropped, never waited for.
        if (socket->WriteDatagram(reply, PlainAddress(sender), ArtNetCodec::cPort) == reply.size())
            ++mPacketsSent;
        else
            answered = false;
    }
    if (answered && quiet && !known && mKnownPollers.size() < cMaxKnownPollers)
        mKnownPollers.insert(key);
}

void ArtNetController::processPendingPackets()
{
    while (mSocket->HasPendingDatagrams()) {
        QHostAddress sender;
        const QByteArray datagram = mSocket->ReadDatagram(&sender);
        HandleDatagram(datagram, sender);
    }
}

void ArtNetController::HandleDatagram(const QByteArray& datagram, const QHostAddress& sender)
{
    // Whatever a datagram makes the node say goes to the log within the
    // budget of lines that other hosts may cause, never past it.
    PeerLogScope peer;
    quint16 opCode = 0;
    if (!ArtNetCodec::checkHeader(datagram, &opCode)) {
        LogMsg(QStringLiteral("[ArtNet] Malformed packet received"));
        return;
    }
    switch (opCode) {
    case ArtNetCodec::eOpPoll:
        ReplyToPoll(sender);
        ++mPacketsReceived;
        break;
    case ArtNetCodec::eOpPollReply: {
        QString shortName;
        QString longName;
        if (!ArtNetCodec::parsePollReply(datagram, &shortName, &longName)) {
            LogMsg(QStringLiteral("[ArtNet] Bad ArtPollReply received"));
            return;
        }
        StoreNode(AddressKey(sender), shortName, longName);
        ++mPacketsReceived;
        break;
    }
    case ArtNetCodec::eOpDmx: {
        // The console's own broadcasts come back on every tick: without an
        // input universe nothing is parsed.
        {
            QMutexLocker lock(&mUniverseMutex);
            if (mInputUniverses.isEmpty())
                break;
        }
        quint16 universe = 0;
        QByteArray data;
        if (!ArtNetCodec::parseDmx(datagram, &universe, &data)) {
            LogMsg(QStringLiteral("[ArtNet] Bad DMX packet received"));
            return;
        }
        bool listening = false;
        {
            QMutexLocker lock(&mUniverseMutex);
            listening = mInputUniverses.contains(universe);
        }
        if (listening && AddressKey(sender) != AddressKey(mLineAddress))
            emit dmxDataRx(universe, data);
        break;
    }
    default:
        LogMsg(QStringLiteral("[ArtNet] opCode not supported yet (%1)").arg(opCode));
        break;
    }
}

void ArtNetController::OnError(QAbstractSocket::SocketError error)
{
    Q_UNUSED(error)
    if (ReportOnce())
        qDebug() << "[ArtNet] Socket error: " << mSocket->ErrorString();
}

bool IsPartialText(const QString& text)
{
    return text == QLatin1String("Partial");
}
