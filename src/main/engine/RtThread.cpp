#include "RtThread.h"

#include "FinalOutput.h"
#include "MemoryStore.h"
#include "Merger.h"

RtThread* RtThread::GetInstance()
{
    static RtThread sRtThread;
    return &sRtThread;
}

bool RtThread::Tick()
{
    if (mPaused)
        return false;
    gMemoryStore.RtTick();
    FinalOutput::GetInstance()->SetDmx(gMerger.Merge());
    FinishTick();
    return true;
}
