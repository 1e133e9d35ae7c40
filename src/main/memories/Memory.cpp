#include "Memory.h"

#include "EngineLocks.h"
#include "HwApi.h"
#include "MemoryStore.h"
#include "PlaybackLink.h"
#include "Scene.h"
#include "UndoCueCommands.h"
#include "UndoMemorySettings.h"
#include "UndoStack.h"

#include <QMutexLocker>
#include <QRandomGenerator>

#include <cmath>

namespace
{
const DWORD cTickMs = 40;
const WORD cFull = 65535;
const QString cWing1Style = QStringLiteral("color:rgb(%1,%2,%3)").arg(0).arg(153).arg(0);
const QString cWing2Style = QStringLiteral("color:rgb(%1,%2,%3)").arg(5).arg(119).arg(250);

QString GroupName(WORD number)
{
    return QStringLiteral("Memory%1").arg(number);
}

// Marks a memory busy when it goes out of scope, after whatever the function
// that holds it changed, on every way out.
class NeedTickOnExit
{
public:
    explicit NeedTickOnExit(WORD number)
        : mNumber(number)
    {
    }
    ~NeedTickOnExit() { MemoryStore::MarkBusy(mNumber); }
    NeedTickOnExit(const NeedTickOnExit&) = delete;
    NeedTickOnExit& operator=(const NeedTickOnExit&) = delete;

private:
    const WORD mNumber;
};
} // namespace

Memory::Memory(WORD number)
    : mNumber(number)
{
    if (number == cLiveMemory) {
        mName = QStringLiteral("LiveMemory");
        Scene* live = new Scene(Scene::cLiveScene);
        // The live scene holds every channel from the start, so that the
        // pages and the patch find a control on each before a show loads.
        live->InitChannels();
        mCues.append(live);
        mRunning.append(0);
    }
    Scene::MarkCuesAwake(mNumber);
}

Memory::Memory(WORD number, const Memory& source)
    : mNumber(number)
{
    for (int category = eFilterIntensity; category <= eFilterAttributes; ++category)
        mFilter[category] = bool(source.mFilter[category]);
    mIsChase = bool(source.mIsChase);
    mChaseBpm = WORD(source.mChaseBpm);
    mXfade = BYTE(source.mXfade);
    mChaseTicks = DWORD(source.mChaseTicks);
    mLiveSpeed = float(source.mLiveSpeed);
    mSpeedAdjust = float(source.mSpeedAdjust);
    mXfadeAdjust = int(source.mXfadeAdjust);
    mXfadePreview = int(source.mXfadePreview);
    mDirection = int(source.mDirection);
    QMutexLocker lock(&ListMutex());
    for (Scene* cue : source.mCues)
        AppendCue(new Scene(cue, number, this, false));
}

Memory::~Memory()
{
    if (mRetired || mName == QLatin1String("LiveMemory")) {
        qDeleteAll(mCues);
        return;
    }
    QMutexLocker lock(&ListMutex());
    qDeleteAll(mCues);
    mCues.clear();
}

QRecursiveMutex& Memory::ListMutex()
{
    static QRecursiveMutex sListMutex;
    return sListMutex;
}

QString Memory::DisplayName(bool rich) const
{
    if (!mName.isEmpty())
        return mName;
    const QString plain = Label(mNumber);
    if (!rich || mNumber <= 99)
        return plain;
    const QString& style = mNumber > 199 ? cWing2Style : cWing1Style;
    return QStringLiteral("<font style='") + style + QStringLiteral(";'>WING</font>-") + plain;
}

QString Memory::Label(WORD number)
{
    return QStringLiteral("P%1-M%2").arg((number / 10) % 10 + 1).arg(SlotIndex(number) + 1);
}

BYTE Memory::SlotIndex(WORD number)
{
    return BYTE(number % 10 + (number / 100) * 10);
}

// --- Cues -----------------------------------------------------------------------

int Memory::CueCount() const
{
    if (mRetired)
        return mCues.size();
    QMutexLocker lock(&ListMutex());
    return mCues.size();
}

Scene* Memory::GetScene(int index) const
{
    QMutexLocker lock(&ListMutex());
    return index >= 0 && index < mCues.size() ? mCues.at(index) : nullptr;
}

WORD Memory::GetCurrentCue()
{
    QMutexLocker lock(&mMutex);
    if (mRunning.isEmpty()) {
        mRunning.append(0);
        NeedTick();
    }
    return mRunning.last();
}

Scene* Memory::GetCurrentScene()
{
    return GetScene(GetCurrentCue());
}

QList<WORD> Memory::RunningCues() const
{
    QMutexLocker lock(&mMutex);
    return mRunning;
}

void Memory::AppendCue(Scene* cue)
{
    QMutexLocker lock(&ListMutex());
    cue->setParent(nullptr);
    cue->SetCueIndex(WORD(mCues.size()));
    mCues.append(cue);
    connect(cue, &Scene::Stopped, this, &Memory::OnSceneStop, Qt::UniqueConnection);
    // Its first tick sees whatever it holds.
    Scene::MarkCuesAwake(mNumber);
}

int Memory::IndexOfCue(const Scene* cue) const
{
    QMutexLocker lock(&ListMutex());
    for (int i = 0; i < mCues.size(); ++i) {
        if (mCues.at(i) == cue)
            return i;
    }
    return -1;
}

void Memory::InsertCue(int index, Scene* cue)
{
    QMutexLocker lock(&ListMutex());
    cue->setParent(nullptr);
    mCues.insert(qBound(0, index, mCues.size()), cue);
    Renumber();
}

Scene* Memory::TakeCueAt(int index)
{
    QMutexLocker lock(&ListMutex());
    if (index < 0 || index >= mCues.size())
        return nullptr;
    Scene* cue = mCues.takeAt(index);
    Renumber();
    return cue;
}

void Memory::Renumber()
{
    QMutexLocker lock(&ListMutex());
    for (int i = 0; i < mCues.size(); ++i)
        mCues.at(i)->SetCueIndex(WORD(i));
    // The list changed: the next tick walks it once.
    Scene::MarkCuesAwake(mNumber);
}

void Memory::ShiftRunning(int above, int delta)
{
    const NeedTickOnExit mark(mNumber);
    QMutexLocker lock(&mMutex);
    for (WORD& entry : mRunning) {
        if (int(entry) > above)
            entry = WORD(int(entry) + delta);
    }
}

void Memory::MoveRunning(int from, int to)
{
    const NeedTickOnExit mark(mNumber);
    QMutexLocker lock(&mMutex);
    for (WORD& entry : mRunning) {
        const int index = entry;
        if (index == from)
            entry = WORD(to);
        else if (from < to && index > from && index <= to)
            entry = WORD(index - 1);
        else if (from > to && index >= to && index < from)
            entry = WORD(index + 1);
    }
}

void Memory::PrependRunning(WORD cue)
{
    const NeedTickOnExit mark(mNumber);
    QMutexLocker lock(&mMutex);
    mRunning.prepend(cue);
}

void Memory::RemoveRunning(WORD cue)
{
    const NeedTickOnExit mark(mNumber);
    QMutexLocker lock(&mMutex);
    mRunning.removeAll(cue);
}

void Memory::AppendRunning(WORD cue)
{
    const NeedTickOnExit mark(mNumber);
    QMutexLocker lock(&mMutex);
    mRunning.append(cue);
}

// --- Settings -------------------------------------------------------------------

void Memory::SetChase(bool chase)
{
    mIsChase = chase;
    NeedTick();
}

void Memory::SetChaseBpm(WORD bpm, bool push)
{
    const NeedTickOnExit mark(mNumber);
    QMutexLocker lock(&ListMutex());
    if (push)
        gUndoStack.push(new UndoChaseSpeed(this, bpm));
    else
        mChaseBpm = qBound<WORD>(1, bpm, cMaxBpm);
}

void Memory::SetXfade(BYTE percent, bool push)
{
    if (percent > cMaxXfade)
        return;
    QMutexLocker lock(&ListMutex());
    if (push)
        gUndoStack.push(new UndoChaseXfade(this, percent));
    else
        mXfade = percent;
}

// --- Edits -----------------------------------------------------------------------
// The cue-list commands change the list under the cue-list lock themselves,
// so that the engine tick never walks a list half changed, whoever runs them
// (a push here, or undo and redo from the UNDO key or the history page).

void Memory::Rename(const QString& name)
{
    if (name == mName)
        return;
    gUndoStack.push(new UndoMemoryRename(this, name));
}

void Memory::AddScene(bool push)
{
    if (!push) {
        UndoAddScene command(this);
        command.redo();
        return;
    }
    GetCurrentScene();
    gUndoStack.push(new UndoAddScene(this));
}

void Memory::CloneScene(int cue)
{
    gUndoStack.push(new UndoCloneScene(this, cue));
}

void Memory::DeleteScene(int cue)
{
    // The command looks its memory up in the store: the store's lock comes
    // before the cue lists' (EngineLocks.h).
    EngineLocks locks;
    locks.Store().List();
    if (mCues.size() < 2 || cue < 0 || cue >= mCues.size())
        return;
    // The command takes the cue out of the running list itself, under the
    // locks held here, once it has noted how the cue ran: its undo gives
    // that back.
    gUndoStack.push(new UndoDeleteScene(mNumber, WORD(cue)));
}

void Memory::ReplaceScene()
{
    // The recording looks every memory up in the store: its lock first.
    EngineLocks locks;
    locks.Store().List();
    gUndoStack.push(new UndoReplaceScene(mNumber));
}

void Memory::MoveScene(int from, int to)
{
    QMutexLocker listLock(&ListMutex());
    if (from < 0 || from >= mCues.size() || to < 0 || to >= mCues.size() || from == to)
        return;
    gUndoStack.push(new UndoMoveScene(this, WORD(from), WORD(to)));
}

void Memory::SetIsChase(bool chase)
{
    QMutexLocker listLock(&ListMutex());
    gUndoStack.push(new UndoListToChase(this, chase));
}

void Memory::SetFilter(int category, bool on)
{
    gUndoStack.push(new UndoSetFilter(this, category, on));
}

void Memory::SetDirection(int direction)
{
    gUndoStack.push(new UndoChaseDirection(this, direction));
}

void Memory::StoreDirection(int direction)
{
    mDirection = direction == eBackward || direction == eRandom ? direction : eForward;
}

bool Memory::GetFilter(int category) const
{
    return category >= eFilterIntensity && category <= eFilterAttributes && mFilter[category];
}

void Memory::StoreFilter(int category, bool on)
{
    if (category >= eFilterIntensity && category <= eFilterAttributes)
        mFilter[category] = on;
}

// --- Chase timing and live speed ----------------------------------------------

DWORD Memory::StepTimeMs() const
{
    const float liveSpeed = mLiveSpeed;
    const float adjust = mSpeedAdjust;
    const float speed = liveSpeed + adjust;
    if (speed < 1.0f)
        return 0;
    DWORD t = DWORD(60000.0 / double(mChaseBpm));
    if (liveSpeed != 100.0f || adjust != 0.0f)
        t = DWORD(float(t) * 100.0f / speed);
    return t;
}

WORD Memory::XfadePercent() const
{
    const WORD percent = WORD(int(mXfade) + mXfadeAdjust + mXfadePreview);
    return qMin<WORD>(percent, cMaxXfade);
}

DWORD Memory::FadeTimeMs() const
{
    if (!mIsChase)
        return 0;
    return DWORD(double(XfadePercent()) * double(StepTimeMs()) / 100.0);
}

bool Memory::IsSpeedModified() const
{
    if (!mIsChase)
        return false;
    return std::fabs(mLiveSpeed - 100.0f) >= 0.1f || mXfadeAdjust != 0;
}

bool Memory::AdjustSpeed(bool commit, float delta)
{
    if (!mIsChase)
        return false;
    const NeedTickOnExit mark(mNumber);
    if (commit) {
        const float speed = qBound(0.0f, mLiveSpeed + delta, cMaxSpeed);
        mLiveSpeed = speed;
        mSpeedAdjust = 0.0f;
        // At either end a further step that way changes nothing: the live
        // speed page blocks its strip on this answer.
        return speed > 0.1f && speed < cMaxSpeed - 0.1f;
    }
    const float liveSpeed = mLiveSpeed;
    const float adjust = qBound(-liveSpeed, delta, cMaxSpeed - liveSpeed);
    mSpeedAdjust = adjust;
    return std::fabs(adjust - delta) < 0.1f;
}

void Memory::ResetSpeed()
{
    mLiveSpeed = 100.0f;
    mSpeedAdjust = 0.0f;
    NeedTick();
}

bool Memory::AdjustXfade(int delta, bool commit)
{
    if (!mIsChase)
        return false;
    const int xfade = mXfade;
    if (commit) {
        mXfadeAdjust = qBound(-xfade, delta + mXfadeAdjust, int(cMaxXfade) - xfade);
        mXfadePreview = 0;
    } else {
        const int base = BYTE(xfade + mXfadeAdjust);
        mXfadePreview = qBound(-base, delta, int(cMaxXfade) - base);
    }
    const int total = xfade + mXfadeAdjust + mXfadePreview;
    return total != 0 && total != int(cMaxXfade);
}

void Memory::ResetXfade()
{
    mXfadeAdjust = 0;
    mXfadePreview = 0;
}

// --- Playback -------------------------------------------------------------------

void Memory::SetLevel(WORD level, bool immediate)
{
    mHeldLevel = -1;
    ApplyLevel(level, immediate);
}

void Memory::ApplyLevel(WORD level, bool immediate)
{
    // Every level change and level fade comes here, after its counters.
    const NeedTickOnExit mark(mNumber);
    const WORD old = mLevel;
    mLevel = level;
    QMutexLocker listLock(&ListMutex());
    {
        QMutexLocker memoryLock(&mMutex);
        if (mRunning.isEmpty())
            mRunning.append(0);
        // A cue that stops on the way may leave the list: its size is read
        // again before every entry.
        for (int i = 0; i < mRunning.size(); ++i) {
            Scene* scene = GetScene(mRunning.at(i));
            if (!scene)
                continue;
            if (mNumber == cLiveMemory || (!mIsChase && immediate)) {
                scene->StartFade(level, 0);
            } else if (mIsChase) {
                const int diff = std::abs(int(scene->GetMasterLevel()) - int(level));
                scene->StartFade(level, DWORD(double(diff) / double(cFull) * double(FadeTimeMs())));
            } else {
                scene->FadeTo(level);
            }
        }
    }
    if (old == 0 && level != 0) {
        TakeControl(false);
        if (mCues.size() > 1 && !mIsChase) {
            const Scene* current = GetCurrentScene();
            if (current && current->LinkTime() != 0)
                StartLinkTimer(current->LinkTime());
        }
    }
}

void Memory::StartLinkTimer(DWORD ms)
{
    // The GO comes between two ticks, so the link's own GO lands within one
    // tick of its time, never a tick late.
    mLinkTicks.store(int((ms + cTickMs - 1) / cTickMs));
    NeedTick();
}

void Memory::OnFaderMove(WORD level)
{
    const int reference = mPickUp;
    if (reference >= 0) {
        const int current = mLevel;
        if (reference > current && level > current)
            return;
        if (reference < current && level < current)
            return;
        mFadeSteps = 0;
        mPickUp = current;
    }
    SetLevel(level, false);
}

void Memory::FadeLevelTo(WORD level, DWORD ms)
{
    const WORD current = mLevel;
    if (current == level)
        return;
    if (ms <= cTickMs) {
        mPickUp = -1;
        mFadeSteps = 0;
        SetLevel(level, true);
        return;
    }
    mPickUp = current != 0 ? int(current) : -1;
    const int diff = int(level) - int(current);
    const DWORD steps = DWORD(float(ms) * 0.8f / float(cTickMs));
    if (steps <= 1) {
        mPickUp = -1;
        mFadeStep = 0;
        mFadeSteps = 0;
        SetLevel(level, true);
        return;
    }
    const int step = int(float(diff) / float(steps));
    mFadeStep = step;
    mFadeSteps = steps;
    // The remainder now, then steps ticks of step each end on the target.
    SetLevel(WORD(int(current) + diff - int(steps) * step), true);
}

void Memory::RtTick()
{
    TickOnce();
    if (StaysBusy())
        NeedTick();
}

bool Memory::StaysBusy() const
{
    // A chase at 0 is held at cue 0 by the tick that saw it there; a raised
    // one steps (or waits for the playback master) on every tick; a link
    // time counts down on every tick.
    return mFadeSteps > 0 || mPickUp >= 0 || mLinkTicks > 0 || (mIsChase && mLevel != 0);
}

void Memory::NeedTick() const
{
    MemoryStore::MarkBusy(mNumber);
}

void Memory::TickOnce()
{
    if (mFadeSteps > 0) {
        --mFadeSteps;
        SetLevel(WORD(qBound(0, int(mLevel) + mFadeStep, int(cFull))), true);
    } else {
        mPickUp = -1;
    }
    CountLinkTime();

    // Only while a cue woke or was still busy: the cues of a resting memory
    // are not walked at all.
    if (Scene::TakeCuesAwake(mNumber) || Scene::TicksEverything()) {
        QMutexLocker listLock(&ListMutex());
        bool busy = false;
        for (Scene* cue : qAsConst(mCues)) {
            cue->RtTick();
            busy = busy || !cue->IsIdle();
        }
        if (busy)
            Scene::MarkCuesAwake(mNumber);
    }
    if (!mIsChase)
        return;

    const WORD level = mLevel;
    if (level != 0 && gMemoryStore.PlayMasterLevel() != 0) {
        mActive = true;
    } else {
        mActive = false;
        mChaseTicks = 0;
        HoldChase(level);
    }

    const DWORD stepMs = StepTimeMs();
    if (stepMs == 0 || mPaused) {
        mChaseTicks = 0;
        return;
    }
    mChaseTicks = mChaseTicks + 1;
    if (mChaseTicks >= stepMs / cTickMs + 1) {
        ChaseStep();
        mChaseTicks = 0;
    }
}

void Memory::CountLinkTime()
{
    // Under the list lock, as every GO that sets or stops the count: a GO
    // of the operator meanwhile either comes first (and sets the count
    // afresh) or after this one.
    QMutexLocker listLock(&ListMutex());
    const int left = mLinkTicks.load();
    if (left <= 0)
        return;
    mLinkTicks.store(left - 1);
    // The cue list's next cue, as the operator's GO would take it.
    if (left == 1)
        Go();
}

void Memory::HoldChase(WORD level)
{
    // Once held at cue 0 with this level the memory stays so until it moves
    // again: holding it anew every tick would change nothing but report the
    // same stop and the same scene change 25 times a second.
    if (mHeldLevel == int(level) && RunningCues() == QList<WORD>{0})
        return;
    ApplyLevel(0, true);
    {
        QMutexLocker memoryLock(&mMutex);
        mRunning.clear();
    }
    ApplyLevel(level, true);
    mHeldLevel = level;
}

int Memory::NextChaseCue(int current) const
{
    const int count = mCues.size();
    switch (mDirection) {
    case eForward:
        return current + 1 < count ? current + 1 : 0;
    case eBackward:
        return current > 0 ? current - 1 : count - 1;
    case eRandom: {
        int next = current;
        while (next == current)
            next = int(QRandomGenerator::global()->bounded(count));
        return next;
    }
    default:
        return current;
    }
}

void Memory::Go()
{
    const NeedTickOnExit mark(mNumber);
    mHeldLevel = -1;
    QMutexLocker listLock(&ListMutex());
    const int count = mCues.size();
    if (count == 0)
        return;
    const WORD level = mLevel;
    if (count == 1) {
        if (level != 0)
            mCues.first()->FadeTo(level);
        QMutexLocker memoryLock(&mMutex);
        mRunning = {0};
        return;
    }

    const WORD current = GetCurrentCue();
    Scene* old = GetScene(current);
    const bool chase = mIsChase;
    int next = 0;
    if (chase) {
        RemoveRunning(current);
        next = NextChaseCue(current);
    } else {
        mLinkTicks.store(0);
        next = current + 1 < count ? current + 1 : 0;
    }

    Scene* fresh = mCues.at(next);
    if (level != 0) {
        if (chase) {
            fresh->StartFade(level, FadeTimeMs());
        } else {
            fresh->FadeTo(level);
            if (fresh->LinkTime() != 0)
                StartLinkTimer(fresh->LinkTime());
        }
    }
    AppendRunning(WORD(next));

    if (chase) {
        old->StartFade(0, FadeTimeMs());
        fresh->RtTick();
        if (PlaybackLink* merger = PlaybackLink::Installed())
            merger->OnMemoryCueChange(old, fresh);
    } else {
        old->FadeTo(0);
        if (level != 0)
            TakeControl(true);
    }
}

void Memory::ChaseStep()
{
    // A chase held at 0 asks for a step on every tick when its steps are
    // shorter than a tick: nothing changes then, and it stays at rest.
    if (!mActive)
        return;
    const NeedTickOnExit mark(mNumber);
    {
        QMutexLocker memoryLock(&mMutex);
        if (mRunning.size() > 1)
            mRunning.removeAll(mRunning.first());
    }
    Go();
}

void Memory::SetPaused(bool paused)
{
    if (!mIsChase)
        return;
    const NeedTickOnExit mark(mNumber);
    mPaused = paused;
    if (!paused) {
        ChaseStep();
        mChaseTicks = 0;
    }
}

void Memory::Back()
{
    const NeedTickOnExit mark(mNumber);
    mHeldLevel = -1;
    QMutexLocker listLock(&ListMutex());
    const int count = mCues.size();
    if (count < 2)
        return;
    const WORD current = GetCurrentCue();
    const WORD previous = current == 0 ? WORD(count - 1) : WORD(current - 1);
    const WORD level = mLevel;
    if (level != 0)
        mCues.at(previous)->FadeTo(level);
    AppendRunning(previous);
    if (Scene* scene = GetScene(current))
        scene->FadeTo(0);
    if (level != 0)
        TakeControl(false);
}

void Memory::GoToCue(WORD cue)
{
    const NeedTickOnExit mark(mNumber);
    mHeldLevel = -1;
    QMutexLocker listLock(&ListMutex());
    if (cue >= mCues.size())
        return;
    QMutexLocker memoryLock(&mMutex);
    if (mRunning.contains(cue))
        return;
    const WORD level = mLevel;
    if (level != 0)
        mCues.at(cue)->FadeTo(level);
    const QList<WORD> running = mRunning;
    for (WORD index : running) {
        if (Scene* scene = GetScene(index))
            scene->FadeTo(0);
    }
    mRunning = {cue};
    if (level != 0)
        TakeControl(false);
}

void Memory::PlayButton(bool down)
{
    if (CueCount() == 1) {
        const WORD first = RunningCues().value(0, 0);
        if (Scene* scene = GetScene(first))
            scene->Flash(down);
        if (PlaybackLink* merger = PlaybackLink::Installed())
            merger->SetFlash(mNumber, down);
        return;
    }
    if (!down)
        return;
    if (gHwApi.mNavHeld)
        Back();
    else
        Go();
    emit SceneChange();
}

void Memory::TakeControl(bool force)
{
    if (PlaybackLink* merger = PlaybackLink::Installed())
        merger->TakeMemory(this, force);
    mActive = true;
    NeedTick();
}

void Memory::ReleaseControl()
{
    if (!mIsChase) {
        mActive = false;
        if (PlaybackLink* merger = PlaybackLink::Installed())
            merger->ReleaseMemory(mNumber);
    }
    mPaused = false;
    NeedTick();
}

void Memory::OnSceneStop()
{
    const NeedTickOnExit mark(mNumber);
    if (IsPaused())
        return;
    QMutexLocker listLock(&ListMutex());
    QMutexLocker memoryLock(&mMutex);
    if (mRunning.size() == 1) {
        ReleaseControl();
        return;
    }
    // Compared by address only: a stop report queued from the engine tick
    // may arrive after an undo command has deleted the cue that sent it.
    const int index = mCues.indexOf(static_cast<Scene*>(sender()));
    if (index >= 0)
        mRunning.removeAll(WORD(index));
}

// --- Show file ------------------------------------------------------------------

void Memory::Save(ShowWriter& show) const
{
    QMutexLocker listLock(&ListMutex());
    show.beginGroup(GroupName(mNumber));
    show.setValue(QStringLiteral("Name"), mName);
    show.setValue(QStringLiteral("FilterI"), bool(mFilter[eFilterIntensity]));
    show.setValue(QStringLiteral("FilterC"), bool(mFilter[eFilterColour]));
    show.setValue(QStringLiteral("FilterB"), bool(mFilter[eFilterAttributes]));
    show.setValue(QStringLiteral("FilterF"), bool(mFilter[eFilterPosition]));
    show.setValue(QStringLiteral("IsChase"), bool(mIsChase));
    show.setValue(QStringLiteral("ChaseBpm"), int(mChaseBpm));
    show.setValue(QStringLiteral("Xfade"), int(mXfade));
    show.setValue(QStringLiteral("Direction"), int(mDirection));
    show.setValue(QStringLiteral("NumScenes"), mCues.size());
    show.endGroup();
    for (int i = 0; i < mCues.size(); ++i)
        mCues.at(i)->Save(show, QStringLiteral("%1-Cue%2").arg(GroupName(mNumber)).arg(i));
}

void Memory::Load(QSettings& show)
{
    const T_LoadPlan plan = LoadSettings(show);
    for (int i = 0; i < plan.cues; ++i)
        LoadCue(show, i);
    EndLoad(plan);
}

Memory::T_LoadPlan Memory::LoadSettings(QSettings& show)
{
    show.beginGroup(GroupName(mNumber));
    mName = show.value(QStringLiteral("Name")).toString();
    mFilter[eFilterIntensity] = show.value(QStringLiteral("FilterI"), false).toBool();
    mFilter[eFilterColour] = show.value(QStringLiteral("FilterC"), false).toBool();
    mFilter[eFilterAttributes] = show.value(QStringLiteral("FilterB"), false).toBool();
    mFilter[eFilterPosition] = show.value(QStringLiteral("FilterF"), false).toBool();
    T_LoadPlan plan;
    plan.chase = show.value(QStringLiteral("IsChase"), false).toBool();
    // Out-of-range numbers from a damaged or foreign file are held to what
    // the console itself can set.
    mChaseBpm = WORD(qBound<qint64>(1, show.value(QStringLiteral("ChaseBpm"), 60).toLongLong(), cMaxBpm));
    mXfade = BYTE(qBound<qint64>(0, show.value(QStringLiteral("Xfade"), 100).toLongLong(), cMaxXfade));
    StoreDirection(show.value(QStringLiteral("Direction"), 0).toInt());
    plan.cues = int(qBound<qint64>(0, show.value(QStringLiteral("NumScenes"), 1).toLongLong(), qint64(cMaxCues)));
    show.endGroup();
    return plan;
}

void Memory::LoadCue(QSettings& show, int index)
{
    // Each cue built without the cue lists' lock, which every tick takes:
    // a show load builds its memories while the engine runs. The lock is
    // taken for the appending alone.
    Scene* cue = new Scene(mNumber);
    // Its index first, so that the load reports the right cue.
    cue->SetCueIndex(WORD(index));
    cue->Load(show, QStringLiteral("%1-Cue%2").arg(GroupName(mNumber)).arg(index));
    AppendCue(cue);
}

void Memory::EndLoad(const T_LoadPlan& plan)
{
    AppendRunning(0);
    SetChase(plan.chase && plan.cues >= 2);
}

Memory* GetLiveMemory()
{
    static Memory sLiveMemory(Memory::cLiveMemory);
    return &sLiveMemory;
}
