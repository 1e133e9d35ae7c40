#pragma once

#include "UniverseSequences.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// Builds and reads the Art-Net packets of the console's node: ArtPoll,
// ArtPollReply and ArtDmx. The readers never look past the end of a
// datagram: a packet too short for the fields they read is refused.
class ArtNetCodec
{
public:
    enum E_OpCode : quint16
    {
        eOpPoll = 0x2000,
        eOpPollReply = 0x2100,
        eOpDmx = 0x5000
    };

    static constexpr int cHeaderSize = 12;
    // Where the OpCode (little-endian) sits, after the id.
    static constexpr int cOpCodeOffset = 8;
    static constexpr int cPollSize = 14;
    static constexpr int cDmxHeaderSize = 18;
    static constexpr int cPollReplySize = 239;
    static constexpr quint16 cPort = 6454;
    // An ArtPollReply must reach the end of the long name to be read.
    static constexpr int cPollReplyNamesEnd = 108;

    // sequences: where the universes' sequence numbers run on, the
    // caller's and outliving this codec; null for numbers of its own.
    explicit ArtNetCodec(UniverseSequences* sequences = nullptr);

    QByteArray buildPoll() const;
    // One ArtDmx of the universe (15-bit port address). Advances the
    // universe's sequence number.
    QByteArray buildDmx(quint16 universe, const QByteArray& data);
    QByteArray buildPollReply(const QString& lineAddress, const QString& macText) const;
    // The replies that announce the node's ports as Art-Net 4 controllers
    // read them: sent are the universes the console sends (its input ports,
    // SwIn), received those it takes in (its output ports, SwOut). Ports of
    // one net and sub-net share a reply, four at most; each further reply
    // has the next BindIndex. Without any universe: the one reply above.
    QList<QByteArray> buildPollReplies(const QString& lineAddress, const QString& macText,
                                       const QList<quint16>& sent, const QList<quint16>& received) const;

    // True for a datagram that starts with the Art-Net id; gives its OpCode.
    static bool checkHeader(const QByteArray& datagram, quint16* opCode);
    // False for a null datagram or one that ends before the names.
    static bool parsePollReply(const QByteArray& datagram, QString* shortName, QString* longName);
    // False for a null datagram or one that ends before the data; the data
    // stop where the datagram does when Length claims more.
    static bool parseDmx(const QByteArray& datagram, quint16* universe, QByteArray* data);

    // The sequence number the universe's next ArtDmx will carry.
    quint8 nextSequence(quint16 universe) const;

private:
    QByteArray mHeader;
    UniverseSequences mOwnSequences;
    UniverseSequences* mSequences;
};
