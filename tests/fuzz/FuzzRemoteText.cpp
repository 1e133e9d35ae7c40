#include "FakeStreamIo.h"
#include "FuzzTarget.h"
#include "RemoteCodec.h"
#include "RemoteHost.h"
#include "RemoteNode.h"
#include "VexaProtocol.h"

namespace
{
class NullHost : public RemoteHost
{
public:
    QString CurrentShowPath() const override { return QStringLiteral(":::2.0.0.7:::Tour:::/a.kvt"); }
    void SetRemoteDmx(const QByteArray& data, const QByteArray& mask) override
    {
        if (data.isEmpty() || mask.size() * 2 > 2 * 1024 * 1024)
            __builtin_trap();
    }
    T_TimeSettings TimeSettings() const override { return T_TimeSettings(); }
    QDateTime CurrentUtc() const override { return QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC); }
};
}  // namespace

// One datagram from the network into the remote protocol: the grammar, the
// dispatch and every command's handler, with the shows folder of the run's
// own home. Settings received are another console's (a remote show is
// open), so they are checked and shown but not applied to the machine.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (FuzzTarget::Quiet(), true);
    Q_UNUSED(quiet)
    static FakeStreamIo io;
    static NullHost host;
    static bool installed = [] {
        VexaProtocol::InstallHost(&host);
        VexaProtocol::SetTrafficLog(false);
        gRemoteShowNode = QStringLiteral("2.0.0.7");
        return true;
    }();
    Q_UNUSED(installed)
    // A static object, not a leaked one: it goes at exit before the leak
    // check.
    static VexaProtocol protocol(&io);
    static bool started = (protocol.Start(), true);
    Q_UNUSED(started)
    const QByteArray datagram(reinterpret_cast<const char*>(data), int(size));
    FakeDatagramSocket* socket = io.LastSocket();
    socket->sent.clear();
    socket->Deliver(datagram, QHostAddress(QStringLiteral("2.0.0.9")));
    // Answers go to the sender only.
    for (const auto& sent : qAsConst(socket->sent)) {
        if (sent.to != QHostAddress(QStringLiteral("2.0.0.9")))
            __builtin_trap();
    }

    // The payload readers on their own.
    const QStringList fields = RemoteCodec::SplitDatagram(datagram);
    const QStringList lines = fields.value(fields.size() - 1).split(QLatin1Char('\n'));
    RemoteCodec::DecipherWiFiLines(lines);
    RemoteCodec::ParseSysInfo(lines, SysInfoRecord());
    return 0;
}
