#pragma once

#include "Types.h"

#include <QUndoCommand>

// Sets the fade time that new cues get; the only writer of it besides the
// show loader, which runs redo without pushing.
class UndoDefaultFadeTime : public QUndoCommand
{
public:
    explicit UndoDefaultFadeTime(DWORD ms);

    void undo() override;
    void redo() override;

    // Pushes a new time; a run of changes leaves one step.
    static void PushReplacing(DWORD ms);

private:
    const DWORD mNew;
    const DWORD mOld;
};
