// The console side of the remote end-to-end run: the remote protocol and
// the show-file server on real sockets, driven by commands on standard
// input, one per line, answering on standard output:
//   discover                       -> (later) "discovered <addr> <name> <show>"
//   download <host> <name> <path>  -> "download true|false <why>"
//   upload <host> <name> <path>    -> "upload true|false <why>"
//   quit
// It prints "ready <own address>" once open, "dmx <bytes>" for remote DMX
// and "loadshow <path>" when the server offers a show to load.
#include "FileTransferClient.h"
#include "FileTransferServer.h"
#include "Paths.h"
#include "RemoteHost.h"
#include "VexaProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace
{
QTextStream& Out()
{
    static QTextStream out(stdout);
    return out;
}

void Say(const QString& line)
{
    Out() << line << "\n";
    Out().flush();
}

class NodeHost : public RemoteHost
{
public:
    QString CurrentShowPath() const override { return ShowsPath() + QStringLiteral("Act 1.kvt"); }
    void SetRemoteDmx(const QByteArray& data, const QByteArray& mask) override
    {
        Q_UNUSED(mask)
        Say(QStringLiteral("dmx %1").arg(data.size()));
    }
    T_TimeSettings TimeSettings() const override
    {
        T_TimeSettings time;
        time.TimeZone = QStringLiteral("+2");
        return time;
    }
    QDateTime CurrentUtc() const override { return QDateTime::currentDateTimeUtc(); }
};
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // One command per notification: nothing may wait in a stdio buffer.
    setvbuf(stdin, nullptr, _IONBF, 0);
    QDir().mkpath(ShowsPath());
    static NodeHost host;
    VexaProtocol::InstallHost(&host);
    VexaProtocol* protocol = VexaProtocol::GetInstance();
    FileTransferServer* server = FileTransferServer::GetInstance();
    QObject::connect(protocol, &VexaProtocol::Discovered, [](const QString& addr, const QString& name, const QString& show) {
        Say(QStringLiteral("discovered %1 %2 %3").arg(addr, name, show));
    });
    QObject::connect(server, &FileTransferServer::LoadShow, [](const QString& path) { Say("loadshow " + path); });
    protocol->Start();
    if (!server->IsListening())
        return 1;
    Say(QStringLiteral("ready ") + protocol->OwnAddress());

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        if (!fgets(buffer, sizeof buffer, stdin)) {
            app.quit();
            return;
        }
        const QStringList words = QString::fromUtf8(buffer).trimmed().split(QLatin1Char(' '));
        const QString command = words.value(0);
        QString why;
        if (command == QLatin1String("discover")) {
            protocol->SendDiscovery();
        } else if (command == QLatin1String("download") && words.size() == 4) {
            const bool ok = FileTransferClient::GetInstance()->Download(words[1], words[2], words[3], &why);
            Say(QStringLiteral("download %1 %2").arg(ok ? "true" : "false", why));
        } else if (command == QLatin1String("upload") && words.size() == 4) {
            const bool ok = FileTransferClient::GetInstance()->Upload(words[1], words[2], words[3], &why);
            Say(QStringLiteral("upload %1 %2").arg(ok ? "true" : "false", why));
        } else if (command == QLatin1String("quit")) {
            app.quit();
        }
    });
    return app.exec();
}
