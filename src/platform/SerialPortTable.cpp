/*
 * Holds the list of ports under one mutex and lets threads sleep until it changes. Replace, Add
 * and Remove each build a complete new list and hand it to Store, which alone moves the generation
 * and wakes the waiters.
 */
#include "SerialPortTable.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <algorithm>

QStringList SerialPortTable::Find(quint16 vendorId, quint16 productId) const
{
    QMutexLocker lock(&mMutex);
    QStringList paths;
    for (const T_UsbSerialPort& port : mPorts) {
        if (port.vendorId == vendorId && port.productId == productId)
            paths << port.path;
    }
    return paths;
}

QList<T_UsbSerialPort> SerialPortTable::Ports() const
{
    QMutexLocker lock(&mMutex);
    return mPorts;
}

void SerialPortTable::Store(QList<T_UsbSerialPort> ports)
{
    // The comparison includes order: with ports A, B, adding A again gives B, A and counts as a
    // change, while adding B again or removing an unknown path wakes nobody.
    if (ports == mPorts)
        return;
    mPorts = std::move(ports);
    ++mGeneration;
    mChanged.wakeAll();
}

void SerialPortTable::Replace(QList<T_UsbSerialPort> ports)
{
    QMutexLocker lock(&mMutex);
    Store(std::move(ports));
}

void SerialPortTable::Add(const T_UsbSerialPort& port)
{
    QMutexLocker lock(&mMutex);
    QList<T_UsbSerialPort> ports = mPorts;
    ports.erase(std::remove_if(ports.begin(), ports.end(),
                               [&port](const T_UsbSerialPort& entry) { return entry.path == port.path; }),
                ports.end());
    ports << port;
    Store(std::move(ports));
}

void SerialPortTable::Remove(const QString& path)
{
    QMutexLocker lock(&mMutex);
    QList<T_UsbSerialPort> ports = mPorts;
    ports.erase(std::remove_if(ports.begin(), ports.end(),
                               [&path](const T_UsbSerialPort& entry) { return entry.path == path; }),
                ports.end());
    Store(std::move(ports));
}

quint64 SerialPortTable::Generation() const
{
    QMutexLocker lock(&mMutex);
    return mGeneration;
}

// A caller that reads the generation before searching misses nothing: a change in between makes
// seen out of date and Wait returns at once. interrupted runs with mMutex held, so it must not
// call back into the table.
quint64 SerialPortTable::Wait(quint64 seen, qint64 ms, const std::function<bool()>& interrupted)
{
    const QDeadlineTimer deadline = ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms);
    QMutexLocker lock(&mMutex);
    // The waker sets its flag before taking mMutex in Interrupt, so a flag
    // set after this check still finds the waiter asleep and wakes it.
    while (mGeneration == seen && !interrupted() && !deadline.hasExpired())
        mChanged.wait(&mMutex, deadline);
    // Equal to seen when the wait ended by timeout or interruption alone.
    return mGeneration;
}

// Moves no generation, so a waiter whose interrupted() is still false sleeps on until its original
// deadline.
void SerialPortTable::Interrupt()
{
    QMutexLocker lock(&mMutex);
    mChanged.wakeAll();
}
