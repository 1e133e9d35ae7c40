#pragma once

#include "Types.h"

#include <QString>
#include <QUndoCommand>

class Memory;

// The commands that change a memory's name and playback settings. Each one
// keeps the value from before its redo and returns to it on undo; with no
// memory they change nothing.

// The memory's name; redo and undo swap the stored name with the memory's.
class UndoMemoryRename : public QUndoCommand
{
public:
    UndoMemoryRename(Memory* memory, const QString& name);

    void undo() override { Swap(); }
    void redo() override { Swap(); }

private:
    void Swap();

    Memory* const mMemory;
    QString mName;
};

// Cue list or chase.
class UndoListToChase : public QUndoCommand
{
public:
    UndoListToChase(Memory* memory, bool chase);

    void undo() override;
    void redo() override;

private:
    Memory* const mMemory;
    const bool mChase;
    bool mOld = false;
};

// The chase speed in beats per minute.
class UndoChaseSpeed : public QUndoCommand
{
public:
    UndoChaseSpeed(Memory* memory, WORD bpm);

    void undo() override;
    void redo() override;

private:
    Memory* const mMemory;
    const WORD mNew;
    WORD mOld = 0;
};

// The chase cross-fade in percent of a step.
class UndoChaseXfade : public QUndoCommand
{
public:
    UndoChaseXfade(Memory* memory, BYTE percent);

    void undo() override;
    void redo() override;

private:
    Memory* const mMemory;
    const BYTE mNew;
    BYTE mOld = 0;
};

// One of the four filters (Memory::E_Filter). Its text stays empty: the
// history shows an empty line for it.
class UndoSetFilter : public QUndoCommand
{
public:
    UndoSetFilter(Memory* memory, int category, bool on);

    void undo() override;
    void redo() override;

private:
    Memory* const mMemory;
    const int mCategory;
    const bool mOn;
    bool mOld = false;
};

// The chase direction (Memory::E_Direction); redo and undo swap the stored
// direction with the memory's.
class UndoChaseDirection : public QUndoCommand
{
public:
    UndoChaseDirection(Memory* memory, int direction);

    void undo() override { Swap(); }
    void redo() override { Swap(); }

private:
    void Swap();

    Memory* const mMemory;
    int mDirection;
};
