// Puts a question box (or an error box) over a page of the console window
// and saves a picture of the screen: gui_screenshot <file.png> [error
// [title text]], the error box with its sample texts or the ones given. Run
// under a virtual X server by tools/gui-screenshot.sh; offscreen it saves a
// picture of the window.
#include "ConsoleStyle.h"
#include "GuiNavigator.h"
#include "GuiTestFrame.h"
#include "HwApi.h"
#include "MainFrame.h"
#include "MsgBox.h"
#include "Types.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        fprintf(stderr, "usage: gui_screenshot <file.png> [error]\n");
        return 2;
    }
    Q_INIT_RESOURCE(tessra);
    RegisterSharedMetaTypes();
    QApplication app(argc, argv);
    ConsoleStyle::Apply(&app);
    const QString file = QString::fromLocal8Bit(argv[1]);
    const bool error = argc > 2 && QByteArray(argv[2]) == "error";
    const QString title = argc > 4 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("Show Error");
    const QString text =
        argc > 4 ? QString::fromLocal8Bit(argv[4])
                 : QStringLiteral("The show file could not be read.<br>The current show is kept.");
    int status = 1;

    MainFrame frame;
    frame.move(0, 0);
    frame.show();

    WhenReady(
        qApp, [] { return true; }, [] { gGuiNavigator.GotoPage(eToolsPage); });
    WhenReady(
        qApp, [] { return gGuiNavigator.CurrentPageId() == eToolsPage; },
        [&] {
            auto* box = qobject_cast<MsgBox*>(gGuiNavigator.GetPage(eMsgBoxPage));
            WhenReady(
                qApp, [box] { return box->IsWaiting(); },
                [&] {
                    QTimer::singleShot(200, &frame, [&] {
                        const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
                        const QPixmap shot = onX ? QGuiApplication::primaryScreen()->grabWindow(0) : frame.grab();
                        status = shot.save(file) ? 0 : 1;
                        emit gHwApi.NavBtnDown(); // Cancel, or Ok on the error box
                    });
                });
            if (error)
                gGuiNavigator.Error(title, text);
            else
                gGuiNavigator.QuestionCancel(
                    QStringLiteral("Save Show"),
                    QStringLiteral("The show %1 has unsaved changes.<br>Save it before loading another show?")
                        .arg(QStringLiteral("<b>Gala Night</b>")));
            app.quit();
        });
    app.exec();
    return status;
}
