// The record constructor of Scene: building a new cue from the output or
// copying a cue, with the effects that come along.

#include "Scene.h"

#include "Animation.h"
#include "FixtureCtrl.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "PlaybackLink.h"
#include "Selection.h"
#include "Shape.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace
{
// A playback shows its effects on stage from 3 % of full (after the playback
// master): below that nothing it runs is taken into a recording.
const double cVisibleLevel = 0.03 * 65535.0;

// Copies the list of pointers under the lock and lets go of it at once. The loops walk the copy,
// so deleting an effect from the cue inside the loop does not disturb the walk, and the scene's
// lock is not held while the merger is asked about owners.
template <typename Effect> QList<Effect*> Snapshot(QRecursiveMutex& mutex, const QList<Effect*>& list)
{
    QMutexLocker lock(&mutex);
    return list;
}

// Each animation type that is neither intensity nor position is looked up under the colour owner.
int OwnerCategory(int animationType)
{
    switch (animationType) {
    case T_AnimateParams::eIntensity:
        return PlaybackLink::eOwnIntensity;
    case T_AnimateParams::ePosition:
        return PlaybackLink::eOwnPosition;
    default:
        return PlaybackLink::eOwnColour;
    }
}
} // namespace

Scene::Scene(Scene* source, WORD memNum, Memory* memory, bool record)
    : QObject(nullptr)
    , mMemNum(memNum)
{
    // No other thread sees this scene before the constructor returns, so it
    // takes no lock of its own for the construction: holding it throughout
    // would put the scene's lock before the merger's, which the recording
    // asks about the owners (EngineLocks.h).
    for (int ch = 0; ch < cNumChannels; ++ch) {
        mUsed[ch] = false;
        mFixtures[ch] = nullptr;
        mIntensity[ch] = 0;
    }
    mMaster = 0;
    mFadeIn = source->mFadeIn;
    mFadeOut = source->mFadeOut;
    mSpeed = WORD(source->mSpeed);
    mSpeedOffset = int(source->mSpeedOffset);

    // Decides both the name and the channels: a recording gets a fresh name and the selected
    // channels, a copy keeps the name and every channel its source uses.
    const bool fromOutput = source->IsLiveScene() || source->MemoryNumber() == cOutputScene;
    if (!fromOutput) {
        mName = source->Name();
    } else if (memory) {
        const QString cue = QCoreApplication::translate("Scene", "Cue");
        int named = 0;
        for (int i = 0; i < memory->CueCount(); ++i) {
            if (const Scene* scene = memory->GetScene(i); scene && scene->Name().startsWith(cue))
                ++named;
        }
        // The number is one more than the count of cues whose name starts with the translated
        // word. With two such cues the new one becomes "Cue 3"; cues with other names do not
        // count.
        mName = QStringLiteral("%1 %2").arg(cue).arg(named + 1);
    }
    if (memory)
        connect(this, &Scene::Stopped, memory, &Memory::OnSceneStop, Qt::UniqueConnection);

    QByteArray channels;
    if (fromOutput) {
        channels = gSelection.GetSelected();
    } else {
        for (int ch = 0; ch < cNumChannels; ++ch) {
            if (source->IsUsed(BYTE(ch)))
                channels.append(char(ch));
        }
    }
    for (const char c : qAsConst(channels)) {
        const BYTE ch = BYTE(c);
        const FixtureCtrl* original = source->GetFixture(ch);
        // A channel without a control in the source is passed over, and so is one this scene
        // already uses, so a repeated channel is copied once.
        if (ch >= cNumChannels || !original || IsUsed(ch))
            continue;
        FixtureCtrl* copy = new FixtureCtrl(*original, this);
        ReplaceFixture(ch, copy);
        // The level the source puts out replaces the one copied with the control. UpdateIntensity
        // comes last so that it works from the new level.
        copy->SetLevel(source->GetOutputLevel(ch, false), 0);
        UpdateIntensity(ch);
    }

    // A plain copy takes the source's own effects, running or not, with the channels they already
    // leave alone. It returns before the playbacks are looked at.
    if (!record) {
        // Copies stay stopped until the cue plays.
        for (Animation* animation : Snapshot(source->mMutex, source->mAnimations))
            AppendAnimation(new Animation(memNum, this, *animation, animation->Excluded()));
        for (Shape* shape : Snapshot(source->mMutex, source->mShapes))
            AppendShape(new Shape(memNum, this, *shape, shape->Excluded()));
        return;
    }
    TakeVisibleEffects(source);
}

// A channel already in use keeps its state. Where the source has no control to copy, the channel
// is only marked as used.
void Scene::UseChannelFrom(Scene* source, BYTE ch)
{
    if (ch >= cNumChannels || IsUsed(ch))
        return;
    if (const FixtureCtrl* original = source->GetFixture(ch))
        ReplaceFixture(ch, new FixtureCtrl(*original, this));
    else
        SetUsed(ch, true);
}

// Returns the channels the copied effect must leave alone. For an effect on channels 1, 2 and 3
// where the cue owns 1 and 3 in this category, the result holds just channel 2.
QByteArray Scene::ExcludedFor(Scene* source, Scene* cue, const QByteArray& channels, int category)
{
    PlaybackLink* merger = PlaybackLink::Installed();
    QByteArray exclude;
    for (const char c : channels) {
        const BYTE ch = BYTE(c);
        // A channel only the effect brings in is used with the output's state.
        UseChannelFrom(source, ch);
        // IsChannelActive asks this scene, so the channel has to be brought in first. Without a
        // merger nobody can be named as owner, every channel is excluded and the callers drop the
        // effect.
        if (!IsChannelActive(ch) || !merger || merger->Owner(ch, category) != cue)
            exclude.append(c);
    }
    return exclude;
}

void Scene::TakeVisibleEffects(Scene* source)
{
    const double playMaster = double(gMemoryStore.PlayMasterLevel()) / double(cFull);
    for (int number = 0; number <= int(Memory::cLiveMemory); ++number) {
        Memory* memory = gMemoryStore.GetMemory(WORD(number));
        if (!memory)
            continue;
        // The limit is 1966.05. A playback at 3000 with the play master at half gives 1500 and is
        // skipped. The live memory has no such test.
        if (number < int(Memory::cLiveMemory) && double(memory->GetLevel()) * playMaster < cVisibleLevel)
            continue;
        const bool live = number == int(Memory::cLiveMemory);
        // Cues are numbered without gaps as far as this loop goes: the first null ends the memory.
        for (int index = 0;; ++index) {
            Scene* cue = memory->GetScene(index);
            if (!cue)
                break;
            for (Animation* animation : Snapshot(cue->mMutex, cue->mAnimations)) {
                if (!animation->IsRunning())
                    continue;
                const T_AnimateParams params = animation->Params();
                const QByteArray exclude = ExcludedFor(source, cue, params.channels, OwnerCategory(params.Type));
                // Each channel is excluded at most once per entry, so equal sizes mean that
                // nothing is left for the effect to drive.
                if (exclude.size() >= params.channels.size())
                    continue;
                Animation* copy = new Animation(mMemNum, this, *animation, exclude);
                AppendAnimation(copy);
                // On the live scene the effect moves into the new cue instead of running in both.
                // The copy is built first because it reads the original, and it starts after the
                // original is gone.
                if (live)
                    cue->DeleteAnimation(animation->Id());
                copy->Start(true);
            }
            for (Shape* shape : Snapshot(cue->mMutex, cue->mShapes)) {
                if (!shape->IsRunning())
                    continue;
                // Shapes move pan and tilt only, so the position owner decides.
                const QByteArray exclude =
                    ExcludedFor(source, cue, shape->Params().channels, PlaybackLink::eOwnPosition);
                if (exclude.size() >= shape->Params().channels.size())
                    continue;
                Shape* copy = new Shape(mMemNum, this, *shape, exclude);
                AppendShape(copy);
                if (live)
                    cue->DeleteShape(shape->Id());
                // Shape::Start heeds takeBase on a live scene only. In a cue the copy keeps the
                // original's base points as long as there is one for each channel.
                copy->Start(true);
            }
        }
    }
}
