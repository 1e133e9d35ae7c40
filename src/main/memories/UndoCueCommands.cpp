/*
 * Carries out and reverts edits to a memory's cue list, moving cue objects between the list and
 * the command that holds them. A held flag or pointer in the commands that make or remove cues
 * tells the destructor which object is still the command's to delete. The list is changed under
 * the cue-list lock, and undo and redo start fades only after it is released. Running entries are
 * indices into that list, so an edit that moves later cues must also shift or move those entries,
 * or they would name the wrong cues.
 */
#include "UndoCueCommands.h"

#include "Memory.h"
#include "MemoryStore.h"
#include "Scene.h"
#include "Selection.h"
#include "UndoSupport.h"

#include <QMutexLocker>

using UndoSupport::LeaveOwners;
using UndoSupport::Tr;

namespace
{
const QString cNewCue = QStringLiteral("New cue");

// "New cue", then "New cue 1", "New cue 2", ... by the cues so named already.
QString NewCueName(const Memory* memory, const Scene* added)
{
    // Counts names by prefix: with "New cue" and "New cue 1" in the list the count is 2, which
    // gives "New cue 2".
    int named = 0;
    for (int i = 0; i < memory->CueCount(); ++i) {
        const Scene* cue = memory->GetScene(i);
        // The added cue itself is left out, so that a redo keeps its name.
        if (cue && cue != added && cue->Name().startsWith(cNewCue))
            ++named;
    }
    return named == 0 ? cNewCue : QStringLiteral("%1 %2").arg(cNewCue).arg(named);
}

void ConnectStop(Scene* cue, Memory* memory)
{
    // Unique, so that a cue put back while still connected does not make one stop call OnSceneStop
    // twice.
    QObject::connect(cue, &Scene::Stopped, memory, &Memory::OnSceneStop, Qt::UniqueConnection);
}

void DisconnectStop(Scene* cue, Memory* memory)
{
    QObject::disconnect(cue, &Scene::Stopped, memory, &Memory::OnSceneStop);
}
} // namespace

// --- Add ------------------------------------------------------------------------------

UndoAddScene::UndoAddScene(Memory* memory)
    : mMemory(memory)
    , mCue(memory ? new Scene(UndoSupport::RecordSource(), memory->Number(), memory, true) : nullptr)
{
    if (!mCue)
        return;
    mCue->SetFadeIn(Scene::GetDefaultFadeTime());
    mCue->SetFadeOut(Scene::GetDefaultFadeTime());
    mCue->StartFade(memory->GetLevel(), 0);
}

UndoAddScene::~UndoAddScene()
{
    // The command owns the cue from its construction to the first redo and again after an undo; in
    // between the memory's list has it.
    if (mHeld)
        delete mCue;
}

void UndoAddScene::redo()
{
    setText(Tr("Add cue to Memory %1").arg(mMemory ? mMemory->DisplayName(false) : QString()));
    if (!mMemory || !mCue)
        return;
    {
        QMutexLocker listLock(&Memory::ListMutex());
        if (mMemory->CueCount() == 0) {
            mMemory->InsertCue(0, mCue);
        } else {
            // GetCurrentCue enters cue 0 when nothing runs.
            const int last = mMemory->GetCurrentCue();
            // Placed right behind the current cue: with five cues and cue 2 current it goes in at
            // 3. Since 3 is not the last index, 5, it gets a "New cue" name; a cue that lands at
            // the end keeps the name it has.
            mMemory->InsertCue(last + 1, mCue);
            if (last + 1 != mMemory->CueCount() - 1)
                mCue->Rename(NewCueName(mMemory, mCue), false);
            mMemory->ShiftRunning(last, 1);
        }
        ConnectStop(mCue, mMemory);
        mHeld = false;
    }
    mMemory->Go();
}

void UndoAddScene::undo()
{
    if (!mMemory || !mCue)
        return;
    Scene* resumed = nullptr;
    {
        QMutexLocker listLock(&Memory::ListMutex());
        const int index = mMemory->IndexOfCue(mCue);
        if (index >= 0) {
            // The entry goes while the index still names this cue; after the take, entries above
            // it drop by one.
            mMemory->RemoveRunning(WORD(index));
            DisconnectStop(mCue, mMemory);
            mMemory->TakeCueAt(index);
            mHeld = true;
            mMemory->ShiftRunning(index, -1);
            // With no entry left, the cue before takes over: undoing cue 3 resumes 2. For cue 0 it
            // is index 0 again, now the cue that followed, if there is one.
            if (mMemory->RunningCues().isEmpty()) {
                const int previous = index > 0 ? index - 1 : 0;
                mMemory->AppendRunning(WORD(previous));
                resumed = mMemory->GetScene(previous);
            }
        }
        mMemory->Renumber();
    }
    // Its effects start with the fade: outside the cue lists' lock.
    if (resumed)
        resumed->StartFade(mMemory->GetLevel(), 0);
    LeaveOwners(mCue);
    mMemory->TakeControl(false);
}

// --- Duplicate ---------------------------------------------------------------------------

UndoCloneScene::UndoCloneScene(Memory* memory, int sourceCue)
    : mMemory(memory)
    , mSource(sourceCue)
{
}

UndoCloneScene::~UndoCloneScene()
{
    if (mHeld)
        delete mCopy;
}

void UndoCloneScene::redo()
{
    if (!mMemory || mSource < 0 || mSource >= mMemory->CueCount())
        return;
    Scene* source = mMemory->GetScene(mSource);
    setText(Tr("Duplicate Memory %1 '%2'").arg(Memory::Label(mMemory->Number()), source->Name()));
    QByteArray active;
    for (int ch = 0; ch < Scene::cNumChannels; ++ch) {
        if (source->IsChannelActive(BYTE(ch)))
            active.append(char(ch));
    }
    gSelection.SetSelection(active);
    if (!mCopy) {
        mCopy = new Scene(source, mMemory->Number(), mMemory, false);
        mCopy->Rename(source->Name() + QStringLiteral(" copy"), false);
    }
    QMutexLocker listLock(&Memory::ListMutex());
    mMemory->InsertCue(mMemory->CueCount(), mCopy);
    ConnectStop(mCopy, mMemory);
    mHeld = false;
}

void UndoCloneScene::undo()
{
    if (!mMemory || !mCopy || mHeld)
        return;
    {
        QMutexLocker listLock(&Memory::ListMutex());
        const int index = mMemory->IndexOfCue(mCopy);
        if (index < 0)
            return;
        mMemory->RemoveRunning(WORD(index));
        mMemory->TakeCueAt(index);
        mMemory->ShiftRunning(index, -1);
        mHeld = true;
    }
    // A copy that played may own channels; the command may delete it later.
    LeaveOwners(mCopy);
}

// --- Delete ---------------------------------------------------------------------------

UndoDeleteScene::UndoDeleteScene(WORD memNum, WORD cue)
    : mMemNum(memNum)
    , mCue(cue)
{
}

UndoDeleteScene::~UndoDeleteScene()
{
    // Null unless the command holds the cue, because undo clears it on giving the cue back.
    delete mRemoved;
}

void UndoDeleteScene::redo()
{
    // Counted as the cue list shows the cues, from 1.
    setText(Tr("Delete cue %1 of Memory %2").arg(mCue + 1).arg(Memory::Label(mMemNum)));
    Memory* memory = gMemoryStore.GetMemory(mMemNum);
    if (!memory || mRemoved)
        return;
    {
        QMutexLocker listLock(&Memory::ListMutex());
        // The list may have become shorter since the command was built. mRemoved then stays null,
        // which makes undo do nothing.
        if (mCue >= memory->CueCount()) {
            memory->Renumber();
            return;
        }
        const QList<WORD> running = memory->RunningCues();
        // The last running entry is the current cue, earlier ones are fading out: with entries 1
        // and 4, deleting 4 gives eCurrent, 1 eFadingOut and 2 eNotRunning. It has to be read
        // before the entry is removed.
        mRan = !running.contains(mCue) ? eNotRunning : running.last() == mCue ? eCurrent : eFadingOut;
        memory->RemoveRunning(mCue);
        mRemoved = memory->TakeCueAt(mCue);
        DisconnectStop(mRemoved, memory);
        memory->ShiftRunning(mCue, -1);
    }
    LeaveOwners(mRemoved);
}

void UndoDeleteScene::undo()
{
    Memory* memory = gMemoryStore.GetMemory(mMemNum);
    if (!memory || !mRemoved)
        return;
    Scene* current = nullptr;
    {
        QMutexLocker listLock(&Memory::ListMutex());
        memory->InsertCue(mCue, mRemoved);
        ConnectStop(mRemoved, memory);
        // The entries the delete moved down name their own cues again.
        memory->ShiftRunning(int(mCue) - 1, 1);
        if (mRan == eCurrent) {
            // Entries that show nothing (cue 0 stood in while nothing ran)
            // would light with the next fader move: they go.
            for (WORD cue : memory->RunningCues()) {
                const Scene* scene = memory->GetScene(cue);
                if (!scene || (scene->GetMasterLevel() == 0 && !scene->IsFading()))
                    memory->RemoveRunning(cue);
            }
            // Appended last, the place that marks the current cue; a cue that was fading out goes
            // to the front instead.
            memory->AppendRunning(mCue);
            current = mRemoved;
        } else if (mRan == eFadingOut) {
            memory->PrependRunning(mCue);
        }
        mRemoved = nullptr;
    }
    // Back on stage at the memory's level, its effects with it: outside the
    // cue lists' lock.
    const WORD level = memory->GetLevel();
    if (current && level != 0) {
        current->StartFade(level, 0);
        memory->TakeControl(true);
    }
}

// --- Overwrite ---------------------------------------------------------------------------

UndoReplaceScene::UndoReplaceScene(WORD memNum)
    : mMemNum(memNum)
{
    Memory* memory = gMemoryStore.GetMemory(memNum);
    if (!memory)
        return;
    // The first running entry, or cue 0 when nothing runs.
    mCue = memory->RunningCues().value(0, 0);
    setText(Tr("Overwrite cue %1 in Memory %2").arg(mCue + 1).arg(memory->DisplayName(false)));
    mOld = memory->GetScene(mCue);
    mNew = new Scene(UndoSupport::RecordSource(), memNum, memory, true);
    if (!mOld)
        return;
    mNew->Rename(mOld->Name(), false);
    mNew->SetFadeIn(mOld->FadeIn());
    mNew->SetFadeOut(mOld->FadeOut());
    // Takes over the old cue's master level now, because redo swaps the cues without starting a
    // fade.
    mNew->StartFade(mOld->GetMasterLevel(), 0);
}

UndoReplaceScene::~UndoReplaceScene()
{
    delete (mNewHeld ? mNew : mOld);
}

void UndoReplaceScene::redo()
{
    Memory* memory = gMemoryStore.GetMemory(mMemNum);
    if (!memory || !mOld || !mNewHeld)
        return;
    LeaveOwners(mOld);
    QMutexLocker listLock(&Memory::ListMutex());
    // Looked up by object, not by mCue, since the cue may have moved in the list after the command
    // was built.
    const int index = memory->IndexOfCue(mOld);
    if (index < 0)
        return;
    memory->TakeCueAt(index);
    ConnectStop(mNew, memory);
    // The new cue takes the same index, so running entries stay correct without a shift.
    memory->InsertCue(index, mNew);
    mNewHeld = false;
}

void UndoReplaceScene::undo()
{
    Memory* memory = gMemoryStore.GetMemory(mMemNum);
    if (!memory || mNewHeld)
        return;
    LeaveOwners(mNew);
    QMutexLocker listLock(&Memory::ListMutex());
    const int index = memory->IndexOfCue(mNew);
    if (index < 0)
        return;
    memory->TakeCueAt(index);
    DisconnectStop(mNew, memory);
    memory->InsertCue(index, mOld);
    mNewHeld = true;
}

// --- Move ---------------------------------------------------------------------------

UndoMoveScene::UndoMoveScene(Memory* memory, WORD from, WORD to)
    : mMemory(memory)
    , mFrom(from)
    , mTo(to)
{
}

bool UndoMoveScene::IsValid() const
{
    // A move keeps the cue count, so a pair of indices valid for redo is also valid for the undo
    // that follows.
    return mMemory && mFrom < mMemory->CueCount() && mTo < mMemory->CueCount() && mFrom != mTo;
}

void UndoMoveScene::redo()
{
    if (!IsValid())
        return;
    QMutexLocker listLock(&Memory::ListMutex());
    setText(Tr("Move Memory %1 '%2' to position %3")
                .arg(Memory::Label(mMemory->Number()), mMemory->GetScene(mFrom)->Name())
                .arg(mTo + 1));
    // The cue is taken out before InsertCue runs, so mTo counts in the shortened list: moving 0 to
    // 2 turns A B C D into B C A D, and undo takes index 2 and inserts it at 0.
    mMemory->InsertCue(mTo, mMemory->TakeCueAt(mFrom));
    mMemory->MoveRunning(mFrom, mTo);
}

void UndoMoveScene::undo()
{
    if (!IsValid())
        return;
    QMutexLocker listLock(&Memory::ListMutex());
    mMemory->InsertCue(mFrom, mMemory->TakeCueAt(mTo));
    mMemory->MoveRunning(mTo, mFrom);
}
