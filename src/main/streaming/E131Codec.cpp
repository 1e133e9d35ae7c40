/*
 * Builds E1.31 data packets from a header prepared once, and checks and reads received ones. The
 * constructor writes the fields that stay the same; buildDmxPacket copies that template, appends
 * the slots and fills in lengths, priority, sequence and universe. The readers are static and
 * share nothing with the sending side. Only isValidPacket compares the protocol's identifiers, so
 * it belongs before the readers, which look at little more than the length.
 */
#include "E131Codec.h"

#include "StreamIdentity.h"

#include <cstring>

namespace
{
const char cAcnId[12] = {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
constexpr int cAcnIdOffset = 4;
constexpr int cRootLength = 16;
constexpr int cFramingLength = 38;
constexpr int cFramingVector = 40;
constexpr int cDmpLength = 115;
constexpr int cCidOffset = 22;
constexpr int cSourceName = 44;
constexpr quint8 cDefaultPriority = 100;

void PutU16(char* at, quint16 value)
{
    at[0] = char(value >> 8);
    at[1] = char(value & 0xFF);
}

// Reads big-endian. The casts to quint8 keep a byte of 0x80 or more from being sign-extended where
// char is signed. The caller must have checked that offset + 1 lies inside the packet.
quint16 GetU16(const QByteArray& packet, int offset)
{
    return quint16(quint8(packet[offset]) << 8 | quint8(packet[offset + 1]));
}

// The upper four bits hold the flags 0x7, the lower twelve the length: 622 (0x26E) is written as
// 0x726E.
void PutFlagsAndLength(char* at, int length)
{
    PutU16(at, quint16(0x7000 | (length & 0x0FFF)));
}
}  // namespace

// Sequences passed in must outlive the codec, which keeps only the pointer; without them it counts
// in its own member.
E131Codec::E131Codec(const QByteArray& cid, UniverseSequences* sequences)
    : mTemplate(cHeaderSize, '\0')
    , mSequences(sequences ? sequences : &mOwnSequences)
{
    char* at = mTemplate.data();
    PutU16(at, 0x0010);  // preamble size
    std::memcpy(at + cAcnIdOffset, cAcnId, sizeof(cAcnId));
    at[21] = 4;  // root vector: E1.31 data
    // A short cid is padded with zeros first, so the copy can read its full 16 bytes; of a longer
    // one only the first 16 are taken.
    std::memcpy(at + cCidOffset, cid.leftJustified(StreamIdentity::cCidSize, '\0').constData(),
                StreamIdentity::cCidSize);
    at[43] = 2;  // framing vector: DMP data
    std::memcpy(at + cSourceName, StreamIdentity::cSacnSourceName, sizeof(StreamIdentity::cSacnSourceName) - 1);
    at[ePriority] = char(cDefaultPriority);
    at[117] = 2;           // DMP vector: set property
    at[118] = char(0xA1);  // address and data type
    PutU16(at + 121, 1);   // address increment
}

QByteArray E131Codec::buildDmxPacket(quint32 universeWord, const QByteArray& data)
{
    const QByteArray payload = data.left(cMaxSlots);
    QByteArray packet = mTemplate + payload;
    const int length = packet.size();
    char* at = packet.data();
    // Each length runs from its own field to the packet's end. With 512 slots the packet has 638
    // bytes, giving 622, 600 and 523.
    PutFlagsAndLength(at + cRootLength, length - cRootLength);
    PutFlagsAndLength(at + cFramingLength, length - cFramingLength);
    PutFlagsAndLength(at + cDmpLength, length - cDmpLength);
    // The word 0x64000001 gives priority 100 and universe 1; bits 16-23 are ignored.
    at[ePriority] = char(universeWord >> 24);
    const quint16 universe = quint16(universeWord & 0xFFFF);
    at[eSequence] = char(mSequences->Take(universe));
    PutU16(at + eUniverse, universe);
    // The count includes the start code, which stays 0 from the template: 512 slots are announced
    // as 513.
    PutU16(at + eValueCount, quint16(payload.size() + 1));
    return packet;
}

bool E131Codec::isValidPacket(const QByteArray& packet)
{
    if (packet.size() < cMinPacketSize)
        return false;
    if (std::memcmp(packet.constData() + cAcnIdOffset, cAcnId, sizeof(cAcnId)) != 0)
        return false;
    const char dataVector[4] = {0, 0, 0, 2};
    return std::memcmp(packet.constData() + cFramingVector, dataVector, sizeof(dataVector)) == 0;
}

bool E131Codec::isDmxPacket(const QByteArray& packet)
{
    if (packet.size() <= eOptions || (quint8(packet[eOptions]) & cOptionPreview) != 0)
        return false;
    // A packet of just 125 bytes ends before the start code and passes; the size test also keeps
    // the index in range.
    return packet.size() < cHeaderSize || packet[eStartCode] == 0;
}

bool E131Codec::readDmxData(const QByteArray& packet, QByteArray* data, quint16* universe)
{
    if (packet.isNull() || packet.size() < cMinPacketSize)
        return false;
    const int count = GetU16(packet, eValueCount);
    // Counts of 0 and 1 both mean no slots, as the start code is counted too.
    const int slotCount = count <= 1 ? 0 : count - 1;
    if (cHeaderSize + slotCount > packet.size() && slotCount > 0)
        return false;  // claims slots the datagram does not carry
    if (universe)
        *universe = universeOf(packet);
    if (data)
        *data = slotCount == 0 ? QByteArray() : packet.mid(cHeaderSize, slotCount);
    return true;
}

quint16 E131Codec::universeOf(const QByteArray& packet)
{
    return packet.size() < eUniverse + 2 ? 0 : GetU16(packet, eUniverse);
}

QByteArray E131Codec::cidOf(const QByteArray& packet)
{
    return packet.mid(eCid, cCidSize);
}

quint8 E131Codec::priorityOf(const QByteArray& packet)
{
    return packet.size() <= ePriority ? 0 : quint8(packet[ePriority]);
}

bool E131Codec::isTerminated(const QByteArray& packet)
{
    return packet.size() > eOptions && (quint8(packet[eOptions]) & cOptionTerminated) != 0;
}

// Universe 258 (0x0102) gives 239.255.1.2.
QHostAddress E131Codec::multicastGroup(quint16 universe)
{
    // 239.255.hi.lo
    return QHostAddress(quint32(0xEFFF0000u | universe));
}

quint8 E131Codec::nextSequence(quint16 universe) const
{
    return mSequences->Next(universe);
}
