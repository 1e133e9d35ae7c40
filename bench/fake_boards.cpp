// Control-surface boards played from pseudo-terminals for a console in
// another process (bench/idle.sh): one board per argument ("surface",
// "wing"), each answering with an identity of its own and talking as a live
// board does. Prints the ports as the console's TESSRA_BOARD_PORTS wants
// them, one line, then runs until it is ended.
#include "FakeBoard.h"
#include "LinkProtocol.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList kinds = app.arguments().mid(1);
    if (kinds.isEmpty())
        kinds = QStringList{QStringLiteral("wing"), QStringLiteral("wing")};

    std::vector<std::unique_ptr<FakeBoard>> boards;
    QStringList ports;
    DWORD serial = 0x5EB00001;
    for (const QString& kind : qAsConst(kinds)) {
        quint16 product = 0;
        if (kind == QLatin1String("surface"))
            product = LinkProtocol::cProductSurface;
        else if (kind == QLatin1String("wing"))
            product = LinkProtocol::cProductWing;
        else {
            std::fprintf(stderr, "fake_boards: unknown board kind %s (surface, wing)\n", qPrintable(kind));
            return 2;
        }
        auto board = std::make_unique<FakeBoard>(product);
        if (!board->IsValid()) {
            std::fprintf(stderr, "fake_boards: no pseudo-terminal\n");
            return 1;
        }
        board->SetIdentity(serial++);
        board->SetHeartbeat(500);
        board->DrainInBackground();
        ports << kind + QLatin1Char('=') + board->PortPath();
        boards.push_back(std::move(board));
    }

    // What the console sends is decoded and checked, then forgotten: a long
    // run must not grow.
    QTimer forget;
    QObject::connect(&forget, &QTimer::timeout, [&boards] {
        for (auto& board : boards)
            board->ClearReceived();
    });
    forget.start(1000);

    std::printf("%s\n", qPrintable(ports.join(QLatin1Char(','))));
    std::fflush(stdout);
    return app.exec();
}
