/*
 * Gives the streaming code real UDP sockets, timers and the machine's interface list. The one
 * object behind StreamIo::System hands out wrappers, each holding its Qt object as a child and
 * passing that object's signals on. Plain socket calls go straight to QUdpSocket, while batch
 * sends, batch reads, the receive buffer and the packet filter use Linux calls on the same
 * descriptor. Those calls need an open socket: without a descriptor a batch send takes the base
 * class's path, a batch read gives 0, and the other two return false.
 */
#include "SystemStreamIo.h"

#include "DatagramSocket.h"
#include "IntervalTimer.h"

#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

#include <linux/filter.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace
{
// Asks for IsRunning and not merely IsUp, so an interface that is enabled but not operational
// stays out of the address list.
bool IsUsable(const QNetworkInterface& netInterface)
{
    return netInterface.isValid() && (netInterface.flags() & QNetworkInterface::IsRunning);
}

class UdpDatagramSocket : public DatagramSocket
{
    // Offsets in a socket filter count from the UDP header, so payload byte n lies at 8 + n.
    static constexpr quint32 cUdpHeader = 8;
    static constexpr int cIpv4Source = 12;
    // Sizes the arrays WriteDatagrams keeps on its stack; a larger batch goes to the base class.
    static constexpr int cMaxBatch = 8;
    // Bounds one recvmmsg call and its stack arrays, not the whole read: with max 100, Qt reads 1,
    // then the calls ask for 64 and 35.
    static constexpr int cMaxReadBatch = 64;

    // Converts the address the kernel filled in. QHostAddress takes an IPv4 number in host order,
    // hence ntohl, but IPv6 bytes as they stand. Any other family clears the sender, so that a
    // reused entry does not keep the address of an earlier datagram.
    static void SetSender(const sockaddr_storage& from, QHostAddress* sender)
    {
        if (from.ss_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&from);
            sender->setAddress(quint32(ntohl(v4->sin_addr.s_addr)));
        } else if (from.ss_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&from);
            sender->setAddress(v6->sin6_addr.s6_addr);
        } else {
            sender->clear();
        }
    }

public:
    explicit UdpDatagramSocket(QObject* parent)
        : DatagramSocket(parent)
        , mSocket(new QUdpSocket(this))
    {
        connect(mSocket, &QUdpSocket::readyRead, this, &DatagramSocket::readyRead);
        connect(mSocket, &QAbstractSocket::errorOccurred, this, &DatagramSocket::errorOccurred);
    }

    bool Bind(const QHostAddress& address, quint16 port) override
    {
        // ShareAddress lets another socket on this machine bind the same address and port, so that
        // one protocol port can have several listeners.
        return mSocket->bind(address, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    }
    bool IsBound() const override { return mSocket->state() == QAbstractSocket::BoundState; }
    QAbstractSocket::SocketState State() const override { return mSocket->state(); }
    qint64 WriteDatagram(const QByteArray& data, const QHostAddress& to, quint16 port) override
    {
        return mSocket->writeDatagram(data, to, port);
    }
    // One sendmmsg for the whole batch on an open IPv4 socket; what it does
    // not take goes the ordinary way, which leaves the socket's error for
    // the caller's report.
    int WriteDatagrams(const T_OutDatagram* datagrams, int count, quint16 port) override
    {
        const int fd = int(mSocket->socketDescriptor());
        if (fd < 0 || count > cMaxBatch)
            return DatagramSocket::WriteDatagrams(datagrams, count, port);
        sockaddr_in to[cMaxBatch] = {};
        iovec parts[cMaxBatch] = {};
        mmsghdr messages[cMaxBatch] = {};
        for (int i = 0; i < count; ++i) {
            // One address that has no IPv4 form sends the whole batch through the base class.
            // Nothing has gone out by then, as sending starts after this loop, so no datagram is
            // sent twice.
            bool isV4 = false;
            const quint32 address = datagrams[i].to.toIPv4Address(&isV4);
            if (!isV4)
                return DatagramSocket::WriteDatagrams(datagrams, count, port);
            to[i].sin_family = AF_INET;
            to[i].sin_port = htons(port);
            to[i].sin_addr.s_addr = htonl(address);
            // The cast is there because iovec has no const form; sendmmsg only reads the bytes.
            // constData does not detach, so nothing is copied, and the caller's arrays must stay
            // unchanged until the call returns.
            parts[i].iov_base = const_cast<char*>(datagrams[i].data.constData());
            parts[i].iov_len = size_t(datagrams[i].data.size());
            messages[i].msg_hdr.msg_name = &to[i];
            messages[i].msg_hdr.msg_namelen = sizeof(to[i]);
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        int done = 0;
        // The kernel may take fewer messages than offered, so each call goes on from the first one
        // not taken: if 3 of 5 went, the next call offers the last 2. An interrupted call is
        // repeated; any other error, or 0, ends the loop.
        while (done < count) {
            const int got = ::sendmmsg(fd, messages + done, unsigned(count - done), 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        int sent = done;
        // A datagram counts as sent only when its full size was accepted. One that fails does not
        // stop those after it, so the result can be below count without telling which were lost.
        for (int i = done; i < count; ++i) {
            if (WriteDatagram(datagrams[i].data, datagrams[i].to, port) == datagrams[i].data.size())
                ++sent;
        }
        return sent;
    }
    bool HasPendingDatagrams() const override { return mSocket->hasPendingDatagrams(); }
    QByteArray ReadDatagram(QHostAddress* sender) override
    {
        // The pending size is -1 when nothing waits; the clamp turns that into an empty array
        // instead of a negative length.
        QByteArray data(int(qMax<qint64>(mSocket->pendingDatagramSize(), 0)), '\0');
        QHostAddress from;
        const qint64 got = mSocket->readDatagram(data.data(), data.size(), &from);
        // A failed read returns -1 and so gives an empty array, which looks the same as a datagram
        // without payload.
        data.resize(int(qMax<qint64>(got, 0)));
        if (sender)
            *sender = from;
        return data;
    }
    // Qt's own read takes the first datagram: it arms the socket's read
    // notice again, so that what comes after this batch wakes the node. The
    // rest come in recvmmsg calls of up to cMaxReadBatch each, until the
    // socket is empty or max are read.
    int ReadDatagrams(T_InDatagram* out, int max) override
    {
        if (max <= 0 || !mSocket->hasPendingDatagrams())
            return 0;
        out[0].data = ReadDatagram(&out[0].from);
        int count = 1;
        const int fd = int(mSocket->socketDescriptor());
        while (fd >= 0 && count < max) {
            const int want = qMin(max - count, cMaxReadBatch);
            sockaddr_storage from[cMaxReadBatch];
            iovec parts[cMaxReadBatch];
            mmsghdr messages[cMaxReadBatch];
            // Clears just the headers this call uses, so that none passes a stray control pointer
            // or length to the kernel.
            std::memset(messages, 0, sizeof(mmsghdr) * size_t(want));
            for (int i = 0; i < want; ++i) {
                QByteArray& data = out[count + i].data;
                // Kept arrays keep their room: no allocation once warm.
                data.resize(cMaxBatchDatagram);
                // Taken after the resize, which may move the bytes. data() also detaches a shared
                // array, so the kernel writes into bytes that this entry alone holds.
                parts[i].iov_base = data.data();
                parts[i].iov_len = size_t(data.size());
                messages[i].msg_hdr.msg_name = &from[i];
                messages[i].msg_hdr.msg_namelen = sizeof(from[i]);
                messages[i].msg_hdr.msg_iov = &parts[i];
                messages[i].msg_hdr.msg_iovlen = 1;
            }
            // MSG_DONTWAIT makes an empty socket return an error, which ends the loop, where a
            // blocking call could hold the thread. A datagram longer than cMaxBatchDatagram is cut
            // to that size.
            const int got = ::recvmmsg(fd, messages, unsigned(want), MSG_DONTWAIT, nullptr);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            for (int i = 0; i < got; ++i) {
                T_InDatagram& datagram = out[count + i];
                // Shrinks the entry from its full room to the bytes received. Entries past the
                // returned count keep the full size and stale contents, so a caller must go by the
                // count.
                datagram.data.resize(int(messages[i].msg_len));
                SetSender(from[i], &datagram.from);
            }
            count += got;
            // A batch that is not full is taken to mean an empty socket, which saves a call that
            // would find nothing.
            if (got < want)
                break;
        }
        return count;
    }
    // A privileged console (its board's) may pass the system's bound.
    bool SetReceiveBuffer(int bytes) override
    {
        const int fd = int(mSocket->socketDescriptor());
        if (fd < 0 || bytes <= 0)
            return false;
        // The forced option needs the CAP_NET_ADMIN right and ignores the system's limit. The
        // plain one below succeeds even when the kernel cuts the size to that limit, which is why
        // the size is read back.
        if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof(bytes)) == 0)
            return true;
        if (setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)) != 0)
            return false;
        // The system counts its own bookkeeping in, and reports twice what
        // it grants for datagrams.
        int granted = 0;
        socklen_t length = sizeof(granted);
        // Asking for 1000000 under a limit of 212992 reads back 425984; half of that is 212992, so
        // the answer is false although the buffer was set.
        return getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &length) == 0 && granted / 2 >= bytes;
    }
    // A socket filter: it sees the datagram from its UDP header on, and the
    // IPv4 header at SKF_NET_OFF. Datagrams too short to hold the word are
    // kept, for the node to refuse with its own message.
    bool DropFrom(const QHostAddress& sender, int offset, quint16 word) override
    {
        bool isV4 = false;
        const quint32 from = sender.toIPv4Address(&isV4);
        const qintptr fd = mSocket->socketDescriptor();
        // The filter compares a 32-bit IPv4 source, so a sender without an IPv4 form cannot be
        // dropped here.
        if (!isV4 || offset < 0 || fd < 0)
            return false;
        // With offset 8 the word starts at byte 16, and the datagram must be at least 18 bytes
        // long to hold it.
        const quint32 at = cUdpHeader + quint32(offset);
        // Jump counts start at the following instruction: 5, 3 and 1 all land on the last return,
        // so adding or removing a step means counting them again. Loads turn network order into
        // host order, so word and from are compared as plain numbers. Returning 0 drops the
        // datagram; the other value keeps all of it.
        sock_filter code[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_LEN, 0),
            BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, at + 2, 0, 5),  // too short: keep
            BPF_STMT(BPF_LD | BPF_H | BPF_ABS, at),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, word, 0, 3),  // another word: keep
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, quint32(SKF_NET_OFF + cIpv4Source)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, from, 0, 1),  // another sender: keep
            BPF_STMT(BPF_RET | BPF_K, 0),
            BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFF),
        };
        sock_fprog program{};
        program.len = sizeof(code) / sizeof(code[0]);
        program.filter = code;
        // The kernel copies the program, so the local array may go. Attaching again replaces the
        // earlier filter: a socket drops one sender and word pair at a time.
        return setsockopt(int(fd), SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof(program)) == 0;
    }
    bool JoinMulticastGroup(const QHostAddress& group) override { return mSocket->joinMulticastGroup(group); }
    bool LeaveMulticastGroup(const QHostAddress& group) override { return mSocket->leaveMulticastGroup(group); }
    bool JoinMulticastGroupOn(const QHostAddress& group, const QString& interfaceName) override
    {
        const QNetworkInterface netInterface = QNetworkInterface::interfaceFromName(interfaceName);
        // An unknown name gives an invalid interface and returns false, where a join without an
        // interface would leave the choice to the system.
        return netInterface.isValid() && mSocket->joinMulticastGroup(group, netInterface);
    }
    bool LeaveMulticastGroupOn(const QHostAddress& group, const QString& interfaceName) override
    {
        const QNetworkInterface netInterface = QNetworkInterface::interfaceFromName(interfaceName);
        return netInterface.isValid() && mSocket->leaveMulticastGroup(group, netInterface);
    }
    bool WaitForReadyRead(int msecs) override
    {
        // A datagram that already waits answers at once, instead of the call waiting for another
        // to arrive.
        return mSocket->hasPendingDatagrams() || mSocket->waitForReadyRead(msecs);
    }
    void SetMulticastInterface(const QHostAddress& interfaceAddress) override
    {
        // Qt wants an interface where the caller has an address, so the first interface that holds
        // the address is used. When none does, the socket's setting stays as it was.
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface& netInterface : interfaces) {
            if (!netInterface.isValid())
                continue;
            const QList<QNetworkAddressEntry> entries = netInterface.addressEntries();
            for (const QNetworkAddressEntry& entry : entries) {
                if (entry.ip() == interfaceAddress) {
                    mSocket->setMulticastInterface(netInterface);
                    return;
                }
            }
        }
    }
    QAbstractSocket::SocketError Error() const override { return mSocket->error(); }
    QString ErrorString() const override { return mSocket->errorString(); }

private:
    QUdpSocket* mSocket;
};

class QtIntervalTimer : public IntervalTimer
{
public:
    explicit QtIntervalTimer(QObject* parent)
        : IntervalTimer(parent)
        , mTimer(new QTimer(this))
    {
        connect(mTimer, &QTimer::timeout, this, &IntervalTimer::timeout);
    }

    // Starting a timer that already runs stops it and begins again with the new interval.
    void Start(int intervalMs) override { mTimer->start(intervalMs); }
    void Stop() override { mTimer->stop(); }
    bool IsActive() const override { return mTimer->isActive(); }

private:
    QTimer* mTimer;
};
}  // namespace

StreamIo* StreamIo::System()
{
    // Built on the first call and kept until the program ends; callers share it and must not
    // delete it.
    static SystemStreamIo sSystem;
    return &sSystem;
}

// The parent deletes the socket; with a null parent that falls to the caller.
DatagramSocket* SystemStreamIo::CreateSocket(QObject* parent)
{
    return new UdpDatagramSocket(parent);
}

IntervalTimer* SystemStreamIo::CreateTimer(QObject* parent)
{
    return new QtIntervalTimer(parent);
}

// Gives one entry per IPv4 address, so an interface with two addresses appears twice under the
// same name and hardware address. The system is asked at each call, so the list follows interfaces
// that come and go.
QList<NetAddressEntry> SystemStreamIo::AddressEntries() const
{
    QList<NetAddressEntry> result;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& netInterface : interfaces) {
        if (!IsUsable(netInterface))
            continue;
        const QList<QNetworkAddressEntry> entries = netInterface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            result.append({netInterface.name(), entry.ip(), entry.netmask(), netInterface.hardwareAddress()});
        }
    }
    return result;
}
