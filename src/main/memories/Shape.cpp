/*
 * Moves pan and tilt of a scene's channels around stored base points, one step per engine tick.
 * Start settles the base points and puts the controls on them; TimerEvent then leads to Tick,
 * which advances one phase shared by all channels and calls the figure for the type. Ellipse,
 * rectangle and triangle turn the phase into offsets that Place, Rotate and SetChannel add to the
 * base points, while the random figure hands each control a fade once per cycle. Base points and
 * channels belong together by index, so whatever changes the channels must rebuild the points.
 */
#include "Shape.h"

#include "FixtureCtrl.h"
#include "MemoryStore.h"
#include "OutputMutex.h"
#include "Scene.h"
#include "Selection.h"

#include <QMutexLocker>

#include <cmath>
#include <cstdlib>

namespace
{
// Marks a channel without a position; it lies outside the 0 to 100 range of real ones.
const QPointF cNoPoint(-1.0, -1.0);

// Positions are percentages. A figure that reaches past the edge runs flat along it.
double Limited(double value)
{
    return qBound(0.0, value, 100.0);
}
} // namespace

Shape::Shape(WORD memNum, Scene* scene)
    : Shape(memNum, scene, T_ShapeParams())
{
}

// The parameters are bounded before the base class sees them, so a shape built this way starts
// with valid ones.
Shape::Shape(WORD memNum, Scene* scene, const T_ShapeParams& params)
    : SceneEffect(memNum, scene, Bounded(params))
{
}

// Mutex() is shared by all shapes, so this one lock also covers reading the points of source.
Shape::Shape(WORD memNum, Scene* scene, const Shape& source, const QByteArray& exclude)
    : SceneEffect(memNum, scene, source, exclude)
{
    QMutexLocker lock(&Mutex());
    mBase = source.mBase;
}

Shape::~Shape()
{
    QMutexLocker lock(&Mutex());
    mBase.clear();
}

T_ShapeParams Shape::Bounded(const T_ShapeParams& params)
{
    T_ShapeParams bounded = params;
    // A spread of 130 becomes 100.
    bounded.Spread = qMin(params.Spread, cMaxSpread);
    bounded.channels = CleanEffectChannels(params.channels);
    return bounded;
}

// --- Queries ------------------------------------------------------------------

float Shape::Phase() const
{
    QMutexLocker lock(&Mutex());
    return mPhase;
}

QList<QPointF> Shape::BasePoints() const
{
    QMutexLocker lock(&Mutex());
    return mBase.toList();
}

// --- Base points ----------------------------------------------------------------

QPointF Shape::BasePointFor(BYTE ch, bool fromOutput) const
{
    // Without an output scene the lookup falls through to the channel's position in the shape's
    // own scene.
    if (fromOutput) {
        const Scene* output = gMemoryStore.OutputScene();
        if (output)
            return output->IsUsed(ch) ? output->GetPosition(ch) : cNoPoint;
    }
    const FixtureCtrl* fixture = mScene->GetFixture(ch);
    return fixture ? mScene->GetPosition(ch) : cNoPoint;
}

QVector<QPointF> Shape::TakeBasePoints(bool fromOutput) const
{
    // Each channel gets an entry, even one without a position, so that index i means the same
    // channel in both lists.
    QVector<QPointF> points;
    for (const char ch : mParams.channels)
        points.append(BasePointFor(BYTE(ch), fromOutput));
    return points;
}

// --- Running --------------------------------------------------------------------

void Shape::Start(bool takeBase)
{
    // Starting a running shape again changes nothing: phase, cycle count and base points stay.
    if (mRunning)
        return;
    WORD count = 0;
    {
        QMutexLocker lock(&Mutex());
        mCyclesDone = 0;
        mParams.Active = true;
        mPhase = 0.0f;
        // A cue's shape keeps its stored points; one whose points no longer
        // match its channels takes them afresh, one per channel.
        const bool live = mScene->IsLiveScene();
        // takeBase matters on the live scene only, where the points come from the output.
        if ((takeBase && live) || mBase.size() != mParams.channels.size())
            mBase = TakeBasePoints(live);
        // The controls jump to their base points without a fade, so the figure has a defined
        // centre before the first tick.
        for (int i = 0; i < mBase.size(); ++i) {
            if (FixtureCtrl* fixture = mScene->GetFixture(BYTE(mParams.channels.at(i))))
                fixture->SetPosition(0, mBase.at(i).x(), mBase.at(i).y());
        }
        mRunning = true;
        count = mParams.Count;
    }
    // Both calls come after the lock is released, which is why count was copied inside it.
    mScene->WakeTick();
    TellCyclesLeft(count);
}

// The channels fade back to their base points. A second Stop returns early and does not move them
// again.
void Shape::Stop(WORD fadeMs)
{
    if (!mRunning)
        return;
    QMutexLocker lock(&Mutex());
    mParams.Active = false;
    mRunning = false;
    ForEachDriven([this, fadeMs](int i, FixtureCtrl* fixture) {
        if (i < mBase.size())
            fixture->SetPosition(fadeMs, mBase.at(i).x(), mBase.at(i).y());
    });
}

// Mirroring negates the pan offset, and so does replacing the phase by 2π minus itself, so the two
// cancel. Without rotation or spread, a channel at a quarter turn with ExtX 10 stands at base + 10
// before and after the change.
void Shape::TakeParams(const T_ShapeParams& p)
{
    // The mirrored ellipse goes on from the point where the channels are.
    if (mParams.Type == T_ShapeParams::eEllipse && p.Direction != mParams.Direction)
        mPhase = cTwoPi - mPhase;
    if (p.channels != mParams.channels) {
        // Channels that stay keep their points; new ones start where they
        // stand.
        QVector<QPointF> base;
        // Going from channels 1, 2, 3 to 2, 4 gives the old point of 2 followed by a fresh point
        // for 4.
        for (const char ch : p.channels) {
            const int old = mParams.channels.indexOf(ch);
            base.append(old >= 0 && old < mBase.size() ? mBase.at(old) : BasePointFor(BYTE(ch), mScene->IsLiveScene()));
        }
        mBase = base;
    }
    // Must come last: the tests above compare the new parameters with the old ones.
    mParams = p;
}

// Speed 3000 at 150 percent and offset 0 gives 2000 ms. A sum of zero or less means held. Tick
// gets here with Mutex() already locked, so the mutex must allow the same thread to lock it twice.
DWORD Shape::PeriodMs() const
{
    QMutexLocker lock(&Mutex());
    const int sum = mSpeedPercent + mSpeedOffset;
    if (sum <= 0)
        return 0;
    if (mSpeedPercent == 100 && mSpeedOffset == 0)
        return mParams.Speed;
    return DWORD(double(mParams.Speed) * 100.0 / double(sum));
}

DWORD Shape::TicksPerCycle() const
{
    const DWORD period = PeriodMs();
    // 3000 ms gives 75 ticks. 30 ms would give 0, which stands for held, so it is raised to 1.
    return period == 0 ? 0 : qMax<DWORD>(1, period / cTickMs);
}

void Shape::TimerEvent()
{
    if (MovesNow())
        Tick();
}

void Shape::Tick()
{
    // Stays -1 unless a cycle ends in this step.
    int left = -1;
    bool stop = false;
    {
        QMutexLocker lock(&Mutex());
        const DWORD ticks = TicksPerCycle();
        // A held shape keeps its phase and goes on from the same point once the speed rises again.
        if (ticks == 0)
            return;
        // A period shorter than a tick makes one cycle per tick.
        mPhase = mPhase + cTwoPi / float(ticks);
        // With 75 ticks a step is about 0.084. It is at most one full turn, so a single
        // subtraction is made, and the overshoot carries into the next cycle instead of being
        // lost.
        const bool wrapped = mPhase >= cTwoPi;
        if (wrapped)
            mPhase = mPhase - cTwoPi;
        switch (mParams.Type) {
        case T_ShapeParams::eEllipse:
            CalcEllipse();
            break;
        case T_ShapeParams::eRectangle:
            CalcRectangle();
            break;
        case T_ShapeParams::eTriangle:
            CalcTriangle();
            break;
        case T_ShapeParams::eRandom:
            // A new target is picked only when a cycle ends, so after a start the channels rest at
            // their base points for the first cycle.
            if (wrapped)
                CalcRandom(PeriodMs());
            break;
        default:
            break;
        }
        if (wrapped)
            left = CountCycle();
        // Asked after the cycle just ended has been counted.
        stop = CountReached();
    }
    // Runs with the lock released, on the results gathered under it.
    AfterStep(left, stop);
}

// --- Figures ----------------------------------------------------------------------

bool Shape::Skips(BYTE ch) const
{
    // The range test comes first, so the scene is not asked for a channel it cannot have.
    return ch >= cNumChannels || mExcluded.contains(char(ch)) || !mScene->GetFixture(ch);
}

template <typename Figure> void Shape::Place(Figure figure)
{
    const int n = BYTE(mParams.channels.size());
    // One hold of the controls' lock for the whole figure (the shapes' lock
    // comes before it).
    QMutexLocker outputLock(&gOutputMutex);
    for (int i = 0; i < n && i < mBase.size(); ++i) {
        if (Skips(BYTE(mParams.channels.at(i))))
            continue;
        // Spread distributes the channels over the cycle: with four channels, 100 puts them 90
        // degrees apart and 50 puts them 45 degrees apart. The sum can pass a full turn, which is
        // why the rectangle and the triangle take one off.
        const float phi = mPhase + (float(mParams.Spread) * cTwoPi / 100.0f) / float(n) * float(i);
        double x = 0.0;
        double y = 0.0;
        if (!figure(phi, x, y))
            continue;
        Rotate(x, y);
        SetChannel(i, x, y);
    }
}

// At 90 degrees (10, 0) becomes (0, -10). Both results are worked out before either is stored,
// because each needs the old x and y.
void Shape::Rotate(double& x, double& y) const
{
    const double a = double(float(mParams.Rotate) * cTwoPi / 360.0f);
    const double rx = x * std::cos(a) + y * std::sin(a);
    const double ry = y * std::cos(a) - x * std::sin(a);
    x = rx;
    y = ry;
}

void Shape::SetChannel(int i, double x, double y)
{
    const QPointF base = mBase.at(i);
    // Direction mirrors pan only, and after the rotation, so a rotated figure is mirrored as a
    // whole.
    const double pan = mParams.Direction == 0 ? base.x() + x : base.x() - x;
    const double tilt = base.y() + y;
    if (FixtureCtrl* fixture = mScene->GetFixture(BYTE(mParams.channels.at(i))))
        fixture->PlacePosition(Limited(pan), Limited(tilt));
}

// The extents are half the width and height. Angle 0 is at base tilt + ExtY, and a quarter turn
// later the channel is at base pan + ExtX.
void Shape::CalcEllipse()
{
    const float extX = mParams.ExtX;
    const float extY = mParams.ExtY;
    Place([extX, extY](float phi, double& x, double& y) {
        x = double(extX * std::sin(phi));
        y = double(extY * std::cos(phi));
        return true;
    });
}

void Shape::CalcRectangle()
{
    const float extX = mParams.ExtX;
    const float extY = mParams.ExtY;
    Place([extX, extY](float phi, double& x, double& y) {
        const float w = 2.0f * extX;
        const float h = 2.0f * extY;
        const float perimeter = 2.0f * (w + h);
        if (phi > cTwoPi)
            phi -= cTwoPi;
        // The angle becomes a distance along the edge, so the speed is even on long and short
        // sides. With extents 10 and 5 the perimeter is 60 and the walk starts at (-10, 5);
        // distance 25 is past the 20 of the top edge and gives (10, 0). With both extents zero the
        // last branch yields the base point.
        const float d = phi / cTwoPi * perimeter;
        if (d < w) {
            x = d - extX;
            y = extY;
        } else if (d < w + h) {
            x = extX;
            y = extY + w - d;
        } else if (d < 2.0f * w + h) {
            x = extX + w + h - d;
            y = -extY;
        } else if (d < perimeter) {
            x = -extX;
            y = d - (extY + h + 2.0f * w);
        } else {
            // The whole way round: back at the starting corner.
            x = -extX;
            y = extY;
        }
        return true;
    });
}

void Shape::CalcTriangle()
{
    const double extX = mParams.ExtX;
    const double extY = mParams.ExtY;
    const double side = std::sqrt(extX * extX + 4.0 * extY * extY);
    // The side is zero only when both extents are; leaving here avoids dividing by it.
    if (side == 0.0)
        return;
    Place([extX, extY, side](float phi, double& x, double& y) {
        if (phi > cTwoPi)
            phi -= cTwoPi;
        // The walk runs from the top to the lower right, along the base and back up. Extents 3 and
        // 2 give sides of 5 and a perimeter of 16; half way, at distance 8, the channel is at (0,
        // -2), the middle of the base.
        const double d = (extX + side) * 2.0 * double(phi) / double(cTwoPi);
        if (d < side) {
            const double t = d / side;
            x = t * extX;
            y = extY - 2.0 * t * extY;
        } else if (d < 2.0 * extX + side) {
            x = side + extX - d;
            y = -extY;
        } else {
            const double t = (d - side - 2.0 * extX) / side;
            x = -extX + t * extX;
            y = -extY + 2.0 * t * extY;
        }
        return true;
    });
}

void Shape::CalcRandom(DWORD fadeMs)
{
    const int extX = mParams.ExtX;
    const int extY = mParams.ExtY;
    const int n = BYTE(mParams.channels.size());
    for (int i = 0; i < n && i < mBase.size(); ++i) {
        const BYTE ch = BYTE(mParams.channels.at(i));
        if (Skips(ch))
            continue;
        const long r1 = random();
        const long r2 = random();
        // Extent 10 gives whole steps from -10 to 9. Zero is handled apart because the remainder
        // by zero is undefined.
        const int dx = extX == 0 ? 0 : int(r1 % (2 * extX)) - extX;
        const int dy = extY == 0 ? 0 : int(r2 % (2 * extY)) - extY;
        const float pan = qBound(0.0f, float(mBase.at(i).x()) + float(dx), 100.0f);
        const float tilt = qBound(0.0f, float(mBase.at(i).y()) + float(dy), 100.0f);
        // The fade lasts one period, so the control arrives about when the next target is picked.
        // Skips has already ruled out a missing control.
        mScene->GetFixture(ch)->SetPosition(fadeMs, pan, tilt);
    }
}

// --- Live speed and centre ----------------------------------------------------------

void Shape::MoveCentre(double dPan, double dTilt)
{
    const QByteArray selected = gSelection.GetSelected();
    QMutexLocker lock(&Mutex());
    for (int i = 0; i < mParams.channels.size() && i < mBase.size(); ++i) {
        // The moved point is not limited here; SetChannel limits what it sends. A base of 95 moved
        // by 10 is kept as 105, and moving it back gives 95 again.
        if (selected.contains(mParams.channels.at(i)))
            mBase[i] += QPointF(dPan, dTilt);
    }
}

// --- Name and show file ---------------------------------------------------------------

QString Shape::Name() const
{
    // By Type: T_ShapeParams::E_Type.
    static const char* const cTypes[] = {QT_TR_NOOP("Ellipse"), QT_TR_NOOP("Rectangle"), QT_TR_NOOP("Triangle"),
                                         QT_TR_NOOP("Random")};
    return NameFrom(cTypes);
}

// The lock covers the whole write, so points and parameters in the show belong to the same state.
void Shape::Save(ShowWriter& show, int index) const
{
    QMutexLocker lock(&Mutex());
    show.setValue(Key(index, QStringLiteral("ExtX")), int(mParams.ExtX));
    show.setValue(Key(index, QStringLiteral("ExtY")), int(mParams.ExtY));
    show.setValue(Key(index, QStringLiteral("Rotate")), int(mParams.Rotate));
    show.setValue(Key(index, QStringLiteral("Spread")), int(mParams.Spread));
    SaveCommon(show, index, mBase);
}

void Shape::Load(QSettings& show, const QString&, int index)
{
    WORD count = 0;
    {
        QMutexLocker lock(&Mutex());
        // Limits the number before it is narrowed: a stored 300 becomes 255, where a bare cast to
        // BYTE would give 44. A missing key yields the fallback.
        auto number = [&show, index](const char* name, int fallback, int high) {
            return qBound(0, show.value(Key(index, QLatin1String(name)), fallback).toInt(), high);
        };
        mParams.Speed = show.value(Key(index, QStringLiteral("Speed")), 3000u).toUInt();
        mParams.ExtX = BYTE(number("ExtX", 10, 255));
        mParams.ExtY = BYTE(number("ExtY", 10, 255));
        mParams.Rotate = WORD(number("Rotate", 0, 65535));
        mParams.Spread = BYTE(number("Spread", 0, cMaxSpread));
        // The reader below appends, so points from before must go first.
        mBase.clear();
        LoadCommon(show, index, [this](const QVariant& value) { mBase.append(value.toPointF()); });
        mSaved = mParams;
        // A shape saved while active runs on without Start: it begins a new cycle on its stored
        // points, and the controls are not set here.
        if (!mParams.Active)
            return;
        mCyclesDone = 0;
        mRunning = true;
        mPhase = 0.0f;
        count = mParams.Count;
    }
    mScene->WakeTick();
    if (count != 0)
        EmitCyclesLeft(count);
}
