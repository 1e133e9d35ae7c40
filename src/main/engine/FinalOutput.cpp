#include "FinalOutput.h"

#include <QMutexLocker>

FinalOutput* FinalOutput::GetInstance()
{
    static FinalOutput sFinalOutput;
    return &sFinalOutput;
}

QByteArray FinalOutput::GetDmx() const
{
    QMutexLocker lock(&mMutex);
    return mFrame;
}

void FinalOutput::SetDmx(const QByteArray& frame)
{
    QMutexLocker lock(&mMutex);
    mFrame = frame;
}
