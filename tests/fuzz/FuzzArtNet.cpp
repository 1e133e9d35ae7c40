#include "ArtNetCodec.h"
#include "ArtNetController.h"
#include "FakeStreamIo.h"
#include "FuzzTarget.h"

// One datagram from the network into the Art-Net node: the header test, the
// reply to a poll, the node table, the ArtDmx reader and the input filter.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (FuzzTarget::Quiet(), true);
    Q_UNUSED(quiet)
    static FakeStreamIo io;
    // Static objects, not leaked ones: they go at exit before the leak check.
    static ArtNetController node(FakeStreamIo::ConsoleEntries().at(1), &io, nullptr);
    static bool universes = [] {
        for (quint16 universe = 0; universe < 16; ++universe)
            node.addUniverse(universe);
        node.addUniverse(0x0105);
        return true;
    }();
    Q_UNUSED(universes)
    const QByteArray datagram(reinterpret_cast<const char*>(data), int(size));
    FakeDatagramSocket* socket = io.LastSocket();
    socket->sent.clear();
    socket->Deliver(datagram, QHostAddress(QStringLiteral("2.0.0.9")));

    quint16 universe = 0;
    QByteArray payload;
    if (ArtNetCodec::parseDmx(datagram, &universe, &payload) && payload.size() > datagram.size())
        __builtin_trap();  // the data can never be longer than the datagram
    QString shortName;
    QString longName;
    ArtNetCodec::parsePollReply(datagram, &shortName, &longName);
    return 0;
}
