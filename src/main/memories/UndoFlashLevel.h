#pragma once

#include "Types.h"

#include <QUndoCommand>

// Sets the flash level that flashed channels show; the only writer of it
// besides the show loader, which runs redo without pushing.
class UndoFlashLevel : public QUndoCommand
{
public:
    explicit UndoFlashLevel(WORD level);

    void undo() override;
    void redo() override;

    // Pushes a new level; a run of changes leaves one step.
    static void PushReplacing(WORD level);

private:
    const WORD mNew;
    const WORD mOld;
};
