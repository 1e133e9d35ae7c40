#include "ConsoleStartUp.h"

#include "FixtureLibrary.h"
#include "GuiNavigator.h"
#include "GuiPages.h"
#include "HwApi.h"
#include "LogMsg.h"
#include "Paths.h"
#include "Scene.h"
#include "Selection.h"
#include "SysSettings.h"
#include "UndoStack.h"
#include "WingCtrl.h"

#include <QLayout>
#include <QSettings>
#include <QWidget>

bool ConsoleStartUp::sRunning = false;

void ConsoleStartUp::Run(QWidget* frame)
{
    sRunning = true;
    LogMsg("[MainFrame] Initialising hardware...");
    gHwApi.Init();
    WingCtrl::GetInstance()->Start();

    LogMsg("[MainFrame] Loading fixture library...");
    FixtureLibrary::StartUp();

    LogMsg("[MainFrame] Initialising user interface...");
    gGuiNavigator.SetUndoStack(&gUndoStack);
    RegisterGuiPages();
    gGuiNavigator.CreatePages(frame, frame->layout());

    LogMsg("[MainFrame] Loading settings...");
    QSettings settings(IniFilePath(), QSettings::IniFormat);
    SysSettings::GetInstance()->Load(settings);

    LogMsg("[MainFrame] Initialising Live cue...");
    ConnectLiveSceneToPatch();
    gSelection.Connect();
    gGuiNavigator.GotoPage(eHomePage);
}

void ConsoleStartUp::Shutdown()
{
    // Closing the window and destroying it both end here; the second call
    // finds nothing left to stop.
    if (!sRunning)
        return;
    sRunning = false;
    FixtureLibrary::StopThread();
    gHwApi.Close();
}
