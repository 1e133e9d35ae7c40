#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <functional>

// One USB serial port present on the machine.
struct T_UsbSerialPort
{
    QString path;  // "/dev/ttyACM0", or whatever path a test lists
    quint16 vendorId = 0;
    quint16 productId = 0;

    bool operator==(const T_UsbSerialPort& other) const
    {
        return path == other.path && vendorId == other.vendorId && productId == other.productId;
    }
};

// The table of USB serial ports present, the one place where the device
// threads look for their boards.
//
// A port search only reads the table, so searching costs nothing while
// nothing is plugged in or out. Whoever feeds it (the hot-plug monitor, or a
// test playing hot-plug events) replaces, adds or removes ports; every real
// change moves the generation and wakes the threads waiting in Wait, so a
// board plugged in is seen at once.
//
// Threads: fed from the monitor's thread (or a test's), read and waited on
// from the device threads; everything below is guarded by mMutex.
class SerialPortTable
{
public:
    // Paths of the ports with these ids, in table order.
    QStringList Find(quint16 vendorId, quint16 productId) const;
    QList<T_UsbSerialPort> Ports() const;

    // A full rescan: the table becomes ports, in their order.
    void Replace(QList<T_UsbSerialPort> ports);
    // A hot-plug event: a port appeared (last in the table; an entry with the
    // same path goes) or went away.
    void Add(const T_UsbSerialPort& port);
    void Remove(const QString& path);

    // Moves on every change of the table.
    quint64 Generation() const;
    // Blocks until the generation differs from seen, until interrupted()
    // turns true (checked whenever Interrupt is called), or until ms passed
    // (never when ms is negative); returns the generation then.
    quint64 Wait(quint64 seen, qint64 ms, const std::function<bool()>& interrupted);
    // Wakes every waiter to check its interrupted().
    void Interrupt();

private:
    void Store(QList<T_UsbSerialPort> ports);  // with mMutex held

    mutable QMutex mMutex;
    QWaitCondition mChanged;
    QList<T_UsbSerialPort> mPorts;
    quint64 mGeneration = 0;
};
