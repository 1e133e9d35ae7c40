#pragma once

#include "SchedEvent.h"

#include <QUndoCommand>

class Scheduler;

// Adds an event (Id -1) or changes the event with the same Id. The added
// event keeps its Id through undo and redo, so that a later change command
// still finds it.
class UndoSchedulerStore : public QUndoCommand
{
public:
    UndoSchedulerStore(Scheduler* scheduler, const T_SchedEvent& event);

    void redo() override;
    void undo() override;

private:
    Scheduler* mScheduler;
    T_SchedEvent mEvent;
    int mAddedId = -1;
};
