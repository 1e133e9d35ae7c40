#include "ConsoleStyle.h"
#include "LogMsg.h"
#include "MainFrame.h"
#include "Paths.h"
#include "ServiceWiring.h"
#include "TerminationSignals.h"
#include "Types.h"
#include "VirtKbd.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QThread>

int main(int argc, char* argv[])
{
    Q_INIT_RESOURCE(tessra);
    QThread::currentThread()->setObjectName(QStringLiteral("MainThread"));
    RegisterSharedMetaTypes();

    if (!QDir().mkpath(ShowsPath()))
        LogMsg(QStringLiteral("[Main] Cannot create the shows folder ") + ShowsPath());

    QApplication app(argc, argv);
    // The one on-screen keyboard, before any page that may ask for it.
    VirtKbd keyboard;
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/main-icon")));
    QApplication::setOrganizationName(QStringLiteral("ORV Control Systems"));
    QApplication::setApplicationName(ProductName());
    ConsoleStyle::Apply(&app);

    LogMsg(QStringLiteral("[Main] ") + ProductNameLower() + QStringLiteral(" starting"));
    WireProgram();

    MainFrame frame;
    // The loop ends once the window has closed and stopped what it started;
    // a simulator window left open does not keep the program running.
    QObject::connect(&frame, &MainFrame::ShutDown, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::Requested, &frame, &MainFrame::QuitWithoutQuestion);
#if defined(TESSRA_BOARD)
    frame.showFullScreen();
#else
    frame.show();
#endif
    // Asked to end before the loop runs (the start-up lets events through):
    // the loop's quit would come before the loop and be lost.
    const int result = frame.HasShutDown() ? 0 : app.exec();
    LogMsg(QStringLiteral("[Main] ") + ProductNameLower() + QStringLiteral(" stopped"));
    return result;
}
