#pragma once

#include <QObject>
#include <QRecursiveMutex>

class Scene;

// The merger, for now only its output scene: the scene that holds the merged
// state of the 48 console channels after every engine tick. The pages and the
// simulator read it directly. The merge itself comes with the playbacks; until
// then the output scene stays as constructed.
class Merger : public QObject
{
    Q_OBJECT

public:
    Merger();
    ~Merger() override;

    QRecursiveMutex mMutex;
    // Owned; never null.
    Scene* mOutputScene = nullptr;
};

extern Merger gMerger;
