#pragma once

#include "DmxFrameSource.h"

// Gives the boards' device threads the final output frame and the engine
// tick counter.
class EngineFrameSource : public DmxFrameSource
{
public:
    QByteArray GetDmx() override;
    quint32 TickCount() override;

    // Installs the one engine source; called once at start-up.
    static void Install();
};
