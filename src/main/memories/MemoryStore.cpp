#include "MemoryStore.h"

#include "Scene.h"

MemoryStore gMemoryStore;

namespace {
const QString cLiveSceneGroup = QStringLiteral("LiveScene");
}

void MemoryStore::Clear()
{
    Scene::SetFlashLevel(65535);
    GetLiveScene()->Clear();
}

void MemoryStore::Init()
{
}

void MemoryStore::Save(QSettings& show)
{
    GetLiveScene()->Save(show, cLiveSceneGroup);
}

void MemoryStore::Load(QSettings& show)
{
    GetLiveScene()->Load(show, cLiveSceneGroup);
}
