/*
 * Compares packets with the files in the directory named by TESSRA_STREAMING_GOLDEN, and makes the
 * fixed inputs those packets are built from.
 */
#include "GoldenPacket.h"

#include <QFile>

namespace GoldenPacket
{
namespace
{
QString PathOf(const QString& name)
{
    return QStringLiteral(TESSRA_STREAMING_GOLDEN "/") + name;
}
}  // namespace

QByteArray Read(const QString& name)
{
    QFile file(PathOf(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool Matches(const QString& name, const QByteArray& packet, QString* why)
{
    const QByteArray golden = Read(name);
    // Read gives an empty array for a file it can't open, so an empty golden is a mismatch even
    // for an empty packet.
    if (!golden.isEmpty() && golden == packet)
        return true;
    QFile actual(PathOf(name) + QStringLiteral(".actual"));
    if (actual.open(QIODevice::WriteOnly))
        actual.write(packet);
    if (why) {
        int at = 0;
        // If one is the beginning of the other, this stops at the shorter size: 126 bytes that all
        // agree with a longer golden report offset 126.
        while (at < golden.size() && at < packet.size() && golden[at] == packet[at])
            ++at;
        *why = QStringLiteral("%1: %2 bytes, golden %3; first difference at offset %4")
                   .arg(name)
                   .arg(packet.size())
                   .arg(golden.size())
                   .arg(at);
    }
    return false;
}

QByteArray Ramp(int size)
{
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char(i & 0xFF));
    return data;
}

QByteArray TestCid()
{
    QByteArray cid;
    for (int i = 0; i < 16; ++i)
        cid.append(char(i));
    return cid;
}
}  // namespace GoldenPacket
