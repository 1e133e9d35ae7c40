#pragma once

#include "Types.h"

#include <QUndoCommand>

class Memory;
class Scene;

// The commands that change a memory's list of cues. A cue one of them takes
// out of its memory lives on in the command and comes back as the same
// object; the command deletes only what it holds when it goes. Every list
// change is made under the cue-list lock and every running-cue change under
// the memory's lock, so the engine tick never walks a list half changed. A
// cue taken out leaves the merger's owner stacks first.

// A new cue recorded from the output, after the current cue; the memory
// goes on to it.
class UndoAddScene : public QUndoCommand
{
public:
    explicit UndoAddScene(Memory* memory);
    ~UndoAddScene() override;

    void undo() override;
    void redo() override;

    Scene* Cue() const { return mCue; }

private:
    Memory* const mMemory;
    Scene* const mCue;
    bool mHeld = true;
};

// A copy of a cue, appended as the last cue. The copy is made by the first
// redo and kept while undone, so a later redo puts the same cue back.
class UndoCloneScene : public QUndoCommand
{
public:
    UndoCloneScene(Memory* memory, int sourceCue);
    ~UndoCloneScene() override;

    void undo() override;
    void redo() override;

private:
    Memory* const mMemory;
    const int mSource;
    Scene* mCopy = nullptr;
    bool mHeld = false;
};

// A cue taken out of the memory with that number. The running entries
// above it move down with the list; undo moves them back and gives the cue
// back its place among them: the current cue comes back current (and lit
// when the memory plays), one still fading out goes on fading.
class UndoDeleteScene : public QUndoCommand
{
public:
    UndoDeleteScene(WORD memNum, WORD cue);
    ~UndoDeleteScene() override;

    void undo() override;
    void redo() override;

private:
    // How the cue ran when the redo took it out.
    enum E_Ran
    {
        eNotRunning,
        eFadingOut,
        eCurrent
    };

    const WORD mMemNum;
    const WORD mCue;
    Scene* mRemoved = nullptr;
    E_Ran mRan = eNotRunning;
};

// The first running cue of the memory with that number recorded anew from
// the output, keeping its name and times.
class UndoReplaceScene : public QUndoCommand
{
public:
    explicit UndoReplaceScene(WORD memNum);
    ~UndoReplaceScene() override;

    void undo() override;
    void redo() override;

    WORD CueIndex() const { return mCue; }

private:
    const WORD mMemNum;
    WORD mCue = 0;
    Scene* mOld = nullptr;
    Scene* mNew = nullptr;
    // Which of the two is out of the memory, held by the command.
    bool mNewHeld = true;
};

// A cue moved to another place in the list. The running entries follow the
// cues they name, so that the cue on stage stays the one a GO or the fader
// moves on from.
class UndoMoveScene : public QUndoCommand
{
public:
    UndoMoveScene(Memory* memory, WORD from, WORD to);

    void undo() override;
    void redo() override;

private:
    bool IsValid() const;

    Memory* const mMemory;
    const WORD mFrom;
    const WORD mTo;
};
