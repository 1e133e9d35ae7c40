/*
 * Works out the peripheral base and board revision from kernel text handed in by the caller. The
 * two parsers do not depend on each other, and both write base only on a match, so a default set
 * beforehand survives.
 */
#include "GpioProbe.h"

#include <QList>

#include <cctype>

namespace
{
// Only this much of a longer line is looked at; the scan still goes on after its real end.
const int cMaxLineLength = 512;

// Lowers the line but not the word, which must be given in lower case.
bool StartsWithNoCase(const QByteArray& line, const char* word)
{
    return line.toLower().startsWith(word);
}

// The revision is the hexadecimal number in the last characters of its
// line; a line whose number is followed by anything but its line end gives 0.
quint32 ParseRevision(const QByteArray& line, bool& read)
{
    read = false;
    // A line ending in "a02082" and a line feed leaves "2082" and the line feed, read as 0x2082.
    // The lost digits do not matter, as CpuRevision returns the low byte, 0x82.
    const QByteArray tail = line.right(5);
    int digits = 0;
    while (digits < tail.size() && isxdigit(static_cast<unsigned char>(tail.at(digits))))
        ++digits;
    if (digits == 0)
        return 0;
    read = true;
    const quint32 value = tail.left(digits).toUInt(nullptr, 16);
    if (digits < tail.size() && tail.at(digits) != '\n')
        return 0;
    return value;
}
}

bool GpioProbe::PeripheralBaseFromIomem(const QByteArray& iomem, quint64& base)
{
    for (const QByteArray& line : iomem.split('\n')) {
        if (!line.contains("gpio"))
            continue;
        bool ok = false;
        // From "3f200000-3f2000b3 : gpio" this reads 0x3F200000, and the mask below makes it
        // 0x3F000000.
        const quint64 address = line.left(line.indexOf('-')).trimmed().toULongLong(&ok, 16);
        if (!ok)
            return false;
        base = address & ~quint64(0x3FFFFF);
        return true;
    }
    return false;
}

quint8 GpioProbe::CpuRevision(const QByteArray& cpuinfo, quint64& base)
{
    quint32 revision = 0;
    int start = 0;
    while (start < cpuinfo.size()) {
        int end = cpuinfo.indexOf('\n', start);
        end = end < 0 ? cpuinfo.size() : end + 1;  // keep the line end, as a line read does
        const QByteArray line = cpuinfo.mid(start, qMin(end - start, cMaxLineLength));
        start = end;
        if (StartsWithNoCase(line, "model name")) {
            if (line.contains("ARMv6")) {
                base = 0x20000000;
                break;
            }
            if (line.contains("ARMv7")) {
                base = 0x3F000000;
                break;
            }
        } else if (StartsWithNoCase(line, "revision")) {
            bool read = false;
            const quint32 value = ParseRevision(line, read);
            if (read)
                revision = value;
        }
    }
    return quint8(revision & 0xFF);
}
