#pragma once

#include "ShowWriter.h"
#include "EffectParams.h"
#include "SceneEffect.h"
#include "Types.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSettings>
#include <QVector>

#include <atomic>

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
// (EngineLocks.h). What it shares with an animation comes from SceneEffect.
class Shape : public QObject, public SceneEffect<Shape, T_ShapeParams>
{
    Q_OBJECT

public:
    static constexpr int cTickMs = 40;
    static constexpr BYTE cMaxSpread = 100;
    // 2π as the shapes compute it, in single precision.
    static constexpr float cTwoPi = 6.2831855f;
    static constexpr const char* cKeyPrefix = "Shape";

    // For loading: every parameter zero or empty.
    Shape(WORD memNum, Scene* scene);
    Shape(WORD memNum, Scene* scene, const T_ShapeParams& params);
    // The copy of source into another scene; exclude adds channels it leaves
    // alone there.
    Shape(WORD memNum, Scene* scene, const Shape& source, const QByteArray& exclude);
    ~Shape() override;

    // The parameters as they may be stored: spread at most 100 %, each
    // channel 0..47 once.
    static T_ShapeParams Bounded(const T_ShapeParams& params);

    bool IsRunning() const { return mRunning; }
    float Phase() const;
    QList<QPointF> BasePoints() const;

    void Start(bool takeBase);
    void Stop(WORD fadeMs);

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

    // Moves the base points of the selected channels.
    void MoveCentre(double dPan, double dTilt);

    // "Ellipse on 1-4".
    QString Name() const;

    // Keys "Shape<index>_..." in the scene's group, which the caller opened.
    void Save(ShowWriter& show, int index) const;
    void Load(QSettings& show, const QString& group, int index);

signals:
    void ShapeCyclesLeft(int Id, WORD CyclesLeft);

private:
    friend class SceneEffect<Shape, T_ShapeParams>;

    void TakeParams(const T_ShapeParams& p);
    void ParamsTaken() {}
    // The scene's tick reads the live speed afresh each time.
    void LiveSpeedChanged(bool) {}
    void EmitCyclesLeft(WORD left) { emit ShapeCyclesLeft(mId, left); }

    // The channel's point when a shape starts on it: on the live scene what
    // the output shows ((-1, -1) where the output does not use it), on a
    // cue the channel's own position.
    QPointF BasePointFor(BYTE ch, bool fromOutput) const;
    QVector<QPointF> TakeBasePoints(bool fromOutput) const;
    // Common walk of the figures: every channel that moves, with its angle.
    template <typename Figure> void Place(Figure figure);
    void SetChannel(int i, double x, double y);
    bool Skips(BYTE ch) const;

    // Guarded by Mutex().
    std::atomic<bool> mRunning{false};
    float mPhase = 0.0f;
    // In one block: the tick reads every point of a figure in turn.
    QVector<QPointF> mBase;
};
