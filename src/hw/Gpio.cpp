/*
 * Stateless wrappers that pass each GPIO call to the current Platform and parse two system files
 * read through it.
 */
#include "Gpio.h"

#include "GpioProbe.h"
#include "Platform.h"

bool gpioInit()
{
    return Platform::Get().InitGpio();
}

int gpioRead(int pin)
{
    return Platform::Get().ReadGpio(pin);
}

quint8 gpioCpuRevision()
{
    // A local that ends with the call; callers get only the revision.
    quint64 base = GpioProbe::cDefaultPeripheralBase;
    return GpioProbe::CpuRevision(Platform::Get().ReadSystemFile(QStringLiteral("/proc/cpuinfo")), base);
}

void gpioSetPull(int pin, unsigned mode)
{
    Platform::Get().SetGpioPull(pin, mode);
}

float gpioCpuTemperature()
{
    const QByteArray text = Platform::Get().ReadSystemFile(QStringLiteral("/sys/class/thermal/thermal_zone0/temp"));
    if (text.isEmpty())
        return -273.0f;
    bool ok = false;
    // Thousandths of a degree: "48250\n" trims to 48250 and returns 48.25; non-numeric text clears
    // ok.
    const long milli = text.split('\n').first().trimmed().toLong(&ok);
    return ok ? float(milli / 1000.0) : -273.0f;
}
