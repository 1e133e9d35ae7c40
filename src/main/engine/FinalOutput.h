#pragma once

#include <QByteArray>
#include <QMutex>

// The final output frame of the last engine tick: 1536 slots, universe 1 for
// the surface, 2 and 3 for the wings. The engine replaces the frame once per
// tick; readers in other threads always get one whole frame.
class FinalOutput
{
public:
    static constexpr int cFrameSlots = 1536;

    static FinalOutput* GetInstance();

    // A copy of the frame; empty before the first tick.
    QByteArray GetDmx() const;
    // Installs the frame of a new tick.
    void SetDmx(const QByteArray& frame);

private:
    FinalOutput() = default;

    mutable QMutex mMutex;
    QByteArray mFrame;
};
