#include "Scene.h"

#include "FixtureCtrl.h"
#include "OutputMutex.h"
#include "PatchStore.h"

#include <QMutexLocker>

std::atomic<WORD> Scene::sFlashLevel{65535};
std::atomic<DWORD> Scene::sDefaultFadeTime{2000};

Scene::Scene(QObject* parent, bool live)
    : QObject(parent)
    , mLive(live)
{
    for (int ch = 0; ch < cNumChannels; ++ch) {
        mUsed[ch] = true;
        mFixtures[ch] = NewFixture(BYTE(ch));
    }
}

Scene::~Scene() = default;

FixtureCtrl* Scene::NewFixture(BYTE ch)
{
    FixtureCtrl* fixture = new FixtureCtrl(ch, this);
    fixture->Init();
    return fixture;
}

bool Scene::IsActive(BYTE ch) const
{
    return ch < cNumChannels && mUsed[ch] && mFixtures[ch] && gPatchStore.IsPatched(ch);
}

bool Scene::HasColour(BYTE ch) const
{
    return IsActive(ch) && mFixtures[ch]->mHasColour;
}

bool Scene::HasPosition(BYTE ch) const
{
    return IsActive(ch) && mFixtures[ch]->mHasPosition;
}

bool Scene::HasAttributes(BYTE ch) const
{
    return IsActive(ch) && mFixtures[ch]->mHasAttributes;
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
    if (ch >= cNumChannels || !mUsed[ch] || !mFixtures[ch])
        return QPointF(50.0, 50.0);
    QMutexLocker lock(&gOutputMutex);
    return mFixtures[ch]->mPosition;
}

void Scene::SetIntensity(BYTE ch, WORD level, DWORD fadeMs)
{
    if (!IsActive(ch))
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
    QMutexLocker lock(&mMutex);
    mUsed[ch] = used;
    if (used && !mFixtures[ch]) {
        mFixtures[ch] = NewFixture(ch);
    } else if (!used && mFixtures[ch]) {
        // The engine reads the controls under the scene's lock.
        delete mFixtures[ch];
        mFixtures[ch] = nullptr;
    }
}

FixtureCtrl* Scene::GetFixture(BYTE ch) const
{
    return ch < cNumChannels ? mFixtures[ch] : nullptr;
}

void Scene::SetMasterLevel(WORD level)
{
    mMasterLevel = level;
}

void Scene::GetDmx(BYTE ch, T_FixtureDmx& out) const
{
    out.count = 0;
    out.data.clear();
    if (IsActive(ch))
        mFixtures[ch]->GetDmx(out, mMasterLevel);
}

void Scene::RtTick()
{
    QMutexLocker sceneLock(&mMutex);
    QMutexLocker patchLock(&gPatchStore.mMutex);
    QMutexLocker outputLock(&gOutputMutex);
    for (int ch = 0; ch < cNumChannels; ++ch) {
        if (IsActive(BYTE(ch)))
            mFixtures[ch]->Tick();
    }
}

void Scene::Clear()
{
    for (int ch = 0; ch < cNumChannels; ++ch) {
        if (!mUsed[ch] || !mFixtures[ch])
            continue;
        FixtureCtrl* fresh = NewFixture(BYTE(ch));
        if (!mLive)
            fresh->SetLevel(mFixtures[ch]->mLevel, 0);
        ReplaceFixture(BYTE(ch), fresh);
    }
}

void Scene::ReplaceFixture(BYTE ch, FixtureCtrl* fresh)
{
    // The engine reads the controls under the scene's lock: it sees the old
    // control or the fresh one, never a channel in between.
    QMutexLocker lock(&mMutex);
    mUsed[ch] = true;
    delete mFixtures[ch];
    mFixtures[ch] = fresh;
}

void Scene::Save(QSettings& show, const QString& group) const
{
    show.beginGroup(group);
    for (int ch = 0; ch < cNumChannels; ++ch) {
        if (mUsed[ch] && mFixtures[ch])
            mFixtures[ch]->Save(show);
    }
    show.endGroup();
}

void Scene::Load(QSettings& show, const QString& group)
{
    show.beginGroup(group);
    for (int ch = 0; ch < cNumChannels; ++ch) {
        const QString levelKey = QStringLiteral("Channel%1_Level").arg(ch + 1);
        const bool present = show.contains(levelKey);
        const uint level = show.value(levelKey, 0).toUInt();
        const bool unused = (present && level >= 1 && level <= 99) || (!mLive && !present);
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

Scene* GetLiveScene()
{
    static Scene sLiveScene(nullptr, true);
    return &sLiveScene;
}

void ConnectLiveSceneToPatch()
{
    gPatchStore.SetLiveSceneSource([]() -> LiveSceneLink* { return GetLiveScene(); });
}
