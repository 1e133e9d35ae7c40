#include "MemoryStore.h"

#include "EngineLocks.h"
#include "Failure.h"
#include "FixtureCtrl.h"
#include "FreshIni.h"
#include "HwApi.h"
#include "LineReader.h"
#include "LogMsg.h"
#include "Memory.h"
#include "OneShotTimer.h"
#include "PageIds.h"
#include "PageSeam.h"
#include "PatchStore.h"
#include "PendingPatch.h"
#include "PlaybackLink.h"
#include "RecordPageActions.h"
#include "Scene.h"
#include "Selection.h"
#include "ShowFileSections.h"
#include "UndoMemoryRecord.h"
#include "UndoStack.h"
#include "WingCtrl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <iterator>
#include <utility>

MemoryStore gMemoryStore;
BusyMemories MemoryStore::sBusy;

namespace
{
const QString cLiveSceneGroup = QStringLiteral("LiveScene");
const QString cMemoryPrefix = QStringLiteral("Memory");
const DWORD cAllCuesOffMs = 1000;
const QString cShowSuffix = QStringLiteral(".kvt");
const QString cPageSuffix = QStringLiteral(".pg");
const QString cPageKeys[3] = {QStringLiteral("CurrentPage"), QStringLiteral("Wing1Page"),
                              QStringLiteral("Wing2Page")};

// The number of a memory's group ("Memory7"); a rest that is not a number
// reads as 0.
uint MemoryNumberOf(const QString& group)
{
    return group.mid(cMemoryPrefix.size()).toUInt();
}

// Pages that take the live keys for channel selection: there a live key
// selects instead of flashing.
const E_PageId cSelectingPages[] = {eAppsPage,       eSelectPage,           eColourPickPage,
                                    eColourSelPage,  ePanTiltPage,          eAttribPage,
                                    eAnimateIntensityPage, eAnimateColourPage, eAnimatePositionPage};

PlaybackLink* Merger()
{
    return PlaybackLink::Installed();
}
} // namespace

MemoryStore::MemoryStore()
{
    std::fill(std::begin(mFaderLevel), std::end(mFaderLevel), cNotHeard);
    std::fill(std::begin(mFaderForgotten), std::end(mFaderForgotten), true);
    // Built now so that it outlives the store: the memories the store
    // deletes at exit take it.
    Memory::ListMutex();
}

MemoryStore::~MemoryStore()
{
    DeleteMemories(nullptr);
}

void MemoryStore::Init()
{
    if (!mConnected) {
        mConnected = true;
        connect(&gHwApi, &HwApi::LiveMasterMove, this, &MemoryStore::OnLiveMasterMove);
        connect(&gHwApi, &HwApi::PlayMasterMove, this, [this](WORD level, int) { OnPlayMasterMove(level); });
        connect(&gHwApi, &HwApi::LiveFaderMove, this, &MemoryStore::OnLiveFaderMove);
        connect(&gHwApi, &HwApi::PlayFaderMove, this, &MemoryStore::OnPlayFaderMove);
        connect(&gHwApi, &HwApi::FadersForgotten, this,
                [this] { std::fill(std::begin(mFaderForgotten), std::end(mFaderForgotten), true); });
        connect(&gHwApi, &HwApi::LiveBtnDown, this, &MemoryStore::OnLiveBtnDown);
        connect(&gHwApi, &HwApi::LiveBtnUp, this, &MemoryStore::OnLiveBtnUp);
        connect(&gHwApi, &HwApi::PageBtnDown, this, &MemoryStore::OnPageBtnDown);
        connect(&gHwApi, &HwApi::PageBtnUp, this, &MemoryStore::OnPageBtnUp);
        connect(&gHwApi, &HwApi::RecordBtnUp, this, &MemoryStore::OnRecordBtnUp);
        connect(&gHwApi, &HwApi::PlayBtnDown, this, &MemoryStore::OnPlayBtnDown);
        connect(&gHwApi, &HwApi::PlayBtnUp, this, &MemoryStore::OnPlayBtnUp);
    }
    mPage[DeviceIndex(eSurface)] = 0;
    for (BYTE& page : mHeldPage)
        page = 0;
}

void MemoryStore::SetCurrentPageQuery(std::function<int()> query)
{
    mCurrentPage = std::move(query);
}

void MemoryStore::SetSelectionShownQuery(std::function<bool()> query)
{
    mSelectionShown = std::move(query);
}

// --- Memories by number -----------------------------------------------------------

Memory* MemoryStore::Entry(WORD number) const
{
    return number < cFirstLiveNumber ? mTable[number].load(std::memory_order_acquire) : nullptr;
}

bool MemoryStore::Exists(WORD number) const
{
    return number < cFirstLiveNumber && GetMemory(number) != nullptr;
}

Memory* MemoryStore::GetMemory(WORD number) const
{
    if (number >= cFirstLiveNumber)
        return GetLiveMemory();
    Memory* memory = Entry(number);
    if (!memory || number < 100)
        return memory;
    // A wing's memories are there only while the wing is.
    const WingCtrl* wings = WingCtrl::GetInstance();
    if (!wings->IsConnected(WingCtrl::eWingSlot1) || (number >= 200 && !wings->IsConnected(WingCtrl::eWingSlot2)))
        return nullptr;
    return memory;
}

void MemoryStore::AddMemory(Memory* memory)
{
    const WORD number = memory->Number();
    if (number >= cFirstLiveNumber) {
        Q_ASSERT_X(false, "MemoryStore::AddMemory", "memory number out of range");
        delete memory;
        return;
    }
    EngineLocks locks;
    locks.Store();
    memory->setParent(this);
    delete mTable[number].exchange(memory);
    // Its first tick sees whatever it was built with.
    MarkBusy(number);
}

QList<WORD> MemoryStore::Numbers() const
{
    QList<WORD> numbers;
    for (WORD number = 0; number < cFirstLiveNumber; ++number) {
        if (Entry(number))
            numbers.append(number);
    }
    return numbers;
}

Memory* MemoryStore::MapEntry(WORD number) const
{
    return Entry(number);
}

Memory* MemoryStore::TakeOutOfMap(WORD number)
{
    if (number >= cFirstLiveNumber)
        return nullptr;
    Memory* memory = nullptr;
    {
        EngineLocks locks;
        locks.Store();
        memory = mTable[number].exchange(nullptr);
    }
    if (!memory)
        return nullptr;
    memory->StopLinkTimer();
    // Off the stacks before anyone may delete it; no tick reaches it now.
    if (PlaybackLink* merger = Merger()) {
        for (int cue = 0; Scene* scene = memory->GetScene(cue); ++cue)
            merger->RebuildOwners(scene);
    }
    memory->setParent(nullptr);
    return memory;
}

Memory* MemoryStore::PutInMap(Memory* memory)
{
    const WORD number = memory->Number();
    if (number >= cFirstLiveNumber) {
        Q_ASSERT_X(false, "MemoryStore::PutInMap", "memory number out of range");
        return memory;
    }
    Memory* displaced = Entry(number) ? TakeOutOfMap(number) : nullptr;
    EngineLocks locks;
    locks.Store();
    memory->setParent(this);
    mTable[number].store(memory);
    MarkBusy(number);
    return displaced;
}

void MemoryStore::HoldSlotFor(WORD number)
{
    if (number >= cFirstLiveNumber)
        return;
    const BYTE slot = MemoryToSlot(number, 0);
    if (slot >= cNumSlots || Exists(GetSlotMemory(slot)))
        return;
    mHeldPage[slot] = BYTE((number / 10) % cNumPages);
}

// --- Pages and slots ----------------------------------------------------------------

int MemoryStore::DeviceIndex(E_DeviceType device)
{
    return device == eWing1 ? 1 : device == eWing2 ? 2 : 0;
}

E_DeviceType MemoryStore::SlotDevice(BYTE slot)
{
    return slot < cSlotsPerDevice ? eSurface : slot < 2 * cSlotsPerDevice ? eWing1 : eWing2;
}

BYTE MemoryStore::MemoryToSlot(WORD number, BYTE offset)
{
    return BYTE(number % 10 + (number / 100) * 10 + offset);
}

WORD MemoryStore::SlotToMemory(BYTE slot) const
{
    if (slot >= cNumSlots)
        return 0;
    const int device = DeviceIndex(SlotDevice(slot));
    return WORD(device * 100 + mPage[device] * 10 + slot % 10);
}

WORD MemoryStore::GetSlotMemory(BYTE slot) const
{
    if (slot >= cNumSlots)
        return 0;
    const int device = DeviceIndex(SlotDevice(slot));
    return WORD(device * 100 + mHeldPage[slot] * 10 + slot % 10);
}

BYTE MemoryStore::GetSlotPage(BYTE slot) const
{
    return slot < cNumSlots ? mHeldPage[slot] : 0;
}

BYTE MemoryStore::GetPage(E_DeviceType device) const
{
    return mPage[DeviceIndex(device)];
}

BYTE MemoryStore::GetSlotDevicePage(BYTE slot) const
{
    return GetPage(SlotDevice(slot));
}

void MemoryStore::SetPage(BYTE page, E_DeviceType device)
{
    if (page >= cNumPages)
        return;
    mPage[DeviceIndex(device)] = page;
    if (PlaybackLink* merger = Merger())
        merger->ClearTakenForFaders(device);
    if (mRecordMode)
        BlinkFreeKeys();
}

void MemoryStore::NextPage(E_DeviceType device)
{
    SetPage(BYTE((GetPage(device) + 1) % cNumPages), device);
}

// --- Playback ---------------------------------------------------------------------

void MemoryStore::AllCuesOff(const Memory* keep)
{
    for (WORD number : Numbers()) {
        Memory* memory = GetMemory(number);
        if (memory && memory != keep)
            memory->FadeLevelTo(0, cAllCuesOffMs);
    }
}

void MemoryStore::UpdatePlayLeds()
{
    if (mRecordMode)
        return;
    QByteArray lit;
    for (int slot = 0; slot < NumPlaybacks(); ++slot) {
        if (mPickList.contains(SlotToMemory(BYTE(slot))))
            lit.append(char(slot));
    }
    gHwApi.SetPlayLeds(lit);
}

void MemoryStore::ClearPlaySelection()
{
    mPickList.clear();
    UpdatePlayLeds();
}

void MemoryStore::OnLiveMasterMove(WORD level, int diff)
{
    GetLiveScene()->StartFade(level, 0);
    if (PlaybackLink* merger = Merger())
        merger->LiveMasterTakeover(level, diff);
}

void MemoryStore::OnPlayMasterMove(WORD level)
{
    mPlayMaster = level;
}

void MemoryStore::OnLiveFaderMove(BYTE liveCh, WORD level)
{
    GetLiveScene()->SetIntensity(liveCh, level, 0);
}

void MemoryStore::OnPlayFaderMove(BYTE playCh, WORD level)
{
    if (playCh >= cNumSlots)
        return;
    // A fader found at rest at 0 again (the first report after the faders
    // were forgotten, by a load or the surface connecting again, or the
    // first of all) has moved nothing: a memory that a start-on-load event
    // or a trigger plays keeps its level. A fader that moves, or stands
    // raised, sets it as ever; so does every later report, a fader pulled
    // down to 0 included.
    const int heard = mFaderLevel[playCh];
    const bool resting = std::exchange(mFaderForgotten[playCh], false) && level < HwApi::cMoveStep &&
                         (heard < HwApi::cMoveStep || heard == cNotHeard);
    mFaderLevel[playCh] = level;
    if (!resting) {
        if (Memory* memory = GetMemory(GetSlotMemory(playCh)))
            memory->OnFaderMove(level);
    }
    if (level != 0)
        return;
    // Down at 0 the fader belongs to its device's page again.
    mHeldPage[playCh] = GetSlotDevicePage(playCh);
    const WORD now = SlotToMemory(playCh);
    Memory* memory = GetMemory(now);
    if (memory && !resting)
        memory->OnFaderMove(0);
    if (PlaybackLink* merger = Merger())
        merger->ReleaseMemory(now);
    // What an event or a trigger played there before the fader's report
    // gave the slot back (a load leaves it taken until then) takes its
    // channels now, as it would have had the report come first.
    if (memory && resting && memory->GetLevel() != 0)
        memory->TakeControl(false);
}

bool MemoryStore::LiveKeysFlash() const
{
    const int page = mCurrentPage ? mCurrentPage() : int(eHomePage);
    for (E_PageId selecting : cSelectingPages) {
        if (page == selecting)
            return false;
    }
    return !(mSelectionShown && mSelectionShown());
}

void MemoryStore::LiveFlash(BYTE ch, bool down)
{
    if (!LiveKeysFlash())
        return;
    Scene* live = GetLiveScene();
    if (live->IsChannelActive(ch))
        live->GetFixture(ch)->SetFlash(down);
    if (PlaybackLink* merger = Merger())
        merger->LiveFlash(ch, down);
}

void MemoryStore::OnLiveBtnDown(BYTE liveCh)
{
    LiveFlash(liveCh, true);
}

void MemoryStore::OnLiveBtnUp(BYTE liveCh)
{
    LiveFlash(liveCh, false);
}

void MemoryStore::OnGuiPageChange(int pageId)
{
    if (pageId != eHomePage && pageId != eSelectPage && mRecordMode) {
        mRecordMode = false;
        // A copy chosen and left this way must not stay armed: the next
        // RECORD would copy it instead of recording the stage, and nothing
        // on the surface would show it.
        mCopySource = cNoMemory;
        gHwApi.SetPlayLedsBlink(QByteArray());
        gHwApi.SetLed(eLedRecord, false);
        mWidgetFlags.recordMode = false;
        mWidgetFlags.skipEditorTap = true;
    }
    for (bool& held : mPageHeld)
        held = false;
    mPageChosen = false;
}

void MemoryStore::OnPageBtnDown(E_DeviceType device)
{
    const int index = DeviceIndex(device);
    mPageHeld[index] = true;
    mPageChosen = false;
    if (mRecordMode)
        return;
    QByteArray keys;
    for (int key = 0; key < cSlotsPerDevice; ++key)
        keys.append(char(index * cSlotsPerDevice + key));
    gHwApi.SetPlayLedsBlink(keys);
    if (PlaybackLink* merger = Merger())
        merger->ClearFlashes();
}

void MemoryStore::OnPageBtnUp(E_DeviceType device)
{
    if (!mPageChosen)
        NextPage(device);
    if (!mRecordMode)
        gHwApi.SetPlayLedsBlink(QByteArray());
    for (bool& held : mPageHeld)
        held = false;
    mPageChosen = true;
    // A fader that is up keeps the page it was raised on.
    const int index = DeviceIndex(device);
    const bool masterUp = gHwApi.GetFaderPos(cPlayMasterFader) > 0;
    for (int key = 0; key < cSlotsPerDevice; ++key) {
        const int slot = index * cSlotsPerDevice + key;
        if (!(masterUp && gHwApi.GetFaderPos(cFirstPlayFader + slot) > 0))
            mHeldPage[slot] = mPage[index];
    }
    UpdatePlayLeds();
}

void MemoryStore::OnPlayBtnDown(BYTE playBtn)
{
    // A second key while one is held is no hold: the first key's memory
    // must not be overwritten for it.
    if (mRecordHold)
        mRecordHold->Stop();
    if (mPageHeld[0] || mPageHeld[1] || mPageHeld[2])
        return;
    if (mRecordMode) {
        // Held on an existing memory the key overwrites it; a copy is never
        // turned into a recording that way.
        if (mCopySource == cNoMemory && MapEntry(SlotToMemory(playBtn))) {
            mHeldRecordKey = playBtn;
            RecordHoldTimer()->Start();
        }
        return;
    }
    if (mPickMode)
        return;
    QMutexLocker lock(&mMutex);
    if (Memory* memory = Entry(GetSlotMemory(playBtn)))
        memory->PlayButton(true);
}

void MemoryStore::OnPlayBtnUp(BYTE playBtn)
{
    if (mPageHeld[0] || mPageHeld[1] || mPageHeld[2]) {
        if (mPageHeld[0]) {
            if (playBtn < cSlotsPerDevice)
                SetPage(playBtn, eSurface);
        } else {
            SetPage(BYTE(playBtn % cSlotsPerDevice), mPageHeld[1] ? eWing1 : eWing2);
        }
        mPageChosen = true;
        return;
    }
    if (mRecordMode) {
        RecordHoldTimer()->Stop();
        RecordToMemory(SlotToMemory(playBtn));
        EndRecordMode();
        return;
    }
    if (!mPickMode) {
        QMutexLocker lock(&mMutex);
        if (Memory* memory = Entry(GetSlotMemory(playBtn)))
            memory->PlayButton(false);
        return;
    }
    if (mPickRestart) {
        ClearPlaySelection();
        mPickRestart = false;
    }
    const WORD number = SlotToMemory(playBtn);
    if (mPickList.contains(number))
        mPickList.removeAll(number);
    else
        mPickList.append(number);
    UpdatePlayLeds();
}

// --- Tick, clearing and the show file --------------------------------------------

void MemoryStore::RtTick()
{
    EngineLocks locks;
    locks.Store();
    GetLiveMemory()->RtTick();
    if (mOutputScene)
        mOutputScene->RtTick();
    locks.List();
    // Taken before the walk: a memory marked meanwhile is walked next tick.
    const BusyMemories::T_Taken busy = sBusy.Take();
    const auto tick = [this](WORD number) {
        if (Memory* memory = Entry(number))
            memory->RtTick();
    };
    if (Scene::TicksEverything()) {
        for (WORD number = 0; number < cFirstLiveNumber; ++number)
            tick(number);
    } else {
        busy.ForEach(tick);
    }
}

void MemoryStore::DeleteMemories(PlaybackLink* merger, QList<Memory*>* retired)
{
    EngineLocks locks;
    locks.Store();
    for (std::atomic<Memory*>& entry : mTable) {
        Memory* memory = entry.exchange(nullptr);
        if (!memory)
            continue;
        // Off the merger's stacks first, as when one memory goes: the next
        // tick must find none of its scenes there.
        if (merger) {
            for (int cue = 0; Scene* scene = memory->GetScene(cue); ++cue)
                merger->RebuildOwners(scene);
        }
        if (!retired) {
            delete memory;
            continue;
        }
        if (!mLetGoOfPatch.contains(memory))
            StopFollowingPatch(memory);
        memory->Retire();
        retired->append(memory);
    }
}

void MemoryStore::StopFollowingPatch(Memory* memory)
{
    for (int cue = 0; Scene* scene = memory->GetScene(cue); ++cue) {
        for (int ch = 0; ch < Scene::cNumChannels; ++ch) {
            if (FixtureCtrl* fixture = scene->GetFixture(BYTE(ch)))
                fixture->StopFollowingPatch();
        }
    }
}

void MemoryStore::StopFollowingPatch()
{
    while (StopFollowingPatchOfNext()) {
    }
}

bool MemoryStore::StopFollowingPatchOfNext()
{
    // Without the lock: the GUI thread alone writes the table and reads its
    // own writes.
    for (const std::atomic<Memory*>& entry : mTable) {
        Memory* memory = entry.load();
        if (!memory || mLetGoOfPatch.contains(memory))
            continue;
        StopFollowingPatch(memory);
        mLetGoOfPatch.insert(memory);
        mLetGoFollowers.append(memory);
        if (!mLetGoRelay)
            mLetGoRelay = connect(&gPatchStore, &PatchStore::PatchChange, this, &MemoryStore::RelayPatchChange);
        return true;
    }
    return false;
}

void MemoryStore::RelayPatchChange(BYTE channel)
{
    // A change of the show on stage between the steps of its letting go
    // (an undo of a patch edit while a load builds): its memories play on
    // until the swap, with the patch as it is.
    for (const QPointer<Memory>& memory : qAsConst(mLetGoFollowers)) {
        for (int cue = 0; memory && cue < memory->CueCount(); ++cue) {
            if (FixtureCtrl* fixture = memory->GetScene(cue)->GetFixture(channel))
                fixture->OnPatchChange(channel);
        }
    }
}

void MemoryStore::Clear(QList<Memory*>* retired)
{
    ClearPlaySelection();
    // Stored, not set as the operator sets it: an undo step here would
    // change the window's title while the engine waits for the new show.
    Scene::StoreFlashLevel(65535);
    GetLiveScene()->Clear(false);
    DeleteMemories(retired ? nullptr : Merger(), retired);
    mLetGoOfPatch.clear();
    mLetGoFollowers.clear();
    disconnect(std::exchange(mLetGoRelay, {}));
    // No control follows it any more.
    mShowPatch.reset();
}

void MemoryStore::Save(ShowWriter& show)
{
    GetLiveScene()->Save(show, cLiveSceneGroup);
    QMutexLocker lock(&mMutex);
    for (const std::atomic<Memory*>& entry : mTable) {
        if (const Memory* memory = entry.load())
            memory->Save(show);
    }
}

void MemoryStore::Load(QSettings& show, const QString& showPath)
{
    LoadLiveScene(show);
    LoadMemories(show, showPath);
}

void MemoryStore::LoadLiveScene(QSettings& show)
{
    GetLiveScene()->Load(show, cLiveSceneGroup);
}

void MemoryStore::LoadMemories(QSettings& show, const QString& showPath)
{
    T_Built built;
    BuildMemories(show, showPath, nullptr, &built);
    EnterMemories(built);
}

MemoryStore::T_Built::T_Built() = default;

MemoryStore::T_Built::~T_Built()
{
    // A load that ended before its show took the stage: its memories never
    // were in the store, nothing but this points at them.
    qDeleteAll(memories);
}

void MemoryStore::BuildMemories(QSettings& show, const QString& showPath, std::unique_ptr<PendingPatch> patch,
                                T_Built* built, const QStringList& parts) const
{
    Builder builder(show, showPath, std::move(patch), parts);
    while (!builder.Step()) {
    }
    builder.TakeBuilt(built);
}

MemoryStore::Builder::Builder(QSettings& show, const QString& showPath, std::unique_ptr<PendingPatch> patch,
                              const QStringList& parts)
    : mShow(show)
    , mShowPath(showPath)
    , mPatch(std::move(patch))
    , mParts(parts)
    , mWholeFile(parts.isEmpty())
    , mOwner(QThread::currentThread())
{
}

MemoryStore::Builder::~Builder()
{
    // A build that did not end whole: nothing of it was entered.
    CloseSource();
    mReadPart.reset();
    if (!mReadPartPath.isEmpty())
        QFile::remove(mReadPartPath);
    for (const QString& part : qAsConst(mParts))
        QFile::remove(part);
    delete mMemory;
    for (Memory* memory : mByNumber)
        delete memory;
}

bool MemoryStore::Builder::Step()
{
    if (mEnded)
        return true;
    if (mPartWanted) {
        ReadPart();
        return false;
    }
    // Built apart, where no tick reaches them and without the store's lock
    // (the engine may tick meanwhile); against the show's own patch during
    // this step alone: between steps the show on stage may record a cue.
    const PendingPatch::BuildScope scope(mPatch.get());
    if (mMemory) {
        if (mNextCue < mPlan.cues) {
            mMemory->LoadCue(*mSource, mNextCue++);
            return false;
        }
        mMemory->EndLoad(mPlan);
        // In the file's order: of two groups of one number the later wins.
        Memory* memory = std::exchange(mMemory, nullptr);
        delete std::exchange(mByNumber[memory->Number()], memory);
        return false;
    }
    while (mSource && mNextGroup < mGroups.size()) {
        const QString& group = mGroups.at(mNextGroup++);
        if (!group.startsWith(cMemoryPrefix) || group.contains(QLatin1Char('-')))
            continue;
        const uint number = MemoryNumberOf(group);
        if (number >= cFirstLiveNumber)
            continue;
        mMemory = new Memory(WORD(number));
        mPlan = mMemory->LoadSettings(*mSource);
        mNextCue = 0;
        return false;
    }
    CloseSource();
    if (std::exchange(mWholeFile, false)) {
        mSource = &mShow;
        mGroups = mShow.childGroups();
        return false;
    }
    if (mReadPart) {
        // Every group of one number is in one part.
        mPart = std::move(mReadPart);
        mPartPath = std::exchange(mReadPartPath, QString());
        mGroups = std::exchange(mReadGroups, {});
        mSource = mPart.get();
        return false;
    }
    if (mUnreadable.isEmpty() && !mParts.isEmpty()) {
        mPartWanted = true;
        return false;
    }
    if (mUnreadable.isEmpty())
        ReadPages();
    mEnded = true;
    return true;
}

void MemoryStore::Builder::ReadPart()
{
    mPartWanted = false;
    if (mParts.isEmpty())
        return;
    const QString path = mParts.takeFirst();
    // Read through as every read of a show is, so that a card error part-way
    // is no end of the part: QSettings would take what came before it.
    QByteArray text;
    QString why;
    if (!LineReader::ReadWhole(path, &text, &why)) {
        LogMsg(QStringLiteral("[Show] Cannot read %1: ").arg(QDir::cleanPath(path)) + why);
        mUnreadable = path;
        QFile::remove(path);
        return;
    }
    auto part = std::make_unique<QSettings>(path, QSettings::IniFormat);
    mReadGroups = part->childGroups();
    part->moveToThread(mOwner);
    mReadPart = std::move(part);
    mReadPartPath = path;
}

void MemoryStore::Builder::CloseSource()
{
    mSource = nullptr;
    mGroups.clear();
    mNextGroup = 0;
    mPart.reset();
    if (!mPartPath.isEmpty())
        QFile::remove(std::exchange(mPartPath, QString()));
}

void MemoryStore::Builder::ReadPages()
{
    if (!MemoryStore::ReadPages(mShowPath.isEmpty() ? mShow.fileName() : mShowPath, mPages)) {
        for (int device = 0; device < 3; ++device) {
            const uint page = mShow.value(cPageKeys[device], 0).toUInt();
            mPages[device] = BYTE(page < uint(cNumPages) ? page : 0);
        }
    }
}

void MemoryStore::Builder::TakeBuilt(T_Built* built)
{
    built->patch = std::move(mPatch);
    for (Memory*& memory : mByNumber) {
        if (memory)
            built->memories.append(std::exchange(memory, nullptr));
    }
    for (int device = 0; device < 3; ++device)
        built->pages[device] = mPages[device];
}

void MemoryStore::EnterMemories(T_Built& built)
{
    {
        EngineLocks locks;
        locks.Store();
        for (Memory* memory : qAsConst(built.memories))
            AddMemory(memory);
    }
    built.memories.clear();
    if (built.patch) {
        built.patch->FollowPatchStore();
        mShowPatch = std::move(built.patch);
    }
    for (int device = 0; device < 3; ++device)
        mPage[device] = built.pages[device];
    // A fader that is up as the show loads holds the page after its
    // device's page; one at 0 holds the device's page.
    for (int slot = 0; slot < cNumSlots; ++slot) {
        const BYTE page = mPage[slot / cSlotsPerDevice];
        const bool up = gHwApi.GetFaderPos(cFirstPlayFader + slot) > 0;
        mHeldPage[slot] = up ? BYTE((page + 1) % cNumPages) : page;
    }
}

bool MemoryStore::SplitMemories(const QString& path, QStringList* parts, QString* why)
{
    return ShowFileSections::Split(
        path,
        [](const QString& section) {
            // A memory's groups and its cues' ("Memory7", "Memory7-Cue0")
            // share the number the build reads them under.
            if (!section.startsWith(cMemoryPrefix))
                return -1;
            const uint number = MemoryNumberOf(section.left(section.indexOf(QLatin1Char('-'))));
            return number < cFirstLiveNumber ? int(number) : -1;
        },
        parts, why);
}

// --- Recording, copying and deleting memories ------------------------------------

OneShotTimer* MemoryStore::RecordHoldTimer()
{
    if (!mRecordHold)
        SetRecordHoldTimer(new OneShotTimer(cRecordHoldMs));
    return mRecordHold;
}

void MemoryStore::SetRecordHoldTimer(OneShotTimer* timer)
{
    OneShotTimer::Replace(mRecordHold, timer, this, &MemoryStore::OnRecordHoldTimeout);
}

void MemoryStore::BlinkFreeKeys()
{
    QByteArray free;
    for (int slot = 0; slot < NumPlaybacks(); ++slot) {
        if (!MapEntry(SlotToMemory(BYTE(slot))))
            free.append(char(slot));
    }
    gHwApi.SetPlayLedsBlink(free);
}

void MemoryStore::OnRecordBtnUp()
{
    RecordHoldTimer()->Stop();
    if (PlaybackLink* merger = Merger())
        merger->ClearFlashes();
    mRecordMode = !mRecordMode;
    if (mRecordMode) {
        bool patched = false;
        for (int ch = 0; ch < NumLiveChannels() && !patched; ++ch)
            patched = gPatchStore.IsPatched(BYTE(ch));
        if (!patched) {
            // Nothing could be recorded. A copy chosen meanwhile is dropped
            // too: it would otherwise stay armed for a later RECORD.
            mRecordMode = false;
            mCopySource = cNoMemory;
            gHwApi.SetLed(eLedRecord, false);
        } else {
            PageSeam::GoHome();
            BlinkFreeKeys();
            // What is on stage is what gets recorded.
            QByteArray onStage;
            if (mOutputScene) {
                for (int ch = 0; ch < NumLiveChannels(); ++ch) {
                    if (mOutputScene->GetOutputLevel(BYTE(ch), true) != 0)
                        onStage.append(char(ch));
                }
            }
            gSelection.SetSelection(onStage);
            gSelection.SetMode(Selection::eModePatched);
            gHwApi.SetLed(eLedRecord, true);
        }
    } else {
        if (!(mPageHeld[0] || mPageHeld[1] || mPageHeld[2]))
            gHwApi.SetPlayLedsBlink(QByteArray());
        mCopySource = cNoMemory;
        gHwApi.SetLed(eLedRecord, false);
    }
    mWidgetFlags.recordMode = mRecordMode;
    mWidgetFlags.skipEditorTap = true;
}

void MemoryStore::EndRecordMode()
{
    mRecordMode = true;
    OnRecordBtnUp();
}

void MemoryStore::OnRecordHoldTimeout()
{
    RecordHoldTimer()->Stop();
    if (!mRecordMode)
        return;
    OnRecordBtnUp();
    const WORD number = SlotToMemory(mHeldRecordKey);
    if (Exists(number)) {
        RecordPageActions& page = RecordPageActions::Instance();
        page.SetMemory(number);
        page.OnBtnOverwrite(false);
    } else {
        RecordToMemory(number);
    }
}

void MemoryStore::RecordToMemory(WORD target)
{
    if (mCopySource == cNoMemory) {
        gSelection.PushHistory();
        if (gSelection.GetSelected().isEmpty()) {
            const int answer =
                PageSeam::ShowMsgBox(eMsgYesNo, tr("Record Cue"),
                                     tr("There is nothing to record. <br>Do you want to record a blank memory?"));
            if (answer != eMsgYesOk)
                return;
        }
        const Memory* existing = MapEntry(target);
        const int cues = existing ? existing->CueCount() : 0;
        if (existing && cues >= Memory::cMaxCues) {
            PageSeam::ShowMsgBox(eMsgError, QStringLiteral("Add Cue"),
                                 QStringLiteral("A memory can have maximum %1 cues").arg(Memory::cMaxCues));
            return;
        }
        RecordPageActions& page = RecordPageActions::Instance();
        page.SetMemory(target);
        if (existing && cues == 1)
            PageSeam::GotoPage(eRecordPage);
        else if (existing)
            page.OnBtnAdd();
        else
            page.OnBtnOverwrite(true);
        return;
    }

    if (target == mCopySource)
        return;
    if (const Memory* occupant = MapEntry(target)) {
        const int answer = PageSeam::ShowMsgBox(
            eMsgYesNo, tr("Copy Memory"),
            tr("You have chosen to copy a memory to a location already taken by<br>an existing memory.<br><br>Are you "
               "sure you want to overwrite %1?<br>")
                .arg(occupant->DisplayName(false).toHtmlEscaped()));
        if (answer != eMsgYesOk) {
            mCopySource = cNoMemory;
            return;
        }
    }
    gUndoStack.push(new UndoCopyMemory(mCopySource, target));
    mCopySource = cNoMemory;
}

void MemoryStore::SelectMemory(WORD n)
{
    if (n >= cFirstLiveNumber || !MapEntry(n))
        return;
    mCopySource = n;
    emit gHwApi.RecordBtnDown();
    emit gHwApi.RecordBtnUp();
}

void MemoryStore::DeleteMemory(WORD n)
{
    if (!Exists(n))
        return;
    EngineLocks locks;
    locks.Store();
    gUndoStack.push(new UndoDeleteMemory(n));
}

// --- The page file -------------------------------------------------------------------

QString MemoryStore::PageFilePath(const QString& showPath)
{
    if (!showPath.endsWith(cShowSuffix))
        return QString();
    return showPath.left(showPath.size() - cShowSuffix.size()) + cPageSuffix;
}

bool MemoryStore::SavePages(const QString& showPath, QString* why) const
{
    const QString path = PageFilePath(showPath);
    if (path.isEmpty())
        return Fail(why, QStringLiteral("the show has no name ending in %1").arg(cShowSuffix));
    // Under a name of its own, as it is read: a show's page file may have
    // come with a copy of the show (a stick, another console's folder).
    FreshSettings file(path);
    for (int device = 0; device < 3; ++device)
        file.setValue(cPageKeys[device], uint(mPage[device]));
    file.sync();
    if (file.status() != QSettings::NoError)
        return Fail(why, QStringLiteral("%1 could not be written").arg(path));
    return true;
}

bool MemoryStore::LoadPages(const QString& showPath)
{
    return ReadPages(showPath, mPage);
}

bool MemoryStore::ReadPages(const QString& showPath, BYTE pages[3])
{
    const QString path = PageFilePath(showPath);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // What it holds now, whatever a parse of an earlier file of that name
    // held (a show copied over another of the same name).
    FreshSettings file(path);
    for (int device = 0; device < 3; ++device) {
        const uint page = file.value(cPageKeys[device], 0).toUInt();
        pages[device] = BYTE(page < uint(cNumPages) ? page : 0);
    }
    return true;
}
