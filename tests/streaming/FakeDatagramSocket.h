#pragma once

#include "DatagramSocket.h"

#include <QList>
#include <QPair>
#include <QStringList>

// A socket that records what is sent and reads what the test delivers.
class FakeDatagramSocket : public DatagramSocket
{
    Q_OBJECT

public:
    struct Sent
    {
        QByteArray data;
        QHostAddress to;
        quint16 port;
    };

    using DatagramSocket::DatagramSocket;

    bool Bind(const QHostAddress& address, quint16 port) override
    {
        boundAddress = address;
        boundPort = port;
        bound = bindSucceeds;
        return bound;
    }
    bool IsBound() const override { return bound; }
    QAbstractSocket::SocketState State() const override
    {
        return bound ? QAbstractSocket::BoundState : QAbstractSocket::UnconnectedState;
    }
    qint64 WriteDatagram(const QByteArray& data, const QHostAddress& to, quint16 port) override
    {
        // As a real socket: one bound to IPv4 sends to IPv4 addresses only
        // (an IPv4-mapped IPv6 address included).
        if (failNextWrite) {
            // As a Qt socket whose send failed (no route): it reports the
            // error while still bound, and keeps it.
            failNextWrite = false;
            keptError = true;
            emit errorOccurred(QAbstractSocket::NetworkError);
            return -1;
        }
        if (failWrites || (boundAddress == QHostAddress(QHostAddress::AnyIPv4) &&
                           to.protocol() != QAbstractSocket::IPv4Protocol))
            return -1;
        sent.append({data, to, port});
        return data.size();
    }
    bool HasPendingDatagrams() const override { return !incoming.isEmpty(); }
    // A Qt socket that kept an error from a send takes a wait's time-out for
    // that error: it reports it again and closes itself.
    bool WaitForReadyRead(int msecs) override
    {
        Q_UNUSED(msecs)
        if (keptError && incoming.isEmpty()) {
            emit errorOccurred(QAbstractSocket::NetworkError);
            bound = false;
            return false;
        }
        return HasPendingDatagrams();
    }
    QByteArray ReadDatagram(QHostAddress* sender) override
    {
        const auto next = incoming.takeFirst();
        if (sender)
            *sender = next.second;
        return next.first;
    }
    bool JoinMulticastGroup(const QHostAddress& group) override
    {
        joined << group.toString();
        return joinSucceeds;
    }
    bool LeaveMulticastGroup(const QHostAddress& group) override
    {
        joined.removeAll(group.toString());
        return true;
    }
    bool JoinMulticastGroupOn(const QHostAddress& group, const QString& interfaceName) override
    {
        joinedOn << group.toString() + QLatin1Char('%') + interfaceName;
        return JoinMulticastGroup(group);
    }
    bool LeaveMulticastGroupOn(const QHostAddress& group, const QString& interfaceName) override
    {
        joinedOn.removeAll(group.toString() + QLatin1Char('%') + interfaceName);
        return LeaveMulticastGroup(group);
    }
    bool DropFrom(const QHostAddress& sender, int offset, quint16 word) override
    {
        dropped = {sender, offset, word};
        return true;
    }
    void SetMulticastInterface(const QHostAddress& interfaceAddress) override { multicastInterface = interfaceAddress; }
    QAbstractSocket::SocketError Error() const override { return QAbstractSocket::NetworkError; }
    QString ErrorString() const override { return QStringLiteral("fake failure"); }

    // Queues a datagram and tells the node, as a real socket would.
    void Deliver(const QByteArray& data, const QHostAddress& from)
    {
        incoming.append(qMakePair(data, from));
        emit readyRead();
    }

    bool bindSucceeds = true;
    bool joinSucceeds = true;
    bool failWrites = false;
    // The next write fails once, and the socket keeps that error.
    bool failNextWrite = false;
    bool keptError = false;
    bool bound = false;
    QHostAddress boundAddress;
    quint16 boundPort = 0;
    QHostAddress multicastInterface;
    // What the node asked the system to drop: sender, offset, word.
    struct Dropped
    {
        QHostAddress sender;
        int offset = -1;
        quint16 word = 0;
    } dropped;
    QStringList joined;
    // The joins that named an interface: "group%interface".
    QStringList joinedOn;
    QList<Sent> sent;
    QList<QPair<QByteArray, QHostAddress>> incoming;
};
