#pragma once

#include "SerialPortTable.h"

#include <QByteArrayList>
#include <QString>

// Every USB serial port the kernel lists under sysRoot ("/sys"): the ttys
// whose device sits below a USB device, with that device's vendor and
// product ids, each as devDir + "/" + its name, in path order. Reads only sysfs: a few
// hundred small system calls on a desktop, no device is opened.
QList<T_UsbSerialPort> ScanUsbSerialPorts(const QString& sysRoot = QStringLiteral("/sys"),
                                          const QString& devDir = QStringLiteral("/dev"));
// The names of every tty the kernel lists (sorted): one directory read, the
// cheap part of a scan that shows whether any tty came or went.
QByteArrayList ListTtys(const QString& sysRoot = QStringLiteral("/sys"));
