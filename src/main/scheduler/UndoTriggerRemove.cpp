/*
 * Moves one record between the list and the command. An index outside the list takes nothing, and
 * undo inserts only a record whose Id is 0 or more.
 */
#include "UndoTriggerRemove.h"

#include "Triggers.h"

#include <QCoreApplication>

UndoTriggerRemove::UndoTriggerRemove(Triggers* triggers, int index)
    : mTriggers(triggers)
    , mIndex(index)
{
}

void UndoTriggerRemove::redo()
{
    if (mIndex < 0 || mIndex >= mTriggers->Count())
        return;
    mRecord = mTriggers->TakeEntry(mIndex);
    setText(QCoreApplication::translate("Triggers", "Remove trigger '%1'").arg(mRecord.Name));
}

void UndoTriggerRemove::undo()
{
    if (mRecord.Id >= 0)
        mTriggers->InsertEntry(mIndex, mRecord);
}
