#pragma once

#include "Types.h"

class Memory;
class Scene;

// What the memories need of the merger: who owns which channels, and the
// flashes. The merger builds on the memories, so it implements this and the
// application installs it at start-up; until then nothing is called.
// Every call comes from the GUI thread except OnMemoryCueChange and
// TakeMemory, which a chase step or a level fade also makes in the engine
// thread. A memory may call while it holds its own locks (the store's, the
// cue lists' and its own come before the merger's, EngineLocks.h).
class PlaybackLink
{
public:
    virtual ~PlaybackLink() = default;

    // The memory's current cue takes its channels: always when forced,
    // otherwise only when the memory's playback slot has been released.
    virtual void TakeMemory(Memory* memory, bool force) = 0;
    virtual void ReleaseMemory(WORD memNum) = 0;
    // A chase stepped from cue from to cue to.
    virtual void OnMemoryCueChange(Scene* from, Scene* to) = 0;
    virtual void SetFlash(WORD memNum, bool down) = 0;
    // Ends every playback flash (a PAGE key went down).
    virtual void ClearFlashes() = 0;
    virtual void LiveMasterTakeover(WORD level, int diff) = 0;
    virtual void LiveFlash(BYTE ch, bool down) = 0;
    // The device changed page: faders at 0 give up what they had taken.
    virtual void ClearTakenForFaders(E_DeviceType device) = 0;

    // The owner stacks a recording asks about, by category.
    enum E_OwnerCategory : int
    {
        eOwnIntensity = 0,
        eOwnColour = 1,
        eOwnPosition = 2
    };
    // The top scene of a channel's stack of a category; null when empty.
    virtual Scene* Owner(BYTE ch, int category) = 0;
    // The scene leaves every stack: a cue taken out of its memory, or a
    // memory taken out of the store, before anything may delete it.
    virtual void RebuildOwners(Scene* scene) = 0;
    // A memory just recorded with its fader up takes its channels from
    // whoever holds them (always when forced, else when its slot is free).
    virtual void TakeMemoryAll(WORD memNum, bool force) = 0;

    // The caller keeps ownership; nullptr removes the link.
    static void Install(PlaybackLink* merger);
    static PlaybackLink* Installed();
};
