#pragma once

#include "ShowWriter.h"
#include "EffectParams.h"
#include "SceneEffect.h"
#include "Types.h"

#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QSettings>
#include <QTimer>
#include <QVariantList>

#include <atomic>

// A step effect on one scene: one value per channel of its list (a level, a
// colour or a pan/tilt point, by Type) that moves one place along the list
// at every step (forward, reverse, out from or in to the centre) or is dealt
// out at random, each channel fading to its new value over the cross-fade.
// Steps come from a timer at Speed steps per minute, and only while the scene
// shows (master above 0 or flashed). After Count full passes it stops by
// itself and returns its channels to their start values.
//
// Threads: lives in the GUI thread, where its timer steps it. Start, Stop and
// Modify are also called from the engine thread (a memory's fades start and
// stop the effects of its cues); the timer is then switched through the
// queued StartTimer/StopTimer signals. Mutex() guards the parameters, the
// value lists and the random order of every animation; it is taken after
// the scene's lock and before the patch and output locks (EngineLocks.h).
// What it shares with a shape comes from SceneEffect.
class Animation : public QObject, public SceneEffect<Animation, T_AnimateParams>
{
    Q_OBJECT

public:
    // Speeds are held to what the engine can show: at most one step per
    // engine tick, at least one a minute (a speed of 0 would never step and
    // would divide by zero).
    static constexpr WORD cMinSpeed = 1;
    static constexpr WORD cMaxSpeed = 1500;
    static constexpr int cMinIntervalMs = 40;
    static constexpr int cMaxIntervalMs = 1800000;
    static constexpr const char* cKeyPrefix = "Animation";

    // For loading: every parameter zero or empty.
    Animation(WORD memNum, Scene* scene);
    Animation(WORD memNum, Scene* scene, const T_AnimateParams& params);
    // The copy of source into another scene; exclude adds channels it leaves
    // alone there.
    Animation(WORD memNum, Scene* scene, const Animation& source, const QByteArray& exclude);
    ~Animation() override;

    // The parameters as they may be stored: speed within its bounds, each
    // channel 0..47 once.
    static T_AnimateParams Bounded(const T_AnimateParams& params);

    // The step timer runs.
    bool IsRunning() const { return mTimerOn; }
    int TimerInterval() const { return mInterval; }
    QVariantList StartValues() const;
    QVariantList CurrentValues() const;
    QByteArray RandomOrder() const;

    void Start(bool takeValues);
    void Stop(WORD fadeMs);

    void Step();
    void SetChannelValue(BYTE ch, const QVariant& value);
    // Moves the points of a position animation on the selected channels.
    void MovePositions(QPointF delta);

    // Live speed and cross-fade (the speed page).
    void UpdateTimer(bool force);
    void ResetXfade();
    bool AdjustXfade(int delta, bool apply);
    bool IsSpeedModified() const;

    // "Intensity on 1-3, 6".
    QString Name() const;

    // Keys "Animation<index>_..." in the scene's group, which the caller opened.
    void Save(ShowWriter& show, int index) const;
    void Load(QSettings& show, const QString& group, int index);

signals:
    void AnimateCyclesLeft(int Id, WORD CyclesLeft);
    void StartTimer();
    void StopTimer();

public slots:
    void TimerEvent();

private slots:
    void OnStartTimer();
    void OnStopTimer();

private:
    friend class SceneEffect<Animation, T_AnimateParams>;

    void TakeParams(const T_AnimateParams& p);
    void ParamsTaken();
    void LiveSpeedChanged(bool force) { UpdateTimer(force); }
    void EmitCyclesLeft(WORD left) { emit AnimateCyclesLeft(mId, left); }

    void Init();
    // One value per channel from the scene's controls; an empty value for a
    // channel without one, which then receives nothing.
    QVariantList TakeValues() const;
    QVariant ValueOf(BYTE ch) const;
    void ComputeFadeFraction();
    int NominalIntervalMs() const;
    // The step interval at the live speed; 0 while held (no steps).
    int LiveIntervalMs() const;
    void SetInterval(int ms);
    void SwitchTimer(bool on);
    void RandomStep(int count);

    QTimer mTimer;
    // Guarded by Mutex().
    WORD mPass = 0;
    int mXfadeAdjust = 0;
    int mXfadePreview = 0;
    float mFadeFraction = 0.0f;
    QVariantList mStartValues;
    QVariantList mValues;
    QByteArray mRandomOrder;
    // What the timer is meant to do; the timer itself follows in the GUI
    // thread.
    std::atomic<bool> mTimerOn{false};
    std::atomic<int> mInterval{1000};
};
