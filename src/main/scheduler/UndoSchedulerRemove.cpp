/*
 * Carries the taken event between redo and undo; mRemoved records whether the scheduler gave one
 * up, so that undo after a failed take inserts nothing.
 */
#include "UndoSchedulerRemove.h"

#include "Scheduler.h"

#include <QCoreApplication>

UndoSchedulerRemove::UndoSchedulerRemove(Scheduler* scheduler, int index)
    : mScheduler(scheduler)
    , mIndex(index)
{
}

void UndoSchedulerRemove::redo()
{
    mRemoved = mScheduler->TakeEvent(mIndex, &mEvent);
    if (mRemoved)
        setText(QCoreApplication::translate("Scheduler", "Remove scheduler event '%1'").arg(mEvent.Name));
}

void UndoSchedulerRemove::undo()
{
    if (mRemoved)
        mScheduler->InsertEvent(mIndex, mEvent);
    mRemoved = false;
}
