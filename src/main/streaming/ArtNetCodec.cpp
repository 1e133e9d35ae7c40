/*
 * Turns polls, DMX data and the node's description into Art-Net datagrams, and takes received ones
 * apart. Polls and DMX packets extend a copy of the header prepared by the constructor, while
 * replies are laid out by offset in a zeroed buffer of fixed size. buildPollReplies starts from
 * the single reply and overwrites its port fields. A received datagram has to pass checkHeader
 * first, because the two parsers test only the length, not the id or the OpCode.
 */
#include "ArtNetCodec.h"

#include "StreamIdentity.h"

#include <QStringList>

#include <array>
#include <cstring>

namespace
{
const char cArtNetId[] = "Art-Net";  // with its terminating zero: 8 bytes
constexpr int cIdSize = 8;
constexpr quint8 cProtocolVersion = 14;
constexpr int cShortNameSize = 18;
constexpr int cLongNameSize = 64;

// ArtPollReply field offsets.
enum E_ReplyOffset : int
{
    eReplyIp = 10,
    eReplyPort = 14,
    eReplyVersion = 16,
    eReplyOem = 20,
    eReplyStatus1 = 23,
    eReplyEsta = 24,
    eReplyShortName = 26,
    eReplyLongName = 44,
    eReplyNetSwitch = 18,
    eReplySubSwitch = 19,
    eReplyNumPorts = 172,
    eReplyPortTypes = 174,
    eReplyGoodInput = 178,
    eReplyGoodOutput = 182,
    eReplySwIn = 186,
    eReplySwOut = 190,
    eReplyMac = 201,
    eReplyBindIndex = 211
};

// The port arrays of a reply lie four bytes apart (174, 178, 182, 186, 190), one byte per port.
constexpr int cPortsPerReply = 4;
// PortTypes: the port outputs DMX512 from the network (the console takes
// the universe in), or inputs it to the network (the console sends it).
constexpr char cPortOutput = char(0x80);
constexpr char cPortInput = char(0x40);
// GoodInput / GoodOutput: data is being received / transmitted.
constexpr char cPortActive = char(0x80);

// Low byte first: 0x5000 is stored as 00 50.
void PutOpCode(char* at, quint16 opCode)
{
    at[0] = char(opCode & 0xFF);
    at[1] = char(opCode >> 8);
}

// Writes the UTF-8 name zero-padded into the field; a name that fills the
// field keeps no terminating zero.
void PutName(char* at, int size, const QString& name)
{
    // Only the name's own bytes are copied; the padding is the zeros already there, so the caller
    // must pass a zeroed field.
    const QByteArray utf8 = name.toUtf8().left(size);
    std::memcpy(at, utf8.constData(), size_t(utf8.size()));
}

// One byte per non-empty part of the text, read in the given base, at most
// count bytes.
void PutParts(char* at, int count, const QString& text, QChar separator, int base)
{
    // In base 16, "1A:2B" gives the bytes 1A 2B. A part that is no number counts as 0, a larger
    // one keeps its low byte (300 becomes 44), and bytes without a part stay as they were.
    int written = 0;
    const QStringList parts = text.split(separator, Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (written == count)
            break;
        at[written++] = char(part.toUInt(nullptr, base) & 0xFF);
    }
}

QString ReadName(const QByteArray& datagram, int offset, int size)
{
    // The caller must have checked that offset + size lies within the datagram. The search for the
    // zero stops at size, since a full field has none.
    const char* begin = datagram.constData() + offset;
    const int length = int(qstrnlen(begin, uint(size)));
    return QString::fromLatin1(begin, length).simplified();
}
}  // namespace

ArtNetCodec::ArtNetCodec(UniverseSequences* sequences)
    : mHeader(cHeaderSize, '\0')
    , mSequences(sequences ? sequences : &mOwnSequences)
{
    std::memcpy(mHeader.data(), cArtNetId, cIdSize);
    // Bytes 8 and 9 stay zero until a packet gets its OpCode; byte 10, the high byte of the
    // version, stays zero for good.
    mHeader[11] = char(cProtocolVersion);
}

QByteArray ArtNetCodec::buildPoll() const
{
    // The OpCode goes into a copy, so the header kept for later packets is not changed.
    QByteArray packet = mHeader;
    PutOpCode(packet.data() + cOpCodeOffset, eOpPoll);
    packet.append(char(0x02));  // TalkToMe: send a reply when our state changes
    packet.append(char(0));     // priority of diagnostics
    return packet;
}

QByteArray ArtNetCodec::buildDmx(quint16 universe, const QByteArray& data)
{
    QByteArray packet = mHeader;
    PutOpCode(packet.data() + cOpCodeOffset, eOpDmx);
    // The length sent is even and at least 2: 511 bytes go out as 512, an empty array as two
    // zeros. There is no upper limit here; ArtNetController passes exactly cDmxSlots bytes.
    const int length = data.isEmpty() ? 2 : data.size() + (data.size() & 1);
    packet.reserve(cDmxHeaderSize + length);
    // The number is used up when the packet is built, whether or not it is sent afterwards.
    packet.append(char(mSequences->Take(universe)));
    packet.append(char(0));  // physical port
    packet.append(char(universe & 0xFF));
    packet.append(char(universe >> 8));
    // Unlike the universe above, the length goes high byte first: 512 becomes 02 00.
    packet.append(char(length >> 8));
    packet.append(char(length & 0xFF));
    packet.append(data);
    packet.append(QByteArray(length - data.size(), '\0'));
    return packet;
}

QByteArray ArtNetCodec::buildPollReply(const QString& lineAddress, const QString& macText) const
{
    // Zeroed, so that fields not written below go out as 0 and the names are padded.
    std::array<char, cPollReplySize> bytes{};
    char* at = bytes.data();
    std::memcpy(at, cArtNetId, cIdSize);
    PutOpCode(at + cOpCodeOffset, eOpPollReply);
    PutParts(at + eReplyIp, 4, lineAddress, QLatin1Char('.'), 10);
    at[eReplyPort] = char(cPort & 0xFF);
    at[eReplyPort + 1] = char(cPort >> 8);
    at[eReplyVersion] = 4;
    at[eReplyVersion + 1] = 0x20;
    // The OEM code goes high byte first, the ESTA code below low byte first.
    at[eReplyOem] = char(StreamIdentity::cArtNetOemCode >> 8);
    at[eReplyOem + 1] = char(StreamIdentity::cArtNetOemCode & 0xFF);
    at[eReplyStatus1] = char(0xF0);
    at[eReplyEsta] = char(StreamIdentity::cEstaManufacturerCode & 0xFF);
    at[eReplyEsta + 1] = char(StreamIdentity::cEstaManufacturerCode >> 8);
    const QString shortName = QString::fromLatin1(StreamIdentity::cArtNetShortName);
    PutName(at + eReplyShortName, cShortNameSize, shortName);
    PutName(at + eReplyLongName, cLongNameSize, QString::fromLatin1(StreamIdentity::cArtNetLongName).arg(shortName));
    at[eReplyNumPorts + 1] = 1;
    for (int port = 0; port < 4; ++port) {
        at[eReplyPortTypes + port] = char(0x80);  // DMX512 output
        at[eReplySwOut + port] = char(port);
    }
    PutParts(at + eReplyMac, 6, macText, QLatin1Char(':'), 16);
    return QByteArray(bytes.data(), cPollReplySize);
}

QList<QByteArray> ArtNetCodec::buildPollReplies(const QString& lineAddress, const QString& macText,
                                                const QList<quint16>& sent, const QList<quint16>& received) const
{
    if (sent.isEmpty() && received.isEmpty())
        return {buildPollReply(lineAddress, macText)};
    struct Port
    {
        quint16 address;
        bool input;  // an Art-Net input port: the console sends the universe
    };
    // Net and sub-net are one per reply: ports are grouped by them, in the
    // order the universes come.
    QList<QList<Port>> groups;
    // Ports match when their addresses agree above the low four bits: 0x0123 joins 0x012F but not
    // 0x0130. A full group is passed over, so a fifth port of one sub-net opens a new group. A
    // group is created with its first port, which makes first() valid.
    const auto add = [&groups](quint16 address, bool input) {
        for (QList<Port>& group : groups) {
            if (group.first().address >> 4 == address >> 4 && group.size() < cPortsPerReply) {
                group.append({address, input});
                return;
            }
        }
        groups.append(QList<Port>{{address, input}});
    };
    // The mask keeps the 15 bits of a port address, so the net written below is at most 0x7F. A
    // universe both sent and received takes two ports.
    for (quint16 address : sent)
        add(address & 0x7FFF, true);
    for (quint16 address : received)
        add(address & 0x7FFF, false);

    QList<QByteArray> replies;
    for (int index = 0; index < groups.size(); ++index) {
        const QList<Port>& group = groups.at(index);
        QByteArray reply = buildPollReply(lineAddress, macText);
        char* at = reply.data();
        // Address 0x0123 splits into net 0x01, sub-net 0x2 and, in the port loop below, universe
        // 0x3.
        at[eReplyNetSwitch] = char(group.first().address >> 8);
        at[eReplySubSwitch] = char((group.first().address >> 4) & 0x0F);
        at[eReplyNumPorts] = 0;
        at[eReplyNumPorts + 1] = char(group.size());
        // Undoes the four default outputs of buildPollReply, so that entries beyond the group's
        // size announce nothing. GoodInput, GoodOutput and SwIn are still zero from the buffer.
        for (int port = 0; port < cPortsPerReply; ++port) {
            at[eReplyPortTypes + port] = 0;
            at[eReplySwOut + port] = 0;
        }
        for (int port = 0; port < group.size(); ++port) {
            const Port& p = group.at(port);
            const char universe = char(p.address & 0x0F);
            at[eReplyPortTypes + port] = p.input ? cPortInput : cPortOutput;
            if (p.input) {
                at[eReplyGoodInput + port] = cPortActive;
                at[eReplySwIn + port] = universe;
            } else {
                at[eReplyGoodOutput + port] = cPortActive;
                at[eReplySwOut + port] = universe;
            }
        }
        // Counts from 1; the reply sent without any universe leaves this field 0.
        at[eReplyBindIndex] = char(index + 1);
        replies.append(reply);
    }
    return replies;
}

bool ArtNetCodec::checkHeader(const QByteArray& datagram, quint16* opCode)
{
    // The size is tested first, as the compare reads eight bytes and the OpCode two more. The
    // compare includes the id's terminating zero.
    if (datagram.size() < cHeaderSize || std::memcmp(datagram.constData(), cArtNetId, cIdSize) != 0)
        return false;
    // Each byte is made unsigned before joining: where char is signed, a low byte of 0x80 or more
    // would otherwise set the bits of the high one.
    if (opCode)
        *opCode = quint16(quint8(datagram[cOpCodeOffset]) | quint8(datagram[cOpCodeOffset + 1]) << 8);
    return true;
}

bool ArtNetCodec::parsePollReply(const QByteArray& datagram, QString* shortName, QString* longName)
{
    // The long name ends at 44 + 64 = 108, so a reply shorter than the 239 bytes built here can
    // still be read. On failure the outputs stay untouched.
    if (datagram.isNull() || datagram.size() < cPollReplyNamesEnd)
        return false;
    if (shortName)
        *shortName = ReadName(datagram, eReplyShortName, cShortNameSize);
    if (longName)
        *longName = ReadName(datagram, eReplyLongName, cLongNameSize);
    return true;
}

bool ArtNetCodec::parseDmx(const QByteArray& datagram, quint16* universe, QByteArray* data)
{
    if (datagram.isNull() || datagram.size() < cDmxHeaderSize)
        return false;
    const quint8* bytes = reinterpret_cast<const quint8*>(datagram.constData());
    if (universe)
        *universe = quint16(bytes[14] | bytes[15] << 8);
    // High byte first, and only the sender's claim: 512 in a datagram of 118 bytes yields 118 - 18
    // = 100 data bytes.
    const int length = bytes[16] << 8 | bytes[17];
    if (data)
        *data = datagram.mid(cDmxHeaderSize, qMin(length, datagram.size() - cDmxHeaderSize));
    return true;
}

quint8 ArtNetCodec::nextSequence(quint16 universe) const
{
    // Looks without advancing. When the store is shared, another codec's buildDmx for the same
    // universe moves this number on too.
    return mSequences->Next(universe);
}
