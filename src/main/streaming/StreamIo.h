#pragma once

#include "NetAddressEntry.h"

#include <QList>

#include <chrono>

class DatagramSocket;
class IntervalTimer;
class QObject;

// What the Art-Net and sACN nodes need of the machine: sockets, timers and
// the interface addresses. System() is the real one; tests pass fakes, so
// that no packet leaves the test and no test waits on the wall clock.
class StreamIo
{
public:
    virtual ~StreamIo() = default;

    virtual DatagramSocket* CreateSocket(QObject* parent) = 0;
    virtual IntervalTimer* CreateTimer(QObject* parent) = 0;
    // The IPv4 entries of every valid, running interface, in the system's
    // order (loopback included).
    virtual QList<NetAddressEntry> AddressEntries() const = 0;
    // Milliseconds of a monotonic clock: how long a sender has been silent.
    virtual qint64 MonotonicMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    static StreamIo* System();
};
