#include "SerialPortFinder.h"

#include <QSerialPortInfo>

QStringList FindUsbSerialPorts(quint16 vendorId, quint16 productId)
{
    QStringList ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        if (info.hasVendorIdentifier() && info.hasProductIdentifier() && info.vendorIdentifier() == vendorId &&
            info.productIdentifier() == productId)
            ports << info.systemLocation();
    }
    return ports;
}
