#include "Merger.h"

#include "EngineLocks.h"
#include "FinalOutput.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "PatchStore.h"
#include "Scene.h"

#include <QMutexLocker>

Merger gMerger;

namespace
{
// Lays one scene over the frame, highest value per slot, at every start
// address of each channel.
void MergeScene(Scene* scene, QByteArray& frame)
{
    // The scene's controls stay in place while they are read.
    QMutexLocker sceneLock(&scene->mMutex);
    for (int ch = 0; ch < Scene::cNumChannels; ++ch) {
        T_FixtureDmx dmx;
        scene->GetDmx(BYTE(ch), dmx);
        if (dmx.count == 0)
            continue;
        const QList<WORD> starts = gPatchStore.GetStartList(BYTE(ch));
        for (WORD start : starts) {
            for (int i = 0; i < dmx.count && i < dmx.data.size(); ++i) {
                const int slot = start + i;
                if (slot >= frame.size())
                    break;
                if (quint8(dmx.data.at(i)) > quint8(frame.at(slot)))
                    frame[slot] = dmx.data.at(i);
            }
        }
    }
}
} // namespace

Merger::Merger() = default;

Merger::~Merger() = default;

Scene* Merger::OutputScene()
{
    if (!mOutputScene) {
        mOutputScene = new Scene(Scene::cOutputScene, this);
        mOutputScene->setObjectName(QStringLiteral("FinalScene"));
        mOutputScene->InitChannels();
    }
    return mOutputScene;
}

void Merger::SetTestFrame(const QByteArray& frame)
{
    QMutexLocker lock(&mTestFrameMutex);
    mTestFrame = frame;
}

QByteArray Merger::Merge()
{
    {
        QMutexLocker lock(&mTestFrameMutex);
        if (!mTestFrame.isEmpty())
            return mTestFrame;
    }
    QByteArray frame(FinalOutput::cFrameSlots, char(0));
    EngineLocks locks;
    locks.Store().List();
    MergeScene(GetLiveScene(), frame);
    for (WORD number : gMemoryStore.Numbers()) {
        Memory* memory = gMemoryStore.GetMemory(number);
        if (!memory)
            continue;
        // A cue that still fades out after its memory moved on counts too;
        // a dark one gives nothing (its colours are not scaled by its master).
        for (int cue = 0; cue < memory->CueCount(); ++cue) {
            Scene* scene = memory->GetScene(cue);
            if (scene && scene->GetMasterLevel() != 0)
                MergeScene(scene, frame);
        }
    }
    return frame;
}
