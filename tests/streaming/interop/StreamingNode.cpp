/*
 * Runs Streaming outside the console, with a NodeHost standing in for everything Streaming asks of
 * it. main fills the host, builds Streaming on it, loads the show if one is given, then sets and
 * starts the directions named on the command line. Only when those are open does the 40 ms timer
 * begin to drive OnRtTick. Received universes come back through the host to standard output, until
 * a second timer ends the event loop.
 */
#include "StreamIo.h"
#include "Streaming.h"
#include "StreamingHost.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QNetworkInterface>
#include <QSettings>
#include <QTimer>

#include <cstdio>

// The console's network output on its own, for the interop run: Streaming
// on real sockets with a host that holds a known frame, ticked every 40 ms
// like the engine does, for a given time; or, with --show, the directions a
// show file enables, loaded again mid-run with --reload-at. Received
// universes are printed as "<protocol>-in <index> <hex slots>" lines, each
// distinct one once.
namespace
{
class NodeHost : public StreamingHost
{
public:
    QByteArray FinalFrame() const override { return frame; }
    QByteArray PanicSnapshot() const override { return QByteArray(); }
    bool IsWingConnected(int wing) const override { return wing == 0 && wing1; }
    QString ConsoleAddress() const override
    {
        // Looked up anew at each call. With no eth0, or an eth0 without an IPv4 address, the loop
        // finds nothing and the result is an empty string.
        const QNetworkInterface eth0 = QNetworkInterface::interfaceFromName(QStringLiteral("eth0"));
        const QList<QNetworkAddressEntry> entries = eth0.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
        }
        return QString();
    }
    void SetArtNetData(int index, const QByteArray& data) override { Print("artnet-in", index, data); }
    void SetSacnData(int index, const QByteArray& data) override { Print("sacn-in", index, data); }
    // Sixteen bytes, the size of a CID, and fixed, so that each run presents itself as the same
    // source.
    QByteArray SourceCid() const override { return QByteArray::fromHex("5445535352412d696e7465726f702d31"); }

    QByteArray frame;
    bool wing1 = false;

private:
    void Print(const char* protocol, int index, const QByteArray& data)
    {
        const QByteArray line = QByteArray(protocol) + ' ' + QByteArray::number(index) + ' ' + data.toHex();
        // Compared with the line printed last, whatever its protocol and index: A, A, B, A comes
        // out as A, B, A.
        if (line == mLast)
            return;
        mLast = line;
        std::printf("%s\n", line.constData());
        // Output into a pipe is held back in blocks, so without the flush a reading script would
        // see a line late.
        std::fflush(stdout);
    }
    QByteArray mLast;
};
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Run time."), QStringLiteral("s"),
                                     QStringLiteral("3"));
    const QCommandLineOption artnetOut(QStringLiteral("artnet-out"), QStringLiteral("Send Art-Net."));
    const QCommandLineOption sacnOut(QStringLiteral("sacn-out"), QStringLiteral("Send sACN."));
    const QCommandLineOption artnetIn(QStringLiteral("artnet-in"), QStringLiteral("Take Art-Net on universe."),
                                      QStringLiteral("universe"));
    const QCommandLineOption sacnIn(QStringLiteral("sacn-in"), QStringLiteral("Take sACN on universe."),
                                    QStringLiteral("universe"));
    const QCommandLineOption wing1(QStringLiteral("wing1"), QStringLiteral("Wing 1 connected: universe 2 too."));
    const QCommandLineOption show(QStringLiteral("show"), QStringLiteral("Load the show file's streaming settings."),
                                  QStringLiteral("file"));
    const QCommandLineOption reloadAt(QStringLiteral("reload-at"),
                                      QStringLiteral("Load the show again after this many seconds."),
                                      QStringLiteral("s"));
    parser.addOptions({seconds, artnetOut, sacnOut, artnetIn, sacnIn, wing1, show, reloadAt});
    // An unknown option or a missing value ends the program in here, with a message.
    parser.process(app);

    NodeHost host;
    host.wing1 = parser.isSet(wing1);
    host.frame.resize(1024);
    for (int i = 0; i < 512; ++i) {
        // The two halves differ so that swapped universes show: the first runs 3, 10, 17 and wraps
        // from 255 at slot index 36 to 6, the second counts down 255, 254, 253.
        host.frame[i] = char((i * 7 + 3) & 0xFF);
        host.frame[512 + i] = char(255 - (i & 0xFF));
    }
    // The host is declared before streaming and so is destroyed after it; the pointer stays good
    // for all of streaming's life.
    Streaming streaming(&host, StreamIo::System());
    // A show's "Network" group, loaded as the console loads a show: its
    // lines open at once, and again (or stay open) at every later load.
    const auto loadShow = [&streaming, &parser, &show]() {
        QSettings file(parser.value(show), QSettings::IniFormat);
        streaming.Load(file);
    };
    if (parser.isSet(show)) {
        loadShow();
        if (parser.isSet(reloadAt)) {
            // The callback runs inside app.exec(), while loadShow is still in scope, so holding it
            // by reference is sound. Fractions work: 1.5 becomes 1500 ms.
            QTimer::singleShot(int(parser.value(reloadAt).toDouble() * 1000), &app, [&loadShow]() {
                loadShow();
                std::printf("reloaded\n");
                std::fflush(stdout);
            });
        }
    }
    if (parser.isSet(artnetIn)) {
        const WORD universe = WORD(parser.value(artnetIn).toUInt());
        // One option sets three neighbouring inputs: 5 gives 5, 6 and 7. The sums are computed as
        // int and cast back to WORD.
        streaming.OnArtNetInUni(universe, WORD(universe + 1), WORD(universe + 2));
        streaming.OnStartArtNetIn();
    }
    if (parser.isSet(sacnIn)) {
        const DWORD universe = parser.value(sacnIn).toUInt();
        streaming.OnSACNInUni(universe, universe + 1, universe + 2);
        streaming.OnStartSACNIn();
    }
    if (parser.isSet(artnetOut))
        streaming.OnStartArtNetOut();
    if (parser.isSet(sacnOut))
        streaming.OnStartSACNOut();
    // Covers just the directions asked for by option. One that a show file enables and that stays
    // closed does not end the run.
    if ((parser.isSet(artnetOut) && !streaming.IsArtNetOutActive()) ||
        (parser.isSet(sacnOut) && !streaming.IsSacnOutActive()) ||
        (parser.isSet(artnetIn) && !streaming.IsArtNetInActive()) ||
        (parser.isSet(sacnIn) && !streaming.IsSacnInActive())) {
        std::fprintf(stderr, "streaming_node: a direction did not open on eth0\n");
        return 2;
    }

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &streaming, &Streaming::OnRtTick);
    // Qt's default coarse timer may be off by 5 percent, which is 2 ms of these 40.
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(40);
    QTimer::singleShot(int(parser.value(seconds).toDouble() * 1000), &app, &QCoreApplication::quit);
    return app.exec();
}
