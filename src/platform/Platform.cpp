#include "Platform.h"

#include "BoardPlatform.h"
#include "HostPlatform.h"
#include "SerialPortFinder.h"

#include <QFile>

#include <atomic>

namespace
{
std::atomic<Platform*> sOverride{nullptr};

Platform& BuiltIn()
{
#if defined(TESSRA_BOARD)
    static BoardPlatform sPlatform;
#else
    static HostPlatform sPlatform;
#endif
    return sPlatform;
}
}

Platform& Platform::Get()
{
    Platform* installed = sOverride.load();
    return installed ? *installed : BuiltIn();
}

void Platform::SetInstance(Platform* platform)
{
    sOverride.store(platform);
}

bool Platform::IsBoardBuild()
{
#if defined(TESSRA_BOARD)
    return true;
#else
    return false;
#endif
}

QByteArray Platform::ReadSystemFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool Platform::SystemFileExists(const QString& path)
{
    return QFile::exists(path);
}

QStringList Platform::FindSerialPorts(quint16 vendorId, quint16 productId)
{
    return FindUsbSerialPorts(vendorId, productId);
}
