#include "VexaProtocol.h"

#include "LogMsg.h"
#include "Network.h"
#include "SysSettings.h"

VexaProtocol* VexaProtocol::GetInstance()
{
    static VexaProtocol sProtocol;
    return &sProtocol;
}

void VexaProtocol::Start()
{
    mInterface = SysSettings::ActiveInterface();
    LogMsg(QStringLiteral("[VexaProtocol] Start on \"%1\" %2")
               .arg(mInterface, Network::GetInterfaceAddress(mInterface)));
}

void VexaProtocol::SendWiFiSettings(const QString& node, const T_WiFiParams& params)
{
    // The message itself comes with the protocol; the password never goes
    // to the log.
    LogMsg(QStringLiteral("[VexaProtocol] Wi-Fi settings for %1: mode %2, SSID \"%3\"")
               .arg(node)
               .arg(params.Mode)
               .arg(params.Ssid));
}

void VexaProtocol::RequestTime(const QString& node)
{
    // The request itself comes with the protocol.
    LogMsg(QStringLiteral("[VexaProtocol] Time settings requested from %1").arg(node));
}
