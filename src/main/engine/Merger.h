#pragma once

#include "PlaybackLink.h"

#include <QByteArray>
#include <QObject>
#include <QMutex>
#include <QRecursiveMutex>

class Scene;

// The merger. For now its output scene (the scene that holds the merged
// state of the 48 console channels, which the pages and the simulator read)
// and a plain merge: every slot takes the highest value that the live scene
// or any cue whose master is above 0 gives it, each at its own master.
// Ownership, flashes and the playback master join with the engine; until
// then the playback calls are taken and ignored.
class Merger : public QObject, public PlaybackLink
{
    Q_OBJECT

public:
    Merger();
    ~Merger() override;

    // Made on first use rather than with the global object: its fixture
    // controls ask the patch store, another global, which may not be built
    // yet when this one is. GUI thread; never null.
    Scene* OutputScene();

    // Builds the DMX frame of this tick (cFrameSlots slots). Engine thread,
    // after the memory store's tick.
    QByteArray Merge();

    // While not empty, this frame, whatever its length, is the frame of
    // every tick instead of the merge (the custom-fixture editor's test
    // output); an empty one ends the test. GUI thread.
    void SetTestFrame(const QByteArray& frame);

    void TakeMemory(WORD, bool) override {}
    void ReleaseMemory(WORD) override {}
    void OnMemoryCueChange(Scene*, Scene*) override {}
    void SetFlash(WORD, bool) override {}
    void ClearFlashes() override {}
    void LiveMasterTakeover(WORD, int) override {}
    void LiveFlash(BYTE, bool) override {}
    void ClearTakenForFaders(E_DeviceType) override {}

    // Guards the ownership data; beside the engine's lock chain (see
    // EngineLocks.h): the GUI thread takes it before the memory store's lock
    // when it clears a show.
    QRecursiveMutex mMutex;

private:
    Scene* mOutputScene = nullptr;
    // Written by the GUI thread, read at the start of each tick.
    QMutex mTestFrameMutex;
    QByteArray mTestFrame;
};

extern Merger gMerger;
