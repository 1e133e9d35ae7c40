#include "Scene.h"

#include "FixtureLibrary.h"
#include "PatchStore.h"

#include <QMutexLocker>

Scene::Scene(QObject* parent)
    : QObject(parent)
{
    for (int ch = 0; ch < cNumChannels; ++ch) {
        mUsed[ch] = true;
        mLevel[ch] = 0;
    }
}

Scene::~Scene() = default;

bool Scene::IsActive(BYTE ch) const
{
    return ch < cNumChannels && mUsed[ch] && gPatchStore.IsPatched(ch);
}

bool Scene::HasColour(BYTE ch) const
{
    if (!IsActive(ch))
        return false;
    const QList<T_Attribute> attributes = gPatchStore.GetAttributes(ch);
    for (const T_Attribute& attribute : attributes) {
        if (FixtureLibrary::IsColourName(attribute.name))
            return true;
    }
    return false;
}

bool Scene::HasPosition(BYTE ch) const
{
    if (!IsActive(ch))
        return false;
    const QList<T_Attribute> attributes = gPatchStore.GetAttributes(ch);
    for (const T_Attribute& attribute : attributes) {
        const QString name = attribute.name.toUpper();
        if (name == QLatin1String("PAN") || name == QLatin1String("TILT"))
            return true;
    }
    return false;
}

void Scene::SetIntensity(BYTE ch, WORD level, DWORD)
{
    if (!IsActive(ch))
        return;
    int diff = 0;
    {
        QMutexLocker lock(&mMutex);
        diff = int(level) - int(mLevel[ch]);
        mLevel[ch] = level;
    }
    emit IntensityChanged(ch, level, diff);
}

WORD Scene::GetIntensity(BYTE ch) const
{
    return ch < cNumChannels ? mLevel[ch] : 0;
}

void Scene::SetUsed(BYTE ch, bool used)
{
    if (ch < cNumChannels)
        mUsed[ch] = used;
}

Scene* GetLiveScene()
{
    static Scene sLiveScene;
    return &sLiveScene;
}

void ConnectLiveSceneToPatch()
{
    gPatchStore.SetLiveSceneSource([]() -> LiveSceneLink* { return GetLiveScene(); });
}
