/*
 * Passes requests for the frame and tick count on to FinalOutput and RtThread; Install registers
 * one static source, living until exit.
 */
#include "EngineFrameSource.h"

#include "FinalOutput.h"
#include "RtThread.h"

QByteArray EngineFrameSource::GetDmx()
{
    return FinalOutput::GetInstance()->GetDmx();
}

quint32 EngineFrameSource::TickCount()
{
    return RtThread::GetInstance()->mTickCount.load(std::memory_order_relaxed);
}

void EngineFrameSource::Install()
{
    static EngineFrameSource sSource;
    DmxFrameSource::Install(&sSource);
}
