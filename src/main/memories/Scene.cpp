/*
 * Holds one cue's channel controls and effects and works out what it puts on stage. Edits arrive
 * directly or through undo commands, and Wake marks the scene; RtTick then steps the master's
 * fade, the controls and the shapes, and stores the intensities that the getters mix over the
 * value below. What a fade has to tell is gathered in a T_FadeReport under the lock and sent by
 * Report after its release. Locks are taken in the order scene, patch, output; mMutex is
 * recursive, so a method holding it may call another that locks it again.
 */
#include "Scene.h"

#include "Animation.h"
#include "ChannelEditUndo.h"
#include "FanWalk.h"
#include "FixtureCtrl.h"
#include "HwApi.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "OutputMutex.h"
#include "PatchStore.h"
#include "PendingPatch.h"
#include "SceneChangeRelay.h"
#include "Selection.h"
#include "Shape.h"
#include "UndoChannelChange.h"
#include "UndoDefaultFadeTime.h"
#include "UndoEffect.h"
#include "UndoFlashLevel.h"
#include "UndoHome.h"
#include "UndoSceneProperty.h"
#include "UndoStack.h"

#include <QMutexLocker>

#include <cmath>

std::atomic<WORD> Scene::sFlashLevel{65535};
std::atomic<DWORD> Scene::sDefaultFadeTime{2000};
std::atomic<bool> Scene::sTickEverything{false};
std::atomic<bool> Scene::sCuesAwake[Scene::cOutputScene + 1];

namespace
{
const DWORD cTickMs = 40;
// Faders whose position a scene reads (HwApi fader ids).
const int cPlayMasterFader = 0;
const int cLiveMasterFader = 1;

DWORD ReadTime(const QSettings& show, const QString& key, DWORD limit)
{
    // Read as int, as the file was written; a negative or oversized time
    // from a damaged or foreign file is held to the range the scene keeps.
    const qint64 value = show.value(key, 0).toLongLong();
    return DWORD(qBound<qint64>(0, value, limit));
}

// A scene's value at a master of 0..65535 over the value below, times 65535:
// the colour and attribute mixes divide it back, each rounding its own way.
quint64 MixedSum(quint16 below, quint16 own, WORD master)
{
    // The two weights add up to cFull, so the sum is at most 65535 * 65535, about 4.29 billion.
    // That just fits 32 bits, but MixColour doubles it, which needs the 64-bit type.
    return quint64(below) * (Scene::cFull - master) + quint64(own) * master;
}
} // namespace

Scene::Scene(WORD memNum, QObject* parent)
    : QObject(parent)
    , mMemNum(memNum)
{
    for (int ch = 0; ch < cNumChannels; ++ch) {
        mUsed[ch] = false;
        mFixtures[ch] = nullptr;
        mIntensity[ch] = 0;
    }
}

Scene::~Scene()
{
    QMutexLocker lock(&mMutex);
    RemoveEffects();
    for (FixtureCtrl*& fixture : mFixtures) {
        delete fixture;
        fixture = nullptr;
    }
}

QString Scene::DefaultName(bool loading) const
{
    if (mMemNum == cLiveScene)
        return QStringLiteral("Live");
    if (mMemNum == cOutputScene)
        return QStringLiteral("FinalScene");
    return loading ? QStringLiteral("Cue 1") : QStringLiteral("Cue ??");
}

// Gives each channel a fresh control and marks it used; controls the scene had before are deleted
// by ReplaceFixture. A name already set is kept.
void Scene::InitChannels()
{
    if (mName.isEmpty())
        mName = DefaultName(false);
    for (int ch = 0; ch < cNumChannels; ++ch)
        ReplaceFixture(BYTE(ch), NewFixture(BYTE(ch)));
}

FixtureCtrl* Scene::NewFixture(BYTE ch)
{
    FixtureCtrl* fixture = new FixtureCtrl(ch, this);
    fixture->Init();
    return fixture;
}

// Takes over fresh and deletes the control it replaces, so pointers from GetFixture to the old one
// are dead afterwards. Build and load the new control before the call: from here on the tick and
// the merge can see it.
void Scene::ReplaceFixture(BYTE ch, FixtureCtrl* fresh)
{
    // The tick reads the controls under the scene's lock, the merge under
    // the output lock: each sees the old control or the fresh one, never a
    // channel in between.
    QMutexLocker lock(&mMutex);
    QMutexLocker outputLock(&gOutputMutex);
    mUsed[ch] = true;
    delete mFixtures[ch];
    mFixtures[ch] = fresh;
    Wake();
}

// A time above cMaxFadeMs is dropped and the old one stays, whereas Load cuts such a time to the
// limit. With undo set, the change is left to the command and mFadeIn is not written here.
void Scene::SetFadeIn(DWORD ms, bool undo)
{
    if (ms > cMaxFadeMs)
        return;
    if (undo)
        gUndoStack.push(new UndoSetFadeIn(this, ms));
    else
        mFadeIn = ms;
}

void Scene::SetFadeOut(DWORD ms, bool undo)
{
    if (ms > cMaxFadeMs)
        return;
    if (undo)
        gUndoStack.push(new UndoSetFadeOut(this, ms));
    else
        mFadeOut = ms;
}

void Scene::SetLinkTime(DWORD ms, bool undo)
{
    if (ms > cMaxLinkMs)
        return;
    if (undo)
        gUndoStack.push(new UndoSetLinkTime(this, ms));
    else
        mLinkTime = ms;
}

void Scene::Rename(const QString& name, bool undo)
{
    if (undo)
        gUndoStack.push(new UndoSceneRename(this, name));
    else
        mName = name;
}

void Scene::SetSpeed(WORD percent)
{
    mSpeed = qMin(percent, cMaxSpeed);
}

void Scene::ResetSpeed()
{
    mSpeed = 100;
    mSpeedOffset = 0;
}

// With apply the new speed is stored; without it delta is only held as an offset that ScaleTime
// adds, and mSpeed stays. Both are held so that the speed keeps to 0..cMaxSpeed. The result tells
// whether there was room: at speed 100 a trial delta of -150 becomes -100 and answers false. An
// applied -100 answers false too, since it lands on the end of the range.
bool Scene::AdjustSpeed(int delta, bool apply)
{
    const int speed = mSpeed;
    if (apply) {
        const int wanted = qBound(0, speed + delta, int(cMaxSpeed));
        mSpeed = WORD(wanted);
        mSpeedOffset = 0;
        return wanted > 0 && wanted < int(cMaxSpeed);
    }
    const int offset = qBound(-speed, delta, int(cMaxSpeed) - speed);
    mSpeedOffset = offset;
    return offset == delta;
}

bool Scene::IsSpeedModified() const
{
    if (mSpeed != 100)
        return true;
    QMutexLocker lock(&mMutex);
    for (const Animation* animation : mAnimations) {
        if (animation->IsSpeedModified())
            return true;
    }
    for (const Shape* shape : mShapes) {
        if (shape->SpeedPercent() != 100)
            return true;
    }
    return false;
}

// --- Channels ---------------------------------------------------------------

bool Scene::IsChannelActive(BYTE ch) const
{
    // All three have to hold. SetUsed changes the flag and the control together, but a used
    // channel may have no patch, and then the tick, GetDmx and Save pass over it though IsUsed
    // still answers true.
    return ch < cNumChannels && mUsed[ch] && mFixtures[ch] && gPatchStore.IsPatched(ch);
}

bool Scene::HasColour(BYTE ch) const
{
    return IsChannelActive(ch) && mFixtures[ch]->mHasColour;
}

bool Scene::HasPosition(BYTE ch) const
{
    return IsChannelActive(ch) && mFixtures[ch]->mHasPosition;
}

bool Scene::HasAttributes(BYTE ch) const
{
    return IsChannelActive(ch) && mFixtures[ch]->mHasAttributes;
}

QList<T_Attribute> Scene::GetAttributeList(BYTE ch) const
{
    if (ch >= cNumChannels || !mFixtures[ch])
        return QList<T_Attribute>();
    QMutexLocker lock(&gOutputMutex);
    return mFixtures[ch]->GetAttributes();
}

QPointF Scene::GetPosition(BYTE ch) const
{
    if (!IsUsed(ch) || !mFixtures[ch])
        return QPointF(-1.0, -1.0);
    QMutexLocker lock(&gOutputMutex);
    return mFixtures[ch]->mPosition;
}

void Scene::SetIntensity(BYTE ch, WORD level, DWORD fadeMs)
{
    if (!IsChannelActive(ch))
        return;
    FixtureCtrl* fixture = mFixtures[ch];
    int before = 0;
    {
        // The engine thread steps the level's fade under the output lock.
        // Let go before telling: listeners may take locks ranked above it.
        QMutexLocker output(&gOutputMutex);
        before = fixture->GetOutputLevel();
    }
    // Sent before SetLevel and without mMutex held: a listener that asks this scene still finds
    // the old level. The third argument is the distance from the present output, for example 10000
    // - 40000 = -30000.
    emit IntensityChanged(ch, level, int(level) - before);
    QMutexLocker lock(&mMutex);
    fixture->SetLevel(level, fadeMs);
}

// Answers mLevel of the control itself. GetOutputLevel instead answers what UpdateIntensity last
// stored, so it can lag behind until the next tick.
WORD Scene::GetIntensity(BYTE ch) const
{
    return ch < cNumChannels && mFixtures[ch] ? mFixtures[ch]->mLevel : 0;
}

bool Scene::IsUsed(BYTE ch) const
{
    return ch < cNumChannels && mUsed[ch];
}

void Scene::SetUsed(BYTE ch, bool used)
{
    if (ch >= cNumChannels || mUsed[ch] == used)
        return;
    if (used) {
        ReplaceFixture(ch, mFixtures[ch] ? mFixtures[ch] : NewFixture(ch));
        return;
    }
    QMutexLocker lock(&mMutex);
    QMutexLocker outputLock(&gOutputMutex);
    mUsed[ch] = false;
    delete mFixtures[ch];
    mFixtures[ch] = nullptr;
    Wake();
}

FixtureCtrl* Scene::GetFixture(BYTE ch) const
{
    return ch < cNumChannels ? mFixtures[ch] : nullptr;
}

WORD Scene::GetOutputLevel(BYTE ch, bool withMaster) const
{
    if (!IsUsed(ch))
        return 0;
    const WORD intensity = mIntensity[ch];
    if (!withMaster)
        return intensity;
    return WORD(float(intensity) * (float(mMaster) / float(cFull)));
}

void Scene::UpdateIntensity(BYTE ch)
{
    if (ch >= cNumChannels)
        return;
    const FixtureCtrl* fixture = mFixtures[ch];
    // A flashed control answers the flash level itself.
    mIntensity[ch] = fixture ? fixture->GetOutputLevel() : 0;
}

// --- Master level -------------------------------------------------------------

void Scene::StartFade(WORD target, DWORD ms)
{
    T_FadeReport report;
    {
        QMutexLocker lock(&mMutex);
        mFading = false;
        // Only 80 % of the ticks in ms are used. Dividing first cuts to whole ticks: 2000 ms gives
        // 50 ticks and 40 steps; 159 ms gives 3 ticks and, from 2.4, 2 steps, which is too short
        // to fade, so the master jumps.
        const DWORD steps = DWORD(double(ms / cTickMs) * 0.8);
        if (steps > 2) {
            // The first step is taken now, so that steps - 1 ticks land
            // exactly on the target.
            mStepsLeft = steps - 1;
            // Cutting the step to a whole number loses a remainder, and the first step takes it
            // up: from 0 to 65535 in 40 steps the step is 1638, the master starts at 65535 - 39 *
            // 1638 = 1653, and 39 ticks reach the target. With a distance smaller than the step
            // count the step is 0 and the master is at the target at once.
            const int step = int(float(int(target) - int(mMaster)) / float(steps));
            mStep = step;
            mMaster = WORD(int(target) - int(steps - 1) * step);
            mFading = true;
            report.change = true;
            report.level = target;
            report.ms = ms;
        } else {
            mStepsLeft = 0;
            mStep = 0;
            // A jump to the level already held reports no change, but still passes on whether the
            // effects should run, which is why FadeTo calls here even then.
            if (target != mMaster) {
                report.change = true;
                report.level = target;
            }
            mMaster = target;
        }
        // Decided after the first step: a fade up from 0 has left 0 by now, so the effects start
        // with it and not at its end.
        report.stopEffects = mMaster == 0;
        report.startEffects = mMaster != 0;
        Wake();
    }
    Report(report);
}

void Scene::FadeTo(WORD target)
{
    const WORD master = mMaster;
    if (master == target) {
        StartFade(target, 0);
        return;
    }
    const bool rising = master < target;
    const DWORD time = rising ? mFadeIn : mFadeOut;
    const int diff = rising ? int(target) - int(master) : int(master) - int(target);
    // The set time is for the full travel, so a part of it takes its share: with 2000 ms, going
    // from 32768 to 65535 is 32767 of 65535 and gives 999 ms. The speed is applied first.
    const DWORD ms = DWORD(float(ScaleTime(time)) * float(diff) / float(cFull));
    StartFade(target, ms);
}

// A higher speed shortens the time: 2000 ms at 200 percent is 1000 ms. Speed 0 would divide by
// zero, so it is given the factor of 1 percent, which is 100.
DWORD Scene::ScaleTime(DWORD ms) const
{
    const int speed = int(mSpeed) + mSpeedOffset;
    if (speed == 0)
        return 100 * ms;
    const float scaled = float(ms) * 100.0f / float(speed);
    if (scaled <= 0.0f)
        return 0;
    return scaled >= float(cMaxFadeMs) ? cMaxFadeMs : DWORD(scaled);
}

template <typename OnAnimation, typename OnShape>
void Scene::WalkEffects(OnAnimation onAnimation, OnShape onShape)
{
    // The engine thread walks these too (a master reaching 0 stops them), so
    // the lock stays held for the whole walk: the GUI thread deletes an
    // effect only after taking it out of the lists under this lock. The walk
    // is over copies since starting or stopping one may change the lists.
    QMutexLocker lock(&mMutex);
    const QList<Animation*> animations = mAnimations;
    const QList<Shape*> shapes = mShapes;
    for (Animation* animation : animations)
        onAnimation(animation);
    for (Shape* shape : shapes)
        onShape(shape);
}

void Scene::Flash(bool down)
{
    // On release the master stands in for the flash level, so the effects of a cue that is up are
    // told to start and those of a cue at 0 are stopped.
    const WORD level = down ? GetFlashLevel() : WORD(mMaster);
    const bool flash = level != 0;
    mFlash = flash;
    Wake();
    WalkEffects(
        [flash](Animation* animation) {
            if (flash)
                animation->Start(true);
            else
                animation->Stop(Animation::cStopFadeMs);
        },
        [flash](Shape* shape) {
            if (flash)
                shape->Start(true);
            else
                shape->Stop(Shape::cStopFadeMs);
        });
}

void Scene::ResetChannels()
{
    for (int ch = 0; ch < cNumChannels; ++ch) {
        if (IsChannelActive(BYTE(ch)))
            mFixtures[ch]->FollowFader(0);
    }
    WalkEffects([](Animation* animation) { animation->Resume(); }, [](Shape* shape) { shape->Resume(); });
}

// Called whenever StartFade leaves the master above 0, so effects already running are passed over
// and not begun again.
void Scene::StartEffects()
{
    WalkEffects(
        [](Animation* animation) {
            if (!animation->IsRunning())
                animation->Start(true);
        },
        [](Shape* shape) {
            if (!shape->IsRunning())
                shape->Start(true);
        });
}

// Animations are stopped but shapes only suspended. WalkEffects has let go of its lock when
// Stopped is sent, but a lock of the caller would still be held, so Report calls this without one.
void Scene::StopAnimations()
{
    WalkEffects([](Animation* animation) { animation->Stop(Animation::cStopFadeMs); },
                [](Shape* shape) { shape->Suspend(); });
    emit Stopped();
}

void Scene::Report(const T_FadeReport& report)
{
    // After the scene's lock is released: a listener in this thread may take
    // the memory's locks, which come before the scene's.
    if (report.change)
        emit SceneChangeRelay::GetInstance()->SceneChange(mMemNum, mCueIndex, report.level, report.ms);
    if (report.stopEffects)
        StopAnimations();
    else if (report.startEffects)
        StartEffects();
}

bool Scene::TakeCuesAwake(WORD memNum)
{
    // Read and cleared in one step, so a mark set at the same moment is either taken now or left
    // for the next call. A number beyond the table answers true, as if awake.
    return memNum <= cOutputScene ? sCuesAwake[memNum].exchange(false) : true;
}

void Scene::MarkCuesAwake(WORD memNum)
{
    if (memNum <= cOutputScene)
        sCuesAwake[memNum] = true;
    // After the mark: the memory's tick, once walked, sees it.
    MemoryStore::MarkBusy(memNum);
}

void Scene::Wake()
{
    // The scene first, then its memory: a tick that takes the mark after
    // this sees the scene awake, and one that took it before leaves the
    // mark set for the next.
    mWake = true;
    MarkCuesAwake(mMemNum);
}

void Scene::WakeTick()
{
    Wake();
}

bool Scene::IsIdle() const
{
    return IsSettled() && !mWake;
}

bool Scene::IsSettled() const
{
    // Shapes count even when stopped, since mShapeCount is the length of the list. Animations do
    // not appear here because RtTick does not step them.
    return !mFading && !mFlash && !mControlsBusy && mShapeCount == 0;
}

void Scene::RtTick()
{
    // A scene in which nothing moves would only recompute what it holds.
    if (!sTickEverything && IsIdle())
        return;
    T_FadeReport report;
    {
        QMutexLocker sceneLock(&mMutex);
        // Taken before the controls are walked: a change that marks the scene during the walk
        // leaves the flag set for the next tick.
        const bool woken = mWake.exchange(false);
        if (mFading) {
            const int step = mStep;
            // Held at the top because a WORD would wrap: at 65000 with a step of 1638 the sum is
            // 66638, which would come out as 1102. A falling fade lands on its target by count and
            // does not pass below 0.
            const bool capped = step > 0 && int(mMaster) > int(cFull) - step;
            mMaster = capped ? cFull : WORD(int(mMaster) + step);
            --mStepsLeft;
            // The end is found by count, so a fade with a step of 0 ends too. StartFade reported
            // the target when the fade began; this is the second report, with the level reached.
            const bool ended = mStepsLeft == 0;
            if (ended) {
                mStep = 0;
                mFading = false;
                report.change = true;
                report.level = mMaster;
            }
            report.stopEffects = (!capped || ended) && mMaster == 0;
        }

        // The controls are walked only while one of them changed, fades or
        // flashes: a scene kept ticking by its shapes alone (which place
        // their positions themselves) or by its master's fade has nothing
        // new there, and a walk of every control is the tick's dearest part.
        const bool controlsMove = sTickEverything || woken || mControlsBusy || mFlash;
        bool busy = false;
        if (controlsMove) {
            QMutexLocker patchLock(&gPatchStore.mMutex);
            QMutexLocker outputLock(&gOutputMutex);
            for (int ch = 0; ch < cNumChannels; ++ch) {
                if (!IsChannelActive(BYTE(ch)))
                    continue;
                FixtureCtrl* fixture = mFixtures[ch];
                fixture->Tick();
                UpdateIntensity(BYTE(ch));
                // One control still fading or flashing is enough to ask for the next walk. When
                // the walk is skipped mControlsBusy was already false, so it need not be written.
                busy = busy || fixture->mLevelTicks != 0 || fixture->mColourTicks != 0 || fixture->mPosTicks != 0 ||
                       fixture->mFlash;
            }
            mControlsBusy = busy;
        }

        // The shapes move after the controls' own fades: what they set is
        // what the merger reads on this tick.
        if (!mShapes.isEmpty()) {
            QMutexLocker shapeLock(&Shape::Mutex());
            for (Shape* shape : qAsConst(mShapes)) {
                if (shape->IsRunning())
                    shape->TimerEvent();
            }
        }
    }
    Report(report);
}

// --- Outputs ------------------------------------------------------------------

WORD Scene::MasterWeight() const
{
    // During a fade the scene's own master counts, since it moves with the ticks; otherwise the
    // level of its memory does.
    if (mFading)
        return mMaster;
    const Memory* memory = gMemoryStore.GetMemory(mMemNum);
    // A cue whose memory is not playable (its wing is away) has its master.
    return memory ? memory->GetLevel() : WORD(mMaster);
}

double Scene::MasterFactor() const
{
    return double(MasterWeight()) / double(cFull);
}

// Blends by play master times scene master: own 40000 over 20000 at half master, with the play
// master full, gives about 20000 + 0.5 * 20000 = 30000. v already holds the scene master, so l
// needs only the play master. The live scene ignores both the play master and the level below.
WORD Scene::GetEffectiveLevel(BYTE ch, WORD below) const
{
    const float p = float(double(gHwApi.GetFaderPos(cPlayMasterFader)) / double(cFull));
    const WORD v = GetOutputLevel(ch, true);
    if (mMemNum == cLiveScene)
        return v;
    const WORD l = WORD(float(v) * p);
    const float f = p * (float(mMaster) / float(cFull));
    return WORD(float(l) + (1.0f - f) * float(below));
}

QColor Scene::GetColour(BYTE ch) const
{
    if (!IsUsed(ch) || !mFixtures[ch])
        return QColor(Qt::black);
    return mFixtures[ch]->GetColour();
}

// With keepWhileFadingOut a falling fade shows the pure own colour to its end instead of drifting
// towards the one below; mStep is negative only while the master falls.
QColor Scene::GetOutputColour(BYTE ch, const QColor& below, bool keepWhileFadingOut) const
{
    const QColor colour = GetColour(ch);
    if (mMemNum == cLiveScene || (keepWhileFadingOut && mFading && mStep < 0))
        return colour;
    return MixColour(below, colour, MasterWeight());
}

// Alpha is not mixed but set to full. Own 3 over 0 at master 32768 gives 98304 / 65535, just above
// 1.5, which becomes 2 here while MixAttribute cuts it to 1.
QColor Scene::MixColour(const QColor& below, const QColor& own, WORD master)
{
    // In integers: the merge mixes every coloured channel of every owner on
    // each tick. A colour picked as hue and saturation is converted once.
    const QRgba64 o = own.rgba64();
    const QRgba64 u = below.rgba64();
    const auto mix = [master](quint16 own, quint16 under) {
        // The nearest 16-bit value; never half-way, as 65535 is odd.
        return quint16((2 * MixedSum(under, own, master) + cFull) / (2 * quint64(cFull)));
    };
    return QColor(qRgba64(mix(o.red(), u.red()), mix(o.green(), u.green()), mix(o.blue(), u.blue()), 0xffff));
}

QPointF Scene::GetOutputPosition(BYTE ch, const QPointF& below, bool keepWhileFadingOut) const
{
    const QPointF position = GetPosition(ch);
    if (mMemNum == cLiveScene || (keepWhileFadingOut && mFading && mStep < 0))
        return position;
    const double m = MasterFactor();
    return QPointF(position.x() * m + below.x() * (1.0 - m), position.y() * m + below.y() * (1.0 - m));
}

WORD Scene::GetAttribute(BYTE ch, const QString& name) const
{
    if (!IsUsed(ch) || !mFixtures[ch])
        return 0;
    QMutexLocker lock(&gOutputMutex);
    return mFixtures[ch]->GetAttribValue(name);
}

bool Scene::IsAttributeSnap(BYTE ch, const QString& name) const
{
    if (!IsUsed(ch) || !mFixtures[ch])
        return true;
    QMutexLocker lock(&gOutputMutex);
    return mFixtures[ch]->IsAttribSnap(name);
}

WORD Scene::GetOutputAttribute(BYTE ch, const QString& name, WORD below) const
{
    const WORD value = GetAttribute(ch, name);
    if (mMemNum == cLiveScene)
        return value;
    return MixAttribute(below, value, IsAttributeSnap(ch, name), MasterWeight());
}

WORD Scene::MixAttribute(WORD below, WORD own, bool snap, WORD master)
{
    // 1 % of the full master, 655.35, rounded down.
    const WORD cSnapThreshold = cFull / 100;
    // A snapping attribute is not blended and does not fall back on the value below: at a master
    // of 655 or less it is 0, from 656 on it is the own value in full.
    if (snap)
        return master <= cSnapThreshold ? 0 : own;
    // In integers: in floating point a value mixed with itself came out one
    // step lower at many masters.
    return WORD(MixedSum(below, own, master) / cFull);
}

void Scene::GetDmx(BYTE ch, T_FixtureDmx& out) const
{
    out.count = 0;
    // Emptied, not freed: a caller that reserved room reuses it.
    out.data.resize(0);
    // The control builds its bytes from the patch and its own state without
    // a lock of its own: the merge calls this holding both locks already,
    // and any other reader takes them here, in the engine's order.
    QMutexLocker patchLock(&gPatchStore.mMutex);
    QMutexLocker outputLock(&gOutputMutex);
    if (IsChannelActive(ch))
        mFixtures[ch]->GetDmx(out, mMaster);
}

bool Scene::LeavesIntensityStack(BYTE ch) const
{
    if (!IsUsed(ch) || mMaster == 0)
        return true;
    if (mIntensity[ch] == 0)
        return false;
    // The mask has a bit for each channel in an intensity animation of this scene, whether that
    // runs or not; channel 3 is the bit of value 8. Past the tests above, such a channel answers
    // false, as one at intensity 0 does.
    return (mIntensityAnimated.load() & (quint64(1) << ch)) == 0;
}

// Unlike mIntensityAnimated, this counts only running animations, whatever their type, and is
// worked out anew on each call.
quint64 Scene::RunningAnimationChannels() const
{
    quint64 channels = 0;
    QMutexLocker sceneLock(&mMutex);
    QMutexLocker animationLock(&Animation::Mutex());
    for (const Animation* animation : qAsConst(mAnimations)) {
        if (!animation->IsRunning())
            continue;
        for (const char ch : animation->Params().channels) {
            // A plain char may be negative, so it goes through BYTE first; a number outside the
            // channel range is left out of the mask.
            if (BYTE(ch) < cNumChannels)
                channels |= quint64(1) << BYTE(ch);
        }
    }
    return channels;
}

// --- Clearing and the show file ----------------------------------------------

void Scene::RemoveEffects()
{
    QMutexLocker lock(&mMutex);
    while (!mAnimations.isEmpty()) {
        Animation* animation = mAnimations.takeFirst();
        animation->Stop(Animation::cStopFadeMs);
        delete animation;
    }
    while (!mShapes.isEmpty()) {
        Shape* shape = mShapes.takeFirst();
        shape->Stop(Shape::cStopFadeMs);
        delete shape;
    }
    // TakeShape and TakeAnimation are bypassed here, so the count and the mask they keep up are
    // reset by hand.
    mShapeCount = 0;
    mIntensityAnimated = 0;
}

void Scene::Clear(bool undo)
{
    if (undo) {
        // Ids are gathered first because a deletion may change the lists; an id stays valid where
        // an index or iterator would not.
        QList<int> animations;
        QList<int> shapes;
        {
            QMutexLocker lock(&mMutex);
            for (const Animation* animation : qAsConst(mAnimations))
                animations.append(animation->Id());
            for (const Shape* shape : qAsConst(mShapes))
                shapes.append(shape->Id());
        }
        for (int id : qAsConst(animations))
            DeleteAnimation(id);
        for (int id : qAsConst(shapes))
            DeleteShape(id);
        QByteArray patched;
        for (int ch = 0; ch < cNumChannels; ++ch) {
            if (gPatchStore.IsPatched(BYTE(ch)))
                patched.append(char(ch));
        }
        // The home commands are handed only the scene, so the patched channels are selected first.
        // The selection held before is replaced and not restored here.
        gSelection.SetSelection(patched);
        HomeColour();
        HomePosition();
        HomeAttributes();
        return;
    }

    // Without undo the scene is reset directly, each control it has, patched or not. Colour,
    // position and attributes are set, but no level.
    RemoveEffects();
    for (int ch = 0; ch < cNumChannels; ++ch) {
        FixtureCtrl* fixture = mFixtures[ch];
        if (!fixture)
            continue;
        fixture->SetColour(Qt::white, 0, false);
        fixture->SetPosition(0, 50.0, 50.0);
        const QList<T_Attribute> attributes = fixture->GetAttributes();
        for (const T_Attribute& attribute : attributes)
            fixture->SetAttribValue(attribute.name, attribute.home);
    }
}

void Scene::Save(ShowWriter& show, const QString& group) const
{
    show.beginGroup(group);
    show.setValue(QStringLiteral("Name"), mName);
    show.setValue(QStringLiteral("FadeIn"), int(mFadeIn));
    show.setValue(QStringLiteral("FadeOut"), int(mFadeOut));
    show.setValue(QStringLiteral("LinkTime"), int(mLinkTime));
    QMutexLocker lock(&mMutex);
    show.setValue(QStringLiteral("NumAnimations"), mAnimations.size());
    show.setValue(QStringLiteral("NumShapes"), mShapes.size());
    for (int ch = 0; ch < cNumChannels; ++ch) {
        // Inactive channels are left out; in a cue, Load takes a missing level key as a channel
        // not in use.
        if (IsChannelActive(BYTE(ch)))
            mFixtures[ch]->Save(show);
    }
    for (int i = 0; i < mAnimations.size(); ++i)
        mAnimations.at(i)->Save(show, i);
    for (int i = 0; i < mShapes.size(); ++i)
        mShapes.at(i)->Save(show, i);
    show.endGroup();
}

void Scene::Load(QSettings& show, const QString& group)
{
    show.beginGroup(group);
    mName = show.value(QStringLiteral("Name")).toString();
    mFadeIn = ReadTime(show, QStringLiteral("FadeIn"), cMaxFadeMs);
    mFadeOut = ReadTime(show, QStringLiteral("FadeOut"), cMaxFadeMs);
    mLinkTime = ReadTime(show, QStringLiteral("LinkTime"), cMaxLinkMs);
    if (mName.isEmpty())
        mName = DefaultName(true);

    {
        QMutexLocker lock(&mMutex);
        mFading = false;
        mStep = 0;
        mStepsLeft = 0;
        Wake();
    }
    // The live scene takes its master from where its fader stands; a cue stays at 0 until a fade
    // raises it. The fade was ended above so that the tick does not move the value set here.
    if (IsLiveScene()) {
        mMaster = WORD(gHwApi.GetFaderPos(cLiveMasterFader));
    } else {
        mMaster = 0;
        // A cue of a show still to take the stage is no cue change of the
        // show on stage: that show's listeners must not hear of it.
        if (!PendingPatch::Building())
            emit SceneChangeRelay::GetInstance()->SceneChange(mMemNum, mCueIndex, 0, 0);
    }

    for (int ch = 0; ch < cNumChannels; ++ch) {
        const QString levelKey = QStringLiteral("Channel%1_Level").arg(ch + 1);
        const bool present = show.contains(levelKey);
        const uint level = show.value(levelKey, 0).toUInt();
        // Keys count from 1: channel 0 is Channel1_Level. In a cue a missing key means not used,
        // while a stored 0 is a real level and keeps its control. A level of 1 to 99 makes the
        // channel unused, in the live scene too.
        const bool unused = (!IsLiveScene() && !present) || (level >= 1 && level <= 99);
        if (unused) {
            SetUsed(BYTE(ch), false);
            continue;
        }
        // Built and loaded aside, then put in place in one step.
        FixtureCtrl* fresh = NewFixture(BYTE(ch));
        fresh->Load(show);
        ReplaceFixture(BYTE(ch), fresh);
    }

    // More effects than this on one cue are taken as damage.
    const int cMaxEffects = 1000;
    const int animations = qBound(0, show.value(QStringLiteral("NumAnimations"), 0).toInt(), cMaxEffects);
    for (int i = 0; i < animations; ++i) {
        Animation* animation = new Animation(mMemNum, this);
        animation->Load(show, group, i);
        // A cue at master 0 must not have effects running; StartEffects starts them once the
        // master rises.
        if (mMaster == 0)
            animation->Stop(Animation::cStopFadeMs);
        AppendAnimation(animation);
    }
    const int shapes = qBound(0, show.value(QStringLiteral("NumShapes"), 0).toInt(), cMaxEffects);
    for (int i = 0; i < shapes; ++i) {
        Shape* shape = new Shape(mMemNum, this);
        shape->Load(show, group, i);
        AppendShape(shape);
        if (mMaster == 0)
            shape->Stop(Shape::cStopFadeMs);
    }
    show.endGroup();
}

// --- Editing -------------------------------------------------------------------

namespace
{
// A fanned hue or saturation: held to its range, never wrapped.
int FannedHue(double hue)
{
    // A base of 300 with an offset of 120 gives 420 and is held at 359. White has hue -1 in Qt, so
    // a fan from white can begin below 0 and is held at 0.
    if (hue > 359.99)
        return 359;
    return hue <= 0.0 ? 0 : int(hue);
}

int FannedSaturation(double saturation)
{
    if (saturation > 255.0)
        return 255;
    return saturation <= 0.0 ? 0 : int(saturation);
}
} // namespace

void Scene::SetChannelFlash(BYTE ch, bool on)
{
    if (FixtureCtrl* fixture = GetFixture(ch))
        fixture->SetFlash(on);
}

// An edit comes in phases: the press saves each control's start colour and sets the new one, drags
// set it again, and the final call pushes the undo command with the colour reached. A drag without
// a press before it would fan from an older start colour.
void Scene::NewColour(QColor colour, E_ModifyOp op, E_FanMode fanMode)
{
    // The colour sliders set the colour cells themselves.
    const QObject* from = sender();
    const bool cellsFollow = !(from && from->objectName() == QLatin1String("ColourSlidersDlg"));
    gSelection.PushHistory();
    const QByteArray selected = gSelection.GetSelected();

    if (op == eModifyPress) {
        for (const char ch : selected) {
            if (FixtureCtrl* fixture = GetFixture(BYTE(ch))) {
                fixture->SaveColourStart(cellsFollow);
                fixture->SetColour(colour, 0, cellsFollow);
            }
        }
        return;
    }
    if (op == eModifyDrag) {
        FanColour(selected, colour, fanMode, cellsFollow);
        return;
    }
    ChannelEditUndo::T_ColourEdit edit;
    edit.colour = colour;
    edit.perChannel = fanMode != eFanOff;
    edit.cellsFollow = cellsFollow;
    for (const char ch : selected) {
        if (HasColour(BYTE(ch)))
            edit.channels.append(ch);
    }
    ChannelEditUndo::PushColour(this, edit);
}

void Scene::FanColour(const QByteArray& selected, const QColor& colour, E_FanMode fanMode, bool cellsFollow)
{
    const int n = BYTE(selected.size());
    if (fanMode == eFanOff) {
        for (const char ch : selected) {
            if (FixtureCtrl* fixture = GetFixture(BYTE(ch)))
                fixture->SetColour(colour, 0, cellsFollow);
        }
        return;
    }
    if (n == 0)
        return;
    // The fan starts from the colour the first channel had when the edit began.
    const FixtureCtrl* first = GetFixture(BYTE(selected.at(0)));
    QColor base(Qt::white);
    if (first) {
        QMutexLocker lock(&gOutputMutex);
        base = first->mStartColour;
    }
    // Offsets run from the start colour and not from the current one, so repeated drags do not add
    // up: start hue 100 with an offset of 30 is 130 each time.
    const double h0 = base.hsvHue();
    const double s0 = base.hsvSaturation();
    const double dh = double(colour.hsvHue()) - h0;
    const double ds = double(colour.hsvSaturation()) - s0;
    FanWalk::Walk(
        fanMode, n, dh, ds, [this, &selected](int i) { return HasColour(BYTE(selected.at(i))); },
        [&](int i, double a, double b) {
            FixtureCtrl* fixture = GetFixture(BYTE(selected.at(i)));
            if (!fixture)
                return;
            const QColor fanned = QColor::fromHsv(FannedHue(h0 + a), FannedSaturation(s0 + b), 255, 255);
            fixture->SetColour(fanned, 0, cellsFollow);
        });
}

void Scene::OnPanTiltMove(QPointF delta, E_ModifyOp op, E_FanMode fanMode)
{
    gSelection.PushHistory();
    const QByteArray selected = gSelection.GetSelected();
    const int n = BYTE(selected.size());

    if (op == eModifyPress) {
        for (const char ch : selected) {
            if (FixtureCtrl* fixture = GetFixture(BYTE(ch)))
                fixture->CopyLivePosition();
        }
        return;
    }
    if (op == eModifyDrag) {
        // The circle fan has no meaning for a position: nothing moves, but
        // the effects' centres still follow.
        if (fanMode != eFanCircle) {
            FanWalk::Walk(
                fanMode, n, delta.x(), delta.y(), [](int) { return true; },
                [this, &selected](int i, double a, double b) {
                    if (FixtureCtrl* fixture = GetFixture(BYTE(selected.at(i))))
                        fixture->MovePosition(a, b);
                });
        }
        // Every animation and shape of the scene is handed the full delta, unfanned and whatever
        // the selection.
        WalkEffects([&delta](Animation* animation) { animation->MovePositions(delta); },
                    [&delta](Shape* shape) { shape->MoveCentre(delta.x(), delta.y()); });
        return;
    }
    QByteArray channels;
    for (const char ch : selected) {
        if (HasPosition(BYTE(ch)))
            channels.append(ch);
    }
    ChannelEditUndo::PushPosition(this, channels);
}

void Scene::SetAttribute(const QString& name, WORD value, E_ModifyOp op)
{
    gSelection.PushHistory();
    const QByteArray selected = gSelection.GetSelected();
    if (op == eModifyPress) {
        // What undo returns each channel to: its own value before the edit.
        for (const char ch : selected) {
            if (FixtureCtrl* fixture = GetFixture(BYTE(ch))) {
                QMutexLocker lock(&gOutputMutex);
                fixture->SetMappedValue(name, fixture->GetAttribValue(name));
            }
        }
        return;
    }
    if (op == eModifyDrag) {
        for (const char ch : selected) {
            if (FixtureCtrl* fixture = GetFixture(BYTE(ch)))
                fixture->SetAttribValue(name, value);
        }
        return;
    }
    ChannelEditUndo::PushAttribute(this, selected, name, value);
}

void Scene::SetAttributeSnap(const QString& name, bool snap)
{
    ChannelEditUndo::PushSnap(this, gSelection.GetSelected(), name, snap);
}

void Scene::HomeColour()
{
    gUndoStack.push(new UndoHomeColour(this));
}

void Scene::HomePosition()
{
    gUndoStack.push(new UndoHomePos(this));
}

void Scene::HomeAttributes()
{
    gUndoStack.push(new UndoHomeAttrib(this));
}

// --- Effects --------------------------------------------------------------------

namespace
{
// The lock covers only the search. The pointer is handed out unlocked, and since the GUI thread is
// the one that deletes effects, it is meant for use in that thread.
template <typename Effect> Effect* FindById(QRecursiveMutex& mutex, const QList<Effect*>& list, int id)
{
    QMutexLocker lock(&mutex);
    for (Effect* effect : list) {
        if (effect->Id() == id)
            return effect;
    }
    return nullptr;
}

template <typename Effect> Effect* FindAt(QRecursiveMutex& mutex, const QList<Effect*>& list, int index)
{
    QMutexLocker lock(&mutex);
    return index >= 0 && index < list.size() ? list.at(index) : nullptr;
}

// Both kinds of effect share this through Kind, which supplies Params, Effect and Find. The
// command gets the id and not a pointer; without undo an unknown id changes nothing.
template <typename Kind>
void ModifyEffect(Scene* scene, int id, const typename Kind::Params& params, bool undo)
{
    if (undo) {
        gUndoStack.push(new UndoEffectModify<Kind>(scene, id, params));
        return;
    }
    if (typename Kind::Effect* effect = Kind::Find(scene, id))
        effect->Modify(params);
}

template <typename Kind> void StartStopEffect(Scene* scene, int id)
{
    typename Kind::Effect* effect = Kind::Find(scene, id);
    if (!effect)
        return;
    // Undo returns to the parameters of this moment, whatever an earlier
    // edit saved.
    effect->SaveParams();
    typename Kind::Params params = effect->Params();
    // Active is flipped in a copy, and the command is left to apply it. The parameter counts here,
    // not IsRunning: the two may differ, for example for an effect stopped because its cue is at
    // 0.
    params.Active = !params.Active;
    gUndoStack.push(new UndoEffectModify<Kind>(scene, id, params));
}

// One row of an effect table: the parameter record travels by value.
template <typename Effect> void EffectInfo(const Effect* effect, int column, QVariant& value)
{
    // The value is left as it was for a missing effect and for a column outside 0 to 4, so the
    // caller gets back what it passed in.
    if (!effect)
        return;
    switch (column) {
    case 0:
        value = effect->Name();
        break;
    case 1:
        value = effect->Id();
        break;
    case 2:
        value = QVariant::fromValue(effect->Params());
        break;
    case 3:
        value = effect->IsRunning();
        break;
    case 4:
        value = int(effect->CyclesLeft());
        break;
    default:
        break;
    }
}
} // namespace

Animation* Scene::FindAnimation(int id) const
{
    return FindById(mMutex, mAnimations, id);
}

Animation* Scene::AnimationIndexOf(int id) const
{
    return FindAnimation(id);
}

Animation* Scene::AnimationAt(int index) const
{
    return FindAt(mMutex, mAnimations, index);
}

int Scene::AnimationCount() const
{
    QMutexLocker lock(&mMutex);
    return mAnimations.size();
}

void Scene::AddAnimation(const T_AnimateParams& params)
{
    gUndoStack.push(new UndoAnimateNew(this, params));
}

void Scene::ModifyAnimation(int id, const T_AnimateParams& params, bool undo)
{
    ModifyEffect<AnimationKind>(this, id, params, undo);
}

void Scene::StartStopAnimation(int id)
{
    StartStopEffect<AnimationKind>(this, id);
}

void Scene::SaveAnimationParams(int id)
{
    if (Animation* animation = FindAnimation(id))
        animation->SaveParams();
}

void Scene::DeleteAnimation(int id)
{
    QMutexLocker lock(&mMutex);
    gUndoStack.push(new UndoAnimateDelete(this, id));
}

Shape* Scene::FindShape(int id) const
{
    return FindById(mMutex, mShapes, id);
}

Shape* Scene::ShapeIndexOf(int id) const
{
    return FindShape(id);
}

Shape* Scene::ShapeAt(int index) const
{
    return FindAt(mMutex, mShapes, index);
}

int Scene::ShapeCount() const
{
    QMutexLocker lock(&mMutex);
    return mShapes.size();
}

void Scene::AddShape(const T_ShapeParams& params)
{
    gUndoStack.push(new UndoShapeNew(this, params));
}

void Scene::ModifyShape(int id, const T_ShapeParams& params, bool undo)
{
    ModifyEffect<ShapeKind>(this, id, params, undo);
}

void Scene::StartStopShape(int id)
{
    StartStopEffect<ShapeKind>(this, id);
}

void Scene::SaveShapeParams(int id)
{
    if (Shape* shape = FindShape(id))
        shape->SaveParams();
}

void Scene::DeleteShape(int id)
{
    QMutexLocker lock(&mMutex);
    gUndoStack.push(new UndoShapeDelete(this, id));
}

void Scene::GetAnimationInfo(int index, int column, QVariant& value) const
{
    EffectInfo(AnimationAt(index), column, value);
}

void Scene::GetShapeInfo(int index, int column, QVariant& value) const
{
    EffectInfo(ShapeAt(index), column, value);
}

void Scene::AppendAnimation(Animation* animation)
{
    {
        QMutexLocker lock(&mMutex);
        if (mAnimations.contains(animation))
            return;
        mAnimations.append(animation);
    }
    connect(animation, &Animation::AnimateCyclesLeft, this, &Scene::AnimateCycleDone, Qt::UniqueConnection);
    RefreshAnimatedChannels();
}

// Takes the animation off the list without deleting it, so it can be appended again later. Without
// the disconnect its cycle signal would still reach a scene that no longer lists it.
void Scene::TakeAnimation(Animation* animation)
{
    {
        QMutexLocker lock(&mMutex);
        mAnimations.removeAll(animation);
    }
    disconnect(animation, nullptr, this, nullptr);
    RefreshAnimatedChannels();
}

void Scene::AppendShape(Shape* shape)
{
    {
        QMutexLocker lock(&mMutex);
        if (mShapes.contains(shape))
            return;
        mShapes.append(shape);
        // IsSettled looks at this count instead of the list, so the two have to change under the
        // same lock. The wake makes the next tick look at the scene again.
        mShapeCount = mShapes.size();
        Wake();
    }
    connect(shape, &Shape::ShapeCyclesLeft, this, &Scene::ShapeCycleDone, Qt::UniqueConnection);
}

void Scene::TakeShape(Shape* shape)
{
    {
        QMutexLocker lock(&mMutex);
        mShapes.removeAll(shape);
        mShapeCount = mShapes.size();
        // With the last shape gone nothing else may keep the scene ticking; the wake gives it one
        // more walk of its controls.
        Wake();
    }
    disconnect(shape, nullptr, this, nullptr);
}

// Has to follow each change of the animation list. Stopped animations count as well, but only
// those of type eIntensity.
void Scene::RefreshAnimatedChannels()
{
    quint64 channels = 0;
    QMutexLocker lock(&mMutex);
    for (const Animation* animation : qAsConst(mAnimations)) {
        const T_AnimateParams params = animation->Params();
        if (params.Type != T_AnimateParams::eIntensity)
            continue;
        for (const char ch : params.channels)
            channels |= quint64(1) << BYTE(ch);
    }
    // Built aside and stored in one go, as LeavesIntensityStack reads the mask without the lock
    // and must not see it half filled.
    mIntensityAnimated = channels;
}

// --- Process-wide values ------------------------------------------------------

void Scene::SetFlashLevel(WORD level)
{
    UndoFlashLevel::PushReplacing(level);
}

void Scene::SetDefaultFadeTime(DWORD ms)
{
    UndoDefaultFadeTime::PushReplacing(ms);
}

// The live scene is the first scene of the live memory. Neither pointer is tested, so both have to
// exist before the first call.
Scene* GetLiveScene()
{
    return GetLiveMemory()->GetScene(0);
}
