#include "EngineTicker.h"

#include "RtThread.h"

EngineTicker::EngineTicker()
    : mThread([this]() {
        while (!mStop) {
            RtThread::GetInstance()->Tick();
            ++mTicks;
        }
    })
{
}

EngineTicker::~EngineTicker()
{
    Stop();
}

int EngineTicker::Stop()
{
    const int ticked = mTicks;
    mStop = true;
    if (mThread.joinable())
        mThread.join();
    return ticked;
}
