#pragma once

#include "EffectParams.h"
#include "Types.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRecursiveMutex>
#include <QSettings>

#include <atomic>

class Scene;

// A pan/tilt movement on one scene: every channel of its list moves around
// its base point along an ellipse, a rectangle, a triangle or from one random
// point to the next, one cycle per period (Speed ms). The channels can follow
// one another (Spread), the figure can be rotated and mirrored, and the shape
// can stop itself after Count cycles. It has no timer: the scene's engine
// tick advances it every 40 ms while the scene shows.
//
// Threads: built and edited in the GUI thread, ticked in the engine thread
// inside its scene's tick. Start, Stop and Modify run in either. Mutex()
// guards the parameters, the base points, the phase and the running flag of
// every shape; it is taken after the scene's lock and before the output lock
// (EngineLocks.h).
class Shape : public QObject
{
    Q_OBJECT

public:
    static constexpr int cTickMs = 40;
    static constexpr BYTE cMaxSpread = 100;
    static constexpr WORD cStopFadeMs = 500;
    // 2π as the shapes compute it, in single precision.
    static constexpr float cTwoPi = 6.2831855f;

    // For loading: every parameter zero or empty.
    Shape(WORD memNum, Scene* scene);
    Shape(WORD memNum, Scene* scene, const T_ShapeParams& params);
    // The copy of source into another scene; exclude adds channels it leaves
    // alone there.
    Shape(WORD memNum, Scene* scene, const Shape& source, const QByteArray& exclude);
    ~Shape() override;

    static QRecursiveMutex& Mutex();
    // The parameters as they may be stored: spread at most 100 %, each
    // channel 0..47 once.
    static T_ShapeParams Bounded(const T_ShapeParams& params);

    int Id() const { return mId; }
    WORD MemoryNumber() const { return mMemNum; }
    Scene* GetScene() const { return mScene; }
    T_ShapeParams Params() const;
    T_ShapeParams SavedParams() const;
    bool IsActive() const;
    bool IsRunning() const { return mRunning; }
    WORD CyclesDone() const { return mCyclesDone; }
    WORD CyclesLeft() const;
    float Phase() const;
    QList<QPointF> BasePoints() const;
    QByteArray Excluded() const;

    void Start(bool takeBase);
    void Stop(WORD fadeMs);
    // Stop keeping the Active flag.
    void Suspend();
    // Start(true) when Active.
    void Resume();
    void Modify(const T_ShapeParams& params);
    // The copy of the parameters that a later modify command returns to.
    void SaveParams();

    // The scene's tick: one step while the scene shows.
    void TimerEvent();
    void Tick();
    void CalcEllipse();
    void CalcRectangle();
    void CalcTriangle();
    void CalcRandom(DWORD fadeMs);
    void Rotate(double& x, double& y) const;
    // The period at the live speed; 0 while held.
    DWORD PeriodMs() const;
    // Engine ticks per cycle at the live speed; at least one while moving.
    DWORD TicksPerCycle() const;

    // Live speed (the speed page).
    void ResetSpeed();
    bool AdjustSpeed(int delta, bool apply);
    void SetHold(bool hold);
    WORD SpeedPercent() const;

    // Moves the base points of the selected channels.
    void MoveCentre(double dPan, double dTilt);

    // "Ellipse on 1-4".
    QString Name() const;

    // Keys "Shape<index>_..." in the scene's group, which the caller opened.
    void Save(QSettings& show, int index) const;
    void Load(QSettings& show, const QString& group, int index);

signals:
    void ShapeCyclesLeft(int Id, WORD CyclesLeft);

private:
    void Init();
    // The channel's point when a shape starts on it: on the live scene what
    // the output shows ((-1, -1) where the output does not use it), on a
    // cue the channel's own position.
    QPointF BasePointFor(BYTE ch, bool fromOutput) const;
    QList<QPointF> TakeBasePoints(bool fromOutput) const;
    // Common walk of the figures: every channel that moves, with its angle.
    template <typename Figure> void Place(Figure figure);
    void SetChannel(int i, double x, double y);
    bool Skips(BYTE ch) const;

    const WORD mMemNum;
    Scene* const mScene;
    int mId = 0;
    // Guarded by Mutex().
    std::atomic<WORD> mCyclesDone{0};
    std::atomic<bool> mRunning{false};
    float mPhase = 0.0f;
    int mSpeedPercent = 100;
    int mSpeedOffset = 0;
    QList<QPointF> mBase;
    T_ShapeParams mParams;
    T_ShapeParams mSaved;
    QByteArray mExcluded;
};
