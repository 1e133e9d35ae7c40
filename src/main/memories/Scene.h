#pragma once

#include "LiveSceneLink.h"
#include "Types.h"

#include <QObject>
#include <QRecursiveMutex>

// A cue over the 48 console channels. For now only what the patch and the
// pages ask of the live scene: which channels it uses, their live levels and
// whether their fixtures take a colour or a position.
class Scene : public QObject, public LiveSceneLink
{
    Q_OBJECT

public:
    static const int cNumChannels = 48;

    explicit Scene(QObject* parent = nullptr);
    ~Scene() override;

    // Used in this scene and patched.
    bool IsActive(BYTE ch) const;
    bool HasColour(BYTE ch) const override;
    bool HasPosition(BYTE ch) const override;
    void SetIntensity(BYTE ch, WORD level, DWORD fadeMs) override;
    WORD GetIntensity(BYTE ch) const;

    void SetUsed(BYTE ch, bool used);

    QRecursiveMutex mMutex;

signals:
    void IntensityChanged(BYTE ch, WORD level, int diff);

private:
    bool mUsed[cNumChannels];
    WORD mLevel[cNumChannels];
};

// Scene 0 of the live memory: the scene every page edits. Never null.
Scene* GetLiveScene();

// Hands the patch store its way to the live scene; run once at start-up.
void ConnectLiveSceneToPatch();
