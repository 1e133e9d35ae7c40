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
//   4 scene     Scene::mMutex           one scene's controls and master fade
//   5 patch     PatchStore::mMutex      the patch
//   6 output    gOutputMutex            every fixture control's state
//
// The effects' two locks, Animation::Mutex() and Shape::Mutex(), sit between
// 4 and 5: they are taken after a scene's lock (the tick moves the shapes
// under it, once it has let the patch and output locks go) and an effect
// holding one sets fixture controls, which takes 6. Neither is ever taken
// while 5 or 6 is held, and the animation lock never with the shape lock.
//
// The engine tick takes 1, 2, then for each scene 4, 5, 6. The GUI thread
// changes a memory's cues under 2 (and 3 for its running cues), a scene's
// controls under 4, a control's state under 6. The merger's own lock stands
// beside this chain: the engine thread never holds it together with the
// output lock, and the GUI thread takes it before 1 when it clears a show.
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
        eScene = 4,
        ePatch = 5,
        eOutput = 6
    };

    EngineLocks() = default;
    ~EngineLocks();
    EngineLocks(const EngineLocks&) = delete;
    EngineLocks& operator=(const EngineLocks&) = delete;

    EngineLocks& Store();
    EngineLocks& List();
    EngineLocks& OfMemory(Memory* memory);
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
