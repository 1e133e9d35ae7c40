#include "Merger.h"

#include "Scene.h"

Merger gMerger;

Merger::Merger()
{
    mOutputScene = new Scene(this);
    mOutputScene->setObjectName(QStringLiteral("FinalScene"));
}

Merger::~Merger() = default;
