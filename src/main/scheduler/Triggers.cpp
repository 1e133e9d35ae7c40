#include "Triggers.h"

#include "LogMsg.h"

#include <QMutexLocker>

Triggers* Triggers::GetInstance()
{
    static Triggers sTriggers;
    return &sTriggers;
}

Triggers::Triggers()
{
    connect(this, &Triggers::SceneChange, this, &Triggers::OnSceneChange);
}

void Triggers::OnSceneChange(WORD, WORD, WORD, DWORD)
{
    // No remote listener can be configured yet.
}

void Triggers::Start()
{
    // No trigger is configured yet, so there is no socket to open.
}

void Triggers::OnTarvoGpio(int gpioNum, bool state)
{
    LogMsg(QStringLiteral("[Triggers] GPI contact %1 - %2")
               .arg(gpioNum + 1)
               .arg(state ? QStringLiteral("Closed") : QStringLiteral("Opened")));
}

QByteArray Triggers::PanicDmx() const
{
    QMutexLocker lock(&mPanicMutex);
    return mPanicDmx;
}

void Triggers::SetPanicDmx(const QByteArray& dmx)
{
    QMutexLocker lock(&mPanicMutex);
    mPanicDmx = dmx;
}
