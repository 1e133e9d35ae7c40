#pragma once

#include "FakeDatagramSocket.h"
#include "FakeIntervalTimer.h"
#include "StreamIo.h"

#include <QPointer>

// Hands the nodes fake sockets and timers and a made-up list of interfaces,
// and keeps every socket and timer it made for the test to look at.
class FakeStreamIo : public StreamIo
{
public:
    DatagramSocket* CreateSocket(QObject* parent) override
    {
        auto* socket = new FakeDatagramSocket(parent);
        socket->bindSucceeds = bindSucceeds;
        sockets.append(socket);
        return socket;
    }
    IntervalTimer* CreateTimer(QObject* parent) override
    {
        auto* timer = new FakeIntervalTimer(parent);
        timers.append(timer);
        return timer;
    }
    QList<NetAddressEntry> AddressEntries() const override { return entries; }
    qint64 MonotonicMs() const override { return nowMs; }

    // The sockets still alive.
    QList<FakeDatagramSocket*> LiveSockets() const
    {
        QList<FakeDatagramSocket*> live;
        for (const auto& socket : sockets) {
            if (socket)
                live << socket.data();
        }
        return live;
    }
    FakeDatagramSocket* LastSocket() const { return sockets.isEmpty() ? nullptr : sockets.last().data(); }
    FakeIntervalTimer* LastTimer() const { return timers.isEmpty() ? nullptr : timers.last().data(); }

    // The timers still alive and running with that interval.
    QList<FakeIntervalTimer*> RunningTimers(int intervalMs) const
    {
        QList<FakeIntervalTimer*> running;
        for (const auto& timer : timers) {
            if (timer && timer->active && timer->intervalMs == intervalMs)
                running << timer.data();
        }
        return running;
    }
    // Runs out every timer of that interval running now (a timer that one
    // of them starts waits for the next call).
    void FireRunning(int intervalMs)
    {
        const QList<FakeIntervalTimer*> running = RunningTimers(intervalMs);
        for (FakeIntervalTimer* timer : running)
            timer->Fire();
    }

    // eth0 with 2.0.0.1/8 and wlan0 with 192.168.1.20/24, behind loopback.
    static QList<NetAddressEntry> ConsoleEntries()
    {
        return {{QStringLiteral("lo"), QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("255.0.0.0")),
                 QStringLiteral("00:00:00:00:00:00")},
                {QStringLiteral("eth0"), QHostAddress(QStringLiteral("2.0.0.1")), QHostAddress(QStringLiteral("255.0.0.0")),
                 QStringLiteral("02:00:00:00:00:01")},
                {QStringLiteral("wlan0"), QHostAddress(QStringLiteral("192.168.1.20")),
                 QHostAddress(QStringLiteral("255.255.255.0")), QStringLiteral("02:00:00:00:00:02")}};
    }

    QList<NetAddressEntry> entries = ConsoleEntries();
    bool bindSucceeds = true;
    // The nodes' clock, moved by the test.
    qint64 nowMs = 1000;
    QList<QPointer<FakeDatagramSocket>> sockets;
    QList<QPointer<FakeIntervalTimer>> timers;
};
