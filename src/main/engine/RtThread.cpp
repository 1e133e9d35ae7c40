#include "RtThread.h"

RtThread* RtThread::GetInstance()
{
    static RtThread sRtThread;
    return &sRtThread;
}
