#include "Merger.h"

#include "Scene.h"

Merger gMerger;

Merger::Merger() = default;

Merger::~Merger() = default;

Scene* Merger::OutputScene()
{
    if (!mOutputScene) {
        mOutputScene = new Scene(this);
        mOutputScene->setObjectName(QStringLiteral("FinalScene"));
    }
    return mOutputScene;
}
