/*
 * Builds the undo commands of the streaming settings by binding each to its text and to the
 * Streaming signals it emits. The base classes do the work: a switch command emits one of two
 * opposite signals, a universe command exchanges its held set with the current one. The DMX
 * override command also writes Streaming's flag itself before it signals.
 */
#include "StreamingUndo.h"

#include <QCoreApplication>

namespace
{
QString Text(const char* source)
{
    // Looks the text up in the "Streaming" context; without a matching translation Qt returns the
    // source text.
    return QCoreApplication::translate("Streaming", source);
}
}  // namespace

UndoStreamingSwitch::UndoStreamingSwitch(Streaming* streaming, const QString& text, Emitter redoSignal,
                                         Emitter undoSignal)
    : QUndoCommand(text)
    , mStreaming(streaming)
    , mRedo(redoSignal)
    , mUndo(undoSignal)
{
}

void UndoStreamingSwitch::redo()
{
    emit(mStreaming->*mRedo)();
}

void UndoStreamingSwitch::undo()
{
    // Emits the opposite signal whatever the direction's state was before redo, so undoing a start
    // stops a direction that was already running.
    emit(mStreaming->*mUndo)();
}

UndoStartArtNetOut::UndoStartArtNetOut(Streaming* s)
    : UndoStreamingSwitch(s, Text("Start ArtNet output"), &Streaming::StartArtNetOut, &Streaming::StopArtNetOut)
{
}
UndoStopArtNetOut::UndoStopArtNetOut(Streaming* s)
    : UndoStreamingSwitch(s, Text("Stop ArtNet output"), &Streaming::StopArtNetOut, &Streaming::StartArtNetOut)
{
}
UndoStartArtNetIn::UndoStartArtNetIn(Streaming* s)
    : UndoStreamingSwitch(s, Text("Start ArtNet input"), &Streaming::StartArtNetIn, &Streaming::StopArtNetIn)
{
}
UndoStopArtNetIn::UndoStopArtNetIn(Streaming* s)
    : UndoStreamingSwitch(s, Text("Stop ArtNet input"), &Streaming::StopArtNetIn, &Streaming::StartArtNetIn)
{
}
UndoStartSacnOut::UndoStartSacnOut(Streaming* s)
    : UndoStreamingSwitch(s, Text("Start sACN output"), &Streaming::StartSACNOut, &Streaming::StopSACNOut)
{
}
UndoStopSacnOut::UndoStopSacnOut(Streaming* s)
    : UndoStreamingSwitch(s, Text("Stop sACN output"), &Streaming::StopSACNOut, &Streaming::StartSACNOut)
{
}
UndoStartSacnIn::UndoStartSacnIn(Streaming* s)
    : UndoStreamingSwitch(s, Text("Start sACN input"), &Streaming::StartSACNIn, &Streaming::StopSACNIn)
{
}
UndoStopSacnIn::UndoStopSacnIn(Streaming* s)
    : UndoStreamingSwitch(s, Text("Stop sACN input"), &Streaming::StopSACNIn, &Streaming::StartSACNIn)
{
}

// Getter and signal must name the same direction, since the exchange saves what one reads and
// sends the held set through the other. With 0, 1, 2 current and 4, 5, 6 held, redo sends 4, 5, 6
// and holds 0, 1, 2 for undo.
UndoSetArtNetOutUni::UndoSetArtNetOutUni(Streaming* s, WORD uni1, WORD uni2, WORD uni3)
    : UndoSetUniverses<WORD>(s, Text("Set ArtNet Output universes"), &Streaming::GetArtNetOutUni,
                             &Streaming::ArtNetOutUni, uni1, uni2, uni3)
{
}
UndoSetArtNetInUni::UndoSetArtNetInUni(Streaming* s, WORD uni1, WORD uni2, WORD uni3)
    : UndoSetUniverses<WORD>(s, Text("Set ArtNet Input universes"), &Streaming::GetArtNetInUni,
                             &Streaming::ArtNetInUni, uni1, uni2, uni3)
{
}
// DWORD keeps a value such as 0x64000001 whole; a WORD would cut it to 1.
UndoSetSacnOutUni::UndoSetSacnOutUni(Streaming* s, DWORD uni1, DWORD uni2, DWORD uni3)
    : UndoSetUniverses<DWORD>(s, Text("Set sACN Output universes"), &Streaming::GetSacnOutUni,
                              &Streaming::SACNOutUni, uni1, uni2, uni3)
{
}
UndoSetSacnInUni::UndoSetSacnInUni(Streaming* s, DWORD uni1, DWORD uni2, DWORD uni3)
    : UndoSetUniverses<DWORD>(s, Text("Set sACN Input universes"), &Streaming::GetSacnInUni, &Streaming::SACNInUni,
                              uni1, uni2, uni3)
{
}

UndoDmxOverride::UndoDmxOverride(Streaming* streaming, bool enable)
    : QUndoCommand(enable ? Text("DMX override start") : Text("DMX override stop"))
    , mStreaming(streaming)
    , mEnable(enable)
{
}

void UndoDmxOverride::redo()
{
    // Stored before the signal, so a directly connected slot already reads the new value.
    mStreaming->StoreDmxOverride(mEnable);
    emit mStreaming->DmxInOverrideEnable(mEnable);
    // Created with true, the first run stores true and holds false; undo then stores false and
    // holds true for the next redo.
    mEnable = !mEnable;
}

void UndoDmxOverride::undo()
{
    redo();
}
