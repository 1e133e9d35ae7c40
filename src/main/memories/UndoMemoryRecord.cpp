/*
 * Moves whole memories between gMemoryStore and the commands on the undo stack. Record and copy
 * take out whatever stands on their number and put their own memory in, delete just takes one out,
 * and undo reverses this. A memory belongs either to the store or to the command; the held flags
 * and non-null pointers say which, and the destructors go by them. Both directions check that
 * state first and move nothing when it does not fit.
 */
#include "UndoMemoryRecord.h"

#include "HwApi.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "UndoSupport.h"

using UndoSupport::Tr;

// --- Record ---------------------------------------------------------------------------

UndoRecordMemory::UndoRecordMemory(WORD number)
    : mNumber(number)
    , mRecorded(new Memory(number))
{
    // The recording is made here, before the push, so redo and undo just move the finished object
    // and a later redo does not sample the output again.
    const int fader = MemoryStore::cFirstPlayFader + MemoryStore::MemoryToSlot(number, 0);
    mRecorded->PresetLevel(WORD(gHwApi.GetFaderPos(fader)));
    mRecorded->AddScene(false);
}

UndoRecordMemory::~UndoRecordMemory()
{
    if (mRecordedHeld)
        delete mRecorded;
    delete mDisplaced;
}

void UndoRecordMemory::redo()
{
    if (!mRecordedHeld)
        return;
    mDisplaced = gMemoryStore.TakeOutOfMap(mNumber);
    setText(Tr("Record Memory ") + (mDisplaced ? mDisplaced->DisplayName(false) : Memory::Label(mNumber)));
    gMemoryStore.PutInMap(mRecorded);
    mRecordedHeld = false;
    gMemoryStore.HoldSlotFor(mNumber);
}

void UndoRecordMemory::undo()
{
    // Already undone, or another object now stands on the number; taking that one out here would
    // drop its pointer.
    if (mRecordedHeld || gMemoryStore.MapEntry(mNumber) != mRecorded)
        return;
    gMemoryStore.TakeOutOfMap(mNumber);
    mRecordedHeld = true;
    if (mDisplaced)
        gMemoryStore.PutInMap(mDisplaced);
    // The store holds it again, so the destructor must not delete it.
    mDisplaced = nullptr;
}

// --- Delete ---------------------------------------------------------------------------

UndoDeleteMemory::UndoDeleteMemory(WORD number)
    : mNumber(number)
{
}

UndoDeleteMemory::~UndoDeleteMemory()
{
    delete mDeleted;
}

void UndoDeleteMemory::redo()
{
    // The label, never the memory's name: "Delete Memory P3-M14".
    setText(Tr("Delete Memory %1").arg(Memory::Label(mNumber)));
    // Stays null when the number is empty, and undo then puts nothing back.
    if (!mDeleted)
        mDeleted = gMemoryStore.TakeOutOfMap(mNumber);
}

void UndoDeleteMemory::undo()
{
    if (!mDeleted)
        return;
    gMemoryStore.PutInMap(mDeleted);
    mDeleted = nullptr;
}

// --- Copy ---------------------------------------------------------------------------

UndoCopyMemory::UndoCopyMemory(WORD from, WORD to)
    : mFrom(from)
    , mTo(to)
{
}

UndoCopyMemory::~UndoCopyMemory()
{
    if (mCopyHeld)
        delete mCopy;
    delete mDisplaced;
}

void UndoCopyMemory::redo()
{
    if (mCopy && !mCopyHeld)
        return;
    if (!mCopy) {
        const Memory* source = gMemoryStore.GetMemory(mFrom);
        // mCopy stays null here, so a later undo does nothing either.
        if (!source || mFrom >= Memory::cLiveMemory)
            return;
        mCopy = new Memory(mTo, *source);
        setText(Tr("Copy Memory %1 to %2").arg(source->DisplayName(false), mCopy->DisplayName(false)));
    }
    mDisplaced = gMemoryStore.TakeOutOfMap(mTo);
    gMemoryStore.PutInMap(mCopy);
    mCopyHeld = false;
}

void UndoCopyMemory::undo()
{
    if (!mCopy || mCopyHeld || gMemoryStore.MapEntry(mTo) != mCopy)
        return;
    gMemoryStore.TakeOutOfMap(mTo);
    mCopyHeld = true;
    if (mDisplaced)
        gMemoryStore.PutInMap(mDisplaced);
    mDisplaced = nullptr;
}
