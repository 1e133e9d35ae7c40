#pragma once

#include "Streaming.h"

#include <QUndoCommand>

#include <array>

// The undo commands of the streaming settings. None holds state of the
// engine: each emits Streaming's own signals, which reach the engine thread
// queued. They never merge.

// Starts or stops one direction: redo emits one signal, undo the other.
class UndoStreamingSwitch : public QUndoCommand
{
public:
    using Emitter = void (Streaming::*)();

    UndoStreamingSwitch(Streaming* streaming, const QString& text, Emitter redoSignal, Emitter undoSignal);
    void redo() override;
    void undo() override;

private:
    Streaming* mStreaming;
    Emitter mRedo;
    Emitter mUndo;
};

class UndoStartArtNetOut : public UndoStreamingSwitch
{
public:
    explicit UndoStartArtNetOut(Streaming* streaming);
};
class UndoStopArtNetOut : public UndoStreamingSwitch
{
public:
    explicit UndoStopArtNetOut(Streaming* streaming);
};
class UndoStartArtNetIn : public UndoStreamingSwitch
{
public:
    explicit UndoStartArtNetIn(Streaming* streaming);
};
class UndoStopArtNetIn : public UndoStreamingSwitch
{
public:
    explicit UndoStopArtNetIn(Streaming* streaming);
};
class UndoStartSacnOut : public UndoStreamingSwitch
{
public:
    explicit UndoStartSacnOut(Streaming* streaming);
};
class UndoStopSacnOut : public UndoStreamingSwitch
{
public:
    explicit UndoStopSacnOut(Streaming* streaming);
};
class UndoStartSacnIn : public UndoStreamingSwitch
{
public:
    explicit UndoStartSacnIn(Streaming* streaming);
};
class UndoStopSacnIn : public UndoStreamingSwitch
{
public:
    explicit UndoStopSacnIn(Streaming* streaming);
};

// Swaps three universes of one kind: redo and undo are the same exchange of
// the held set with Streaming's current one.
template <typename T>
class UndoSetUniverses : public QUndoCommand
{
public:
    using Getter = T (Streaming::*)(int) const;
    using Setter = void (Streaming::*)(T, T, T);

    UndoSetUniverses(Streaming* streaming, const QString& text, Getter getter, Setter signal, T uni1, T uni2, T uni3)
        : QUndoCommand(text)
        , mStreaming(streaming)
        , mGetter(getter)
        , mSignal(signal)
        , mHeld{{uni1, uni2, uni3}}
    {
    }

    void redo() override { Exchange(); }
    void undo() override { Exchange(); }

private:
    void Exchange()
    {
        const std::array<T, 3> current{
            {(mStreaming->*mGetter)(0), (mStreaming->*mGetter)(1), (mStreaming->*mGetter)(2)}};
        emit(mStreaming->*mSignal)(mHeld[0], mHeld[1], mHeld[2]);
        mHeld = current;
    }

    Streaming* mStreaming;
    Getter mGetter;
    Setter mSignal;
    std::array<T, 3> mHeld;
};

class UndoSetArtNetOutUni : public UndoSetUniverses<WORD>
{
public:
    UndoSetArtNetOutUni(Streaming* streaming, WORD uni1, WORD uni2, WORD uni3);
};
class UndoSetArtNetInUni : public UndoSetUniverses<WORD>
{
public:
    UndoSetArtNetInUni(Streaming* streaming, WORD uni1, WORD uni2, WORD uni3);
};
class UndoSetSacnOutUni : public UndoSetUniverses<DWORD>
{
public:
    UndoSetSacnOutUni(Streaming* streaming, DWORD uni1, DWORD uni2, DWORD uni3);
};
class UndoSetSacnInUni : public UndoSetUniverses<DWORD>
{
public:
    UndoSetSacnInUni(Streaming* streaming, DWORD uni1, DWORD uni2, DWORD uni3);
};

// Sets the DMX-input override switch to the held value and hands it to the
// final output; each run inverts the held value, so undo and redo are one.
class UndoDmxOverride : public QUndoCommand
{
public:
    UndoDmxOverride(Streaming* streaming, bool enable);
    void redo() override;
    void undo() override;

private:
    Streaming* mStreaming;
    bool mEnable;
};
