/*
 * Chooses the platform object that callers reach through Get and supplies the defaults shared by
 * the platforms. It also decides who feeds the serial-port table: the monitor, started by the
 * first SerialPorts call, or the caller that took the table over.
 */
#include "Platform.h"

#include "BoardPlatform.h"
#include "HostPlatform.h"

#include <QFile>
#include <QMutexLocker>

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
    // The built-in platform is constructed only when this is reached with no replacement
    // installed.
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

Platform::Platform() = default;

// Members are destroyed in reverse order of declaration, so the monitor joins its thread before
// the table it writes to goes away.
Platform::~Platform() = default;

QStringList Platform::FindSerialPorts(quint16 vendorId, quint16 productId)
{
    return SerialPorts().Find(vendorId, productId);
}

SerialPortTable& Platform::SerialPorts()
{
    QMutexLocker lock(&mPortsMutex);
    if (!mPortsTakenOver && !mPortMonitor.IsRunning())
        mPortMonitor.Start();
    return mPorts;
}

void Platform::TakeOverSerialPorts()
{
    QMutexLocker lock(&mPortsMutex);
    if (mPortsTakenOver)
        return;
    mPortsTakenOver = true;
    // Stop joins the monitor's thread, so no scan still under way can refill the table after it is
    // emptied.
    mPortMonitor.Stop();
    mPorts.Replace({});
}

void Platform::ReleaseSerialPorts()
{
    QMutexLocker lock(&mPortsMutex);
    if (!mPortsTakenOver)
        return;
    mPortsTakenOver = false;
    mPorts.Replace({});  // the monitor's first scan fills it on the next search
}
