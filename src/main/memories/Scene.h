#pragma once

#include "ShowWriter.h"
#include "EffectParams.h"
#include "FixtureDmx.h"
#include "FixtureScene.h"
#include "Types.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QRecursiveMutex>
#include <QSettings>
#include <QVariant>

#include <atomic>

class Animation;
class FixtureCtrl;
class Memory;
class Shape;

// One cue: the state of the 48 console channels as one look. Each used
// channel has a fixture control; the scene adds a master level with its own
// fade (in 40 ms engine ticks), the intensity each channel gives on the last
// tick, fade and link times, and a live speed that scales its fade times.
//
// The memory number tells the special scenes apart: cLiveScene is the live
// memory's only cue, cOutputScene the merger's output scene; any other number
// is the memory that owns the cue.
//
// A scene owns its step animations and pan/tilt shapes: they start when its
// master rises above 0 and stop when it reaches 0; the shapes move inside the
// scene's tick.
//
// Threads: built, loaded and edited in the GUI thread; ticked and read by the
// merger in the engine thread. Master fades start from both threads (faders
// and keys in the GUI thread, level fades and chase steps in the engine
// thread). The effect lists change under the scene's lock, which the tick
// holds while it moves the shapes.
class Scene : public QObject, public FixtureScene
{
    Q_OBJECT

public:
    static constexpr int cNumChannels = 48;
    static constexpr WORD cLiveScene = 300;
    static constexpr WORD cOutputScene = 301;
    static constexpr WORD cFull = 65535;
    // Limits of the times a scene keeps, in ms.
    static constexpr DWORD cMaxFadeMs = 1800000;
    static constexpr DWORD cMaxLinkMs = 3600000;
    static constexpr WORD cMaxSpeed = 10000;

    // The plain constructor: master full, no channel used, no fixture control.
    explicit Scene(WORD memNum, QObject* parent = nullptr);
    // The record constructor: a new cue for memory memNum built from source.
    // With record the source is the output (the merger's output scene): the
    // selected channels as the output shows them, and copies of every effect
    // visible on the output, each limited to the channels its cue owns
    // (effects of the live scene move into the new cue, one undo step each).
    // Without record (a cloned or copied cue) every used channel and every
    // effect of source, the effects stopped. With a memory the new cue is
    // named "Cue n" when recorded and reports its stop to that memory.
    // Master 0, link time 0.
    Scene(Scene* source, WORD memNum, Memory* memory, bool record);
    ~Scene() override;

    // Names an unnamed scene after its kind and gives every channel a fresh
    // fixture control, used.
    void InitChannels();

    WORD MemoryNumber() const { return mMemNum; }
    WORD CueIndex() const { return mCueIndex; }
    void SetCueIndex(WORD index) { mCueIndex = index; }
    QString Name() const { return mName; }
    void SetName(const QString& name) { mName = name; }

    // Times in ms. A time above its limit is refused (nothing changes);
    // with undo the change is a command on the undo stack.
    DWORD FadeIn() const { return mFadeIn; }
    DWORD FadeOut() const { return mFadeOut; }
    DWORD LinkTime() const { return mLinkTime; }
    void SetFadeIn(DWORD ms, bool undo = false);
    void SetFadeOut(DWORD ms, bool undo = false);
    void SetLinkTime(DWORD ms, bool undo = false);
    void Rename(const QString& name, bool undo = false);

    // Live speed in percent (0..10000) and the preview offset on top of it.
    WORD Speed() const { return mSpeed; }
    int SpeedOffset() const { return mSpeedOffset; }
    void SetSpeed(WORD percent);
    void SetSpeedOffset(int points) { mSpeedOffset = points; }
    void ResetSpeed();
    // apply: speed + delta within 0..10000, true while strictly inside.
    // Otherwise a preview offset, true when delta was taken whole.
    bool AdjustSpeed(int delta, bool apply);
    // The speed, an animation's speed or cross-fade, or a shape's speed is
    // not as set; previews do not count.
    bool IsSpeedModified() const;

    // --- Editing (GUI thread, on the selected channels) -------------------
    // One attribute: press records each channel's value for undo, a move
    // sets it, release makes the undo step.
    void SetAttribute(const QString& name, WORD value, E_ModifyOp op);
    void SetAttributeSnap(const QString& name, bool snap);
    // Each pushes one command that acts on the selection of its redo.
    void HomeColour();
    void HomePosition();
    void HomeAttributes();
    void SetChannelFlash(BYTE ch, bool on);
    // --- Channels ---------------------------------------------------------
    // Used in this scene, at most 47 and patched.
    bool IsChannelActive(BYTE ch) const;
    bool IsActive(BYTE ch) const { return IsChannelActive(ch); }
    bool IsLiveScene() const override { return mMemNum == cLiveScene; }
    bool HasColour(BYTE ch) const override;
    bool HasPosition(BYTE ch) const override;
    bool HasAttributes(BYTE ch) const override;
    QList<T_Attribute> GetAttributeList(BYTE ch) const override;
    QPointF GetPosition(BYTE ch) const override;
    WORD FlashLevel() const override { return GetFlashLevel(); }
    void SetIntensity(BYTE ch, WORD level, DWORD fadeMs) override;
    // A fixture control started a fade or changed its level: the next tick
    // must run in full.
    void WakeTick() override;
    // The fixture control's own level.
    WORD GetIntensity(BYTE ch) const;

    // Used channels have a fixture control; an unused one has none.
    bool IsUsed(BYTE ch) const;
    void SetUsed(BYTE ch, bool used);
    FixtureCtrl* GetFixture(BYTE ch) const;

    // 0 above 47 or unused; the intensity of the last tick, scaled by the
    // master when asked.
    WORD GetOutputLevel(BYTE ch, bool withMaster) const;
    // Refreshes the intensity of one channel from its fixture control.
    void UpdateIntensity(BYTE ch);

    // --- Master level and its fade ----------------------------------------
    WORD GetMasterLevel() const { return mMaster; }
    bool IsFading() const { return mFading; }
    // Fades the master to target over ms (whole ticks, the first at once).
    void StartFade(WORD target, DWORD ms);
    // Fades the master with the part of FadeIn or FadeOut that the change
    // covers, scaled by the live speed.
    void FadeTo(WORD target);
    // A time scaled by the live speed.
    DWORD ScaleTime(DWORD ms) const;
    // The scene's part of a memory's flash key: its effects step while held.
    void Flash(bool down);
    bool IsFlashing() const { return mFlash; }
    // Every active channel follows its live fader again at once.
    void ResetChannels();

    // Effects run with the master: started when it rises above 0, stopped
    // when it reaches 0 (which also reports Stopped).
    void StartEffects();
    void StopAnimations();

    // One engine tick: the master fade, then the fixture controls' fades and
    // the intensities. Costs nothing when nothing in the scene moves.
    void RtTick();

    // --- Outputs read by the merger (engine thread) -----------------------
    // The master while it fades, else the owning memory's level (0..65535),
    // and the same over 65535.
    WORD MasterWeight() const;
    double MasterFactor() const;
    WORD GetEffectiveLevel(BYTE ch, WORD below) const;
    QColor GetColour(BYTE ch) const;
    QColor GetOutputColour(BYTE ch, const QColor& below, bool keepWhileFadingOut) const;
    QPointF GetOutputPosition(BYTE ch, const QPointF& below, bool keepWhileFadingOut) const;
    WORD GetAttribute(BYTE ch, const QString& name) const;
    bool IsAttributeSnap(BYTE ch, const QString& name) const;
    WORD GetOutputAttribute(BYTE ch, const QString& name, WORD below) const;
    // How an attribute value of a scene at that master (0..65535) mixes over
    // the value below: a snapping one jumps (none at all at a master of 1 %
    // or less), any other fades across, rounded down.
    static WORD MixAttribute(WORD below, WORD own, bool snap, WORD master);
    // How a colour of a scene at that master (0..65535) mixes over the colour
    // below, component by component on their 16-bit values, each rounded to
    // the nearest.
    static QColor MixColour(const QColor& below, const QColor& own, WORD master);
    // The channel's DMX slice at the master level; count 0 unless active.
    void GetDmx(BYTE ch, T_FixtureDmx& out) const;
    // Whether the merge takes this scene off the channel's intensity stack
    // while it gives the channel no light: when the channel is unused or the
    // master is 0, or when the channel's own level is up and no intensity
    // animation lists it. A scene whose level there is 0, or whose intensity
    // animation darkens it for a step, stays and pulls the output down.
    bool LeavesIntensityStack(BYTE ch) const;
    // Bit ch: a running step animation of this scene, of any type, lists the
    // channel. Takes the scene's lock, then the animations' lock (rank 5 and
    // after it, EngineLocks.h): never call it holding the patch or output lock.
    quint64 RunningAnimationChannels() const;

    // Back to home and without effects. Without undo (a new show) every
    // control keeps its level and used flag and takes white, the centre and
    // its attributes' home values; with undo (the clear page) every effect is
    // deleted and every patched channel homed, one step each.
    void Clear(bool undo = false);

    // --- Effects (GUI thread) ----------------------------------------------
    // Effects are named by id; the pages' tables by index.
    Animation* FindAnimation(int id) const;
    Animation* AnimationIndexOf(int id) const;
    Animation* AnimationAt(int index) const;
    int AnimationCount() const;
    void AddAnimation(const T_AnimateParams& params);
    void ModifyAnimation(int id, const T_AnimateParams& params, bool undo);
    void StartStopAnimation(int id);
    void SaveAnimationParams(int id);
    void DeleteAnimation(int id);

    Shape* FindShape(int id) const;
    Shape* ShapeIndexOf(int id) const;
    Shape* ShapeAt(int index) const;
    int ShapeCount() const;
    void AddShape(const T_ShapeParams& params);
    void ModifyShape(int id, const T_ShapeParams& params, bool undo);
    void StartStopShape(int id);
    void SaveShapeParams(int id);
    void DeleteShape(int id);

    // One row of the pages' effect tables: column 0 the name, 1 the id, 2
    // the parameter record (T_AnimateParams / T_ShapeParams by value), 3
    // running, 4 cycles left. value stays as it was for any other index or
    // column.
    void GetAnimationInfo(int index, int column, QVariant& value) const;
    void GetShapeInfo(int index, int column, QVariant& value) const;

    // The undo commands' hands on the lists: appending connects the effect's
    // cycle count to this scene, taking out disconnects it; neither starts
    // or stops it. The scene owns what is in its lists.
    void AppendAnimation(Animation* animation);
    void TakeAnimation(Animation* animation);
    void AppendShape(Shape* shape);
    void TakeShape(Shape* shape);
    // An animation's channels or type changed.
    void RefreshAnimatedChannels();

    // The scene's group of the show file ("LiveScene", "Memory%1-Cue%2").
    void Save(ShowWriter& show, const QString& group) const;
    void Load(QSettings& show, const QString& group);

    // --- Process-wide values ----------------------------------------------
    static WORD GetFlashLevel() { return sFlashLevel; }
    // The fade time in ms that new cues get.
    static DWORD GetDefaultFadeTime() { return sDefaultFadeTime; }
    // Operator edits: one undo step for a run of changes.
    static void SetFlashLevel(WORD level);
    static void SetDefaultFadeTime(DWORD ms);
    // The stored values themselves: for the undo commands and the show loader.
    static void StoreFlashLevel(WORD level) { sFlashLevel = level; }
    static void StoreDefaultFadeTime(DWORD ms) { sDefaultFadeTime = ms; }

    // Proves that skipping idle scenes changes nothing: with this set every
    // scene ticks in full on every tick. Tests and benchmarks only.
    static void SetTickEverything(bool on) { sTickEverything = on; }
    static bool TicksEverything() { return sTickEverything; }

    // Whether a cue of memory memNum may have woken since the last call
    // (clears the mark), and the mark itself. A memory walks its cues only
    // when one of them woke or was still busy after its last tick, so that
    // memories whose cues all rest cost nothing; the mark also makes the
    // memory busy for the store's tick (MemoryStore::MarkBusy). Any thread.
    static bool TakeCuesAwake(WORD memNum);
    static void MarkCuesAwake(WORD memNum);
    // The tick has nothing to do: no fade of the master or of a control, no
    // flash, no shape, nothing changed since the last full tick.
    bool IsIdle() const;
    // Nothing in the scene moves by itself: no fade of the master or of a
    // control, no flash, no shape. A change made from outside wakes it
    // (IsIdle); this asks only what its own tick would go on doing.
    bool IsSettled() const;

    // Lock rank 5 of the engine order (EngineLocks.h): held for the whole
    // tick, the destructor and any change of the fixture-control pointers.
    // Guards: mFixtures, mUsed, the fade state (mStepsLeft, mStep, mFading).
    mutable QRecursiveMutex mMutex;

signals:
    void AnimateCycleDone(int id, WORD cyclesLeft);
    void ShapeCycleDone(int id, WORD cyclesLeft);
    void ColourChanged(BYTE ch, QColor value);
    void PosChanged(BYTE ch, QVariant value);
    void IntensityChanged(BYTE ch, WORD level, int diff);
    // The master reached 0; a memory connects it to its OnSceneStop.
    void Stopped();
    void AttribChanged(QString name, WORD value);
    void ChannelsChanged(QByteArray channels);

public slots:
    // Interactive colour and pan/tilt edits of the selected channels: press
    // takes the start values, each move is shown at once, release makes one
    // undo step. The fan mode spreads the change over the selection.
    void NewColour(QColor colour, E_ModifyOp op, E_FanMode fanMode);
    void OnPanTiltMove(QPointF delta, E_ModifyOp op, E_FanMode fanMode);

private:
    // What a master change must report once the scene's lock is released.
    struct T_FadeReport
    {
        bool change = false;
        WORD level = 0;
        DWORD ms = 0;
        bool stopEffects = false;
        bool startEffects = false;
    };

    FixtureCtrl* NewFixture(BYTE ch);
    // The record constructor's steps: a channel used with a copy of the
    // source's control; the channels of an effect of cue that this scene
    // leaves alone (those cue does not own in the category); the running
    // effects of every playback that shows on stage.
    void UseChannelFrom(Scene* source, BYTE ch);
    QByteArray ExcludedFor(Scene* source, Scene* cue, const QByteArray& channels, int category);
    void TakeVisibleEffects(Scene* source);
    // Puts a fresh control on a channel (marking it used) in place of the old one.
    void ReplaceFixture(BYTE ch, FixtureCtrl* fresh);
    void Report(const T_FadeReport& report);
    // Every change that the next tick must see comes here: the scene and its
    // memory's mark wake.
    void Wake();
    QString DefaultName(bool loading) const;
    void RemoveEffects();
    // Calls onAnimation for each animation, then onShape for each shape.
    template <typename OnAnimation, typename OnShape> void WalkEffects(OnAnimation onAnimation, OnShape onShape);
    void FanColour(const QByteArray& selected, const QColor& colour, E_FanMode fanMode, bool cellsFollow);

    const WORD mMemNum;
    WORD mCueIndex = 0;
    QString mName;
    DWORD mFadeIn = 0;
    DWORD mFadeOut = 0;
    DWORD mLinkTime = 0;
    // Written by the GUI thread, read by both.
    std::atomic<WORD> mSpeed{100};
    std::atomic<int> mSpeedOffset{0};

    bool mUsed[cNumChannels];
    FixtureCtrl* mFixtures[cNumChannels];
    // Written by the engine tick only; read by the merger in the same thread
    // and by the record constructor in the GUI thread.
    std::atomic<WORD> mIntensity[cNumChannels];

    // Written under mMutex by both threads; read without it by the merger.
    std::atomic<WORD> mMaster{cFull};
    std::atomic<bool> mFading{false};
    std::atomic<int> mStep{0};
    DWORD mStepsLeft = 0;
    std::atomic<bool> mFlash{false};

    // Guarded by mMutex; the tick walks mShapes.
    QList<Animation*> mAnimations;
    QList<Shape*> mShapes;
    // Shapes in the list: a scene with shapes ticks in full.
    std::atomic<int> mShapeCount{0};
    // Bit ch: the channel is in an intensity animation of this scene. Read
    // by the merger without the scene's lock.
    std::atomic<quint64> mIntensityAnimated{0};

    // Set by any change that the next tick must see; cleared by a full tick.
    std::atomic<bool> mWake{true};
    // A control still fades or flashes after the last full tick.
    bool mControlsBusy = false;

    static std::atomic<WORD> sFlashLevel;
    static std::atomic<DWORD> sDefaultFadeTime;
    static std::atomic<bool> sTickEverything;
    // One mark per memory number (live memory and output scene included),
    // set with a cue's mWake, taken by the memory's tick.
    static std::atomic<bool> sCuesAwake[cOutputScene + 1];
};

// Scene 0 of the live memory: the scene every page edits. Never null.
Scene* GetLiveScene();
