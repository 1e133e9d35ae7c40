#pragma once

#include "SchedEvent.h"

#include <QUndoCommand>

class Scheduler;

// Removes the event at an index; undo puts it back there and arms it.
class UndoSchedulerRemove : public QUndoCommand
{
public:
    UndoSchedulerRemove(Scheduler* scheduler, int index);

    void redo() override;
    void undo() override;

private:
    Scheduler* mScheduler;
    int mIndex;
    T_SchedEvent mEvent;
    bool mRemoved = false;
};
