/*
 * Finds USB serial ports by reading sysfs alone. A scan lists the tty names, follows each one's
 * link to its device folder, then climbs from there to the nearest folder with USB ids; ttys
 * without such a folder are left out.
 */
#include "SerialPortFinder.h"

#include <QByteArray>
#include <QDir>

#include <algorithm>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// A small sysfs attribute ("dd05\n") as a hex number; -1 when unreadable.
int ReadHexAttribute(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[16];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return -1;
    // For "dd05\n" the newline is trimmed and base 16 gives 56581. The range check lets the caller
    // narrow the result to quint16 without loss.
    bool ok = false;
    const int value = QByteArray(text, int(got)).trimmed().toInt(&ok, 16);
    return ok && value >= 0 && value <= 0xFFFF ? value : -1;
}

// The USB ids of the first device at or above deviceDir that has them.
bool FindUsbIds(QByteArray deviceDir, const QByteArray& devicesRoot, T_UsbSerialPort* port)
{
    // Drops one path component per turn, so a tty in ".../usb1/1-2/1-2:1.0/tty/ttyACM0" gets the
    // ids of "1-2", not those of the hub above it. devicesRoot ends with a slash, so the climb
    // ends before leaving the devices folder. If the nearest ids cannot be read, the search fails
    // rather than taking a parent's.
    while (deviceDir.startsWith(devicesRoot) && deviceDir.size() > devicesRoot.size()) {
        if (::access((deviceDir + "/idVendor").constData(), F_OK) == 0) {
            const int vendor = ReadHexAttribute(deviceDir + "/idVendor");
            const int product = ReadHexAttribute(deviceDir + "/idProduct");
            if (vendor < 0 || product < 0)
                return false;
            port->vendorId = quint16(vendor);
            port->productId = quint16(product);
            return true;
        }
        deviceDir.truncate(deviceDir.lastIndexOf('/'));
    }
    return false;
}
}

QByteArrayList ListTtys(const QString& sysRoot)
{
    QByteArrayList names;
    DIR* dir = ::opendir((QFile::encodeName(sysRoot) + "/class/tty").constData());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            names << QByteArray(entry->d_name);
    }
    ::closedir(dir);
    // readdir promises no order, while the monitor and the port table compare whole lists; sorting
    // keeps an unchanged system from looking changed. The order is bytewise: "ttyACM10" comes
    // before "ttyACM2".
    std::sort(names.begin(), names.end());
    return names;
}

QList<T_UsbSerialPort> ScanUsbSerialPorts(const QString& sysRoot, const QString& devDir)
{
    QList<T_UsbSerialPort> ports;
    const QByteArray classDir = QFile::encodeName(sysRoot) + "/class/tty";
    const QByteArray devicesRoot = QFile::encodeName(QDir::cleanPath(sysRoot)) + "/devices/";
    for (const QByteArray& name : ListTtys(sysRoot)) {
        // Each entry links to the tty's device; the consoles, ptys and other
        // virtual ttys live under devices/virtual and are passed over
        // without another system call.
        char target[PATH_MAX];
        const ssize_t length = ::readlink((classDir + '/' + name).constData(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        const QByteArray link(target, int(length));
        if (link.contains("/devices/virtual/"))
            continue;
        // A relative link counts from classDir: "/sys/class/tty/../../devices/x" is cleaned to
        // "/sys/devices/x", which the prefix test in FindUsbIds needs. devicesRoot is cleaned for
        // the same reason.
        const QByteArray deviceDir =
            QFile::encodeName(QDir::cleanPath(QFile::decodeName(link.startsWith('/') ? link : classDir + '/' + link)));
        T_UsbSerialPort port;
        if (!FindUsbIds(deviceDir, devicesRoot, &port))
            continue;
        port.path = devDir + QLatin1Char('/') + QFile::decodeName(name);
        ports << port;
    }
    return ports;
}
