#pragma once

#include "StreamIo.h"

// Real UDP sockets, Qt timers and the machine's interfaces.
class SystemStreamIo : public StreamIo
{
public:
    DatagramSocket* CreateSocket(QObject* parent) override;
    IntervalTimer* CreateTimer(QObject* parent) override;
    QList<NetAddressEntry> AddressEntries() const override;
};
