// Shows the surface simulator with both wing windows side by side and saves a
// picture of the screen: sim_screenshot <file.png>. Run under a virtual X
// server by tools/sim-screenshot.sh; offscreen it saves the three windows
// drawn side by side.
#include "HwApi.h"
#include "SimDlg.h"
#include "SimWingDlg.h"
#include "TextUtils.h"
#include "Types.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <QTimer>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        fprintf(stderr, "usage: sim_screenshot <file.png>\n");
        return 2;
    }
    Q_INIT_RESOURCE(tessra);
    RegisterSharedMetaTypes();
    QApplication app(argc, argv);
    app.setStyleSheet(ReadTextFile(QStringLiteral(":/stylesheet")));
    const QString file = QString::fromLocal8Bit(argv[1]);
    int status = 1;

    SimDlg::Show(eSurface);
    SimDlg* surface = SimDlg::Instance();
    surface->move(0, 0);
    gSimWing1->move(surface->width() + 5, 0);
    gSimWing2->move(surface->width() + 5 + gSimWing1->width() + 5, 0);
    SimDlg::Show(eWing1);
    SimDlg::Show(eWing2);
    // A few faders away from zero, so that the handles show their colours.
    surface->findChild<QSlider*>(QStringLiteral("fdrLive03"))->setValue(3000);
    surface->findChild<QSlider*>(QStringLiteral("fdrPlay02"))->setValue(1500);
    surface->findChild<QSlider*>(QStringLiteral("fdrLiveMaster"))->setValue(4095);

    QTimer::singleShot(500, surface, [&] {
        QPixmap shot;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            shot = QGuiApplication::primaryScreen()->grabWindow(0);
        } else {
            const QList<QWidget*> windows{surface, gSimWing1, gSimWing2};
            shot = QPixmap(gSimWing2->x() + gSimWing2->width(), surface->height());
            shot.fill(Qt::black);
            QPainter painter(&shot);
            for (QWidget* window : windows)
                painter.drawPixmap(window->pos(), window->grab());
        }
        status = shot.save(file) ? 0 : 1;
        app.quit();
    });
    app.exec();
    delete surface;
    return status;
}
