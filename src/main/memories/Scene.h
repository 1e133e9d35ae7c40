#pragma once

#include "FixtureDmx.h"
#include "FixtureScene.h"
#include "Types.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QSettings>

#include <atomic>

class FixtureCtrl;

// A cue over the 48 console channels: one fixture control per used channel
// and the scene's master level. For now what the patch, fixture control, the
// selection and the pages ask of the scenes; effects come with the memories.
class Scene : public QObject, public FixtureScene
{
    Q_OBJECT

public:
    static const int cNumChannels = 48;

    // The live scene follows the live faders and keeps no levels in the show.
    explicit Scene(QObject* parent = nullptr, bool live = false);
    ~Scene() override;

    // Used in this scene and patched.
    bool IsActive(BYTE ch) const;
    bool IsLiveScene() const override { return mLive; }
    bool HasColour(BYTE ch) const override;
    bool HasPosition(BYTE ch) const override;
    bool HasAttributes(BYTE ch) const override;
    QList<T_Attribute> GetAttributeList(BYTE ch) const override;
    QPointF GetPosition(BYTE ch) const override;
    WORD FlashLevel() const override { return GetFlashLevel(); }
    void SetIntensity(BYTE ch, WORD level, DWORD fadeMs) override;
    WORD GetIntensity(BYTE ch) const;

    // Used channels have a fixture control; an unused one has none.
    bool IsUsed(BYTE ch) const;
    void SetUsed(BYTE ch, bool used);
    FixtureCtrl* GetFixture(BYTE ch) const;

    WORD GetMasterLevel() const { return mMasterLevel; }
    void SetMasterLevel(WORD level);

    // The channel's DMX slice at the master level; count 0 unless active.
    void GetDmx(BYTE ch, T_FixtureDmx& out) const;
    // The 40 ms engine tick of the fixture controls.
    void RtTick();

    // Back to home: every used channel keeps its level (for the live scene,
    // its fader's) with colour, position and attributes as first set up.
    void Clear();

    // The scene's group of the show file.
    void Save(QSettings& show, const QString& group) const;
    void Load(QSettings& show, const QString& group);

    static WORD GetFlashLevel() { return sFlashLevel; }
    static void SetFlashLevel(WORD level) { sFlashLevel = level; }
    // The fade time in ms of cues recorded without one of their own.
    static DWORD GetDefaultFadeTime() { return sDefaultFadeTime; }
    static void SetDefaultFadeTime(DWORD ms) { sDefaultFadeTime = ms; }

    QRecursiveMutex mMutex;

signals:
    void IntensityChanged(BYTE ch, WORD level, int diff);

private:
    FixtureCtrl* NewFixture(BYTE ch);
    // Puts a fresh control on a channel (marking it used) in place of the old one.
    void ReplaceFixture(BYTE ch, FixtureCtrl* fresh);

    const bool mLive;
    bool mUsed[cNumChannels];
    FixtureCtrl* mFixtures[cNumChannels];
    std::atomic<WORD> mMasterLevel{65535};

    static std::atomic<WORD> sFlashLevel;
    static std::atomic<DWORD> sDefaultFadeTime;
};

// Scene 0 of the live memory: the scene every page edits. Never null.
Scene* GetLiveScene();

// Hands the patch store its way to the live scene; run once at start-up.
void ConnectLiveSceneToPatch();
