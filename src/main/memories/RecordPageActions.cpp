/*
 * Records into the one memory number it remembers, either as a further cue or over the running
 * one. SetMemory stores the number; OnBtnAdd and OnBtnOverwrite test it, do the work through the
 * memory store and the undo stack, then reset it to cNone, so a second call without a new
 * SetMemory does nothing.
 */
#include "RecordPageActions.h"

#include "HwApi.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "PageSeam.h"
#include "PlaybackLink.h"
#include "Scene.h"
#include "UndoMemoryRecord.h"
#include "UndoStack.h"

#include <QCoreApplication>

namespace
{
QString Tr(const char* text)
{
    return QCoreApplication::translate("RecordDlg", text);
}
} // namespace

RecordPageActions& RecordPageActions::Instance()
{
    static RecordPageActions sInstance;
    return sInstance;
}

void RecordPageActions::SetMemory(int memory)
{
    // Compared before the cast: WORD(-1) would be 65535, equal to cNone, and would drop the
    // remembered number.
    if (memory >= 0 && memory < int(Memory::cLiveMemory))
        mMemory = WORD(memory);
}

void RecordPageActions::OnBtnAdd()
{
    if (mMemory >= Memory::cLiveMemory)
        return;
    if (Memory* memory = gMemoryStore.GetMemory(mMemory))
        memory->AddScene(true);
    mMemory = cNone;
    PageSeam::GoBack();
}

void RecordPageActions::OnBtnOverwrite(bool doGui)
{
    if (mMemory >= Memory::cLiveMemory)
        return;
    const WORD number = mMemory;
    // Asked first: the recording moves the live effects into the new cue.
    Scene* live = GetLiveScene();
    const bool liveEffects = live->AnimationCount() > 0 || live->ShapeCount() > 0;

    Memory* memory = gMemoryStore.GetMemory(number);
    // Noted before the push, which is what records into a free number; TakeMemoryAll is told which
    // of the two cases it was.
    const bool existed = memory != nullptr;
    if (memory)
        memory->ReplaceScene();
    else
        gUndoStack.push(new UndoRecordMemory(number));

    const int fader = MemoryStore::cFirstPlayFader + MemoryStore::MemoryToSlot(number, 0);
    if (gHwApi.GetFaderPos(fader) > 0) {
        if (PlaybackLink* merger = PlaybackLink::Installed())
            merger->TakeMemoryAll(number, existed);
    } else if (liveEffects) {
        PageSeam::ShowMsgBox(
            eMsgInfo, Tr("Record Memory"),
            Tr("Animation(s) and/or shape(s) were running in 'Live Memory\".<br><br>Recording to a playback copies "
               "all running animations and shapes<br>to the new cue and clears them from the 'Live "
               "Memory\".<br><br>Play the recorded cue to see the animations and/or shapes.<br>"));
    }
    mMemory = cNone;
    if (doGui)
        PageSeam::GoBack();
}
