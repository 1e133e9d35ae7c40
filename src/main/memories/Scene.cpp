#include "Scene.h"

#include "FixtureCtrl.h"
#include "HwApi.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "OutputMutex.h"
#include "PatchStore.h"
#include "SceneChangeRelay.h"
#include "UndoDefaultFadeTime.h"
#include "UndoFlashLevel.h"
#include "UndoStack.h"

#include <QMutexLocker>

#include <cmath>

std::atomic<WORD> Scene::sFlashLevel{65535};
std::atomic<DWORD> Scene::sDefaultFadeTime{2000};
std::atomic<bool> Scene::sTickEverything{false};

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

void Scene::ReplaceFixture(BYTE ch, FixtureCtrl* fresh)
{
    // The engine reads the controls under the scene's lock: it sees the old
    // control or the fresh one, never a channel in between.
    QMutexLocker lock(&mMutex);
    mUsed[ch] = true;
    delete mFixtures[ch];
    mFixtures[ch] = fresh;
    mWake = true;
}

void Scene::SetFadeIn(DWORD ms)
{
    mFadeIn = qMin(ms, cMaxFadeMs);
}

void Scene::SetFadeOut(DWORD ms)
{
    mFadeOut = qMin(ms, cMaxFadeMs);
}

void Scene::SetLinkTime(DWORD ms)
{
    mLinkTime = qMin(ms, cMaxLinkMs);
}

void Scene::SetSpeed(WORD percent)
{
    mSpeed = qMin(percent, cMaxSpeed);
}

// --- Channels ---------------------------------------------------------------

bool Scene::IsChannelActive(BYTE ch) const
{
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
    return mFixtures[ch]->mAttribList;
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
    emit IntensityChanged(ch, level, int(level) - int(fixture->GetOutputLevel()));
    QMutexLocker lock(&mMutex);
    fixture->SetLevel(level, fadeMs);
}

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
    mUsed[ch] = false;
    delete mFixtures[ch];
    mFixtures[ch] = nullptr;
    mWake = true;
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
        const DWORD steps = DWORD(double(ms / cTickMs) * 0.8);
        if (steps > 2) {
            // The first step is taken now, so that steps - 1 ticks land
            // exactly on the target.
            mStepsLeft = steps - 1;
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
            if (target != mMaster) {
                report.change = true;
                report.level = target;
            }
            mMaster = target;
        }
        report.stopEffects = mMaster == 0;
        report.startEffects = mMaster != 0;
        mWake = true;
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
    const DWORD ms = DWORD(float(ScaleTime(time)) * float(diff) / float(cFull));
    StartFade(target, ms);
}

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

void Scene::Flash(bool down)
{
    const WORD level = down ? GetFlashLevel() : WORD(mMaster);
    mFlash = level != 0;
    mWake = true;
    // The effects of the scene join with the effects themselves.
}

void Scene::ResetChannels()
{
    for (int ch = 0; ch < cNumChannels; ++ch) {
        if (IsChannelActive(BYTE(ch)))
            mFixtures[ch]->FollowFader(0);
    }
}

void Scene::StartEffects()
{
    // No effect runs on a scene yet: nothing to start.
}

void Scene::StopAnimations()
{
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

bool Scene::IsIdle() const
{
    return !mFading && !mFlash && !mWake && !mControlsBusy;
}

void Scene::RtTick()
{
    // A scene in which nothing moves would only recompute what it holds.
    if (!sTickEverything && IsIdle())
        return;
    T_FadeReport report;
    {
        QMutexLocker sceneLock(&mMutex);
        mWake = false;
        if (mFading) {
            const int step = mStep;
            const bool capped = step > 0 && int(mMaster) > int(cFull) - step;
            mMaster = capped ? cFull : WORD(int(mMaster) + step);
            --mStepsLeft;
            const bool ended = mStepsLeft == 0;
            if (ended) {
                mStep = 0;
                mFading = false;
                report.change = true;
                report.level = mMaster;
            }
            report.stopEffects = (!capped || ended) && mMaster == 0;
        }

        bool busy = false;
        {
            QMutexLocker patchLock(&gPatchStore.mMutex);
            QMutexLocker outputLock(&gOutputMutex);
            for (int ch = 0; ch < cNumChannels; ++ch) {
                if (!IsChannelActive(BYTE(ch)))
                    continue;
                FixtureCtrl* fixture = mFixtures[ch];
                fixture->Tick();
                UpdateIntensity(BYTE(ch));
                busy = busy || fixture->mLevelTicks != 0 || fixture->mColourTicks != 0 || fixture->mPosTicks != 0 ||
                       fixture->mFlash;
            }
        }
        mControlsBusy = busy;
    }
    Report(report);
}

// --- Outputs ------------------------------------------------------------------

double Scene::MasterFactor() const
{
    if (mFading)
        return double(mMaster) / double(cFull);
    const Memory* memory = gMemoryStore.GetMemory(mMemNum);
    // A cue whose memory is not playable (its wing is away) has its master.
    const WORD level = memory ? memory->GetLevel() : WORD(mMaster);
    return double(level) / double(cFull);
}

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

QColor Scene::GetOutputColour(BYTE ch, const QColor& below, bool keepWhileFadingOut) const
{
    const QColor colour = GetColour(ch);
    if (mMemNum == cLiveScene || (keepWhileFadingOut && mFading && mStep < 0))
        return colour;
    const double m = MasterFactor();
    auto mix = [m](double own, double under) { return qMin(1.0, own * m + under * (1.0 - m)); };
    return QColor::fromRgbF(mix(colour.redF(), below.redF()), mix(colour.greenF(), below.greenF()),
                            mix(colour.blueF(), below.blueF()));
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
    const double m = MasterFactor();
    if (IsAttributeSnap(ch, name))
        return std::fabs(m) <= 0.01 ? 0 : value;
    return WORD(double(below) * (1.0 - m) + double(value) * m);
}

void Scene::GetDmx(BYTE ch, T_FixtureDmx& out) const
{
    out.count = 0;
    out.data.clear();
    if (IsChannelActive(ch))
        mFixtures[ch]->GetDmx(out, mMaster);
}

bool Scene::IsIntensityAnimated(BYTE ch) const
{
    if (!IsUsed(ch) || mMaster == 0)
        return true;
    // No intensity animation runs on a scene yet, so a lit channel is one
    // that no animation darkens.
    return mIntensity[ch] != 0;
}

// --- Clearing and the show file ----------------------------------------------

void Scene::Clear(bool)
{
    for (int ch = 0; ch < cNumChannels; ++ch) {
        if (!mUsed[ch] || !mFixtures[ch])
            continue;
        FixtureCtrl* fresh = NewFixture(BYTE(ch));
        if (!IsLiveScene())
            fresh->SetLevel(mFixtures[ch]->mLevel, 0);
        ReplaceFixture(BYTE(ch), fresh);
    }
}

void Scene::Save(QSettings& show, const QString& group) const
{
    show.beginGroup(group);
    show.setValue(QStringLiteral("Name"), mName);
    show.setValue(QStringLiteral("FadeIn"), int(mFadeIn));
    show.setValue(QStringLiteral("FadeOut"), int(mFadeOut));
    show.setValue(QStringLiteral("LinkTime"), int(mLinkTime));
    show.setValue(QStringLiteral("NumAnimations"), 0);
    show.setValue(QStringLiteral("NumShapes"), 0);
    for (int ch = 0; ch < cNumChannels; ++ch) {
        if (IsChannelActive(BYTE(ch)))
            mFixtures[ch]->Save(show);
    }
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
        mWake = true;
    }
    if (IsLiveScene()) {
        mMaster = WORD(gHwApi.GetFaderPos(cLiveMasterFader));
    } else {
        mMaster = 0;
        emit SceneChangeRelay::GetInstance()->SceneChange(mMemNum, mCueIndex, 0, 0);
    }

    for (int ch = 0; ch < cNumChannels; ++ch) {
        const QString levelKey = QStringLiteral("Channel%1_Level").arg(ch + 1);
        const bool present = show.contains(levelKey);
        const uint level = show.value(levelKey, 0).toUInt();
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
    show.endGroup();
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

Scene* GetLiveScene()
{
    return GetLiveMemory()->GetScene(0);
}
