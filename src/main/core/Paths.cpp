#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <map>
#include <memory>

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

QString PrivateTempFolder()
{
    static QMutex sMutex;
    // One per temporary folder the process has used; each is removed with
    // everything in it when the program ends.
    static std::map<QString, std::unique_ptr<QTemporaryDir>> sFolders;
    QMutexLocker lock(&sMutex);
    const QString temp = QDir::tempPath();
    if (temp.isEmpty())
        return QString();
    std::unique_ptr<QTemporaryDir>& folder = sFolders[temp];
    if (!folder || !folder->isValid() || !QFileInfo(folder->path()).isDir())
        // Named with the process id, so that a later start knows a folder
        // whose process has gone (StaleFiles).
        folder = std::make_unique<QTemporaryDir>(
            temp + QStringLiteral("/tessra-files-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
    return folder->isValid() ? folder->path() : QString();
}

QString PrivateTempFilePath(const QString& name)
{
    const QString folder = PrivateTempFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

QString FreshTempFilePath(const QString& name)
{
    static QMutex sMutex;
    // Counted by name: a name's numbers go 1, 2, 3 whatever other names
    // were given in between.
    static QHash<QString, int> sGiven;
    int number = 0;
    {
        QMutexLocker lock(&sMutex);
        number = ++sGiven[name];
    }
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString suffix = dot < 0 ? QString() : name.mid(dot);
    return PrivateTempFilePath(stem + QLatin1Char('-') + QString::number(number) + suffix);
}

QString ProductName() { return QStringLiteral("Valmora"); }
QString ProductNameLower() { return QStringLiteral("valmora"); }
