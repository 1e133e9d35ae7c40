#pragma once

#include "ShowWriter.h"
#include "BusyMemories.h"
#include "Memory.h"
#include "Types.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QSet>
#include <QSettings>

#include <atomic>
#include <functional>
#include <memory>

class Memory;
class QThread;
class PendingPatch;
class PlaybackLink;
class OneShotTimer;
class Scene;

// The playback memories by number, and their controls on the surface and
// the wings: the 10 playback faders and keys of each device, the PAGE keys
// that switch each device between its 10 pages, the two masters and the live
// faders and keys. Memory numbers: console page * 10 + key (0..99), wing 1
// 100 + page * 10 + key, wing 2 200 + page * 10 + key; playback slots 0..9
// are the console's, 10..19 wing 1's, 20..29 wing 2's.
//
// Threads: everything runs in the GUI thread except RtTick, the memories'
// share of the engine tick. The page fields and flags are GUI-thread only;
// the playback master level is read by the engine thread.
class MemoryStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int cNumPages = 10;
    static constexpr int cNumSlots = 30;
    static constexpr int cSlotsPerDevice = 10;
    static constexpr WORD cFirstLiveNumber = 300;
    // The merger's output scene's number among the busy marks.
    static constexpr WORD cOutputNumber = 301;
    // No memory (the copy source when none is chosen).
    static constexpr WORD cNoMemory = 65535;
    // A playback key held this long in record mode overwrites its memory.
    static constexpr int cRecordHoldMs = 1000;
    // HwApi fader ids.
    static constexpr int cPlayMasterFader = 0;
    static constexpr int cFirstPlayFader = 50;

    MemoryStore();
    ~MemoryStore() override;

    // Run by the show before every load: the first time it connects the
    // surface's keys and faders; every time the console page and every
    // held page go back to 0.
    void Init();

    // What the store asks of the pages and the channel selection, which sit
    // above it; the application installs both at start-up. Until then the
    // Home page is on top and the selection is not on the live-key LEDs.
    void SetCurrentPageQuery(std::function<int()> query);
    void SetSelectionShownQuery(std::function<bool()> query);
    // The merger's output scene, ticked with the memories; installed by the
    // application at start-up.
    void SetOutputScene(Scene* scene) { mOutputScene = scene; }
    Scene* OutputScene() const { return mOutputScene; }

    // --- Memories by number -----------------------------------------------
    // In the map and its wing (if any) is connected. Any thread, no lock:
    // the merge asks many times a tick.
    bool Exists(WORD number) const;
    // The memory when it exists; the live memory for 300 and above; null
    // for any other number. Any thread, no lock; a caller outside the GUI
    // thread holds the store's lock while it uses the memory (the GUI
    // thread alone deletes memories, under that lock).
    Memory* GetMemory(WORD number) const;
    // Enters a memory the caller built under its number (recording and the
    // show loader); the store owns it from then on. An existing one goes.
    // The number is below cFirstLiveNumber; a memory with another number is
    // not entered and is deleted.
    void AddMemory(Memory* memory);
    QList<WORD> Numbers() const;

    // --- The memory commands' hands on the map (under the store's lock) ---
    // Whatever is in the map under the number, playable or not.
    Memory* MapEntry(WORD number) const;
    // Takes the memory out of the map (null when there is none): it leaves
    // the merger's owner stacks and the store's ownership with it.
    Memory* TakeOutOfMap(WORD number);
    // Enters a memory under its number; the store owns it from then on.
    // Answers a memory it displaced (taken out as above), normally none. A
    // number of cFirstLiveNumber or above is not entered: the memory itself
    // comes back, still the caller's.
    Memory* PutInMap(Memory* memory);
    // After a record: the fader of the memory's slot controls it, unless
    // it holds a page whose memory exists.
    void HoldSlotFor(WORD number);

    // --- Recording, copying and deleting memories -------------------------
    bool IsRecordMode() const { return mRecordMode; }
    // What a playback key chooses in record mode: without a copy source it
    // records onto target (a new memory, a cue added, or the record page's
    // question); with one it copies the source there.
    void RecordToMemory(WORD target);
    // The memory-edit page's copy: n becomes the copy source and record mode
    // toggles (on), so that the next playback key chooses the target.
    void SelectMemory(WORD n);
    WORD CopySource() const { return mCopySource; }
    // One undo step; nothing when n does not exist.
    void DeleteMemory(WORD n);
    // The record-hold timer (made on first use); a test hands in one it
    // expires by hand.
    void SetRecordHoldTimer(OneShotTimer* timer);
    OneShotTimer* RecordHoldTimer();

    // Two flags every playback widget of the Home page reads, set whenever
    // record mode changes: while recordMode is set a touch on a widget acts
    // as its playback key; skipEditorTap makes the next tap not open the
    // memory editor (the widget clears it at its next press). GUI thread.
    struct T_WidgetFlags
    {
        bool recordMode = false;
        bool skipEditorTap = false;
    };
    T_WidgetFlags mWidgetFlags;

    // --- The page file ----------------------------------------------------
    // The device pages beside a local show: its path with the ".kvt" suffix
    // replaced by ".pg"; empty for a path without that suffix (an unnamed
    // show has none and writes no page file).
    static QString PageFilePath(const QString& showPath);
    bool SavePages(const QString& showPath, QString* why = nullptr) const;
    // False, with the pages untouched, when the show has no page file.
    bool LoadPages(const QString& showPath);
    static bool ReadPages(const QString& showPath, BYTE pages[3]);

    // --- Pages and slots --------------------------------------------------
    static BYTE MemoryToSlot(WORD number, BYTE offset);
    WORD SlotToMemory(BYTE slot) const;
    WORD GetSlotMemory(BYTE slot) const;
    BYTE GetSlotPage(BYTE slot) const;
    BYTE GetPage(E_DeviceType device) const;
    BYTE GetSlotDevicePage(BYTE slot) const;
    void SetPage(BYTE page, E_DeviceType device);
    void NextPage(E_DeviceType device);

    WORD PlayMasterLevel() const { return mPlayMaster; }

    // Every memory fades to 0 in a second (scheduler and triggers), all
    // but keep when one is given.
    void AllCuesOff(const Memory* keep = nullptr);
    // A new show: pick list emptied, flash level full, live scene to home,
    // every memory deleted. With retired given, the memories are only taken
    // out (no tick or patch change reaches them any more) and handed over
    // there, for the caller to delete once the engine runs again: freeing a
    // large show takes longer than the engine may stand still. Such a caller
    // has emptied the merger's owner stacks first (the show load, in its
    // pause): nothing is taken off them one scene at a time.
    void Clear(QList<Memory*>* retired = nullptr);
    // Ahead of a Clear(retired) that takes every memory out: their fixture
    // controls stop following the patch now, while the engine still runs,
    // so that the clearing in the engine's pause has none of it left to do
    // (a show of many cues has tens of thousands). The patch must not change
    // in between: the memories would not follow it.
    void StopFollowingPatch();
    // The same a memory at a time, for a load that lets the event loop run
    // between: false once every memory of the store has let go. A patch
    // change that comes meanwhile still reaches the memories let go (the
    // store hands it on), until Clear takes them out.
    bool StopFollowingPatchOfNext();

    // The show file: group "LiveScene", then every memory. Load takes the
    // pages from the page file of showPath when there is one (an empty path
    // stands for the file show reads), else from the show file's own keys.
    void Save(ShowWriter& show);
    void Load(QSettings& show, const QString& showPath = QString());
    // Load in its two steps: the live scene (which the engine's frame shows
    // at once), then the memories and the pages. The memories are built
    // while the engine may tick, where no tick reaches them, and entered
    // together; none of them plays then.
    void LoadLiveScene(QSettings& show);
    void LoadMemories(QSettings& show, const QString& showPath = QString());

    // A show's memories and pages read apart from the show on stage, for
    // EnterMemories; memories never entered go with it.
    struct T_Built
    {
        T_Built();
        ~T_Built();
        T_Built(const T_Built&) = delete;
        T_Built& operator=(const T_Built&) = delete;
        // The patch the memories were built against, when not the store's.
        std::unique_ptr<PendingPatch> patch;
        // In number order, one per number.
        QList<Memory*> memories;
        BYTE pages[3] = {0, 0, 0};
    };
    // LoadMemories in its two steps. Build reads the memories and the pages
    // (page file or show file) into *built while the show on stage plays:
    // nothing of it reaches the store, the engine or the show's listeners.
    // With patch, the memories are built against that patch (a show's patch
    // the store takes later, in the same pause as Enter); without, against
    // the store's. Enter, with the engine paused and the store cleared (and
    // the patch store holding built's patch), takes them in: the next tick
    // runs them, pages and faders included.
    // The memories may come from parts the show's file was split into
    // (SplitMemories): each part is read, built and removed in turn, so the
    // load never holds more than one part parsed beside the two shows.
    void BuildMemories(QSettings& show, const QString& showPath, std::unique_ptr<PendingPatch> patch,
                       T_Built* built, const QStringList& parts = {}) const;
    // BuildMemories a step at a time, for a load that lets the event loop
    // run between its steps while the show on stage plays, takes input and
    // may be edited: a step reads the next part, or builds the next cue,
    // and never reaches the store, the engine, the patch on stage or the
    // show's listeners (the pending patch stands for the step alone). The
    // parts not read yet and the memories not taken go with the builder.
    class Builder
    {
    public:
        Builder(QSettings& show, const QString& showPath, std::unique_ptr<PendingPatch> patch,
                const QStringList& parts = {});
        ~Builder();
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;

        // One step; true once the build has ended, whole or on a failed read.
        bool Step();
        // The next step is the reading of a part (QSettings parses it whole,
        // a few tens of milliseconds): a caller may do it with ReadPart on a
        // thread of its own meanwhile, else the step does.
        bool WantsPart() const { return mPartWanted; }
        // Any thread, while no step runs.
        void ReadPart();
        // The part whose read failed (a card error): nothing of the build
        // may be entered then. Empty when none.
        QString Unreadable() const { return mUnreadable; }
        // The memories and pages of a build that ended whole.
        void TakeBuilt(T_Built* built);

    private:
        // The part or file read so far let go of.
        void CloseSource();
        void ReadPages();

        QSettings& mShow;
        QString mShowPath;
        std::unique_ptr<PendingPatch> mPatch;
        QStringList mParts;
        bool mWholeFile = false;
        bool mEnded = false;
        QString mUnreadable;
        // The part being built from (null while the show file itself is).
        std::unique_ptr<QSettings> mPart;
        QString mPartPath;
        QSettings* mSource = nullptr;
        QStringList mGroups;
        int mNextGroup = 0;
        // The next part, read and parsed, and its groups; the thread that
        // builds (where the builder was made) owns it.
        bool mPartWanted = false;
        std::unique_ptr<QSettings> mReadPart;
        QString mReadPartPath;
        QStringList mReadGroups;
        QThread* mOwner;
        // The memory being built, its plan and its next cue.
        Memory* mMemory = nullptr;
        Memory::T_LoadPlan mPlan;
        int mNextCue = 0;
        Memory* mByNumber[cFirstLiveNumber] = {};
        BYTE mPages[3] = {0, 0, 0};
    };
    void EnterMemories(T_Built& built);
    // Moves the sections of the memories out of the show file at path (a
    // copy of the load's own) into *parts, a few memories each. False when
    // the file stays whole (it cannot be split as QSettings reads it, or
    // cannot be written): its memories are then read from it.
    static bool SplitMemories(const QString& path, QStringList* parts, QString* why = nullptr);

    // The memories' share of the engine tick: the live memory, the merger's
    // output scene, then every busy memory in ascending number order (every
    // memory while Scene::TicksEverything() is set).
    void RtTick();
    // A memory whose tick has work to do: anything that changes what its
    // tick reads (a level or level fade, GO, a chase setting, a wake of one
    // of its cues) marks it after the change, and its tick marks it again
    // while it stays busy, so that resting memories cost the tick nothing.
    // Any thread, no lock.
    static void MarkBusy(WORD number) { sBusy.Mark(number); }
    static bool IsBusy(WORD number) { return sBusy.IsMarked(number); }
    // Whether a memory or the live scene has work for the next tick (the
    // output scene, which every merge sets, does not count).
    static bool AnyBusy() { return sBusy.AnyMarkedBut(cOutputNumber); }
    // Called with the number after every MarkBusy, from the marking thread.
    static void SetBusyHook(void (*hook)(WORD)) { sBusy.SetMarkHook(hook); }

    void UpdatePlayLeds();
    // Memories picked for the live-speed page.
    QList<WORD> PickList() const { return mPickList; }
    void ClearPlaySelection();
    bool mPickMode = false;
    bool mPickRestart = false;

    // Rank 1 of the engine order (EngineLocks.h): guards the memories'
    // lifetime against the tick and the merge.
    mutable QRecursiveMutex mMutex;

public slots:
    void OnLiveMasterMove(WORD level, int diff);
    void OnPlayMasterMove(WORD level);
    void OnLiveFaderMove(BYTE liveCh, WORD level);
    void OnPlayFaderMove(BYTE playCh, WORD level);
    void OnLiveBtnDown(BYTE liveCh);
    void OnLiveBtnUp(BYTE liveCh);
    void OnGuiPageChange(int pageId);
    void OnRecordBtnDown() {}
    // RECORD released: record mode toggles.
    void OnRecordBtnUp();
    void OnPageBtnDown(E_DeviceType device);
    void OnPageBtnUp(E_DeviceType device);
    void OnPlayBtnDown(BYTE playBtn);
    void OnPlayBtnUp(BYTE playBtn);

private:
    // The live key of a channel flashes it unless the page on top uses the
    // live keys to select, or the selection shows on their LEDs.
    bool LiveKeysFlash() const;
    void LiveFlash(BYTE ch, bool down);
    // The device that owns a slot, and its first slot.
    static E_DeviceType SlotDevice(BYTE slot);
    static int DeviceIndex(E_DeviceType device);
    // merger: the link whose owner stacks drop the memories' scenes first;
    // null at exit, when the merger may be gone already.
    void DeleteMemories(PlaybackLink* merger, QList<Memory*>* retired = nullptr);
    static void StopFollowingPatch(Memory* memory);
    void RelayPatchChange(BYTE channel);
    // The table's entry, playable or not; null above its end.
    Memory* Entry(WORD number) const;
    // Blinks the keys of every free slot of the pages shown.
    void BlinkFreeKeys();
    void EndRecordMode();
    void OnRecordHoldTimeout();

    // Every memory by number, null where there is none. Written by the GUI
    // thread only, under mMutex (AddMemory, PutInMap, TakeOutOfMap,
    // DeleteMemories); read without a lock by any thread through the atomic
    // load. A read is safe to use as long as the memory lives: the GUI
    // thread, which alone takes memories out and deletes them, reads its own
    // writes; the engine thread reads while it holds mMutex (the tick and
    // the merge take it first), so no memory goes meanwhile.
    std::atomic<Memory*> mTable[cFirstLiveNumber] = {};
    // The memories StopFollowingPatch let go of, for the Clear that takes
    // them out next (GUI thread). A second walk over every control of a
    // large show costs as much as the first.
    QSet<const Memory*> mLetGoOfPatch;
    // The same memories, for handing on the patch changes that come before
    // Clear takes them out (one may go meanwhile, with an undo step), and
    // the connection that does it (GUI thread).
    QList<QPointer<Memory>> mLetGoFollowers;
    QMetaObject::Connection mLetGoRelay;
    // The patch the loaded show's memories were built against, which hands
    // the patch store's changes on to them.
    std::unique_ptr<PendingPatch> mShowPatch;
    // The memories whose tick has work to do. Static so that it is there
    // before any memory is built (the live memory is a static of its own).
    static BusyMemories sBusy;
    Scene* mOutputScene = nullptr;
    bool mConnected = false;
    // Current page of the console, wing 1, wing 2.
    BYTE mPage[3] = {0, 0, 0};
    BYTE mHeldPage[cNumSlots] = {};
    // The last level each playback fader reported, kept when the faders
    // are forgotten; cNotHeard, above every level, until its first report
    // (GUI thread).
    static constexpr int cNotHeard = 65536;
    int mFaderLevel[cNumSlots];
    // Set when the faders are forgotten (and at start), until each fader's
    // next report (GUI thread).
    bool mFaderForgotten[cNumSlots];
    // Written by the GUI thread, read by the engine tick.
    std::atomic<WORD> mPlayMaster{65535};
    QList<WORD> mPickList;
    bool mRecordMode = false;
    OneShotTimer* mRecordHold = nullptr;
    BYTE mHeldRecordKey = 0;
    WORD mCopySource = cNoMemory;
    bool mPageHeld[3] = {false, false, false};
    bool mPageChosen = false;
    std::function<int()> mCurrentPage;
    std::function<bool()> mSelectionShown;
};

extern MemoryStore gMemoryStore;
