#pragma once

#include <QVarLengthArray>

class Memory;
class QRecursiveMutex;
class Scene;

// The engine's locks and their one order. Take them from the top down; a
// thread that holds one of them never takes one above it (taking again one
// it already holds is fine: all of them are recursive).
//
//   1 store     MemoryStore::mMutex     the map of memories
//   2 list      Memory::ListMutex()     the cue lists of all memories
//   3 memory    Memory::mMutex          one memory's running cues
//   4 merger    MergerMutex()           the merger's owner stacks and flags
//   5 scene     Scene::mMutex           one scene's controls and master fade
//   6 patch     PatchStore::mMutex      the patch
//   7 output    gOutputMutex            every fixture control's state
//
// The effects' two locks, Animation::Mutex() and Shape::Mutex(), sit between
// 5 and 6: they are taken after a scene's lock (the tick moves the shapes
// under it, once it has let the patch and output locks go) and an effect
// holding one sets fixture controls, which takes 7. Neither is ever taken
// while 6 or 7 is held, and the animation lock never with the shape lock.
//
// The engine tick takes 1, 2, then for each scene 5, 6, 7 (the memories'
// share), then 1, 2, 4, then for each owner of a position 5 and the
// animation lock (let go again: which channels its running animations move),
// then 6, 7 for the whole merge. The GUI thread changes a
// memory's cues under 2 (and 3 for its running cues), ownership under 4, a
// scene's controls under 5, a control's state under 7, and clears a show
// under 1, 2, 4. So a memory may tell the merger of a change while it holds
// its own locks, but the merger never asks a memory for its cue while it
// holds its own lock (it asks first); a patch change, which runs under 6 and
// 7, only marks the channel for the merger (MergerLink), which rebuilds the
// channel's owners the next time it takes its lock.
//
// A show load clears the old show under 1, 2, 4 while the engine is paused;
// it builds the new memories while the engine runs, under none of them (a
// memory not yet in the store is the GUI thread's alone), and enters them
// together under 1. The old show's memories, taken out in the pause, are
// freed while the engine runs under none of 1 to 4 either (a memory out of
// the store is the GUI thread's alone, Memory::Retire); their scenes' own
// locks and the effects' locks are taken one at a time. RtThread's tick-end
// mutex, with which the loader waits for a tick under way, is a leaf: held
// only around its flag, never with one of these.
//
// EngineLocks takes them in that order and releases them in reverse when it
// goes out of scope; asking for a lock above one it holds is a programming
// error and asserts.
//
//     EngineLocks locks;
//     locks.Store().List();          // the memory map and every cue list
//     locks.OfScene(scene).Output(); // then one scene and the controls
class EngineLocks
{
public:
    enum E_Rank : int
    {
        eNone = 0,
        eStore = 1,
        eList = 2,
        eMemory = 3,
        eMerger = 4,
        eScene = 5,
        ePatch = 6,
        eOutput = 7
    };

    // The merger's lock (rank 4). It lives here, below the merger, so that
    // the one guard can take it in its place.
    static QRecursiveMutex& MergerMutex();

    EngineLocks() = default;
    ~EngineLocks();
    EngineLocks(const EngineLocks&) = delete;
    EngineLocks& operator=(const EngineLocks&) = delete;

    EngineLocks& Store();
    EngineLocks& List();
    EngineLocks& OfMemory(Memory* memory);
    EngineLocks& Merger();
    EngineLocks& OfScene(Scene* scene);
    EngineLocks& Patch();
    EngineLocks& Output();

    // Releases everything held, newest first.
    void Release();
    E_Rank Highest() const { return mRank; }

private:
    void Take(QRecursiveMutex* mutex, E_Rank rank);

    QVarLengthArray<QRecursiveMutex*, 8> mHeld;
    E_Rank mRank = eNone;
};
