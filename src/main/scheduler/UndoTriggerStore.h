#pragma once

#include "TriggerRecord.h"

#include <QUndoCommand>

class Triggers;

// Adds a trigger (a record with Id -1) or replaces the entry with the
// record's Id. An added entry keeps the Id it got at the first redo, so that
// later commands naming it still find it after undo and redo.
class UndoTriggerStore : public QUndoCommand
{
public:
    UndoTriggerStore(Triggers* triggers, const T_Trigger& record);
    void redo() override;
    void undo() override;

private:
    void Swap();

    Triggers* mTriggers;
    T_Trigger mRecord;
    const bool mAdd;
    int mAddedId = -1;
};
