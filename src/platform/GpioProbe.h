#pragma once

#include <QByteArray>
#include <QtGlobal>

// Where the processor's peripheral block lies, read from the kernel's own
// descriptions. Pure text parsers, so that they can be checked on any machine.
namespace GpioProbe
{
// Peripheral base used when nothing better is known (the first boards).
const quint64 cDefaultPeripheralBase = 0x20000000;

// The first line of /proc/iomem that contains "gpio" gives the GPIO block's
// start address; the peripheral base is that address with the low 22 bits
// cleared. False when no such line (or no readable address) is there.
bool PeripheralBaseFromIomem(const QByteArray& iomem, quint64& base);

// Reads /proc/cpuinfo: a "model name" line naming ARMv6 sets base to
// 0x20000000, ARMv7 to 0x3F000000, and ends the reading. Returns the low 8
// bits of the board revision from a "Revision" line seen before that
// (0 when none was read).
quint8 CpuRevision(const QByteArray& cpuinfo, quint64& base);
}
