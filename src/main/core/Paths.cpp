#include "Paths.h"

#include <QDir>

namespace
{
QString BelowHome(const QString& relative)
{
    return QDir::homePath() + QLatin1Char('/') + relative;
}
}

QString ShowsPath() { return BelowHome(QStringLiteral("TESSRA/SHOWS/")); }
QString UsbPath() { return BelowHome(QStringLiteral("USB/")); }
QString DataPath() { return BelowHome(QStringLiteral("TESSRA/")); }
QString IniFilePath() { return BelowHome(QStringLiteral("TESSRA/tessra.ini")); }
QString DefaultShowPath() { return BelowHome(QStringLiteral("TESSRA/default.kvt")); }

QString FixtureUpdatePath() { return BelowHome(QStringLiteral("TESSRA/fixturesUpdate.dbe")); }

QString PartnerUsbPath() { return UsbPath() + QStringLiteral("Strond"); }

QString TempFilePath(const QString& name)
{
    const QString temp = QDir::tempPath();
    return temp.isEmpty() ? QString() : temp + QLatin1Char('/') + name;
}

QString ProductName() { return QStringLiteral("Valmora"); }
QString ProductNameLower() { return QStringLiteral("valmora"); }
