#include "ConsoleStartUp.h"

#include "FixtureLibrary.h"
#include "GuiNavigator.h"
#include "GuiPages.h"
#include "HwApi.h"
#include "LogMsg.h"
#include "MainFrame.h"
#include "Paths.h"
#include "RtThread.h"
#include "Scene.h"
#include "ServiceWiring.h"
#include "SysSettings.h"
#include "WingCtrl.h"

#include <QFileInfo>
#include <QLayout>
#include <QWidget>

bool ConsoleStartUp::sRunning = false;

QString ConsoleStartUp::NoShowMarkerPath()
{
    return UsbPath() + QStringLiteral("/ORV/tessra-no-show");
}

void ConsoleStartUp::Run(MainFrame* frame)
{
    sRunning = true;
    LogMsg("[MainFrame] Initialising application...");
    // Before any show loads: the patch reaches the live scene through it, and
    // the library and the selection reach the pages.
    ConnectLiveSceneToPatch();
    ConnectPagesToEngine();
    InstallStreaming();
    InstallRemoteProtocol();
    // Paused until the first show has loaded.
    RtThread::GetInstance()->Start();

    LogMsg("[MainFrame] Initialising hardware...");
    gHwApi.Init();
    WingCtrl::GetInstance()->Start();

    LogMsg("[MainFrame] Loading fixture library...");
    FixtureLibrary::StartUp();

    LogMsg("[MainFrame] Initialising user interface...");
    ConnectUndoToPages();
    RegisterGuiPages();
    gGuiNavigator.CreatePages(frame, frame->layout());
    ConnectPageSignals();

    LogMsg("[MainFrame] Loading settings...");
    if (QFileInfo::exists(NoShowMarkerPath())) {
        // Rescue start: neither the settings nor a show, so that a file that
        // stops the console from starting can be replaced.
        LogMsg("[MainFrame] No-show marker found: starting with an empty show");
        frame->StartWithoutShow();
    } else {
        const QString show = frame->GetStartupShow();
        LogMsg(QStringLiteral("[MainFrame] Loading show %1...").arg(QFileInfo(show).fileName()));
        frame->LoadLastShow(show);
    }
    frame->UpdateTitle();

    LogMsg("[MainFrame] Initialising Live cue...");
    GetLiveScene()->ResetChannels();
    ConnectSelectionToSurface();
    gGuiNavigator.GotoPage(eHomePage);
    ConnectTouchToWindow(frame);
}

void ConsoleStartUp::Shutdown()
{
    // Closing the window and destroying it both end here; the second call
    // finds nothing left to stop.
    if (!sRunning)
        return;
    sRunning = false;
    RtThread::GetInstance()->Stop();
    FixtureLibrary::StopThread();
    gHwApi.Close();
}
