#include "HostPlatform.h"

#include "HostJournal.h"
#include "LogMsg.h"
#include "Paths.h"

#include <QDir>
#include <QMutexLocker>

namespace
{
quint32 UsbKey(quint16 vendorId, quint16 productId)
{
    return (quint32(vendorId) << 16) | productId;
}
}

void HostPlatform::Record(const T_HostRequest& request)
{
    LogMsg(QStringLiteral("[Host] ") + request.Describe());
    HostJournal::Instance().Record(request);
}

int HostPlatform::RunScript(E_HostAction action, const QString& lines, const QString& scriptName)
{
    T_HostRequest request;
    request.action = action;
    request.scriptName = scriptName;
    request.script = lines;
    Record(request);
    return 0;
}

int HostPlatform::Execute(E_HostAction action, const QString& program, const QStringList& arguments)
{
    RecordProgram(action, program, arguments);
    return 0;
}

bool HostPlatform::StartDetached(E_HostAction action, const QString& program, const QStringList& arguments)
{
    RecordProgram(action, program, arguments);
    return true;
}

void HostPlatform::RecordProgram(E_HostAction action, const QString& program, const QStringList& arguments)
{
    T_HostRequest request;
    request.action = action;
    request.program = program;
    request.arguments = arguments;
    Record(request);
}

int HostPlatform::ReadGpio(int pin)
{
    QMutexLocker lock(&mMutex);
    return mGpioLevels.value(pin, -1);
}

void HostPlatform::SetGpioLevel(int pin, int level)
{
    QMutexLocker lock(&mMutex);
    mGpioLevels.insert(pin, level);
}

QString HostPlatform::SystemPath(const QString& path) const
{
    QMutexLocker lock(&mMutex);
    return mSystemRoot.isEmpty() ? path : mSystemRoot + path;
}

QByteArray HostPlatform::ReadSystemFile(const QString& path)
{
    return Platform::ReadSystemFile(SystemPath(path));
}

bool HostPlatform::SystemFileExists(const QString& path)
{
    return Platform::SystemFileExists(SystemPath(path));
}

void HostPlatform::SetSystemRoot(const QString& root)
{
    QMutexLocker lock(&mMutex);
    mSystemRoot = root;
}

QStringList HostPlatform::FindSerialPorts(quint16 vendorId, quint16 productId)
{
    {
        QMutexLocker lock(&mMutex);
        if (!mSerialPorts.isEmpty())
            return mSerialPorts.value(UsbKey(vendorId, productId));
    }
    return Platform::FindSerialPorts(vendorId, productId);
}

void HostPlatform::SetSerialPorts(quint16 vendorId, quint16 productId, const QStringList& ports)
{
    QMutexLocker lock(&mMutex);
    mSerialPorts.insert(UsbKey(vendorId, productId), ports);
}

void HostPlatform::ClearSerialPorts()
{
    QMutexLocker lock(&mMutex);
    mSerialPorts.clear();
}

QString HostPlatform::CardMountPoint()
{
    // The card's files live in a folder of the data folder, so that writing
    // eth.conf or wlan.conf on a desktop lands beside the console's own files.
    // It is made on first use, as the board's card is always there.
    const QString path = DataPath() + QStringLiteral("SDCARD/");
    QDir().mkpath(path);
    return path;
}

QString HostPlatform::PowerFailMarkerPath()
{
    const QString temp = QDir::tempPath();
    return temp.isEmpty() ? QStringLiteral("/tmp/power-fail") : temp + QStringLiteral("/power-fail");
}
