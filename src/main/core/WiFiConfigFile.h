#pragma once

#include "WiFiParams.h"

#include <QByteArray>
#include <QString>

// The storage card's "wlan.conf", which the board's Wi-Fi start script reads:
// one "key=value" item a line, UTF-8 (Latin-1 files are read too).
class WiFiConfigFile
{
public:
    // What a file says; a value the file does not hold keeps its has-flag
    // clear so the reader can fall back to one of its own.
    struct T_Content
    {
        bool HasMode = false;
        int Mode = eWiFiOff;
        QString Ssid;
        QString Key;
        QString StaticIp;
        QString Netmask;
        bool HasChannel = false;
        int Channel = 0;
    };

    // The file's text for a mode: "mode=wap" (no line end) for the access
    // point, the client block with the SSID in double quotes and the WPA key
    // for a client; empty for Wi-Fi off (the file is removed then).
    static QByteArray Format(const T_WiFiParams& params);
    static T_Content Parse(const QByteArray& text);

    // Replaces the file in one step, readable by its owner only (it holds
    // the WPA key). False when it could not be written.
    static bool Write(const QString& path, const QByteArray& text);
};
