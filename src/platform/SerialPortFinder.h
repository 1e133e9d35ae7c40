#pragma once

#include <QStringList>

// Serial ports of the USB devices with the given ids, as the system lists them.
QStringList FindUsbSerialPorts(quint16 vendorId, quint16 productId);
