#include "SystemStreamIo.h"

#include "DatagramSocket.h"
#include "IntervalTimer.h"

#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

namespace
{
bool IsUsable(const QNetworkInterface& netInterface)
{
    return netInterface.isValid() && (netInterface.flags() & QNetworkInterface::IsRunning);
}

class UdpDatagramSocket : public DatagramSocket
{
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
        return mSocket->bind(address, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    }
    bool IsBound() const override { return mSocket->state() == QAbstractSocket::BoundState; }
    QAbstractSocket::SocketState State() const override { return mSocket->state(); }
    qint64 WriteDatagram(const QByteArray& data, const QHostAddress& to, quint16 port) override
    {
        return mSocket->writeDatagram(data, to, port);
    }
    bool HasPendingDatagrams() const override { return mSocket->hasPendingDatagrams(); }
    QByteArray ReadDatagram(QHostAddress* sender) override
    {
        QByteArray data(int(qMax<qint64>(mSocket->pendingDatagramSize(), 0)), '\0');
        QHostAddress from;
        const qint64 got = mSocket->readDatagram(data.data(), data.size(), &from);
        data.resize(int(qMax<qint64>(got, 0)));
        if (sender)
            *sender = from;
        return data;
    }
    bool JoinMulticastGroup(const QHostAddress& group) override { return mSocket->joinMulticastGroup(group); }
    bool LeaveMulticastGroup(const QHostAddress& group) override { return mSocket->leaveMulticastGroup(group); }
    bool JoinMulticastGroupOn(const QHostAddress& group, const QString& interfaceName) override
    {
        const QNetworkInterface netInterface = QNetworkInterface::interfaceFromName(interfaceName);
        return netInterface.isValid() && mSocket->joinMulticastGroup(group, netInterface);
    }
    bool WaitForReadyRead(int msecs) override
    {
        return mSocket->hasPendingDatagrams() || mSocket->waitForReadyRead(msecs);
    }
    void SetMulticastInterface(const QHostAddress& interfaceAddress) override
    {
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

    void Start(int intervalMs) override { mTimer->start(intervalMs); }
    void Stop() override { mTimer->stop(); }
    bool IsActive() const override { return mTimer->isActive(); }

private:
    QTimer* mTimer;
};
}  // namespace

StreamIo* StreamIo::System()
{
    static SystemStreamIo sSystem;
    return &sSystem;
}

DatagramSocket* SystemStreamIo::CreateSocket(QObject* parent)
{
    return new UdpDatagramSocket(parent);
}

IntervalTimer* SystemStreamIo::CreateTimer(QObject* parent)
{
    return new QtIntervalTimer(parent);
}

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
