#pragma once

#include <QMetaType>
#include <QString>

// The wired interface's settings. Registered under the name "T_NetParams" so
// that it can travel in queued signals to the engine thread.
struct T_NetParams
{
    bool IsDhcp = false;
    QString Address;   // dotted IPv4 address of eth0; with DHCP the leased one once known
    QString Netmask;   // dotted IPv4 netmask; with DHCP the leased one
    QString NetName;   // the name other consoles and the companion app see

    // The longest name: other consoles carry it in their remote show paths
    // and the show-transfer link takes names of at most this many characters.
    static constexpr int cMaxNetNameLength = 255;

    // With DHCP the addresses are whatever the lease gives, so they do not
    // make two settings differ.
    bool operator==(const T_NetParams& other) const
    {
        if (IsDhcp != other.IsDhcp || NetName != other.NetName)
            return false;
        return IsDhcp || (Address == other.Address && Netmask == other.Netmask);
    }
    bool operator!=(const T_NetParams& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(T_NetParams)
