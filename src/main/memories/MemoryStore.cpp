#include "MemoryStore.h"

#include "EngineLocks.h"
#include "FixtureCtrl.h"
#include "HwApi.h"
#include "Memory.h"
#include "PageIds.h"
#include "PlaybackLink.h"
#include "Scene.h"
#include "WingCtrl.h"

#include <QMutexLocker>

MemoryStore gMemoryStore;

namespace
{
const QString cLiveSceneGroup = QStringLiteral("LiveScene");
const QString cMemoryPrefix = QStringLiteral("Memory");
const DWORD cAllCuesOffMs = 1000;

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
    // Built now so that it outlives the store: the memories the store
    // deletes at exit take it.
    Memory::ListMutex();
}

MemoryStore::~MemoryStore()
{
    DeleteMemories();
}

void MemoryStore::Init()
{
    if (!mConnected) {
        mConnected = true;
        connect(&gHwApi, &HwApi::LiveMasterMove, this, &MemoryStore::OnLiveMasterMove);
        connect(&gHwApi, &HwApi::PlayMasterMove, this, [this](WORD level, int) { OnPlayMasterMove(level); });
        connect(&gHwApi, &HwApi::LiveFaderMove, this, &MemoryStore::OnLiveFaderMove);
        connect(&gHwApi, &HwApi::PlayFaderMove, this, &MemoryStore::OnPlayFaderMove);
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

bool MemoryStore::Exists(WORD number) const
{
    QMutexLocker lock(&mMutex);
    if (!mMemories.contains(number))
        return false;
    const WingCtrl* wings = WingCtrl::GetInstance();
    return (number < 100 || wings->IsConnected(WingCtrl::eWingSlot1)) &&
           (number < 200 || wings->IsConnected(WingCtrl::eWingSlot2));
}

Memory* MemoryStore::GetMemory(WORD number) const
{
    if (number >= cFirstLiveNumber)
        return GetLiveMemory();
    if (!Exists(number))
        return nullptr;
    QMutexLocker lock(&mMutex);
    return mMemories.value(number);
}

void MemoryStore::AddMemory(Memory* memory)
{
    EngineLocks locks;
    locks.Store();
    memory->setParent(this);
    if (Memory* old = mMemories.value(memory->Number()))
        delete old;
    mMemories.insert(memory->Number(), memory);
}

QList<WORD> MemoryStore::Numbers() const
{
    QMutexLocker lock(&mMutex);
    return mMemories.keys();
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
    if (Memory* memory = GetMemory(GetSlotMemory(playCh)))
        memory->OnFaderMove(level);
    if (level != 0)
        return;
    // Down at 0 the fader belongs to its device's page again.
    mHeldPage[playCh] = GetSlotDevicePage(playCh);
    const WORD now = SlotToMemory(playCh);
    if (Memory* memory = GetMemory(now))
        memory->OnFaderMove(0);
    if (PlaybackLink* merger = Merger())
        merger->ReleaseMemory(now);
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
        gHwApi.SetPlayLedsBlink(QByteArray());
        gHwApi.SetLed(eLedRecord, false);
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
    if (mPageHeld[0] || mPageHeld[1] || mPageHeld[2] || mRecordMode || mPickMode)
        return;
    QMutexLocker lock(&mMutex);
    if (Memory* memory = mMemories.value(GetSlotMemory(playBtn)))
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
    if (mRecordMode)
        return;
    if (!mPickMode) {
        QMutexLocker lock(&mMutex);
        if (Memory* memory = mMemories.value(GetSlotMemory(playBtn)))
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
    const QList<Memory*> memories = mMemories.values();
    locks.List();
    for (Memory* memory : memories)
        memory->RtTick();
}

void MemoryStore::DeleteMemories()
{
    EngineLocks locks;
    locks.Store();
    qDeleteAll(mMemories);
    mMemories.clear();
}

void MemoryStore::Clear()
{
    ClearPlaySelection();
    Scene::SetFlashLevel(65535);
    GetLiveScene()->Clear(false);
    DeleteMemories();
}

void MemoryStore::Save(QSettings& show)
{
    GetLiveScene()->Save(show, cLiveSceneGroup);
    QMutexLocker lock(&mMutex);
    for (const Memory* memory : qAsConst(mMemories))
        memory->Save(show);
}

void MemoryStore::Load(QSettings& show)
{
    GetLiveScene()->Load(show, cLiveSceneGroup);
    const QStringList groups = show.childGroups();
    {
        QMutexLocker lock(&mMutex);
        for (const QString& group : groups) {
            if (!group.startsWith(cMemoryPrefix) || group.contains(QLatin1Char('-')))
                continue;
            // A rest that is not a number reads as 0.
            const uint number = group.mid(cMemoryPrefix.size()).toUInt();
            if (number >= cFirstLiveNumber)
                continue;
            Memory* memory = new Memory(WORD(number));
            memory->Load(show);
            AddMemory(memory);
        }
    }

    const QString pageKeys[3] = {QStringLiteral("CurrentPage"), QStringLiteral("Wing1Page"),
                                 QStringLiteral("Wing2Page")};
    for (int device = 0; device < 3; ++device) {
        const uint page = show.value(pageKeys[device], 0).toUInt();
        mPage[device] = BYTE(page < uint(cNumPages) ? page : 0);
    }
    // A fader that is up as the show loads holds the page after its
    // device's page; one at 0 holds the device's page.
    for (int slot = 0; slot < cNumSlots; ++slot) {
        const BYTE page = mPage[slot / cSlotsPerDevice];
        const bool up = gHwApi.GetFaderPos(cFirstPlayFader + slot) > 0;
        mHeldPage[slot] = up ? BYTE((page + 1) % cNumPages) : page;
    }
}
