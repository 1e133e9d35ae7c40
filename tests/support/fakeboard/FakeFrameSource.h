#pragma once

#include "DmxFrameSource.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

// A stand-in for the engine's output: a frame the test sets and a tick
// counter the test moves. Install it for the test's lifetime.
class FakeFrameSource : public DmxFrameSource
{
public:
    FakeFrameSource() { Install(this); }
    ~FakeFrameSource() override { Install(nullptr); }

    QByteArray GetDmx() override
    {
        QMutexLocker lock(&mMutex);
        return mFrame;
    }
    quint32 TickCount() override { return mTick.load(); }

    void SetFrame(const QByteArray& frame)
    {
        QMutexLocker lock(&mMutex);
        mFrame = frame;
    }
    void Tick()
    {
        mTick.fetch_add(1);
        FrameReady();
    }

private:
    QMutex mMutex;
    QByteArray mFrame;
    std::atomic<quint32> mTick{0};
};
