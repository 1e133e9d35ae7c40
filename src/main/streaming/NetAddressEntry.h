#pragma once

#include <QHostAddress>
#include <QString>

// One IPv4 address of a running network interface, with what the Art-Net
// node reports of that interface.
struct NetAddressEntry
{
    QString interfaceName;
    QHostAddress address;
    QHostAddress netmask;
    QString macText;  // six hexadecimal pairs joined by ':'
};
