/*
 * Carries out the console's requests on its board: runs programs and scripts, replaces system
 * files, and reads and sets pins through registers mapped from /dev/mem. The action that comes
 * with a request plays no part here. InitGpio must succeed before pins work; until then ReadGpio
 * gives -1 and SetGpioPull does nothing. The mapping stays until the destructor.
 */
#include "BoardPlatform.h"

#include "GpioProbe.h"
#include "LogMsg.h"
#include "ScriptRunner.h"

#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
const quint64 cGpioOffset = 0x200000;
// In bytes, while the register numbers below count 32-bit words: 180 bytes are words 0 to 44, and
// the highest one used is 39.
const size_t cGpioBlockSize = 180;
const int cPinLevelRegister = 13;
const int cPullControlRegister = 37;
const int cPullClockRegister = 38;
const int cHighestPin = 53;
// A program whose output the caller waits for (a Wi-Fi scan takes seconds)
// is given up after this long, so the console never hangs on one.
const int cOutputWaitMs = 30000;

// The processor's peripheral base: from the "gpio" line of /proc/iomem, else
// from the processor model in /proc/cpuinfo.
quint64 PeripheralBase(Platform& platform)
{
    // The parsers write base only on a match, so this default stands when neither file helps.
    quint64 base = GpioProbe::cDefaultPeripheralBase;
    if (GpioProbe::PeripheralBaseFromIomem(platform.ReadSystemFile(QStringLiteral("/proc/iomem")), base)) {
        LogMsg(QStringLiteral("Pi peripherals at 0x%1").arg(base, 8, 16, QLatin1Char(' ')));
        return base;
    }
    LogMsg("Unable to access Pi GPIO! Brown-out may not work.");
    // Called for the base alone; the revision it returns is not needed.
    GpioProbe::CpuRevision(platform.ReadSystemFile(QStringLiteral("/proc/cpuinfo")), base);
    return base;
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
    // Blocks until the program ends, without a time limit. Qt returns -2 when it cannot be started
    // and -1 when it crashes.
    return QProcess::execute(program, arguments);
}

int BoardPlatform::ExecuteOutput(E_HostAction, const QString& program, const QStringList& arguments,
                                 QByteArray* output)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(cOutputWaitMs)) {
        // Logged before the kill, which would replace the error that tells the cause.
        LogMsg(QStringLiteral("%1 did not run: %2").arg(program, process.errorString()));
        process.kill();
        // Waits for the killed program to end, so that the local QProcess is not destroyed while
        // it runs.
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    // A crash leaves no meaningful exit code, so it gives -1 like a failed start, though output
    // has been filled by then.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool BoardPlatform::StartDetached(E_HostAction, const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

QProcess* BoardPlatform::StartWatched(E_HostAction, const QString& program, const QStringList& arguments)
{
    // Has no parent: the caller owns the returned process and must delete it.
    auto* process = new QProcess;
    process->start(program, arguments);
    if (!process->waitForStarted()) {
        LogMsg(QStringLiteral("%1 did not start: %2").arg(program, process->errorString()));
        delete process;
        return nullptr;
    }
    return process;
}

bool BoardPlatform::WriteSystemFile(E_HostAction, const QString& path, const QByteArray& text)
{
    // A reader never sees half a file: the text goes to a file beside it,
    // which then takes its place.
    QSaveFile file(path);
    // Where no file can be made beside the target, the text is written straight into it; the
    // promise above does not hold then.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    // Fails after a failed write too, so the result of write needs no check of its own.
    return file.commit();
}

bool BoardPlatform::InitGpio()
{
    // Mapped once, when the hardware starts, and without execute rights: the
    // registers are data.
    if (mGpioTried)
        return mGpioBlock != nullptr;
    // Set before the attempt, so a failure is remembered as well: later calls return false without
    // trying or logging again.
    mGpioTried = true;
    const quint64 base = PeripheralBase(*this);
    if (!QFile::exists(QStringLiteral("/dev/mem")))
        return false;
    // O_SYNC asks for an uncached mapping, so that reads and writes reach the registers. The
    // mapping outlasts the descriptor, which is closed right after it is made.
    const int fd = ::open("/dev/mem", O_RDWR | O_SYNC | O_CLOEXEC);
    if (fd < 0) {
        LogMsg("GPIO access needs root privileges. Try using sudo.");
        return false;
    }
    void* block = mmap(nullptr, cGpioBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(base + cGpioOffset));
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
    if (pin < 0 || pin > cHighestPin || mGpioBlock == nullptr)
        return -1;
    // Each level register holds 32 pins. Pin 40 is bit 8 (40 & 31) of word 14 (13 + 1).
    const quint32 levels = mGpioBlock[cPinLevelRegister + (pin >> 5)];
    return (levels >> (pin & 31)) & 1u;
}

void BoardPlatform::SetGpioPull(int pin, unsigned mode)
{
    if (pin < 0 || pin > cHighestPin || mGpioBlock == nullptr)
        return;
    const int clock = cPullClockRegister + (pin >> 5);
    // The mode is set first, then clocked into the one pin whose bit is set, then both registers
    // are cleared. The pauses let the signals settle; clocking too early could latch the old mode.
    // For pin 40 the clock is bit 8 of word 39.
    mGpioBlock[cPullControlRegister] = mode;
    QThread::usleep(20);
    mGpioBlock[clock] = 1u << (pin & 31);
    QThread::usleep(20);
    mGpioBlock[cPullControlRegister] = 0;
    mGpioBlock[clock] = 0;
}

QString BoardPlatform::CardMountPoint()
{
    return QStringLiteral("/media/SDCARD/");
}

QString BoardPlatform::PowerFailMarkerPath()
{
    return QStringLiteral("/tmp/power-fail");
}
