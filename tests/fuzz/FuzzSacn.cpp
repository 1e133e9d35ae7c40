#include "E131Codec.h"
#include "FakeStreamIo.h"
#include "FuzzTarget.h"
#include "StreamAcnController.h"

// One datagram from the network into the sACN node: the validity tests, the
// universe filter and the slot reader. The node listens to the universe the
// datagram names, so that every input reaches the reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (FuzzTarget::Quiet(), true);
    Q_UNUSED(quiet)
    static FakeStreamIo io;
    static StreamAcnController node(QStringLiteral("2.0.0.1"), QByteArray(16, '\x11'), &io, nullptr);
    const QByteArray datagram(reinterpret_cast<const char*>(data), int(size));
    const quint16 universe = E131Codec::universeOf(datagram);
    if (node.inputUniverses().size() > 64)
        node.leaveInputUniverses();
    node.joinInputUniverse(universe);
    io.LastSocket()->Deliver(datagram, QHostAddress(QStringLiteral("2.0.0.9")));

    QByteArray payload;
    if (E131Codec::readDmxData(datagram, &payload, nullptr) && payload.size() > datagram.size())
        __builtin_trap();
    E131Codec::isDmxPacket(datagram);
    return 0;
}
