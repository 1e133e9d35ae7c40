#pragma once

#include <QByteArray>
#include <QUndoCommand>

class Triggers;

// Swaps the evacuation snapshot: redo and undo are the same step, so
// repeated undo and redo alternate between the new and the previous one.
class UndoStorePanicDmx : public QUndoCommand
{
public:
    UndoStorePanicDmx(Triggers* triggers, const QByteArray& snapshot);
    void redo() override;
    void undo() override;

private:
    Triggers* mTriggers;
    QByteArray mSnapshot;
};
