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
#include <QSet>

#include <atomic>

class DatagramSocket;
struct T_UniverseOut;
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
    // The nodes kept: a node that has not replied to this many polls goes,
    // and beyond cMaxNodes the longest silent one makes room.
    static constexpr int cMaxNodes = 256;
    static constexpr int cNodeAgePolls = 3;
    // Polls answered per sender within one window, and the senders answered
    // in one window: polls beyond them go unanswered.
    static constexpr int cReplyWindowMs = 1000;
    static constexpr int cRepliesPerSender = 2;
    static constexpr int cMaxRepliedSenders = 256;
    // Windows of no more polls than this are quiet: every poll is answered,
    // and a sender answered then becomes a known poller (of at most
    // cMaxKnownPollers), answered through floods that come later.
    static constexpr int cQuietPolls = 20;
    static constexpr int cMaxKnownPollers = 16;
    static constexpr int cRepliesPerKnownPoller = 4;
    // The sent universes announced (the console sends three).
    static constexpr int cMaxSentUniverses = 16;

    // sequences: the plugin's, which outlive this node (ArtNetCodec).
    ArtNetController(const NetAddressEntry& entry, StreamIo* io, QObject* parent,
                     UniverseSequences* sequences = nullptr);
    ~ArtNetController() override;

    void sendDmx(quint16 universe, const QByteArray& data);
    // Every universe of a tick, in one go (their universe numbers are 16-bit).
    void sendDmx(const T_UniverseOut* universes, int count);
    void startPolling();
    void stopPolling();
    bool isPolling() const { return mPollTimer != nullptr; }

    void addUniverse(quint16 universe);
    void clearUniverses();
    // The universes of the last sendDmx (announced in the poll replies) are
    // forgotten when the output closes.
    void clearSentUniverses() { mSentUniverses.clear(); }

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
    struct T_Node
    {
        QString shortName;
        QString longName;
        quint64 lastPoll = 0;  // the poll it last answered
    };

    void HandleDatagram(const QByteArray& datagram, const QHostAddress& sender);
    void ReplyToPoll(const QHostAddress& sender);
    void StoreNode(const QString& key, const QString& shortName, const QString& longName);
    void AgeNodes();

    QHostAddress mLineAddress;
    QHostAddress mBroadcastAddress;
    QString mMacText;
    quint64 mPacketsSent = 0;
    quint64 mPacketsReceived = 0;
    StreamIo* mIo;
    // Poll replies leave on a socket of their own: a reply to an address
    // that never answers ARP waits in the system on the sender's buffer, and
    // must never fill the one the DMX goes out on.
    DatagramSocket* mReplySocket;
    DatagramSocket* mKnownReplySocket; // replies to known pollers only
    DatagramSocket* mSocket;
    ArtNetCodec mCodec;
    QHash<QString, T_Node> mNodes;  // by the node's IPv4 address in text
    quint64 mPolls = 0;             // polls sent
    QList<quint16> mInputUniverses; // appended and emptied under mUniverseMutex
    QList<quint16> mSentUniverses;
    QMutex mUniverseMutex;
    IntervalTimer* mPollTimer = nullptr;
    IntervalTimer* mReplyWindow = nullptr;
    QHash<QString, int> mRepliesThisWindow;  // by sender
    int mPollsThisWindow = 0;
    int mPollsLastWindow = 0;
    QSet<QString> mKnownPollers;
};

// True for the text "Partial".
bool IsPartialText(const QString& text);
