// Shows TessraTest's window with a fake surface connected and saves a picture
// of the screen: testprog_screenshot <file.png> [status|dmx|touch|surface|wing].
// Run under a virtual X server of 800 x 480 by tools/testprog-screenshot.sh;
// offscreen it saves the window as drawn.
#include "FakeBoard.h"
#include "HostPlatform.h"
#include "HwApi.h"
#include "MainWindow.h"
#include "Platform.h"
#include "TestProgram.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

using namespace LinkProtocol;

int main(int argc, char* argv[])
{
    if (argc < 2) {
        fprintf(stderr, "usage: testprog_screenshot <file.png> [status|dmx|touch|surface|wing]\n");
        return 2;
    }
    QApplication app(argc, argv);
    SetUpTestProgram(app);
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString tab = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("status");
    const QStringList tabs{"status", "dmx", "touch", "surface", "wing"};
    if (!tabs.contains(tab)) {
        fprintf(stderr, "unknown tab %s\n", argv[2]);
        return 2;
    }

    if (auto* host = dynamic_cast<HostPlatform*>(&Platform::Get())) {
        for (const quint16 product : {cProductSurface, cProductWingOld, cProductWing})
            host->SetSerialPorts(cVendorId, product, {});
    }
    FakeBoard board(cProductSurface);
    board.SetIdentity(0x00C0FFEE, 4, 0x01000203, 0x02010007);
    board.SetStatusReport(12050, 4985, 2 * 3600 + 14 * 60 + 31);
    board.DrainInBackground();
    board.Plug();
    // A wing as well for the Wing tab.
    FakeBoard wing(cProductWing);
    wing.SetIdentity(0x00000A11);
    if (tab == QLatin1String("wing")) {
        wing.DrainInBackground();
        wing.Plug();
    }
    // The boards keep reporting their keys and faders, as real ones do, so
    // that a reconnection on a busy machine does not lose the positions.
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, &board, [&] {
        board.SendSurface();
        wing.SendSurface();
    });
    report.start(200);

    MainWindow window;
    window.move(0, 0);
    window.show();
    int status = 1;

    QTimer::singleShot(1500, &window, [&] {
        // A few faders away from zero and some LEDs lit, so that the handles
        // and marks show.
        const int faders[][2] = {{2, 4095}, {3, 3000}, {5, 1500}, {10, 2600}, {14, 800}, {0, 4095}, {1, 2048}};
        for (const auto& fader : faders)
            board.MoveFader(fader[0], fader[1]);
        const int wingFaders[][2] = {{2, 4095}, {4, 1000}, {7, 3500}, {26, 2000}, {29, 4095}};
        for (const auto& fader : wingFaders)
            wing.MoveFader(fader[0], fader[1]);
        for (const char* name : {"btnLive02", "btnLive05", "btnLive13", "btnPlay03", "btnHelp", "btnLive26",
                                 "btnPlay12", "btnViewWing"})
            window.findChild<QPushButton*>(name)->click();
        board.PressKey(0);
        board.SendTouch(1, 0, 700, 200);
        window.setFocus();
        const int index = tabs.indexOf(tab);
        QTimer::singleShot(100, &window, [&window, index] {
            window.findChild<QTabWidget*>("tabWidget")->setCurrentIndex(index);
        });
    });
    QTimer::singleShot(3500, &window, [&] {
        QPixmap shot;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            shot = QGuiApplication::primaryScreen()->grabWindow(0);
        else
            shot = window.grab();
        status = shot.save(file) ? 0 : 1;
        app.quit();
    });
    app.exec();
    gHwApi.Close();
    return status;
}
