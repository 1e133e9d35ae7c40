#include "ServiceWiring.h"

#include "EngineLocks.h"
#include "FixtureCtrl.h"
#include "GuiNavigator.h"
#include "HomeDlg.h"
#include "MemoryStore.h"
#include "Merger.h"
#include "Network.h"
#include "PlaybackLink.h"
#include "Scene.h"
#include "SceneChangeRelay.h"
#include "Selection.h"
#include "Scheduler.h"
#include "SysSettings.h"
#include "Triggers.h"
#include "VexaProtocol.h"
#include "WingCtrl.h"

namespace
{
// No live channel stays flashing once a slide has ended: a live key whose
// release went to a page that slid away would otherwise leave it on.
void ClearLiveSceneFlashes()
{
    Scene* live = GetLiveScene();
    // The scene's controls stay put; SetFlash takes the output lock below it.
    EngineLocks locks;
    locks.OfScene(live);
    for (int ch = 0; ch < NumLiveChannels(); ++ch) {
        if (FixtureCtrl* fixture = live->GetFixture(BYTE(ch)))
            fixture->SetFlash(false);
    }
}
} // namespace

void ConnectSettingsServices()
{
    SysSettings* settings = SysSettings::GetInstance();
    Network* network = Network::GetInstance();
    Scheduler* scheduler = Scheduler::GetInstance();
    VexaProtocol* protocol = VexaProtocol::GetInstance();
    Triggers* triggers = Triggers::GetInstance();

    settings->SetTimeKeeper(scheduler);
    QObject::connect(settings, &SysSettings::DateTimeChange, scheduler, &Scheduler::Rescan, Qt::UniqueConnection);
    QObject::connect(settings, &SysSettings::ListenersRestart, protocol, &VexaProtocol::Start, Qt::UniqueConnection);
    QObject::connect(settings, &SysSettings::ListenersRestart, triggers, &Triggers::Start, Qt::UniqueConnection);
    QObject::connect(settings, &SysSettings::SendWiFiToNode, protocol, &VexaProtocol::SendWiFiSettings,
                     Qt::UniqueConnection);
    QObject::connect(network, &Network::IpAddressChange, protocol, &VexaProtocol::Start, Qt::UniqueConnection);
    QObject::connect(network, &Network::IpAddressChange, triggers, &Triggers::Start, Qt::UniqueConnection);
}

void ConnectPlaybackServices()
{
    // The memories reach the merger, the triggers, the pages and the
    // selection only through these.
    PlaybackLink::Install(&gMerger);
    gMemoryStore.SetOutputScene(gMerger.OutputScene());
    gMemoryStore.SetCurrentPageQuery([]() { return int(gGuiNavigator.CurrentPageId()); });
    gMemoryStore.SetSelectionShownQuery([]() { return !gSelection.mLedsCleared; });
    QObject::connect(&gGuiNavigator, &GuiNavigator::NewPageDisplayed, &gMemoryStore,
                     [](E_PageId page) { gMemoryStore.OnGuiPageChange(int(page)); });
    QObject::connect(SceneChangeRelay::GetInstance(), &SceneChangeRelay::SceneChange, Triggers::GetInstance(),
                     &Triggers::SceneChange, Qt::UniqueConnection);
}

void ConnectPageSignals()
{
    if (auto* home = qobject_cast<HomeDlg*>(gGuiNavigator.GetPage(eHomePage)))
        QObject::connect(&gGuiNavigator, &GuiNavigator::StopHomeRefresh, home, &HomeDlg::StopTimer,
                         Qt::UniqueConnection);
    QObject::connect(&gGuiNavigator, &GuiNavigator::ClearLiveFlashes, &gGuiNavigator, &ClearLiveSceneFlashes);
}
