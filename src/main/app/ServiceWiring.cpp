#include "ServiceWiring.h"

#include "Network.h"
#include "Scheduler.h"
#include "SysSettings.h"
#include "Triggers.h"
#include "VexaProtocol.h"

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
