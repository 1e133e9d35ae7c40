#pragma once

#include "Types.h"

#include <QMetaType>
#include <QString>

// How the Wi-Fi interface runs.
enum E_WiFiMode : int
{
    eWiFiOff = 0,
    eWiFiAccessPoint = 1,
    eWiFiClient = 2
};

// The Wi-Fi settings record, passed by value.
struct T_WiFiParams
{
    int Mode = eWiFiOff;
    QString Ssid;
    QString Password;   // pass phrase, or the 64 hex digits of the WPA key once converted
    QString StaticIp;   // fixed address in client mode, or empty
    QString Netmask;    // netmask for StaticIp, or empty
    BYTE Channel = 0;   // access-point channel

    bool operator==(const T_WiFiParams& other) const
    {
        return Mode == other.Mode && Ssid == other.Ssid && Password == other.Password &&
               StaticIp == other.StaticIp && Netmask == other.Netmask && Channel == other.Channel;
    }
};

Q_DECLARE_METATYPE(T_WiFiParams)
