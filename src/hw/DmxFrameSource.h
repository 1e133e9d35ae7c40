#pragma once

#include <QByteArray>
#include <QtGlobal>

class EventWake;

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

    // Wakes every listed device loop: the source calls it after each new
    // frame, once TickCount has moved. A device loop that sleeps on its port
    // lists itself while the port is open and so wakes for a frame at once
    // instead of looking for one every millisecond.
    static void FrameReady();
    // The caller keeps ownership and takes the wake off the list before it
    // goes. False when the list is full: that loop has to look by itself.
    static bool AddListener(EventWake* wake);
    static void RemoveListener(EventWake* wake);
};
