#include "Merger.h"

#include "EngineLocks.h"
#include "FixtureCtrl.h"
#include "FixtureLibrary.h"
#include "HwApi.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "PatchStore.h"
#include "Scene.h"
#include "Selection.h"
#include "WingCtrl.h"

#include <QMutexLocker>

#include <algorithm>

Merger gMerger;

namespace
{
const WORD cLiveMemory = 300;
const float cDropFactor = 0.001f;
const int cFirstWing1Channel = 24;
const int cFirstWing2Channel = 36;
const int cFirstPlayFader = 50;
const int cSlotsPerDevice = 10;

// Category bits of a flash.
enum E_FlashBit : int
{
    eFlashIntensity = 1,
    eFlashColour = 2,
    eFlashPosition = 4,
    eFlashAttributes = 8
};

void MoveToTop(QVector<Scene*>& stack, Scene* scene)
{
    stack.removeOne(scene);
    stack.append(scene);
}

void MoveToBottom(QVector<Scene*>& stack, Scene* scene)
{
    stack.removeOne(scene);
    stack.prepend(scene);
}
} // namespace

Merger::Merger()
    : mMutex(EngineLocks::MergerMutex())
{
    // Room for the largest footprint, so that no merge allocates for it.
    mChannelDmx.data.reserve(PatchStore::cUniverseSlots);
}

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

Scene* Merger::Live()
{
    return mLiveScene.load();
}

void Merger::SetTestFrame(const QByteArray& frame)
{
    QMutexLocker lock(&mTestFrameMutex);
    mTestFrame = frame;
}

void Merger::SetDmxSlotsQuery(std::function<int()> query)
{
    EngineLocks locks;
    locks.Merger();
    mDmxSlots = std::move(query);
}

// --- The merge ----------------------------------------------------------------

QByteArray Merger::Merge()
{
    {
        QMutexLocker lock(&mTestFrameMutex);
        if (!mTestFrame.isEmpty())
            return mTestFrame;
    }
    QByteArray frame(cFrameSlots, char(0));
    EngineLocks locks;
    locks.Store().List();
    ++mPass;
    const QVector<T_Flashed> flashed = FlashedScenes();
    NoteRunningCues();
    locks.Merger();
    // The owners' animations before the patch and output locks, which come
    // after the scenes' and the animations' locks.
    NoteAnimatedPositions();
    locks.Patch().Output();
    ApplyPendingUpdates();
    Scene* output = mOutputScene;
    if (!output)
        return frame;
    mRestingMemories.reset();
    const int slotCount = mDmxSlots ? mDmxSlots() : NumDmxSlots();

    for (int ch = 0; ch < cNumChannels; ++ch) {
        if (!MayMerge(BYTE(ch)))
            continue;
        const int flags = ApplyFlash(BYTE(ch), flashed);
        if (!(flags & eFlashIntensity))
            MergeIntensity(BYTE(ch));
        if (!(flags & eFlashColour))
            MergeColour(BYTE(ch));
        if (!(flags & eFlashPosition))
            MergePosition(BYTE(ch));
        if (!(flags & eFlashAttributes))
            MergeAttributes(BYTE(ch));
        // The live faders and the live master are measured against the
        // output of this tick, not of the one before.
        output->UpdateIntensity(BYTE(ch));

        T_FixtureDmx& dmx = mChannelDmx;
        output->GetDmx(BYTE(ch), dmx);
        const int count = qMin(int(dmx.count), dmx.data.size());
        if (count == 0)
            continue;
        // Every fixture of the channel; a later channel overwrites an
        // earlier one where they meet, and nothing lands beyond the slots
        // of the boards that are there.
        for (WORD start : gPatchStore.GetStartList(BYTE(ch))) {
            for (int i = 0; i < count && start + i < slotCount; ++i)
                frame[start + i] = dmx.data.at(i);
        }
    }
    return frame;
}

bool Merger::MayMerge(BYTE ch) const
{
    if (!gPatchStore.IsPatched(ch))
        return false;
    if (ch >= cFirstWing2Channel)
        return mWingEnabled[1];
    if (ch >= cFirstWing1Channel)
        return mWingEnabled[0];
    return true;
}

QVector<Merger::T_Flashed> Merger::FlashedScenes()
{
    // The list under the merger's lock, the cues after it: a memory's locks
    // come before the merger's. The caller holds the store's and the cue
    // lists' locks, so no memory and no cue goes meanwhile.
    QList<WORD> numbers;
    {
        QMutexLocker lock(&mMutex);
        numbers = mFlash;
    }
    QVector<T_Flashed> flashed;
    for (WORD number : qAsConst(numbers)) {
        T_Flashed entry;
        entry.memory = gMemoryStore.GetMemory(number);
        entry.scene = entry.memory ? entry.memory->GetCurrentScene() : nullptr;
        flashed.append(entry);
    }
    return flashed;
}

int Merger::ApplyFlash(BYTE ch, const QVector<T_Flashed>& flashed)
{
    FixtureCtrl* fixture = mOutputScene->GetFixture(ch);
    if (!fixture)
        return 0;
    int flags = 0;
    for (const T_Flashed& entry : flashed) {
        Scene* scene = entry.scene;
        if (!entry.memory || !scene || !scene->IsChannelActive(ch))
            continue;
        if (!entry.memory->GetFilter(Memory::eFilterIntensity)) {
            // The cue's own intensity, whatever its master, at the playback
            // master and the flash level.
            const float p = float(gMemoryStore.PlayMasterLevel()) / 65535.0f;
            const float f = float(Scene::GetFlashLevel()) / 65535.0f;
            fixture->SetLevel(INTENSITY(p * f * float(scene->GetOutputLevel(ch, false))), 0);
            flags |= eFlashIntensity;
        }
        // The flashed colour and position are what the stage shows once the
        // key is let go: the next cross-fade starts from there, not from the
        // mix the flash covered.
        if (!entry.memory->GetFilter(Memory::eFilterColour)) {
            fixture->SetColour(scene->GetColour(ch), 0, false);
            mLastColour[ch] = mOutputScene->GetColour(ch);
            flags |= eFlashColour;
        }
        if (!entry.memory->GetFilter(Memory::eFilterPosition)) {
            const QPointF position = scene->GetPosition(ch);
            fixture->SetPosition(0, position.x(), position.y());
            mLastPosition[ch] = mOutputScene->GetPosition(ch);
            flags |= eFlashPosition;
        }
        if (!entry.memory->GetFilter(Memory::eFilterAttributes)) {
            for (const T_Attribute& attribute : scene->GetAttributeList(ch)) {
                fixture->SetAttribValue(attribute.name, attribute.value);
                fixture->SetAttribSnap(attribute.name, attribute.isSnap);
            }
            flags |= eFlashAttributes;
        }
    }
    return flags;
}

void Merger::NoteAnimatedPositions()
{
    mAnimatedPositions.resize(0);
    for (const T_Stack& stack : mPosition) {
        for (Scene* scene : stack) {
            if (scene && AnimatedPositions(scene) == cNotNoted)
                mAnimatedPositions.append({scene, scene->RunningAnimationChannels()});
        }
    }
}

quint64 Merger::AnimatedPositions(const Scene* scene) const
{
    for (const auto& noted : mAnimatedPositions) {
        if (noted.first == scene)
            return noted.second;
    }
    return cNotNoted;
}

float Merger::Factor(Scene* scene, BYTE ch)
{
    const double master = double(scene->GetMasterLevel()) / 65535.0;
    if (!scene->IsLiveScene())
        return float(master);
    // The live scene's colour, position and attributes count only where its
    // channel has intensity.
    return float(double(scene->GetOutputLevel(ch, true)) / 65535.0 * master);
}

bool Merger::KeepsOwner(Scene* scene, float factor, const Scene* top)
{
    // The live scene stays while it is on top.
    return factor >= cDropFactor || (scene->IsLiveScene() && top == scene);
}

void Merger::DropIfDark(T_Stack& stack, Scene* scene, float factor)
{
    if (!KeepsOwner(scene, factor, stack.isEmpty() ? nullptr : stack.last()))
        stack.removeOne(scene);
}

bool Merger::IsActiveOnMerged(const Scene* scene, BYTE ch)
{
    // Scene::IsChannelActive without asking the patch again: the merge only
    // looks at patched channels and holds the patch lock for its pass.
    return scene->IsUsed(ch) && scene->GetFixture(ch) != nullptr;
}

const Memory* Merger::PassMemory(WORD number)
{
    if (number > cNumMemories)
        return gMemoryStore.GetMemory(number);
    T_PassMemory& known = mPassMemories[number];
    if (known.pass != mPass) {
        known.pass = mPass;
        known.memory = gMemoryStore.GetMemory(number);
    }
    return known.memory;
}

bool Merger::Contributes(Scene* scene, int filter)
{
    const Memory* memory = PassMemory(scene->MemoryNumber());
    return memory && !memory->GetFilter(filter);
}

void Merger::MergeIntensity(BYTE ch)
{
    FixtureCtrl* fixture = mOutputScene->GetFixture(ch);
    if (!fixture)
        return;
    T_Stack& stack = mIntensity[ch];
    WORD level = 0;
    const T_Stack owners = stack;
    for (Scene* scene : owners) {
        if (!scene) {
            stack.removeOne(scene);
            continue;
        }
        if (!IsActiveOnMerged(scene, ch) || !Contributes(scene, Memory::eFilterIntensity))
            continue;
        if (scene->GetOutputLevel(ch, true) == 0) {
            // A dark owner goes when its master is 0, or when its own level
            // is up and no intensity animation darkens it; an owner whose
            // level on the channel is 0 stays and pulls the output down by
            // its share (the live scene only while it is on top).
            if (scene->LeavesIntensityStack(ch) ||
                (scene->IsLiveScene() && (stack.isEmpty() || stack.last() != scene))) {
                stack.removeOne(scene);
                continue;
            }
        }
        level = scene->GetEffectiveLevel(ch, level);
    }
    fixture->PlaceLevel(level);
}

// Walks a colour or position stack from the bottom up, mixing each lit,
// contributing owner into the value. While an owner fades, every tick mixes
// from the value held when the fade began.
template <typename T, typename Moving, typename Mix, typename Apply>
void Merger::MergeStack(T_Stack& stack, BYTE ch, int filter, T current, T& last, Moving moving, Mix mix, Apply apply)
{
    if (stack.isEmpty()) {
        last = current;
        return;
    }
    current = last;
    bool merged = false;
    bool fading = false;
    const T_Stack owners = stack;
    for (Scene* scene : owners) {
        if (!scene) {
            stack.removeOne(scene);
            continue;
        }
        // Noted before the owner is looked at: an effect that moves the
        // channel merges it even where its scene is dark.
        const bool moved = moving(scene);
        const bool active = IsActiveOnMerged(scene, ch);
        if (!active && !moved)
            continue;
        float factor = 0.0f;
        if (active) {
            factor = Factor(scene, ch);
            DropIfDark(stack, scene, factor);
        }
        if ((factor > 0.0f || moved) && Contributes(scene, filter)) {
            current = mix(scene, current, stack.size() == 1);
            merged = true;
            fading = fading || scene->IsFading();
        }
    }
    if (merged)
        apply(current);
    if (!fading)
        last = current;
}

void Merger::MergeColour(BYTE ch)
{
    FixtureCtrl* fixture = mOutputScene->GetFixture(ch);
    if (!fixture)
        return;
    MergeStack(
        mColour[ch], ch, Memory::eFilterColour, mOutputScene->GetColour(ch), mLastColour[ch],
        [](Scene*) { return false; },
        [ch](Scene* scene, const QColor& below, bool alone) { return scene->GetOutputColour(ch, below, alone); },
        [fixture](const QColor& colour) { fixture->PlaceColour(colour); });
}

void Merger::MergePosition(BYTE ch)
{
    FixtureCtrl* fixture = mOutputScene->GetFixture(ch);
    if (!fixture)
        return;
    MergeStack(
        mPosition[ch], ch, Memory::eFilterPosition, mOutputScene->GetPosition(ch), mLastPosition[ch],
        [this, ch](Scene* scene) {
            // A running animation of the owner lists the channel, and the
            // owner has a control there to give a position (one that does
            // not use the channel would give none).
            const quint64 animated = AnimatedPositions(scene);
            return animated != cNotNoted && (animated & (quint64(1) << ch)) != 0 && scene->IsUsed(ch) &&
                   scene->GetFixture(ch) != nullptr;
        },
        [ch](Scene* scene, const QPointF& below, bool alone) { return scene->GetOutputPosition(ch, below, alone); },
        [fixture](const QPointF& point) { fixture->PlacePosition(point.x(), point.y()); });
}

void Merger::NoteRunningCues()
{
    mAskedMemories = mRestingMemories;
    mRunningCues.clear();
    if (mAskedMemories.none())
        return;
    for (int number = 0; number < cNumMemories; ++number) {
        if (!mAskedMemories.test(size_t(number)))
            continue;
        Memory* memory = gMemoryStore.GetMemory(WORD(number));
        if (!memory) {
            mAskedMemories.reset(size_t(number));
            continue;
        }
        // A memory with no running cue stands on its first.
        QList<WORD> running = memory->RunningCues();
        if (running.isEmpty())
            running.append(0);
        for (WORD cue : qAsConst(running)) {
            if (const Scene* scene = memory->GetScene(cue))
                mRunningCues.append(scene);
        }
    }
    std::sort(mRunningCues.begin(), mRunningCues.end());
}

bool Merger::IsResting(const Scene* scene) const
{
    const WORD number = scene->MemoryNumber();
    return number < cNumMemories && mAskedMemories.test(number) && scene->GetMasterLevel() == 0 &&
           !scene->IsFading() && !std::binary_search(mRunningCues.constBegin(), mRunningCues.constEnd(), scene);
}

void Merger::RefreshAttribute(const QString& name, T_AttributeOwners& attribute, const FixtureCtrl* output)
{
    const quint32 serial = FixtureLibrary::ColourFeaturesSerial();
    if (attribute.colourSerial != serial) {
        attribute.colourSerial = serial;
        attribute.colourName = FixtureLibrary::IsColourName(name);
        attribute.colour = attribute.colourName || FixtureLibrary::IsColourGroupFeature(name);
    }
    const quint32 layout = output->AttribLayout();
    if (layout == 0 || attribute.outputLayout != layout) {
        attribute.outputLayout = layout;
        attribute.outputIndex = output->AttribIndex(name);
    }
}

void Merger::ShareOut(const T_Stack& owners, BYTE ch, quint32 layout, QVector<T_Share>& shares, int& top)
{
    shares.resize(owners.size());
    top = -1;
    const Scene* last = owners.isEmpty() ? nullptr : owners.last();
    for (int i = 0; i < owners.size(); ++i) {
        Scene* scene = owners.at(i);
        T_Share& share = shares[i];
        share = T_Share();
        if (!scene)
            continue;
        // A dark cue, kept or not, is noted: next pass asks whether its
        // memory still runs it.
        const WORD number = scene->MemoryNumber();
        if (number < cNumMemories && scene->GetMasterLevel() == 0 && !scene->IsFading())
            mRestingMemories.set(number);
        if (scene->IsUsed(ch))
            share.fixture = scene->GetFixture(ch);
        share.sameLayout = layout != 0 && share.fixture && share.fixture->AttribLayout() == layout;
        share.active = IsActiveOnMerged(scene, ch);
        if (!share.active) {
            top = i;
            continue;
        }
        share.live = scene->IsLiveScene();
        share.factor = Factor(scene, ch);
        share.master = share.live ? Scene::cFull : scene->MasterWeight();
        share.colour = Contributes(scene, Memory::eFilterColour);
        share.attributes = Contributes(scene, Memory::eFilterAttributes);
        // The drop rule applies to this pass only: top is the highest owner
        // it keeps.
        if (KeepsOwner(scene, share.factor, last))
            top = i;
    }
}

void Merger::MergeAttributes(BYTE ch)
{
    FixtureCtrl* fixture = mOutputScene->GetFixture(ch);
    if (!fixture)
        return;
    const quint32 layout = fixture->AttribLayout();
    // Most attribute stacks of a channel hold the same owners: what they
    // give is worked out once per run of equal stacks.
    // The stack the shares were worked out for, by address: a copy would
    // cost a reference count's two atomic steps per attribute.
    const T_Stack* sharedBy = nullptr;
    int top = -1;
    const bool pruning = mAskedMemories.any();
    for (T_AttributeOwners& attribute : mAttributes[ch]) {
        T_Stack& owners = attribute.stack;
        const auto resting = [this](const Scene* scene) { return scene && IsResting(scene); };
        if (pruning && std::any_of(owners.cbegin(), owners.cend(), resting))
            owners.erase(std::remove_if(owners.begin(), owners.end(), resting), owners.end());
        if (owners.isEmpty())
            continue;
        if (sharedBy == nullptr || owners != *sharedBy) {
            ShareOut(owners, ch, layout, mShares, top);
            sharedBy = &owners;
        }
        const QString& name = attribute.name;
        RefreshAttribute(name, attribute, fixture);
        const int index = attribute.outputIndex;
        // Where an owner holds the attribute: at the output's index when
        // their layouts agree.
        const auto indexIn = [&name, index](const T_Share& share) {
            return share.sameLayout ? index : share.fixture->AttribIndex(name);
        };
        WORD value = index >= 0 ? fixture->AttribValueAt(index) : 0;
        bool merged = false;
        for (int i = 0; i < owners.size(); ++i) {
            const T_Share& share = mShares.at(i);
            if (!share.active || !(share.factor > 0.0f) || !(attribute.colour ? share.colour : share.attributes))
                continue;
            const int at = indexIn(share);
            const WORD own = at >= 0 ? share.fixture->AttribValueAt(at) : 0;
            if (!merged || share.live) {
                value = own;
            } else {
                const bool snap = at < 0 || share.fixture->IsAttribSnapAt(at, attribute.colourName);
                value = Scene::MixAttribute(value, own, snap, share.master);
            }
            merged = true;
        }
        if (index < 0)
            continue;
        fixture->SetAttribValueAt(index, value);
        if (merged && top >= 0) {
            const T_Share& share = mShares.at(top);
            const int at = share.fixture ? indexIn(share) : -1;
            fixture->SetAttribSnapAt(index, at < 0 || share.fixture->IsAttribSnapAt(at, attribute.colourName));
        }
    }
}

// --- Ownership ------------------------------------------------------------------

void Merger::UpdateChannel(BYTE ch)
{
    if (ch < cNumChannels)
        mPendingUpdates.fetch_or(quint64(1) << ch);
}

void Merger::ApplyPendingUpdates()
{
    quint64 pending = mPendingUpdates.exchange(0);
    for (int ch = 0; pending != 0; ++ch, pending >>= 1) {
        if (pending & 1)
            ResetChannel(BYTE(ch));
    }
}

void Merger::ResetChannel(BYTE ch)
{
    mLiveTakeover[ch] = false;
    mIntensity[ch].clear();
    mColour[ch].clear();
    mPosition[ch].clear();
    mAttributes[ch].clear();
    Scene* live = Live();
    if (!live || !gPatchStore.IsPatched(ch))
        return;
    // Only the names created here can ever receive owners.
    if (const FixtureCtrl* fixture = live->GetFixture(ch)) {
        for (const T_Attribute& attribute : fixture->GetAttributes()) {
            T_AttributeOwners fresh;
            fresh.name = attribute.name;
            // A name met twice keeps one empty entry.
            if (T_AttributeOwners* known = FindAttribute(ch, attribute.name))
                *known = fresh;
            else
                mAttributes[ch].insert(AttributeSlot(ch, attribute.name), fresh);
        }
    }
}

QVector<Merger::T_AttributeOwners>::iterator Merger::AttributeSlot(BYTE ch, const QString& name)
{
    QVector<T_AttributeOwners>& owners = mAttributes[ch];
    return std::lower_bound(owners.begin(), owners.end(), name,
                            [](const T_AttributeOwners& o, const QString& n) { return o.name < n; });
}

Merger::T_AttributeOwners* Merger::FindAttribute(BYTE ch, const QString& name)
{
    const auto at = AttributeSlot(ch, name);
    return at != mAttributes[ch].end() && at->name == name ? &*at : nullptr;
}

void Merger::TakeChannelLocked(Scene* scene, BYTE ch)
{
    if (ch >= cNumChannels)
        return;
    if (scene && scene->IsChannelActive(ch)) {
        MoveToTop(mIntensity[ch], scene);
        MoveToTop(mColour[ch], scene);
        MoveToTop(mPosition[ch], scene);
        for (T_AttributeOwners& owners : mAttributes[ch])
            MoveToTop(owners.stack, scene);
    }
    mLiveTakeover[ch] = false;
}

void Merger::TakeChannel(WORD memNum, BYTE ch)
{
    if (ch >= cNumChannels || memNum > cLiveMemory)
        return;
    Memory* memory = gMemoryStore.GetMemory(memNum);
    Scene* current = memory ? memory->GetCurrentScene() : nullptr;
    EngineLocks locks;
    locks.Merger();
    ApplyPendingUpdates();
    locks.Patch();
    TakeChannelLocked(current, ch);
}

void Merger::TakeMemoryLocked(WORD memNum, Scene* current, bool force)
{
    if (memNum > cLiveMemory)
        return;
    // The live memory has no slot: it takes its channels only when forced.
    if (!force && (memNum >= cLiveMemory || !mReleased[Memory::SlotIndex(memNum)]))
        return;
    for (int ch = 0; ch < cNumChannels; ++ch)
        TakeChannelLocked(current, BYTE(ch));
}

void Merger::TakeMemory(WORD memNum, bool force)
{
    if (memNum > cLiveMemory)
        return;
    Memory* memory = gMemoryStore.GetMemory(memNum);
    Scene* current = memory ? memory->GetCurrentScene() : nullptr;
    EngineLocks locks;
    locks.Merger();
    ApplyPendingUpdates();
    locks.Patch();
    TakeMemoryLocked(memNum, current, force);
}

void Merger::TakeMemory(Memory* memory, bool force)
{
    if (!memory)
        return;
    // Asked before the merger's lock: the caller may hold the memory's locks,
    // which come first.
    Scene* current = memory->GetCurrentScene();
    EngineLocks locks;
    locks.Merger();
    ApplyPendingUpdates();
    locks.Patch();
    TakeMemoryLocked(memory->Number(), current, force);
}

void Merger::TakeMemoryAll(WORD memNum, bool force)
{
    if (memNum >= cLiveMemory)
        return;
    Memory* memory = gMemoryStore.GetMemory(memNum);
    Scene* current = memory ? memory->GetCurrentScene() : nullptr;
    EngineLocks locks;
    locks.Merger();
    ApplyPendingUpdates();
    locks.Patch();
    // The memory's own slot decides, and once allowed the overwritten
    // memory takes its channels from whoever holds them.
    if (force || mReleased[Memory::SlotIndex(memNum)])
        TakeMemoryLocked(memNum, current, true);
}

void Merger::ReleaseMemory(WORD memNum)
{
    if (memNum >= cLiveMemory)
        return;
    EngineLocks locks;
    locks.Merger();
    mReleased[Memory::SlotIndex(memNum)] = true;
}

void Merger::ClearTakenForFaders(E_DeviceType device)
{
    const int first = device == eWing1 ? cSlotsPerDevice : device == eWing2 ? 2 * cSlotsPerDevice : 0;
    EngineLocks locks;
    locks.Merger();
    for (int slot = first; slot < first + cSlotsPerDevice; ++slot) {
        if (gHwApi.GetFaderPos(cFirstPlayFader + slot) != 0)
            mReleased[slot] = false;
    }
}

void Merger::OnMemoryCueChange(Scene* from, Scene* to)
{
    if (!to)
        return;
    // Also reached inside the engine tick (a chase step), where the patch
    // may be changing in the GUI thread: the patch store's lock for the
    // active-channel test.
    EngineLocks locks;
    locks.Merger();
    ApplyPendingUpdates();
    locks.Patch();
    auto follow = [from, to](T_Stack& stack) {
        stack.removeOne(to);
        const int below = stack.indexOf(from);
        if (below >= 0)
            stack.insert(below + 1, to);
        else
            stack.append(to);
    };
    for (int ch = 0; ch < cNumChannels; ++ch) {
        if (!to->IsChannelActive(BYTE(ch)))
            continue;
        follow(mIntensity[ch]);
        follow(mColour[ch]);
        follow(mPosition[ch]);
        for (T_AttributeOwners& owners : mAttributes[ch])
            follow(owners.stack);
    }
}

void Merger::RebuildOwners(Scene* scene)
{
    if (!scene)
        return;
    EngineLocks locks;
    locks.Merger();
    // Every entry: a deleted scene must be on no stack at all.
    for (int ch = 0; ch < cNumChannels; ++ch) {
        mIntensity[ch].removeAll(scene);
        mColour[ch].removeAll(scene);
        mPosition[ch].removeAll(scene);
        for (T_AttributeOwners& owners : mAttributes[ch])
            owners.stack.removeAll(scene);
    }
}

Scene* Merger::Owner(BYTE ch, int category)
{
    if (ch >= cNumChannels)
        return nullptr;
    EngineLocks locks;
    locks.Merger();
    ApplyPendingUpdates();
    const T_Stack* stack = category == eIntensity  ? &mIntensity[ch]
                           : category == eColour   ? &mColour[ch]
                           : category == ePosition ? &mPosition[ch]
                                                   : nullptr;
    return stack && !stack->isEmpty() ? stack->last() : nullptr;
}

void Merger::SetFlash(WORD memNum, bool on)
{
    if (memNum >= cLiveMemory)
        return;
    EngineLocks locks;
    locks.Merger();
    mFlash.removeOne(memNum);
    if (on)
        mFlash.append(memNum);
}

void Merger::ClearFlashes()
{
    EngineLocks locks;
    locks.Merger();
    mFlash.clear();
}

void Merger::LiveFlash(BYTE ch, bool down)
{
    Scene* live = Live();
    if (ch >= cNumChannels || !live)
        return;
    EngineLocks locks;
    locks.Merger();
    ApplyPendingUpdates();
    T_Stack& stack = mIntensity[ch];
    if (down)
        stack.append(live);
    else if (!stack.isEmpty() && stack.last() == live)
        stack.removeLast();
}

void Merger::CatchLive(BYTE ch, bool attributes)
{
    Scene* live = Live();
    mIntensity[ch] = T_Stack{live};
    MoveToBottom(mColour[ch], live);
    MoveToBottom(mPosition[ch], live);
    if (attributes) {
        for (T_AttributeOwners& owners : mAttributes[ch])
            MoveToBottom(owners.stack, live);
    }
}

void Merger::LiveMasterTakeover(WORD level, int diff)
{
    Scene* live = Live();
    if (!live || !mOutputScene)
        return;
    EngineLocks locks;
    locks.Merger();
    ApplyPendingUpdates();
    for (int ch = 0; ch < cNumChannels; ++ch) {
        if (level == 0) {
            mLiveTakeover[ch] = true;
            continue;
        }
        // level = diff: the master has just left 0.
        if (int(level) == diff)
            mLiveTakeover[ch] = true;
        else if (!mLiveTakeover[ch])
            continue;
        const WORD own = WORD(float(live->GetOutputLevel(BYTE(ch), false)) * (float(level) / 65535.0f));
        const WORD out = mOutputScene->GetOutputLevel(BYTE(ch), true);
        if (own != 0 && own >= out)
            CatchLive(BYTE(ch), false);
    }
}

void Merger::LiveIntensityLocked(BYTE ch, WORD level, int diff)
{
    Scene* live = Live();
    if (ch >= cNumChannels || !live || !mOutputScene)
        return;
    if (mIntensity[ch].isEmpty() && level != 0)
        TakeChannelLocked(live, ch);
    if (level == 0 || int(level) == diff)
        mLiveTakeover[ch] = true;
    else if (!mLiveTakeover[ch])
        return;
    // Unlike the master, a fader at 0 catches a channel whose output is 0.
    const WORD own = WORD(float(level) * (float(live->GetMasterLevel()) / 65535.0f));
    if (own < mOutputScene->GetOutputLevel(ch, true))
        return;
    CatchLive(ch, true);
}

void Merger::OnLiveIntensityChange(BYTE liveCh, WORD level, int diff)
{
    EngineLocks locks;
    locks.Merger();
    ApplyPendingUpdates();
    LiveIntensityLocked(liveCh, level, diff);
}

void Merger::OnLiveColourChange()
{
    GiveSelectedToLive(mColour);
}

void Merger::OnLivePosChange()
{
    GiveSelectedToLive(mPosition);
}

void Merger::GiveSelectedToLive(T_Stack (&stacks)[cNumChannels])
{
    Scene* live = Live();
    if (!live)
        return;
    const QByteArray selected = gSelection.GetSelected();
    EngineLocks locks;
    locks.Merger();
    ApplyPendingUpdates();
    for (char ch : selected) {
        if (quint8(ch) < cNumChannels)
            stacks[quint8(ch)] = T_Stack{live};
    }
}

void Merger::AttribLocked(const QString& name, BYTE ch)
{
    Scene* live = Live();
    if (!live || ch >= cNumChannels)
        return;
    if (T_AttributeOwners* owners = FindAttribute(ch, name))
        owners->stack = T_Stack{live};
}

void Merger::OnAttribChange(const QString& attribName, const QByteArray& channels)
{
    EngineLocks locks;
    locks.Merger();
    ApplyPendingUpdates();
    for (char ch : channels)
        AttribLocked(attribName, BYTE(quint8(ch)));
}

void Merger::OnLiveChannelsChange(const QByteArray& channels)
{
    Scene* live = Live();
    if (!live || !mOutputScene)
        return;
    {
        EngineLocks locks;
        locks.Merger();
        ApplyPendingUpdates();
        for (char c : channels) {
            const BYTE ch = BYTE(quint8(c));
            if (ch >= cNumChannels)
                continue;
            LiveIntensityLocked(ch, live->GetOutputLevel(ch, true), 0);
            for (const T_Attribute& attribute : mOutputScene->GetAttributeList(ch))
                AttribLocked(attribute.name, ch);
        }
    }
    // Outside the lock: the selection tells its listeners.
    gSelection.SetSelection(channels);
    OnLiveColourChange();
    OnLivePosChange();
}

void Merger::ClearOwners()
{
    EngineLocks locks;
    locks.Merger();
    for (int ch = 0; ch < cNumChannels; ++ch) {
        mIntensity[ch].clear();
        mColour[ch].clear();
        mPosition[ch].clear();
        for (T_AttributeOwners& owners : mAttributes[ch])
            owners.stack.clear();
    }
    mFlash.clear();
}

void Merger::ConnectLiveScene()
{
    // The live scene first: asking for it takes the cue lists' lock.
    Scene* live = GetLiveScene();
    mLiveScene = live;
    Scene* output = OutputScene();
    EngineLocks locks;
    locks.Merger();
    for (bool& released : mReleased)
        released = false;
    output->InitChannels();
    mPendingUpdates = 0;
    for (int ch = 0; ch < cNumChannels; ++ch) {
        ResetChannel(BYTE(ch));
        FixtureCtrl* fixture = output->GetFixture(BYTE(ch));
        if (!fixture)
            continue;
        fixture->SetLevel(live->GetOutputLevel(BYTE(ch), true), 0);
        fixture->SetColour(live->GetColour(BYTE(ch)), 0, false);
        const QPointF position = live->GetPosition(BYTE(ch));
        fixture->SetPosition(0, position.x(), position.y());
        // The first cross-fade of the show starts from what the stage shows,
        // not from black at pan and tilt 0 (or the last show's last mix).
        mLastColour[ch] = output->GetColour(BYTE(ch));
        mLastPosition[ch] = output->GetPosition(BYTE(ch));
    }
    mFlash.clear();
    if (!mLiveConnected) {
        // The live scene is the same object for every show.
        mLiveConnected = true;
        connect(live, &Scene::IntensityChanged, this, &Merger::OnLiveIntensityChange);
        connect(live, &Scene::ChannelsChanged, this, &Merger::OnLiveChannelsChange);
    }
    TakeMemoryLocked(cLiveMemory, live, true);
}

void Merger::ConnectWings()
{
    WingCtrl* wings = WingCtrl::GetInstance();
    disconnect(wings, &WingCtrl::WingOn, this, &Merger::OnWingOn);
    disconnect(wings, &WingCtrl::WingOff, this, &Merger::OnWingOff);
    connect(wings, &WingCtrl::WingOn, this, &Merger::OnWingOn);
    connect(wings, &WingCtrl::WingOff, this, &Merger::OnWingOff);
}

void Merger::OnWingOn(BYTE wingNum)
{
    if (wingNum > 1)
        return;
    EngineLocks locks;
    locks.Merger();
    mWingEnabled[wingNum] = true;
}

void Merger::OnWingOff(BYTE wingNum)
{
    if (wingNum > 1)
        return;
    EngineLocks locks;
    locks.Merger();
    mWingEnabled[wingNum] = false;
}

// --- Queries ----------------------------------------------------------------------

bool Merger::IsReleased(int slot)
{
    EngineLocks locks;
    locks.Merger();
    return slot >= 0 && slot < cNumSlots && mReleased[slot];
}

bool Merger::IsLiveTakeover(BYTE ch)
{
    EngineLocks locks;
    locks.Merger();
    ApplyPendingUpdates();
    return ch < cNumChannels && mLiveTakeover[ch];
}

QList<WORD> Merger::FlashList()
{
    EngineLocks locks;
    locks.Merger();
    return mFlash;
}

QVector<Scene*> Merger::Stack(BYTE ch, int category)
{
    if (ch >= cNumChannels)
        return T_Stack();
    EngineLocks locks;
    locks.Merger();
    ApplyPendingUpdates();
    switch (category) {
    case eIntensity:
        return mIntensity[ch];
    case eColour:
        return mColour[ch];
    case ePosition:
        return mPosition[ch];
    default:
        return T_Stack();
    }
}

QVector<Scene*> Merger::AttributeStack(BYTE ch, const QString& name)
{
    if (ch >= cNumChannels)
        return T_Stack();
    EngineLocks locks;
    locks.Merger();
    ApplyPendingUpdates();
    const T_AttributeOwners* owners = FindAttribute(ch, name);
    return owners ? owners->stack : T_Stack();
}
