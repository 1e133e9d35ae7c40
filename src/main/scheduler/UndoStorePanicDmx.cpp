/*
 * Holds whichever snapshot is not in use: the new one before redo, the replaced one after it.
 */
#include "UndoStorePanicDmx.h"

#include "Triggers.h"

UndoStorePanicDmx::UndoStorePanicDmx(Triggers* triggers, const QByteArray& snapshot)
    : mTriggers(triggers)
    , mSnapshot(snapshot)
{
    setText(QStringLiteral("Snapshot Evac DMX"));
}

void UndoStorePanicDmx::redo()
{
    mTriggers->SwapPanicDmx(mSnapshot);
}

void UndoStorePanicDmx::undo()
{
    mTriggers->SwapPanicDmx(mSnapshot);
}
