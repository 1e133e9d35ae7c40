#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QThread;

// What Streaming needs of the rest of the console: the final DMX frame, the
// evacuation snapshot, the wings, the console's address, and where received
// universes go. The application installs the console's own (wired to the
// final output, the triggers, the wing slots and the network settings);
// tests install a fake.
//
// Threads: FinalFrame, PanicSnapshot, IsWingConnected, ConsoleAddress,
// SetArtNetData, SetSacnData, EndSacnData and SourceCid are called in Streaming's thread
// (the engine thread) and must copy what they hand over under their owner's
// lock; EngineThread in the GUI thread, once, while Streaming is built.
class StreamingHost
{
public:
    virtual ~StreamingHost() = default;

    // The final output frame of the last tick, up to 1536 slots.
    virtual QByteArray FinalFrame() const = 0;
    // The evacuation look; empty when none was stored.
    virtual QByteArray PanicSnapshot() const = 0;
    // wing 0 = wing 1, 1 = wing 2.
    virtual bool IsWingConnected(int wing) const = 0;
    // The wired interface's address in dotted text, or "".
    virtual QString ConsoleAddress() const = 0;
    // A received universe for DMX universe index 0-2.
    virtual void SetArtNetData(int index, const QByteArray& data) = 0;
    virtual void SetSacnData(int index, const QByteArray& data) = 0;
    // The sACN sources of DMX universe index 0-2 ended their streams: its
    // override ends now rather than after the time-out.
    virtual void EndSacnData(int index) { Q_UNUSED(index) }
    // The console's sACN component identifier, 16 bytes.
    virtual QByteArray SourceCid() const = 0;
    // The thread Streaming moves into; null keeps it in its creator's thread.
    virtual QThread* EngineThread() const { return nullptr; }
};
