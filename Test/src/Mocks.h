#pragma once

#include "DmxFrameSource.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

// What TessraTest supplies in place of the console's own services: the
// output buffer the device threads send from, the board GPIO (gpioInit and
// gpioRead of Gpio.h, which report a good supply and touch nothing) and the
// data folder.

// The DMX the boards send: whatever frame the window last handed over. The
// test program has no engine tick, so its build of the link sends this frame
// on every turn of every device loop.
class FinalOutput : public DmxFrameSource
{
public:
    // Installs itself as the device threads' frame source for its lifetime.
    FinalOutput();
    ~FinalOutput() override;

    // A copy of the frame (device threads).
    QByteArray GetDmx() override;
    // Replaces the frame (GUI thread).
    void SetDmx(const QByteArray& frame);
    // There is no tick: the test program's link does not ask.
    quint32 TickCount() override { return 0; }

private:
    QMutex mMutex;  // guards mFrame; held for one assignment or one copy
    QByteArray mFrame;
};

extern FinalOutput gFinalOutput;

// The data folder: the home folder followed by "/TESSRA", cleaned.
QString workDir();
