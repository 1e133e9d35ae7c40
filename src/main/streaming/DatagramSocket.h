#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QObject>

// One datagram of a batch sent in one go.
struct T_OutDatagram
{
    QByteArray data;
    QHostAddress to;
};

// One datagram of a batch read in one go.
struct T_InDatagram
{
    QByteArray data;
    QHostAddress from;
};

// The UDP socket a protocol node talks through. The console uses a real
// QUdpSocket (SystemStreamIo); tests hand the nodes a fake one.
class DatagramSocket : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Binds with the share-address and reuse-address hints.
    virtual bool Bind(const QHostAddress& address, quint16 port) = 0;
    virtual bool IsBound() const = 0;
    virtual QAbstractSocket::SocketState State() const = 0;
    // Bytes written, or -1.
    virtual qint64 WriteDatagram(const QByteArray& data, const QHostAddress& to, quint16 port) = 0;
    // Sends each datagram to port, in order, in as few system calls as the
    // socket can; returns how many went out whole. Unless overridden, one
    // WriteDatagram each.
    virtual int WriteDatagrams(const T_OutDatagram* datagrams, int count, quint16 port)
    {
        int sent = 0;
        for (int i = 0; i < count; ++i) {
            if (WriteDatagram(datagrams[i].data, datagrams[i].to, port) == datagrams[i].data.size())
                ++sent;
        }
        return sent;
    }
    virtual bool HasPendingDatagrams() const = 0;
    // The next datagram whole; sender may be null.
    virtual QByteArray ReadDatagram(QHostAddress* sender) = 0;
    // Without an interface: the system chooses.
    virtual bool JoinMulticastGroup(const QHostAddress& group) = 0;
    virtual bool LeaveMulticastGroup(const QHostAddress& group) = 0;
    // Joins on (leaves from) the one interface of that name.
    virtual bool JoinMulticastGroupOn(const QHostAddress& group, const QString& interfaceName)
    {
        Q_UNUSED(interfaceName)
        return JoinMulticastGroup(group);
    }
    virtual bool LeaveMulticastGroupOn(const QHostAddress& group, const QString& interfaceName)
    {
        Q_UNUSED(interfaceName)
        return LeaveMulticastGroup(group);
    }
    // Reads up to max waiting datagrams into out, in order, in as few system
    // calls as the socket can; returns how many (0 when none waits). A
    // datagram longer than cMaxBatchDatagram may come cut to that length.
    // Unless overridden, one ReadDatagram each.
    static constexpr int cMaxBatchDatagram = 2048;
    virtual int ReadDatagrams(T_InDatagram* out, int max)
    {
        int count = 0;
        while (count < max && HasPendingDatagrams()) {
            out[count].data = ReadDatagram(&out[count].from);
            ++count;
        }
        return count;
    }
    // Asks the system to queue up to bytes of received datagrams; false,
    // and the system's default kept, where it cannot.
    virtual bool SetReceiveBuffer(int bytes)
    {
        Q_UNUSED(bytes)
        return false;
    }
    // Blocks up to msecs for a datagram; true when one is pending.
    virtual bool WaitForReadyRead(int msecs)
    {
        Q_UNUSED(msecs)
        return HasPendingDatagrams();
    }
    // Has the system drop, before they are queued, the datagrams from the
    // IPv4 address sender whose payload holds word (big-endian) at offset;
    // false, and nothing dropped, where it cannot.
    virtual bool DropFrom(const QHostAddress& sender, int offset, quint16 word)
    {
        Q_UNUSED(sender)
        Q_UNUSED(offset)
        Q_UNUSED(word)
        return false;
    }
    // Outgoing multicast leaves through the interface holding this address.
    virtual void SetMulticastInterface(const QHostAddress& interfaceAddress) = 0;
    virtual QAbstractSocket::SocketError Error() const = 0;
    virtual QString ErrorString() const = 0;

signals:
    void readyRead();
    void errorOccurred(QAbstractSocket::SocketError error);
};
