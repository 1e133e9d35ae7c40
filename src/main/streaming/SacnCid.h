#pragma once

#include <QByteArray>

class QSettings;

// The console's sACN component identifier: a UUID made once per console and
// kept in the console settings as 32 hexadecimal digits, so that receivers
// see the same source across restarts.
namespace SacnCid
{
// The settings key, group included.
extern const char cKey[];

// The stored identifier; a missing or malformed one is replaced by a new
// random UUID, which is stored.
QByteArray LoadOrCreate(QSettings& settings);
}  // namespace SacnCid
