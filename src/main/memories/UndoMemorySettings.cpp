/*
 * Applies memory settings through Memory's setters and keeps what is needed to go back. Rename and
 * direction hold one value and exchange it with the memory's, so undo and redo are the same Swap
 * and must alternate. The other commands keep the wanted value fixed and read the old one on each
 * redo, just before overwriting it. The memory is held by plain pointer and must still exist
 * whenever undo or redo runs.
 */
#include "UndoMemorySettings.h"

#include "Memory.h"
#include "UndoSupport.h"

using UndoSupport::Tr;

UndoMemoryRename::UndoMemoryRename(Memory* memory, const QString& name)
    : mMemory(memory)
    , mName(name)
{
    // Both texts go into one arg call, which fills the markers in a single pass, so a "%2" inside
    // a memory's name is not taken for a marker.
    if (memory)
        setText(Tr("Rename Memory '%1' to '%2'").arg(memory->DisplayName(false), name));
}

void UndoMemoryRename::Swap()
{
    if (!mMemory)
        return;
    // Renaming "A" to "B": redo leaves the memory with "B" and "A" in mName, and undo exchanges
    // them back.
    const QString present = mMemory->Name();
    mMemory->SetName(mName);
    mName = present;
}

UndoListToChase::UndoListToChase(Memory* memory, bool chase)
    : mMemory(memory)
    , mChase(chase)
{
}

void UndoListToChase::redo()
{
    if (!mMemory)
        return;
    // Fixed words: the history names the playback mode as the console does.
    setText(Tr("Set Memory %1 to %2")
                .arg(Memory::Label(mMemory->Number()),
                     mChase ? QStringLiteral("chase") : QStringLiteral("cue list")));
    mOld = mMemory->IsChase();
    mMemory->SetChase(mChase);
}

void UndoListToChase::undo()
{
    if (mMemory)
        mMemory->SetChase(mOld);
}

UndoChaseSpeed::UndoChaseSpeed(Memory* memory, WORD bpm)
    : mMemory(memory)
    , mNew(bpm)
{
}

void UndoChaseSpeed::redo()
{
    if (!mMemory)
        return;
    setText(Tr("Set chase speed for Memory %1 to %2 BPM").arg(Memory::Label(mMemory->Number())).arg(mNew));
    mOld = mMemory->ChaseBpm();
    // The trailing false applies the speed without pushing another command from inside this one.
    mMemory->SetChaseBpm(mNew, false);
}

void UndoChaseSpeed::undo()
{
    if (mMemory)
        mMemory->SetChaseBpm(mOld, false);
}

UndoChaseXfade::UndoChaseXfade(Memory* memory, BYTE percent)
    : mMemory(memory)
    , mNew(percent)
{
}

void UndoChaseXfade::redo()
{
    if (!mMemory)
        return;
    setText(Tr("Set chase cross-fade for Memory %1 to %2%").arg(Memory::Label(mMemory->Number())).arg(mNew));
    mOld = mMemory->Xfade();
    mMemory->SetXfade(mNew, false);
}

void UndoChaseXfade::undo()
{
    if (mMemory)
        mMemory->SetXfade(mOld, false);
}

UndoSetFilter::UndoSetFilter(Memory* memory, int category, bool on)
    : mMemory(memory)
    , mCategory(category)
    , mOn(on)
{
}

void UndoSetFilter::redo()
{
    if (!mMemory)
        return;
    mOld = mMemory->GetFilter(mCategory);
    mMemory->StoreFilter(mCategory, mOn);
}

void UndoSetFilter::undo()
{
    if (mMemory)
        mMemory->StoreFilter(mCategory, mOld);
}

UndoChaseDirection::UndoChaseDirection(Memory* memory, int direction)
    : mMemory(memory)
    , mDirection(direction)
{
    if (!memory)
        return;
    // Fixed words, as the chase settings name them.
    const QString name = direction == Memory::eBackward ? QStringLiteral("Backward")
                         : direction == Memory::eRandom ? QStringLiteral("Random")
                                                        : QStringLiteral("Forward");
    // A value other than eBackward and eRandom is worded as "Forward", though Swap stores it
    // unchanged.
    setText(Tr("Set Chase %1 direction to %2").arg(Memory::Label(memory->Number()), name));
}

void UndoChaseDirection::Swap()
{
    if (!mMemory)
        return;
    const int present = mMemory->Direction();
    mMemory->StoreDirection(mDirection);
    mDirection = present;
}
