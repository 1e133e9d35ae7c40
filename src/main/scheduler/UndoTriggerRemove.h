#pragma once

#include "TriggerRecord.h"

#include <QUndoCommand>

class Triggers;

// Removes the entry at an index; undo puts it back there with its Id.
class UndoTriggerRemove : public QUndoCommand
{
public:
    UndoTriggerRemove(Triggers* triggers, int index);
    void redo() override;
    void undo() override;

private:
    Triggers* mTriggers;
    const int mIndex;
    T_Trigger mRecord;
};
