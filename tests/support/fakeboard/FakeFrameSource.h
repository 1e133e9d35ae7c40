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

    // A copy of its own, as the engine publishes each frame: the device
    // threads' copies never share a buffer with the test's frame, whose
    // next change would free or keep it inside Qt, out of the thread
    // sanitizer's sight.
    void SetFrame(const QByteArray& frame)
    {
        const QByteArray own(frame.constData(), frame.size());
        QMutexLocker lock(&mMutex);
        mFrame = own;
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
