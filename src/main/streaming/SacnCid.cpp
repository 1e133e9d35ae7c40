/*
 * Returns the identifier kept in the settings, or makes, stores and syncs a new one.
 */
#include "SacnCid.h"

#include "StreamIdentity.h"

#include <QSettings>
#include <QUuid>

namespace SacnCid
{
const char cKey[] = "Settings/sACNCid";

QByteArray LoadOrCreate(QSettings& settings)
{
    const QString stored = settings.value(QLatin1String(cKey)).toString();
    const QByteArray cid = QByteArray::fromHex(stored.toLatin1());
    // fromHex skips characters that are not hexadecimal, so the text must also match its own
    // re-encoding; capital letters are accepted.
    if (stored.size() == 2 * StreamIdentity::cCidSize && cid.size() == StreamIdentity::cCidSize &&
        cid.toHex() == stored.toLatin1().toLower())
        return cid;
    const QByteArray made = QUuid::createUuid().toRfc4122();
    settings.setValue(QLatin1String(cKey), QString::fromLatin1(made.toHex()));
    settings.sync();
    return made;
}
}  // namespace SacnCid
