/*
 * Takes the engine's mutexes through one guard that remembers them in order and frees them in
 * reverse when it goes. Each named method passes its mutex and rank to Take and returns the guard,
 * so calls can be chained from the lowest rank up.
 */
#include "EngineLocks.h"

#include "Memory.h"
#include "MemoryStore.h"
#include "OutputMutex.h"
#include "PatchStore.h"
#include "Scene.h"

EngineLocks::~EngineLocks()
{
    Release();
}

void EngineLocks::Take(QRecursiveMutex* mutex, E_Rank rank)
{
    // Two memories or two scenes under one guard share a rank; anything
    // above the highest lock held would break the order.
    Q_ASSERT_X(rank >= mRank, "EngineLocks", "lock taken against the engine's lock order");
    // The mutex is recorded only once it is locked, so Release unlocks nothing that is not held.
    mutex->lock();
    mHeld.append(mutex);
    mRank = rank;
}

void EngineLocks::Release()
{
    while (!mHeld.isEmpty()) {
        mHeld.last()->unlock();
        mHeld.removeLast();
    }
    // Resetting the rank lets the same guard begin again from the lowest lock.
    mRank = eNone;
}

EngineLocks& EngineLocks::Store()
{
    Take(&gMemoryStore.mMutex, eStore);
    return *this;
}

EngineLocks& EngineLocks::List()
{
    Take(&Memory::ListMutex(), eList);
    return *this;
}

EngineLocks& EngineLocks::OfMemory(Memory* memory)
{
    Take(&memory->mMutex, eMemory);
    return *this;
}

QRecursiveMutex& EngineLocks::MergerMutex()
{
    static QRecursiveMutex sMergerMutex;
    return sMergerMutex;
}

EngineLocks& EngineLocks::Merger()
{
    Take(&MergerMutex(), eMerger);
    return *this;
}

EngineLocks& EngineLocks::OfScene(Scene* scene)
{
    Take(&scene->mMutex, eScene);
    return *this;
}

EngineLocks& EngineLocks::Patch()
{
    Take(&gPatchStore.mMutex, ePatch);
    return *this;
}

EngineLocks& EngineLocks::Output()
{
    Take(&gOutputMutex, eOutput);
    return *this;
}
