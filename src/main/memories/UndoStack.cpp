/*
 * Defines the shared undo stack and the push that replaces a run's last step.
 */
#include "UndoStack.h"

#include <QString>

QUndoStack gUndoStack;

void PushReplacingRun(const QString& runPrefix, const std::function<QUndoCommand*()>& make)
{
    // With three commands done, index() is 3 and undo would revert command 2.
    const int current = gUndoStack.index() - 1;
    if (gUndoStack.count() > 0 && current >= 0 && gUndoStack.text(current).startsWith(runPrefix))
        gUndoStack.undo();
    gUndoStack.push(make());
}
