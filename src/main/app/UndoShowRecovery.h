#pragma once

#include <QUndoCommand>

// Pushed after a show was read back from its power-fail copy, so that the
// recovered show counts as changed until it is saved. Undoing it goes back
// to the show as it was last saved.
class UndoShowRecovery : public QUndoCommand
{
public:
    UndoShowRecovery();

    void undo() override;
    void redo() override {}
};
