#include "Mocks.h"

#include "Gpio.h"

#include <QDir>
#include <QMutexLocker>

FinalOutput gFinalOutput;

namespace
{
// Room for three universes and more, so that no frame the window hands over
// needs a new allocation.
const int cReservedBytes = 2000;
}

FinalOutput::FinalOutput()
{
    mFrame.reserve(cReservedBytes);
    Install(this);
}

FinalOutput::~FinalOutput()
{
    if (Installed() == this)
        Install(nullptr);
}

QByteArray FinalOutput::GetDmx()
{
    QMutexLocker lock(&mMutex);
    return mFrame;
}

void FinalOutput::SetDmx(const QByteArray& frame)
{
    QMutexLocker lock(&mMutex);
    mFrame = frame;
}

bool gpioInit()
{
    // The test program leaves the board computer's GPIO alone.
    return false;
}

int gpioRead(int pin)
{
    Q_UNUSED(pin);
    // 0 on every pin: the power-fail input reads "supply good", so only the
    // marker file can report a failure.
    return 0;
}

QString workDir()
{
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/TESSRA"));
}
