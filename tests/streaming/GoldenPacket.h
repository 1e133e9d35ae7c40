#pragma once

#include <QByteArray>
#include <QString>

// Golden packets kept as files in tests/streaming/golden. A mismatch writes
// the actual bytes beside the golden file (".actual") for a look with a hex
// viewer.
namespace GoldenPacket
{
QByteArray Read(const QString& name);
// True when packet equals the golden file byte for byte.
bool Matches(const QString& name, const QByteArray& packet, QString* why = nullptr);
// size slots counting 0, 1, 2, ... 255, 0, ...
QByteArray Ramp(int size);
// The component identifier the goldens were made with: bytes 0x00..0x0F.
QByteArray TestCid();
}  // namespace GoldenPacket
