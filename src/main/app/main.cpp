#include "LogMsg.h"
#include "MainFrame.h"
#include "Paths.h"
#include "ServiceWiring.h"
#include "TextUtils.h"
#include "Types.h"
#include "VirtKbd.h"

#include <QApplication>
#include <QDir>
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
    QApplication::setOrganizationName(QStringLiteral("ORV Control Systems"));
    QApplication::setApplicationName(ProductName());
    app.setStyleSheet(ReadTextFile(QStringLiteral(":/stylesheet")));

    LogMsg(QStringLiteral("[Main] ") + ProductNameLower() + QStringLiteral(" starting"));
    WireProgram();

    MainFrame frame;
#if defined(TESSRA_BOARD)
    frame.showFullScreen();
#else
    frame.show();
#endif
    const int result = app.exec();
    LogMsg(QStringLiteral("[Main] ") + ProductNameLower() + QStringLiteral(" stopped"));
    return result;
}
