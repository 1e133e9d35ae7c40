#pragma once

#include <QObject>
#include <QRecursiveMutex>

class Scene;

// The merger, for now only its output scene: the scene that holds the merged
// state of the 48 console channels after every engine tick. The pages and the
// simulator read it directly. The merge itself comes with the playbacks; until
// then the output scene stays as made.
class Merger : public QObject
{
    Q_OBJECT

public:
    Merger();
    ~Merger() override;

    // Made on first use rather than with the global object: its fixture
    // controls ask the patch store, another global, which may not be built
    // yet when this one is. GUI thread; never null.
    Scene* OutputScene();

    QRecursiveMutex mMutex;

private:
    Scene* mOutputScene = nullptr;
};

extern Merger gMerger;
