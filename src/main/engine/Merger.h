#pragma once

#include "FixtureDmx.h"
#include "MergerLink.h"
#include "PlaybackLink.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QRecursiveMutex>
#include <QString>
#include <QVector>

#include <atomic>
#include <bitset>
#include <functional>

class FixtureCtrl;
class Memory;
class Scene;

// The merger turns the live scene and the running playbacks into the DMX
// frame of the console.
//
// Every console channel has an owner stack per category (intensity, colour,
// position, and one per attribute name of its fixture): scenes, bottom
// first. The merge of a tick walks each stack from the bottom up, so the
// scene on top has the last word, writes the result into the output scene
// (memory 301, "FinalScene"; the pages and the simulator read it) and copies
// the output scene's DMX bytes of the channel to each of its start
// addresses. The ownership operations decide who sits on the stacks: whoever
// takes a channel last is on top, a new cue takes the place of the cue it
// follows, the live scene takes intensity by catching the output level.
//
// Threads and guards: Merge runs in the engine thread, everything else in
// the GUI thread, except TakeMemory and OnMemoryCueChange, which a level fade
// or a chase step also make inside the engine tick. Every field below the
// test frame is guarded by mMutex (rank 4 of EngineLocks.h), which Merge
// holds for its whole pass together with the patch store's lock and the
// output lock. An operation that needs a memory's current cue asks for it
// before it takes mMutex (the memories' locks come first).
class Merger : public QObject, public PlaybackLink, public MergerLink
{
    Q_OBJECT

public:
    static constexpr int cNumChannels = 48;
    static constexpr int cNumSlots = 30;
    static constexpr int cFrameSlots = 1536;

    // Category bits a flash sets for a channel; stacks by category.
    enum E_Category : int
    {
        eIntensity = 0,
        eColour = 1,
        ePosition = 2
    };

    Merger();
    ~Merger() override;

    // Made on first use (in the GUI thread, at start-up) rather than with the
    // global object: its fixture controls ask the patch store, another
    // global, which may not be built yet when this one is. Never null.
    Scene* OutputScene();

    // Builds the DMX frame of this tick (cFrameSlots slots, or the test
    // frame). Engine thread, after the memory store's tick; takes the
    // memory store's and the cue lists' locks, then its own, the patch
    // store's and the output lock, in that order.
    QByteArray Merge();

    // While not empty, this frame, whatever its length, is the frame of
    // every tick instead of the merge (the custom-fixture editor's test
    // output); an empty one ends the test. GUI thread.
    void SetTestFrame(const QByteArray& frame);

    // --- Ownership --------------------------------------------------------
    // The memory's current cue to the top of every stack of a channel.
    void TakeChannel(WORD memNum, BYTE ch);
    // TakeChannel on every channel, unless not forced and the memory's
    // playback slot is not released (the live memory has no slot).
    void TakeMemory(WORD memNum, bool force);
    // The record page after it overwrote a memory whose fader is up: the
    // memory takes its channels when forced or when its own slot is
    // released, and then takes them from whoever holds them.
    void TakeMemoryAll(WORD memNum, bool force) override;
    // The scene leaves every stack: before it is deleted or replaced.
    void RebuildOwners(Scene* scene) override;
    // A deleted memory's scenes leave the stacks through RebuildOwners.
    void RemoveMemory(WORD) {}
    // The top scene of a channel's intensity, colour or position stack;
    // null for an empty stack or another category.
    Scene* Owner(BYTE ch, int category) override;
    // A new show: every release flag down, fresh output controls at the live
    // scene's values, ownership reset, no flash, the live scene on top of
    // every channel it is active on.
    void ConnectLiveScene();
    // Empties every stack and the flash list: the memories are about to be
    // deleted. ConnectLiveScene sets the new show up afterwards.
    void ClearOwners();
    // Follows the wings' arrival and departure (start-up).
    void ConnectWings();

    // Whether a playback slot's memory may take its channels unforced, and
    // whether the live faders may catch a channel; for tests and the pages.
    bool IsReleased(int slot);
    bool IsLiveTakeover(BYTE ch);
    QList<WORD> FlashList();
    // A copy of a channel's stack of a category (0..2) or of an attribute.
    QVector<Scene*> Stack(BYTE ch, int category);
    QVector<Scene*> AttributeStack(BYTE ch, const QString& name);

    // How many DMX slots the boards take (512, 1024 or 1536); the link's
    // wing control by default.
    void SetDmxSlotsQuery(std::function<int()> query);

    // --- PlaybackLink -----------------------------------------------------
    void TakeMemory(Memory* memory, bool force) override;
    void ReleaseMemory(WORD memNum) override;
    void OnMemoryCueChange(Scene* from, Scene* to) override;
    void SetFlash(WORD memNum, bool on) override;
    void ClearFlashes() override;
    void LiveMasterTakeover(WORD level, int diff) override;
    void LiveFlash(BYTE ch, bool down) override;
    void ClearTakenForFaders(E_DeviceType device) override;

    // --- MergerLink -------------------------------------------------------
    // A patch change of a live channel: its ownership is reset the next time
    // the merger's lock is taken (the caller holds the output lock).
    void UpdateChannel(BYTE ch) override;

public slots:
    void OnLiveIntensityChange(BYTE liveCh, WORD level, int diff);
    void OnLiveColourChange();
    void OnLivePosChange();
    void OnAttribChange(const QString& attribName, const QByteArray& channels);
    void OnLiveChannelsChange(const QByteArray& channels);
    void OnWingOn(BYTE wingNum);
    void OnWingOff(BYTE wingNum);

private:
    using T_Stack = QVector<Scene*>;
    static constexpr int cNumMemories = 300;

    // The owners of one attribute of a channel, and what the merge keeps of
    // its name: whether it mixes as a colour, whether it is a colour's name
    // (never snaps), both as of the library's colour features of that
    // serial, and where the output control holds it (as of its layout).
    struct T_AttributeOwners
    {
        QString name;
        T_Stack stack;
        quint32 colourSerial = 0;
        bool colour = false;
        bool colourName = false;
        quint32 outputLayout = 0;
        int outputIndex = -1;
    };

    // What an owner gives on one channel, worked out once per run of equal
    // attribute stacks.
    struct T_Share
    {
        FixtureCtrl* fixture = nullptr;
        bool active = false;
        bool live = false;
        bool sameLayout = false;
        bool colour = false;
        bool attributes = false;
        float factor = 0.0f;
        WORD master = 65535;
    };

    // A memory held on its flash key, with its current cue.
    struct T_Flashed
    {
        Memory* memory = nullptr;
        Scene* scene = nullptr;
    };

    // Under mMutex: first the channels a patch change marked.
    void ApplyPendingUpdates();
    void ResetChannel(BYTE ch);
    void TakeChannelLocked(Scene* scene, BYTE ch);
    void TakeMemoryLocked(WORD memNum, Scene* current, bool force);
    void LiveIntensityLocked(BYTE ch, WORD level, int diff);
    void AttribLocked(const QString& name, BYTE ch);
    // Where the name stands, or would stand, among the channel's attributes.
    QVector<T_AttributeOwners>::iterator AttributeSlot(BYTE ch, const QString& name);
    T_AttributeOwners* FindAttribute(BYTE ch, const QString& name);
    // Makes the live scene the only intensity owner and the lowest of the
    // other stacks (those of the attributes too when asked).
    void CatchLive(BYTE ch, bool attributes);
    bool MayMerge(BYTE ch) const;
    Scene* Live();
    // An edit of the selection on the live scene makes it the sole owner of
    // each selected channel in that category; takes the merger lock itself.
    void GiveSelectedToLive(T_Stack (&stacks)[cNumChannels]);

    // The merge of one channel.
    QVector<T_Flashed> FlashedScenes();
    int ApplyFlash(BYTE ch, const QVector<T_Flashed>& flashed);
    void MergeIntensity(BYTE ch);
    void MergeColour(BYTE ch);
    void MergePosition(BYTE ch);
    // Moving(scene) says whether an effect of the owner moves the channel:
    // such an owner merges even while dark.
    template <typename T, typename Moving, typename Mix, typename Apply>
    void MergeStack(T_Stack& stack, BYTE ch, int filter, T current, T& last, Moving moving, Mix mix, Apply apply);
    // Which channels the running animations of each position owner list;
    // taken once per merge, before the patch and output locks.
    void NoteAnimatedPositions();
    // The channels NoteAnimatedPositions noted for the scene; cNotNoted for
    // a scene it did not see.
    static constexpr quint64 cNotNoted = ~quint64(0);
    quint64 AnimatedPositions(const Scene* scene) const;
    void MergeAttributes(BYTE ch);
    // The name's colour flags and the output control's index of it, looked
    // up again only when the library's colour features or the control's
    // layout changed.
    void RefreshAttribute(const QString& name, T_AttributeOwners& owners, const FixtureCtrl* output);
    void ShareOut(const T_Stack& owners, BYTE ch, quint32 layout, QVector<T_Share>& shares, int& top);
    // A cue that rests dark outside its memory's running cues cannot light
    // again before it is taken or follows its memory's next cue, and both put
    // it back on the stacks: the merge takes it off the attribute stacks.
    // Which memories had such a cue last pass is noted at the end of the
    // pass; their running cues are asked at the start of the next one,
    // before the merger's lock (the memories' locks come first).
    void NoteRunningCues();
    bool IsResting(const Scene* scene) const;
    // An owner's share of colour, position and attributes on a channel, and
    // the rule that takes a dark owner off a stack.
    static float Factor(Scene* scene, BYTE ch);
    static bool KeepsOwner(Scene* scene, float factor, const Scene* top);
    static void DropIfDark(T_Stack& stack, Scene* scene, float factor);
    bool Contributes(Scene* scene, int filter);
    // The memory store's answer for a number, asked once per pass; the
    // merge holds the store's and the cue lists' locks, so it stays good
    // for the whole pass.
    const Memory* PassMemory(WORD number);
    // Whether a scene is active on a channel the merge is merging.
    static bool IsActiveOnMerged(const Scene* scene, BYTE ch);

    QRecursiveMutex& mMutex;

    // Written by the GUI thread, read at the start of each tick.
    QMutex mTestFrameMutex;
    QByteArray mTestFrame;
    // Channels whose patch changed, one bit each; set without a lock.
    std::atomic<quint64> mPendingUpdates{0};

    Scene* mOutputScene = nullptr;
    // The live scene: the same object for every show; set with the first
    // show, before the merger's lock is taken (asking for it takes the cue
    // lists' lock).
    std::atomic<Scene*> mLiveScene{nullptr};
    bool mLiveTakeover[cNumChannels] = {};
    bool mReleased[cNumSlots] = {};
    bool mWingEnabled[2] = {false, false};
    QList<WORD> mFlash;
    T_Stack mIntensity[cNumChannels];
    T_Stack mColour[cNumChannels];
    T_Stack mPosition[cNumChannels];
    // Per channel, in the order of the names (as a map by name would hold
    // them), in one block: the merge walks every one of them each tick.
    QVector<T_AttributeOwners> mAttributes[cNumChannels];
    // The starting points of the colour and position mixes; a new show
    // starts them from its output.
    QColor mLastColour[cNumChannels];
    QPointF mLastPosition[cNumChannels];
    // Filled by NoteAnimatedPositions at the start of each merge (each owner
    // of a position stack once, with the channels of its running
    // animations), read by that merge; engine thread, under mMutex. Kept
    // between merges, so that a tick allocates nothing for it.
    QVector<QPair<const Scene*, quint64>> mAnimatedPositions;
    // The DMX bytes of one channel, reused by every channel of every merge.
    T_FixtureDmx mChannelDmx;
    // Engine thread only (Merge): the pass count, the store's answer per
    // memory number with the pass it was asked in, the memories that had a
    // resting cue on an attribute stack at the end of the last pass (written
    // under mMutex, read before it is taken, both in Merge), and those
    // memories' running cues, asked this pass (sorted).
    quint32 mPass = 0;
    struct T_PassMemory
    {
        quint32 pass = 0;
        const Memory* memory = nullptr;
    };
    T_PassMemory mPassMemories[cNumMemories + 1];
    std::bitset<cNumMemories> mRestingMemories;
    std::bitset<cNumMemories> mAskedMemories;
    QVector<const Scene*> mRunningCues;
    // Reused by every channel's attribute merge.
    QVector<T_Share> mShares;
    bool mLiveConnected = false;
    std::function<int()> mDmxSlots;
};

extern Merger gMerger;
