#pragma once

#include <QByteArray>
#include <QtGlobal>

// Where the device threads take the boards' DMX from: the final output frame
// of the last engine tick and the engine's tick counter. The link layer does
// not know the engine; whoever owns the output installs its source once at
// start-up (the console its engine, the hardware test program its own
// buffer). Until then no DMX is sent.
class DmxFrameSource
{
public:
    virtual ~DmxFrameSource() = default;

    // A copy of the whole frame of one tick (up to 1536 slots; empty before
    // the first tick). Called from the device threads.
    virtual QByteArray GetDmx() = 0;
    // The engine tick counter; a change means a new frame. Read on every
    // turn of every device loop, so it must be cheap and lock-free.
    virtual quint32 TickCount() = 0;

    // The caller keeps ownership; nullptr removes the source.
    static void Install(DmxFrameSource* source);
    static DmxFrameSource* Installed();

    // Rings the frame bell: the source calls it once after each new frame,
    // once TickCount has moved. One system call wakes every device loop that
    // listens, however many there are.
    static void FrameReady();
    // The bell for a loop that sleeps on its port while the port is open:
    // watch it edge-triggered (epoll, EPOLLET) and never read it; every
    // FrameReady is then one wake-up. -1 when the system gave none: that
    // loop has to look by itself (and is not counted). Unlisten once for
    // each descriptor Listen gave.
    static int Listen();
    static void Unlisten();
    // Whether a loop listens: a board that expects a frame every tick.
    static bool HasListeners();
};
