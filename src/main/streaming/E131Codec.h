#pragma once

#include "UniverseSequences.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMap>

// Builds and reads streaming ACN (E1.31) data packets. A universe word names
// an output universe: bits 0-15 the universe number, bits 24-31 the
// priority. The readers never look past the end of a datagram.
class E131Codec
{
public:
    static constexpr int cHeaderSize = 126;
    static constexpr int cMinPacketSize = 125;  // everything up to the start code
    static constexpr int cMaxSlots = 512;
    static constexpr quint16 cPort = 5568;

    // Field offsets the receiver reads.
    enum E_Offset : int
    {
        eCid = 22,
        ePriority = 108,
        eSequence = 111,
        eOptions = 112,
        eUniverse = 113,
        eValueCount = 123,
        eStartCode = 125
    };
    static constexpr quint8 cOptionPreview = 0x80;
    static constexpr quint8 cOptionTerminated = 0x40;
    static constexpr int cCidSize = 16;

    // cid: the 16 bytes of the console's component identifier.
    // sequences: as ArtNetCodec's.
    explicit E131Codec(const QByteArray& cid, UniverseSequences* sequences = nullptr);

    // One data packet; at most cMaxSlots slots are taken. Advances the
    // universe's sequence number.
    QByteArray buildDmxPacket(quint32 universeWord, const QByteArray& data);

    static bool isValidPacket(const QByteArray& packet);
    // Not preview data, and a start code of 0 where the packet has one.
    static bool isDmxPacket(const QByteArray& packet);
    // False for a null packet, and for one whose property value count claims
    // more slots than it carries.
    static bool readDmxData(const QByteArray& packet, QByteArray* data, quint16* universe);
    static quint16 universeOf(const QByteArray& packet);
    // The sender's component identifier, its priority, and whether it says
    // that its stream ends (of a valid packet).
    static QByteArray cidOf(const QByteArray& packet);
    static quint8 priorityOf(const QByteArray& packet);
    static bool isTerminated(const QByteArray& packet);

    static QHostAddress multicastGroup(quint16 universe);

    quint8 nextSequence(quint16 universe) const;

private:
    QByteArray mTemplate;
    UniverseSequences mOwnSequences;
    UniverseSequences* mSequences;
};
