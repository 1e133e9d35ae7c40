/*
 * Wires two signals of the hardware layer to the services that act on them; a repeated call leaves
 * one connection of each.
 */
#include "HwServiceLinks.h"

#include "HwApi.h"
#include "Network.h"
#include "SysSettings.h"
#include "WingCtrl.h"

void ConnectHardwareServices()
{
    SysSettings* settings = SysSettings::GetInstance();
    Network* network = Network::GetInstance();
    QObject::connect(WingCtrl::GetInstance(), &WingCtrl::WingSerialsChanged, settings, &SysSettings::SetWingSerials,
                     Qt::UniqueConnection);
    // The interface comes back with the settings it had before the failure.
    static QMetaObject::Connection sNetwork;
    // Qt::UniqueConnection does not work for lambdas, so the kept handle removes the earlier
    // connection.
    QObject::disconnect(sNetwork);
    sNetwork = QObject::connect(&gHwApi, &HwApi::ReconfigureNetwork, network, [network] {
        const T_NetParams params = network->Params();
        network->Reconfigure(params);
    });
}
