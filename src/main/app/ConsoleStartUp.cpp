#include "ConsoleStartUp.h"

#include "FinalOutput.h"
#include "FixtureLibrary.h"
#include "FwUpdateDlg.h"
#include "GuiNavigator.h"
#include "GuiPages.h"
#include "HwApi.h"
#include "LogMsg.h"
#include "MainFrame.h"
#include "PageSeam.h"
#include "Paths.h"
#include "Platform.h"
#include "RtThread.h"
#include "Scene.h"
#include "ServiceWiring.h"
#include "StaleFiles.h"
#include "SysSettings.h"
#include "WingCtrl.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

bool ConsoleStartUp::sRunning = false;

namespace
{
const QColor cBackground(35, 31, 32);
// Versions from here on are engineering builds.
const int cFirstEngineeringVersion = 901;

// One step of the start-up: its line in the log and on the splash.
void Step(QSplashScreen& splash, const QString& text)
{
    LogMsg(QStringLiteral("[MainFrame] ") + text);
    // Painted at once: the start-up holds the event loop until it ends.
    splash.showMessage(text, Qt::AlignLeft, Qt::white);
}
} // namespace

QString ConsoleStartUp::NoShowMarkerPath()
{
    return UsbPath() + QStringLiteral("/ORV/tessra-no-show");
}

QString ConsoleStartUp::ForcedFirmwarePath()
{
    return PartnerUsbPath() + QStringLiteral("/") + ProductNameLower() + QStringLiteral("_forced_update.img");
}

QPixmap ConsoleStartUp::SplashPicture(const QString& version)
{
    // Read as an image, not as a pixmap from its file: a pixmap read from a
    // file stays in Qt's pixmap cache, and the splash would hold on to a
    // screen's worth of memory for as long as the console runs.
    QPixmap picture = QPixmap::fromImage(QImage(QStringLiteral(":/images/splash-valmora")));
    if (picture.isNull()) {
        picture = QPixmap(MainFrame::cScreenWidth, MainFrame::cScreenHeight);
        picture.fill(cBackground);
    }
    if (version.section(QLatin1Char('.'), 0, 0).toInt() >= cFirstEngineeringVersion) {
        QPainter painter(&picture);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Arial"), 30));
        painter.drawText(QPoint(200, 400), QStringLiteral("ENGINEERING BUILD"));
    }
    return picture;
}

void ConsoleStartUp::Run(MainFrame* frame)
{
    sRunning = true;
    // No box may wait under the splash, where nothing can answer it and the
    // console would never finish starting: whatever goes wrong on the way is
    // told once the start-up is through.
    gGuiNavigator.HoldMessages(true);
    // On the heap: it outlives this call by one turn of the event loop (see
    // its end).
    auto* splashScreen = new QSplashScreen(SplashPicture(SysSettings::VersionString()), Qt::WindowStaysOnTopHint);
    QSplashScreen& splash = *splashScreen;
    splash.setAttribute(Qt::WA_DeleteOnClose);
    splash.move(frame->pos());
    splash.setCursor(Qt::BlankCursor);
    splash.show();
    // The pointer waits just past the splash's right edge.
    QCursor::setPos(splash.x() + splash.width(), splash.y());

    Step(splash, QObject::tr("Initialising application..."));
    RemoveLeftovers();
    // Before any show loads: the patch reaches the live scene through it, and
    // the library and the selection reach the pages.
    ConnectLiveSceneToPatch();
    ConnectPagesToEngine();
    // The engine first, then what takes its tick in this order: the network
    // output, then the final output (paused until the first show has loaded).
    RtThread::GetInstance()->Start();
    InstallStreaming();
    StopThreadsAtExit();
    InstallRemoteProtocol();
    FinalOutput::GetInstance();

    Step(splash, QObject::tr("Initialising hardware..."));
    gHwApi.Init();
    WingCtrl::GetInstance()->Start();

    Step(splash, QObject::tr("Loading fixture library..."));
    FixtureLibrary::StartUp();

    Step(splash, QObject::tr("Initialising user interface..."));
    ConnectUndoToPages();
    ConnectShowToPages(frame);
    RegisterGuiPages();
    gGuiNavigator.CreatePages(frame, frame->layout());
    ConnectPageSignals();

    Step(splash, QObject::tr("Loading settings..."));
    if (QFileInfo::exists(NoShowMarkerPath())) {
        // Rescue start: neither the settings nor a show, so that a file that
        // stops the console from starting can be replaced.
        LogMsg("[MainFrame] No-show marker found: starting with an empty show");
        frame->StartWithoutShow();
    } else {
        const QString show = frame->GetStartupShow();
        Step(splash, QObject::tr("Loading show %1...").arg(QFileInfo(show).fileName()));
        frame->LoadLastShow(show);
    }
    frame->UpdateTitle();

    Step(splash, QObject::tr("Initialising Live cue..."));
    GetLiveScene()->ResetChannels();
    gGuiNavigator.GotoPage(eHomePage);
    ConnectSelectionToSurface();
    ConnectTouchToWindow(frame);

    if (QFileInfo::exists(ForcedFirmwarePath())) {
        LogMsg(QStringLiteral("[MainFrame] Forced firmware update found: ") + ForcedFirmwarePath());
        FwUpdateDlg::SetFile(ForcedFirmwarePath());
        gGuiNavigator.GotoPage(eFwUpdatePage);
    }
    // This runs inside the frame's show event: the frame is mapped only once
    // it returns, so finish(), which waits for the frame to be exposed,
    // would always wait out its whole second. The splash stays on top over
    // the frame being mapped and goes at the next turn of the event loop;
    // a quit before that takes it along.
    QTimer::singleShot(0, splashScreen, &QWidget::close);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, splashScreen, [splashScreen] { delete splashScreen; });
    StopThreadsAtExit();
    // Told once the screen can be touched, over whatever page is shown.
    const QString notice = FixtureLibrary::TakeStartUpNotice();
    if (!notice.isEmpty())
        PageSeam::ShowMsgBox(eMsgError, QObject::tr("Custom Fixtures"), notice);
    gGuiNavigator.HoldMessages(false);
}

void ConsoleStartUp::RemoveLeftovers()
{
    // Before anything writes: an earlier run that was killed or lost its
    // supply left its locks, temporary files and folders, which would pile
    // up on the card and in the temporary folder (memory on the board).
    const StaleFiles::T_Removed removed = StaleFiles::RemoveLeftovers(ShowsPath(), QDir::tempPath());
    LogMsg(QStringLiteral("[MainFrame] Left by earlier runs and removed: %1 lock files, %2 temporary files, "
                          "%3 temporary folders")
               .arg(removed.locks)
               .arg(removed.files)
               .arg(removed.folders));
}

void ConsoleStartUp::StopThreadsAtExit()
{
    // A process ended through exit() (Qt does so when it loses its display)
    // destroys the statics with the engine, library and board threads still
    // running: Streaming's sockets went from under the engine thread, which
    // spun on them, and the platform's port table waited for ever for the
    // board threads sleeping on it. A handler runs before the statics built
    // before it are destroyed, so it is registered once Streaming exists and
    // again once the start-up has built the rest; the stop runs only once.
    Platform::Get();
    std::atexit(Shutdown);
}

void ConsoleStartUp::Shutdown()
{
    // Closing the window and destroying it both end here; the second call
    // finds nothing left to stop.
    if (!sRunning)
        return;
    sRunning = false;
    LogMsg("[MainFrame] Shutting down");
    RtThread::GetInstance()->Stop();
    FixtureLibrary::StopThread();
    gHwApi.Close();
}
