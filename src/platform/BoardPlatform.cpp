#include "BoardPlatform.h"

#include "LogMsg.h"
#include "ScriptRunner.h"
#include "SerialPortFinder.h"

#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
const quint32 cGpioOffset = 0x200000;
const size_t cGpioBlockSize = 180;
const int cPinLevelRegister = 13;

// The processor's peripheral base: from the "gpio" line of /proc/iomem, else
// from the processor model in /proc/cpuinfo.
quint32 PeripheralBase()
{
    QFile iomem(QStringLiteral("/proc/iomem"));
    if (iomem.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!iomem.atEnd()) {
            const QByteArray line = iomem.readLine();
            if (line.contains("gpio")) {
                bool ok = false;
                const quint32 address = line.left(line.indexOf('-')).trimmed().toUInt(&ok, 16);
                if (ok) {
                    const quint32 base = address & ~0x3FFFFFu;
                    LogMsg(QStringLiteral("Pi peripherals at 0x%1").arg(base, 8, 16, QLatin1Char(' ')));
                    return base;
                }
            }
        }
    }
    LogMsg("Unable to access Pi GPIO! Brown-out may not work.");
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!cpuinfo.atEnd()) {
            const QByteArray line = cpuinfo.readLine(512);
            if (!line.toLower().startsWith("model name"))
                continue;
            if (line.contains("ARMv6"))
                return 0x20000000;
            if (line.contains("ARMv7"))
                return 0x3F000000;
        }
    }
    return 0x20000000;
}
}

BoardPlatform::~BoardPlatform()
{
    if (mGpioBlock)
        munmap(const_cast<quint32*>(mGpioBlock), cGpioBlockSize);
}

int BoardPlatform::RunScript(E_HostAction, const QString& lines, const QString& scriptName)
{
    return ::RunScript(lines, scriptName);
}

int BoardPlatform::Execute(E_HostAction, const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments);
}

bool BoardPlatform::StartDetached(E_HostAction, const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool BoardPlatform::MapGpio()
{
    // Mapped on first use, never from a global constructor, and without
    // execute rights: the block is only read.
    if (mGpioTried)
        return mGpioBlock != nullptr;
    mGpioTried = true;
    const quint32 base = PeripheralBase();
    if (!QFile::exists(QStringLiteral("/dev/mem")))
        return false;
    const int fd = ::open("/dev/mem", O_RDWR | O_SYNC);
    if (fd < 0) {
        LogMsg("GPIO access needs root privileges. Try using sudo.");
        return false;
    }
    void* block = mmap(nullptr, cGpioBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, base + cGpioOffset);
    ::close(fd);
    if (block == MAP_FAILED) {
        LogMsg("GPIO access - mmap failed");
        return false;
    }
    mGpioBlock = static_cast<volatile quint32*>(block);
    return true;
}

int BoardPlatform::ReadGpio(int pin)
{
    if (pin < 0 || pin > 53 || !MapGpio())
        return -1;
    const quint32 levels = mGpioBlock[cPinLevelRegister + pin / 32];
    return (levels >> (pin % 32)) & 1u;
}

QByteArray BoardPlatform::ReadSystemFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool BoardPlatform::SystemFileExists(const QString& path)
{
    return QFile::exists(path);
}

QStringList BoardPlatform::FindSerialPorts(quint16 vendorId, quint16 productId)
{
    return FindUsbSerialPorts(vendorId, productId);
}

QString BoardPlatform::CardMountPoint()
{
    return QStringLiteral("/media/SDCARD/");
}

QString BoardPlatform::PowerFailMarkerPath()
{
    return QStringLiteral("/tmp/power-fail");
}
