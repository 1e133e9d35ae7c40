/*
 * Adds or replaces a trigger, as decided once at construction. A replace trades the record with
 * the list's entry, so one swap serves both directions.
 */
#include "UndoTriggerStore.h"

#include "Triggers.h"

#include <QCoreApplication>

UndoTriggerStore::UndoTriggerStore(Triggers* triggers, const T_Trigger& record)
    : mTriggers(triggers)
    , mRecord(record.Settings())
    , mAdd(record.Id < 0)
{
}

void UndoTriggerStore::redo()
{
    if (!mAdd) {
        // Before the swap the record holds the settings being stored.
        setText(QCoreApplication::translate("Triggers", "Modify Remote Trigger '%1'").arg(mRecord.Name));
        Swap();
        return;
    }
    // Only the first redo advances the list's counter: with mNextId at 5 the entry gets 5, and a
    // later redo reuses it.
    if (mAddedId < 0)
        mAddedId = mTriggers->mNextId++;
    setText(QCoreApplication::translate("Triggers", "Add Remote Trigger '%1'").arg(mRecord.Name));
    mTriggers->AppendEntry(mRecord, mAddedId);
}

void UndoTriggerStore::undo()
{
    if (mAdd)
        mTriggers->RemoveEntryById(mAddedId);
    else
        Swap();
}

void UndoTriggerStore::Swap()
{
    mTriggers->SwapEntry(mRecord);
}
