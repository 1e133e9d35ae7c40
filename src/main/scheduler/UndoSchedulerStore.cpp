/*
 * The sign of the event's Id picks add or change in both directions; a change exchanges records,
 * so the same call serves redo and undo.
 */
#include "UndoSchedulerStore.h"

#include "Scheduler.h"

#include <QCoreApplication>

UndoSchedulerStore::UndoSchedulerStore(Scheduler* scheduler, const T_SchedEvent& event)
    : mScheduler(scheduler)
    , mEvent(event)
{
}

void UndoSchedulerStore::redo()
{
    if (mEvent.Id < 0) {
        setText(QCoreApplication::translate("Scheduler", "Add scheduler event '%1'").arg(mEvent.Name));
        mAddedId = mScheduler->AddEvent(mEvent, mAddedId);
        return;
    }
    // Built before the exchange, which leaves the previous event, with its own name, in mEvent.
    const QString text = QCoreApplication::translate("Scheduler", "Modify scheduler event '%1'").arg(mEvent.Name);
    if (mScheduler->ExchangeEvent(mEvent))
        setText(text);
}

void UndoSchedulerStore::undo()
{
    if (mEvent.Id < 0)
        mScheduler->DeleteEvent(mAddedId);
    else
        mScheduler->ExchangeEvent(mEvent);
}
