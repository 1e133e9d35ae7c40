#pragma once

#include "Types.h"

#include <QString>
#include <QUndoCommand>

class Memory;

// The commands that record, delete and copy whole memories. A memory one of
// them takes out of the store, or makes, lives on in the command and goes
// back as the same object, so that commands further up the stack, which
// name it by pointer, never meet a freed memory. A command deletes only what
// it holds when it goes. The store's map changes under the store's lock and
// a memory leaves the merger's owner stacks as it leaves the map.

// A new memory recorded from the output onto number n: its level at its
// fader, one cue. A memory already on n is displaced and comes back on undo.
class UndoRecordMemory : public QUndoCommand
{
public:
    explicit UndoRecordMemory(WORD number);
    ~UndoRecordMemory() override;

    void undo() override;
    void redo() override;

private:
    const WORD mNumber;
    Memory* const mRecorded;
    bool mRecordedHeld = true;
    Memory* mDisplaced = nullptr;
};

// Memory n taken out of the store.
class UndoDeleteMemory : public QUndoCommand
{
public:
    explicit UndoDeleteMemory(WORD number);
    ~UndoDeleteMemory() override;

    void undo() override;
    void redo() override;

private:
    const WORD mNumber;
    Memory* mDeleted = nullptr;
};

// A copy of memory from entered as memory to; a memory already there is
// displaced and comes back on undo. The first redo makes the copy; undo
// keeps it and a later redo puts the same copy back.
class UndoCopyMemory : public QUndoCommand
{
public:
    UndoCopyMemory(WORD from, WORD to);
    ~UndoCopyMemory() override;

    void undo() override;
    void redo() override;

private:
    const WORD mFrom;
    const WORD mTo;
    Memory* mCopy = nullptr;
    bool mCopyHeld = false;
    Memory* mDisplaced = nullptr;
};
