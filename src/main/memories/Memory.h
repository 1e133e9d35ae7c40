#pragma once

#include "ShowWriter.h"
#include "Types.h"

#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QSettings>

#include <atomic>

class Scene;

// One playback: an ordered list of cues played as a cue list (GO moves to the
// next cue, each fading with its own times) or as a chase (the cues step by
// themselves at ChaseBpm, cross-fading by Xfade percent of the step). Its
// playback level comes from its fader, with a pick-up rule after automatic
// level fades. Number cLiveMemory is the live memory, whose only cue is the
// live scene.
//
// Threads: every operation runs in the GUI thread except RtTick, which the
// engine thread runs inside the memory store's tick (and what it calls:
// SetLevel, Go, ChaseStep). The running-cue list is read and written under
// mMutex only; the cue list changes under ListMutex(). The plain values
// (level, fade and chase counters, filters, speed) are atomics written by
// one thread at a time and read by the other without a lock.
//
// The store ticks a memory only while it is busy (MemoryStore::MarkBusy):
// every change of what RtTick reads marks it once done, and RtTick marks it
// again while a level fade, a pick-up, a link time or a raised chase goes on (its cues
// mark it themselves while they move). A resting memory's tick would change
// nothing, so skipping it leaves every frame as it was.
class Memory : public QObject
{
    Q_OBJECT

public:
    static constexpr WORD cLiveMemory = 300;
    // The most cues one memory holds (the recording limit); a show file
    // asking for more is cut there.
    static constexpr int cMaxCues = 250;
    static constexpr WORD cMaxBpm = 480;
    static constexpr BYTE cMaxXfade = 100;
    static constexpr float cMaxSpeed = 10000.0f;

    enum E_Direction : int
    {
        eForward = 0,
        eBackward = 1,
        eRandom = 2
    };

    enum E_Filter : int
    {
        eFilterIntensity = 0,
        eFilterColour = 1,
        eFilterPosition = 2,
        eFilterAttributes = 3
    };

    explicit Memory(WORD number);
    // The copy of source under another number (copying a memory): its
    // settings and a copy of every cue, the effects stopped; no name, level
    // 0, nothing running. The memory store is its parent.
    Memory(WORD number, const Memory& source);
    ~Memory() override;

    // The lock of every memory's cue list, shared with the memory store:
    // rank 2 of the engine order (EngineLocks.h).
    static QRecursiveMutex& ListMutex();
    // Out of the store for good: a show load takes the old show's memories
    // out in its pause and frees them after it (MemoryStore::Clear). No tick
    // reaches one from then on, so its cue list is the GUI thread's alone
    // and is counted and freed without the list lock, which every tick
    // takes: a large show's cues freed one memory after another under it
    // would keep the tick waiting until the last of them.
    void Retire() { mRetired = true; }

    WORD Number() const { return mNumber; }
    QString Name() const { return mName; }
    void SetName(const QString& name) { mName = name; }
    QString DisplayName(bool rich) const;
    // "P<page>-M<playback>" of a memory number, as texts name memories.
    static QString Label(WORD number);
    // The playback slot of a memory number: 0..9 console, 10..19 wing 1,
    // 20..29 wing 2.
    static BYTE SlotIndex(WORD number);

    // --- Cues -------------------------------------------------------------
    int CueCount() const;
    Scene* GetScene(int index) const;
    // The last running cue; cue 0 when nothing runs (it is entered then).
    WORD GetCurrentCue();
    Scene* GetCurrentScene();
    QList<WORD> RunningCues() const;
    // Appends a cue the caller built (recording and the cue commands);
    // the memory owns it from then on.
    void AppendCue(Scene* cue);

    // --- Edits: each one step on the undo stack ---------------------------
    // Nothing when the name is the present one.
    void Rename(const QString& name);
    // A new cue from the output after the current cue. Without push the
    // command runs at once and leaves no step (a new memory's first cue).
    void AddScene(bool push);
    void CloneScene(int cue);
    // Nothing for the last cue of a memory or a cue out of range.
    void DeleteScene(int cue);
    // Records the output over the first running cue.
    void ReplaceScene();
    void MoveScene(int from, int to);
    void SetIsChase(bool chase);
    void SetFilter(int category, bool on);
    void SetDirection(int direction);

    // --- The cue commands' hands on the lists -----------------------------
    // Under the cue-list lock; the memory owns what is in its list. Neither
    // connects nor disconnects the cue's stop report. A cue's wakes mark the
    // memory of its own number (Scene::MemoryNumber), which must be this one.
    int IndexOfCue(const Scene* cue) const;
    void InsertCue(int index, Scene* cue);
    Scene* TakeCueAt(int index);
    // Every cue's stored index becomes its position.
    void Renumber();
    // Under the memory's lock.
    void RemoveRunning(WORD cue);
    void AppendRunning(WORD cue);
    // Adds delta to every running entry above index.
    void ShiftRunning(int above, int delta);
    // The running entries follow a cue moved from one place to another:
    // the moved cue's entries go with it, those between close up behind.
    void MoveRunning(int from, int to);
    // Puts an entry back as the oldest (a cue still fading out).
    void PrependRunning(WORD cue);

    // --- Settings ---------------------------------------------------------
    bool IsChase() const { return mIsChase; }
    // The stored flag itself (the chase command and the loader).
    void SetChase(bool chase);
    WORD ChaseBpm() const { return mChaseBpm; }
    // With push one undo step, else stored at once.
    void SetChaseBpm(WORD bpm, bool push);
    BYTE Xfade() const { return mXfade; }
    // Above 100 percent nothing happens; with push one undo step.
    void SetXfade(BYTE percent, bool push);
    int Direction() const { return mDirection; }
    void StoreDirection(int direction);
    bool GetFilter(int category) const;
    void StoreFilter(int category, bool on);

    // --- Chase timing and live speed --------------------------------------
    DWORD StepTimeMs() const;
    WORD XfadePercent() const;
    DWORD FadeTimeMs() const;
    bool IsSpeedModified() const;
    bool AdjustSpeed(bool commit, float delta);
    void ResetSpeed();
    bool AdjustXfade(int delta, bool commit);
    void ResetXfade();

    // --- Playback ---------------------------------------------------------
    WORD GetLevel() const { return mLevel; }
    bool IsActive() const { return mActive; }
    bool IsPaused() const { return mIsChase && mPaused; }
    void SetLevel(WORD level, bool immediate);
    // The level a memory starts with before it enters the store (a new
    // recording takes its fader's position): no fade, no takeover.
    void PresetLevel(WORD level) { mLevel = level; }
    // The playback fader moved: the level follows unless a level fade has
    // taken it past the fader (pick-up).
    void OnFaderMove(WORD level);
    void FadeLevelTo(WORD level, DWORD ms);
    void RtTick();
    void Go();
    void Back();
    void ChaseStep();
    void GoToCue(WORD cue);
    void PlayButton(bool down);
    void SetPaused(bool paused);
    void TakeControl(bool force);
    void ReleaseControl();
    // A memory leaving the store stops following its cues' link times: out
    // of the store it must not take channels any more. GUI thread.
    void StopLinkTimer() { mLinkTicks.store(0); }
    bool IsLinkTimerActive() const { return mLinkTicks.load() > 0; }
    // Engine ticks until the current cue's link time is up; 0 when none runs.
    int LinkTicksLeft() const { return mLinkTicks.load(); }

    // The show file's group "Memory%1" and its cue groups.
    void Save(ShowWriter& show) const;
    void Load(QSettings& show);
    // Load in steps, for a build that lets other work run between its cues:
    // the memory's own keys, then each cue in order, then the end. A memory
    // is played only once its load has ended.
    struct T_LoadPlan
    {
        int cues = 0;
        bool chase = false;
    };
    T_LoadPlan LoadSettings(QSettings& show);
    void LoadCue(QSettings& show, int index);
    void EndLoad(const T_LoadPlan& plan);

    // Rank 3 of the engine order: guards mRunning.
    mutable QRecursiveMutex mMutex;

signals:
    // A key press moved the memory to another cue.
    void SceneChange();

public slots:
    // A cue's master reached 0.
    void OnSceneStop();

private:
    void ApplyLevel(WORD level, bool immediate);
    // A chase that may not step (level or playback master at 0) goes back
    // to cue 0 at its level; nothing when it is there already.
    void HoldChase(WORD level);
    void StartLinkTimer(DWORD ms);
    // One tick of the link time; its end is the cue list's GO.
    void CountLinkTime();
    int NextChaseCue(int current) const;
    // The tick itself; RtTick adds the busy mark.
    void TickOnce();
    // After a tick: the next one has work to do even if nothing else
    // changes.
    bool StaysBusy() const;
    // Something the tick reads changed: the store ticks the memory next time.
    void NeedTick() const;

    const WORD mNumber;
    QString mName;
    std::atomic<bool> mFilter[4] = {{false}, {false}, {false}, {false}};
    std::atomic<bool> mIsChase{false};
    std::atomic<bool> mPaused{false};
    std::atomic<bool> mActive{false};
    std::atomic<WORD> mChaseBpm{60};
    std::atomic<BYTE> mXfade{100};
    std::atomic<DWORD> mChaseTicks{0};
    std::atomic<float> mLiveSpeed{100.0f};
    std::atomic<float> mSpeedAdjust{0.0f};
    std::atomic<int> mXfadeAdjust{0};
    std::atomic<int> mXfadePreview{0};
    std::atomic<DWORD> mFadeSteps{0};
    std::atomic<int> mFadeStep{0};
    std::atomic<int> mPickUp{-1};
    std::atomic<WORD> mLevel{0};
    std::atomic<int> mDirection{eForward};
    // The level at which the chase was last held at cue 0; -1 when the
    // memory has moved since.
    std::atomic<int> mHeldLevel{-1};
    // The link time counts down on the engine tick, as every fade does: a
    // timer of the event loop may fire a twentieth of its time early or
    // late. Set under ListMutex() by a GO or a level rising from 0 (GUI or
    // engine thread), counted down by the tick under it too.
    std::atomic<int> mLinkTicks{0};

    // Guarded by ListMutex() until the memory is retired (GUI thread).
    QList<Scene*> mCues;
    bool mRetired = false;
    // Guarded by mMutex.
    QList<WORD> mRunning;
};

// The live memory (number 300): one cue, the live scene. Never null.
Memory* GetLiveMemory();
