/*
 * Moves a list of values along a list of channels, one place per timer step, and sends each
 * channel its new value with a cross-fade. Start keeps or retakes the start values, sends out the
 * current ones and switches the timer on. Each timeout runs TimerEvent, which calls Step, counts
 * the passes and hands the result to AfterStep once the lock is released. Stop gives the channels
 * back and resets the current values. mTimerOn holds the wanted timer state, and signals carry it
 * to the timer's own thread. TimerEvent calls Step with Mutex() held and Step locks it again, so
 * that mutex must be recursive.
 */
#include "Animation.h"

#include "FixtureCtrl.h"
#include "Scene.h"
#include "Selection.h"

#include <QColor>
#include <QCoreApplication>
#include <QMutexLocker>

#include <cstdlib>

QByteArray CleanEffectChannels(const QByteArray& channels)
{
    QByteArray clean;
    for (const char ch : channels) {
        // The cast matters where char is signed: byte 200 would read as -56 and slip under the
        // limit.
        if (BYTE(ch) < Animation::cNumChannels && !clean.contains(ch))
            clean.append(ch);
    }
    return clean;
}

Animation::Animation(WORD memNum, Scene* scene)
    : Animation(memNum, scene, T_AnimateParams())
{
}

Animation::Animation(WORD memNum, Scene* scene, const T_AnimateParams& params)
    : SceneEffect(memNum, scene, Bounded(params))
{
    Init();
}

// The copy begins at the source's start values, not at the places its steps have reached, and its
// random order begins as the plain channel list. The lock covers the read of the source's lists,
// which a step may be changing.
Animation::Animation(WORD memNum, Scene* scene, const Animation& source, const QByteArray& exclude)
    : SceneEffect(memNum, scene, source, exclude)
{
    {
        QMutexLocker lock(&Mutex());
        mStartValues = source.mStartValues;
        mValues = source.mStartValues;
        mRandomOrder = mParams.channels;
    }
    Init();
}

Animation::~Animation() = default;

T_AnimateParams Animation::Bounded(const T_AnimateParams& params)
{
    T_AnimateParams bounded = params;
    bounded.Speed = qBound(cMinSpeed, params.Speed, cMaxSpeed);
    bounded.channels = CleanEffectChannels(params.channels);
    return bounded;
}

void Animation::Init()
{
    // Steps of a second or more: a coarse timer may move one by a
    // twentieth of its time, more than a tick.
    mTimer.setTimerType(Qt::PreciseTimer);
    connect(&mTimer, &QTimer::timeout, this, &Animation::TimerEvent);
    // Emitted in the engine thread too: the timer is switched in its own.
    connect(this, &Animation::StartTimer, this, &Animation::OnStartTimer);
    connect(this, &Animation::StopTimer, this, &Animation::OnStopTimer);
    ComputeFadeFraction();
}

// A queued start can arrive after a later stop has cleared the flag, so the flag is read again
// here and the last switch wins. Starting a QTimer that already runs restarts it, which is how a
// new interval takes hold.
void Animation::OnStartTimer()
{
    if (mTimerOn)
        mTimer.start(mInterval);
}

void Animation::OnStopTimer()
{
    if (!mTimerOn)
        mTimer.stop();
}

// The flag must change before the signal goes out: in the timer's own thread the slot runs inside
// the emit and would otherwise act on the old state.
void Animation::SwitchTimer(bool on)
{
    mTimerOn = on;
    if (on)
        emit StartTimer();
    else
        emit StopTimer();
}

void Animation::SetInterval(int ms)
{
    mInterval = qBound(cMinIntervalMs, ms, cMaxIntervalMs);
}

// Speed is in steps per minute: 150 gives 400 ms, and the top speed of 1500 gives 40 ms. The lower
// bound on Speed keeps a zero out of the division.
int Animation::NominalIntervalMs() const
{
    return int(60000.0 / double(qMax(cMinSpeed, mParams.Speed)));
}

// Percent and offset add up to one live percentage of the set speed. At 150 steps a minute a sum
// of 200 gives 200 ms and a sum of 50 gives 800 ms. Callers must test for 0, which means held,
// before they pass the result to SetInterval, because that would raise it to the shortest
// interval.
int Animation::LiveIntervalMs() const
{
    const int sum = mSpeedPercent + mSpeedOffset;
    if (sum <= 0)
        return 0;
    if (sum == 100)
        return NominalIntervalMs();
    const float nominal = float(60000.0 / double(qMax(cMinSpeed, mParams.Speed)));
    return int(qMin(double(nominal) * 100.0 / double(sum), double(cMaxIntervalMs)));
}

// Keeps the fade as a share of the step time, so that UpdateTimer can stretch it with the live
// speed: 200 ms at 150 steps a minute is 0.5. It must run again whenever Speed or FadeTime is set
// from outside.
void Animation::ComputeFadeFraction()
{
    mFadeFraction = float(double(float(mParams.FadeTime)) / (60000.0 / double(qMax(cMinSpeed, mParams.Speed))));
}

// --- Queries ------------------------------------------------------------------

QVariantList Animation::StartValues() const
{
    QMutexLocker lock(&Mutex());
    return mStartValues;
}

QVariantList Animation::CurrentValues() const
{
    QMutexLocker lock(&Mutex());
    return mValues;
}

QByteArray Animation::RandomOrder() const
{
    QMutexLocker lock(&Mutex());
    return mRandomOrder;
}

// --- Values ---------------------------------------------------------------------

QVariant Animation::ValueOf(BYTE ch) const
{
    const FixtureCtrl* fixture = mScene->GetFixture(ch);
    // The invalid value keeps the list as long as the channel list; SetChannelValue later skips
    // it.
    if (!fixture)
        return QVariant();
    switch (mParams.Type) {
    case T_AnimateParams::eIntensity:
        return int(fixture->GetOutputLevel());
    case T_AnimateParams::eColour:
        return uint(fixture->GetColour().rgb());
    case T_AnimateParams::ePosition:
        return fixture->mPosition;
    default:
        return QVariant();
    }
}

QVariantList Animation::TakeValues() const
{
    QVariantList values;
    for (const char ch : mParams.channels)
        values.append(ValueOf(BYTE(ch)));
    return values;
}

void Animation::SetChannelValue(BYTE ch, const QVariant& value)
{
    FixtureCtrl* fixture = mScene->GetFixture(ch);
    if (IsExcluded(ch) || !fixture || !value.isValid())
        return;
    // Both adjustments are percent of FadeTime: 400 ms with an adjustment of 20 and a preview of 5
    // fades over 500 ms.
    const DWORD fade = DWORD(double(mParams.FadeTime) * (1.0 + double(mXfadeAdjust + mXfadePreview) * 0.01));
    switch (mParams.Type) {
    case T_AnimateParams::eIntensity:
        fixture->SetLevel(INTENSITY(value.toUInt()), fade);
        break;
    case T_AnimateParams::eColour:
        fixture->SetColour(QColor::fromRgba(QRgb(value.toUInt())), fade, true);
        break;
    case T_AnimateParams::ePosition: {
        const QPointF point = value.toPointF();
        fixture->SetPosition(fade, point.x(), point.y());
        break;
    }
    default:
        break;
    }
}

// Shifts the start points along with the current ones, so that Stop and the random step, which
// both use the start points, follow the move. Nothing is sent here; the fixtures get the shifted
// points when a later step or start sends them.
void Animation::MovePositions(QPointF delta)
{
    QMutexLocker lock(&Mutex());
    if (mParams.Type != T_AnimateParams::ePosition)
        return;
    const QByteArray selected = gSelection.GetSelected();
    for (int i = 0; i < mParams.channels.size() && i < mValues.size() && i < mStartValues.size(); ++i) {
        if (!selected.contains(mParams.channels.at(i)))
            continue;
        if (mValues.at(i).isValid())
            mValues[i] = mValues.at(i).toPointF() + delta;
        if (mStartValues.at(i).isValid())
            mStartValues[i] = mStartValues.at(i).toPointF() + delta;
    }
}

// --- Running --------------------------------------------------------------------

void Animation::Start(bool takeValues)
{
    if (mTimerOn)
        return;
    WORD count = 0;
    int interval = 0;
    {
        QMutexLocker lock(&Mutex());
        // Sending the values below counts as the first place of the pass. With four channels the
        // first pass therefore ends after three steps, and each later one after four.
        mPass = 1;
        mCyclesDone = 0;
        mParams.Active = true;
        // A cue's animation keeps its stored values; one whose list no longer
        // matches its channels takes them afresh, so that every channel has
        // exactly one.
        if ((takeValues && mScene->IsLiveScene()) || mStartValues.size() != mParams.channels.size()) {
            mStartValues = TakeValues();
            mValues = mStartValues;
        }
        mRandomOrder = mParams.channels;
        for (int i = 0; i < mValues.size(); ++i)
            SetChannelValue(BYTE(mParams.channels.at(i)), mValues.at(i));
        // Its cue starts it again at every chase step and fader pull: the
        // live speed and the hold the speed page set stay with it.
        interval = LiveIntervalMs();
        if (interval > 0)
            SetInterval(interval);
        count = mParams.Count;
    }
    // At a held speed the timer stays off while Active is already set, so UpdateTimer can begin
    // the stepping once the speed rises above 0.
    if (interval > 0)
        SwitchTimer(true);
    TellCyclesLeft(count);
}

void Animation::Stop(WORD fadeMs)
{
    Q_ASSERT_X(mScene != nullptr, "Animation", "mScene != nullptr");
    QMutexLocker lock(&Mutex());
    mParams.Active = false;
    if (mTimerOn)
        SwitchTimer(false);
    // Colour and position go back to their start values, and a channel without a valid one is left
    // as it is. Intensity does not use the stored value: the fixture's UpdateLevel gets only the
    // fade time.
    ForEachDriven([this, fadeMs](int i, FixtureCtrl* fixture) {
        const QVariant start = mStartValues.value(i);
        switch (mParams.Type) {
        case T_AnimateParams::eIntensity:
            fixture->UpdateLevel(fadeMs);
            break;
        case T_AnimateParams::eColour:
            if (start.isValid())
                fixture->SetColour(QColor::fromRgba(QRgb(start.toUInt())), fadeMs, true);
            break;
        case T_AnimateParams::ePosition:
            if (start.isValid())
                fixture->SetPosition(fadeMs, start.toPointF().x(), start.toPointF().y());
            break;
        default:
            break;
        }
    });
    // A later Start that keeps the stored values sends mValues, so they must be back at the start
    // by then.
    mValues = mStartValues;
}

// Takes no lock itself although it replaces guarded members, so the caller must hold Mutex(). The
// old parameters are compared before they are overwritten, since the comparison decides whether
// values are retaken and the timer restarted.
void Animation::TakeParams(const T_AnimateParams& p)
{
    const bool wasActive = mParams.Active;
    const bool newList = p.channels != mParams.channels || p.Type != mParams.Type;
    const bool newSpeed = p.Speed != mParams.Speed;
    mParams = p;
    ComputeFadeFraction();
    if (newList) {
        // Every channel keeps one value: the new list starts from what its
        // channels show now.
        mStartValues = TakeValues();
        mValues = mStartValues;
        mRandomOrder = mParams.channels;
        mPass = qMin<int>(mPass, mParams.channels.size());
    }
    // At the live speed, as every other re-time.
    const int interval = LiveIntervalMs();
    if (wasActive && p.Active && newSpeed && interval > 0)
        SetInterval(interval);
    // Emits the signal without SwitchTimer because the wanted state does not change; the running
    // timer only restarts with the new interval.
    if (wasActive && p.Active && newSpeed && mTimerOn)
        emit StartTimer();
}

void Animation::ParamsTaken()
{
    mScene->RefreshAnimatedChannels();
}

void Animation::TimerEvent()
{
    bool stop = false;
    int left = -1;
    {
        QMutexLocker lock(&Mutex());
        // While the effect may not move, the timer keeps running but pass and values stay put, so
        // stepping resumes at the same place.
        if (!MovesNow())
            return;
        Step();
        ++mPass;
        if (mPass >= mParams.channels.size()) {
            mPass = 0;
            left = CountCycle();
        }
        stop = CountReached();
    }
    AfterStep(left, stop);
}

void Animation::Step()
{
    QMutexLocker lock(&Mutex());
    const int n = BYTE(mParams.channels.size());
    if (n < 2 || mValues.size() != mParams.channels.size())
        return;
    const QByteArray& ch = mParams.channels;
    // Reads come from this copy because put overwrites mValues as it goes. Without it a forward
    // step would carry the first value down the whole list. Forward turns A B C D into D A B C,
    // and reverse turns it into B C D A.
    const QVariantList old = mValues;
    auto put = [&](int position, const QVariant& value) {
        mValues[position] = value;
        SetChannelValue(BYTE(ch.at(position)), value);
    };

    switch (mParams.Direction) {
    case T_AnimateParams::eForward:
        for (int i = 1; i < n; ++i)
            put(i, old.at(i - 1));
        put(0, old.at(n - 1));
        break;
    case T_AnimateParams::eReverse:
        for (int i = n - 2; i >= 0; --i)
            put(i, old.at(i + 1));
        put(n - 1, old.at(0));
        break;
    // Each half moves away from the middle, and its outermost value comes back in at the middle: A
    // B C D E F becomes B C A F D E. With two channels each half is a single place, so nothing
    // moves.
    case T_AnimateParams::eCentreOut: {
        if (n == 2)
            break;
        const int h = (n - 1) / 2;
        const int q = n / 2;
        for (int i = 1; i <= h; ++i) {
            put(h - i, old.at(h - i + 1));
            put(q + i, old.at(q + i - 1));
        }
        put(h, old.at(0));
        put(q, old.at(n - 1));
        break;
    }
    // The mirror of the case above: each half moves towards the middle and its innermost value
    // returns to the outer end, so A B C D E F becomes C A B E F D.
    case T_AnimateParams::eCentreIn: {
        if (n == 2)
            break;
        const int m = n - 1;
        const int k = (n - 1) / 2;
        for (int i = 1; i <= k; ++i) {
            put(m - i, old.at(m - i + 1));
            put(i, old.at(i - 1));
        }
        put(m, old.at(m - k));
        put(0, old.at(k));
        break;
    }
    case T_AnimateParams::eRandom:
        RandomStep(BYTE(mStartValues.size()));
        break;
    default:
        break;
    }
}

// Deals the start values out to a reshuffled channel list: place i of mRandomOrder names the
// channel that gets start value i. mValues is not touched.
void Animation::RandomStep(int count)
{
    if (count < 2 || mRandomOrder.size() != count || mParams.channels.size() != count)
        return;
    // Every position gets a channel other than the one it had: the list
    // holds each channel once, so at most one of at least two is refused.
    QByteArray pool = mParams.channels;
    // Stopping one place early keeps at least two channels in the pool at each draw, so the redraw
    // can always find another one.
    for (int i = 0; i < count - 1; ++i) {
        int r = std::rand() % pool.size();
        while (pool.at(r) == mRandomOrder.at(i))
            r = std::rand() % pool.size();
        mRandomOrder[i] = pool.at(r);
        pool.remove(r, 1);
    }
    const char last = pool.at(0);
    if (last != mRandomOrder.at(count - 1)) {
        mRandomOrder[count - 1] = last;
    } else {
        // The one channel left is the one this place had, so it trades with an earlier place. The
        // pool holds a single entry, so p is 0. From 1 2 3, drawing 2 and 1 leaves 3 for the third
        // place, and the trade gives 3 1 2.
        const int p = std::rand() % pool.size();
        mRandomOrder[count - 1] = mRandomOrder.at(p);
        mRandomOrder[p] = last;
    }
    for (int i = 0; i < count; ++i)
        SetChannelValue(BYTE(mRandomOrder.at(i)), mStartValues.at(i));
}

// --- Live speed and cross-fade ---------------------------------------------------

void Animation::UpdateTimer(bool force)
{
    int sum = 0;
    bool restart = false;
    {
        QMutexLocker lock(&Mutex());
        sum = mSpeedPercent + mSpeedOffset;
        if (sum > 0) {
            const int interval = LiveIntervalMs();
            // Changes of up to 50 ms do not restart the timer unless forced, since each restart
            // begins the wait again. The fade time below follows even these small changes.
            if (force || qAbs(interval - mInterval) > 50) {
                SetInterval(interval);
                restart = true;
            }
            mParams.FadeTime = DWORD(float(interval) * mFadeFraction + 0.5f);
            // Only a running animation keeps stepping: a stopped one must
            // stay free for its scene to start it again.
            restart = mParams.Active && (restart || !mTimerOn);
        }
    }
    if (sum <= 0) {
        // Active stays set while held, so the next call with a positive sum switches the timer on
        // again.
        if (mTimerOn)
            SwitchTimer(false);
        return;
    }
    if (restart)
        SwitchTimer(true);
}

void Animation::ResetXfade()
{
    QMutexLocker lock(&Mutex());
    mXfadeAdjust = 0;
    mXfadePreview = 0;
}

bool Animation::AdjustXfade(int delta, bool apply)
{
    QMutexLocker lock(&Mutex());
    const int base = qBound(0, int(mFadeFraction * 100.0f + 0.5f), 255);
    // Everything here is in percent of the step time. With a base of 50, applying 70 stores 50,
    // the most that still fits in a step. A preview replaces the one before it and leaves the
    // stored adjustment alone. The result is true while the total lies strictly between 0 and 100.
    if (apply) {
        mXfadeAdjust = qBound(-base, mXfadeAdjust + delta, 100 - base);
        mXfadePreview = 0;
    } else {
        const int b = qMin(base + mXfadeAdjust, 100);
        mXfadePreview = delta >= 0 ? qMin(delta, 100 - b) : qMax(delta, -b);
    }
    const int total = base + mXfadeAdjust + mXfadePreview;
    return total > 0 && total < 100;
}

bool Animation::IsSpeedModified() const
{
    QMutexLocker lock(&Mutex());
    return mSpeedPercent != 100 || mXfadeAdjust != 0;
}

// --- Name and show file ----------------------------------------------------------

QString Animation::Name() const
{
    // By Type: T_AnimateParams::E_Type.
    static const char* const cTypes[] = {QT_TR_NOOP("Colour"), QT_TR_NOOP("Intensity"), QT_TR_NOOP("Position")};
    return NameFrom(cTypes);
}

void Animation::Save(ShowWriter& show, int index) const
{
    // Stores the start values, not the current ones, so a loaded show begins from the start
    // whatever step it was saved at.
    QMutexLocker lock(&Mutex());
    show.setValue(Key(index, QStringLiteral("FadeTime")), int(mParams.FadeTime));
    SaveCommon(show, index, mStartValues);
}

void Animation::Load(QSettings& show, const QString&, int index)
{
    WORD count = 0;
    bool active = false;
    {
        QMutexLocker lock(&Mutex());
        const int speed = show.value(Key(index, QStringLiteral("Speed")), 150).toInt();
        mParams.Speed = WORD(qBound<int>(cMinSpeed, speed, cMaxSpeed));
        mParams.FadeTime = DWORD(qMax(0, show.value(Key(index, QStringLiteral("FadeTime")), 0).toInt()));
        ComputeFadeFraction();
        // The loader appends to this list, so it must be emptied first; the current values and the
        // random order are copied only once it has filled in.
        mStartValues.clear();
        LoadCommon(show, index, [this](const QVariant& value) { mStartValues.append(value); });
        mValues = mStartValues;
        mRandomOrder = mParams.channels;
        mSaved = mParams;
        active = mParams.Active;
        count = mParams.Count;
        if (active) {
            mPass = 1;
            mCyclesDone = 0;
        }
    }
    if (!active)
        return;
    // Takes the first step at once instead of waiting a full interval. It runs after the lock
    // above is released.
    TimerEvent();
    SetInterval(NominalIntervalMs());
    SwitchTimer(true);
    if (count != 0)
        EmitCyclesLeft(count);
}
