#include "ShowFileCheck.h"

#include "Failure.h"

#include <QSettings>

namespace ShowFileCheck
{
bool IsWhole(const QString& path, qint64 fileLength, QString* why)
{
    QSettings show(path, QSettings::IniFormat);
    QString version = show.value(QStringLiteral("Version")).toString();
    if (version.isEmpty())
        return Fail(why, QStringLiteral("no show version"));
    if (version.startsWith(QLatin1Char('v')))
        version.remove(0, 1);
    const qint64 build = version.toLongLong();  // not a number: 0
    if (build >= cFirstBuildWithEndMarker) {
        const QString key = QLatin1String(cEndGroup) + QLatin1Char('/') + QLatin1String(cEndKey);
        const qint64 marked = show.value(key).toLongLong();
        if (marked != fileLength)
            return Fail(why, QStringLiteral("end marker %1 for %2 bytes").arg(marked).arg(fileLength));
        return true;
    }
    const QString dhcp = show.value(QStringLiteral("Network/IsDhcp")).toString();
    const bool networkWhole = dhcp == QLatin1String("false") || dhcp == QLatin1String("true");
    const bool rigViewWhole = show.value(QStringLiteral("RigView/Zoom"), -1).toInt() != -1;
    if (!(networkWhole && rigViewWhole))
        return Fail(why, QStringLiteral("an older show without its last groups"));
    return true;
}
}  // namespace ShowFileCheck
