#pragma once

#include "ArtNetCodec.h"
#include "NetAddressEntry.h"

#include <QAbstractSocket>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>

#include <atomic>

class DatagramSocket;
class IntervalTimer;
class StreamIo;

// The console's Art-Net node on one interface address: sends ArtDmx to the
// interface's broadcast address, polls every 5 s while an output is open,
// answers polls, keeps the nodes that replied and hands received ArtDmx of
// its input universes on as dmxDataRx. Engine thread only.
class ArtNetController : public QObject
{
    Q_OBJECT

public:
    static constexpr int cPollIntervalMs = 5000;
    static constexpr int cDmxSlots = 512;

    ArtNetController(const NetAddressEntry& entry, StreamIo* io, QObject* parent);
    ~ArtNetController() override;

    void sendDmx(quint16 universe, const QByteArray& data);
    void startPolling();
    void stopPolling();
    bool isPolling() const { return mPollTimer != nullptr; }

    void addUniverse(quint16 universe);
    void clearUniverses();

    bool isBound() const;
    quint64 packetsSent() const { return mPacketsSent; }
    quint64 packetsReceived() const { return mPacketsReceived; }
    int nodeCount() const { return mNodes.size(); }
    // Short and long name of a node that replied, by its address.
    QPair<QString, QString> node(const QHostAddress& address) const;
    QString ipAddress() const { return mLineAddress.toString(); }
    QHostAddress broadcastAddress() const { return mBroadcastAddress; }
    QString macText() const { return mMacText; }

public slots:
    void processPendingPackets();
    void slotSendPoll();
    void OnError(QAbstractSocket::SocketError error);

signals:
    // Declared for the plugin interface; never emitted.
    void valueChanged(uint universe, uint input, uint channel, uchar value);
    void dmxDataRx(uint universe, QByteArray dmxData);

private:
    void HandleDatagram(const QByteArray& datagram, const QHostAddress& sender);

    QHostAddress mLineAddress;
    QHostAddress mBroadcastAddress;
    QString mMacText;
    quint64 mPacketsSent = 0;
    quint64 mPacketsReceived = 0;
    StreamIo* mIo;
    DatagramSocket* mSocket;
    ArtNetCodec mCodec;
    QHash<QString, QPair<QString, QString>> mNodes;  // by the node's IPv4 address in text
    QList<quint16> mInputUniverses;                  // appended and emptied under mUniverseMutex
    QMutex mUniverseMutex;
    IntervalTimer* mPollTimer = nullptr;
};

// True for the text "Partial".
bool IsPartialText(const QString& text);
