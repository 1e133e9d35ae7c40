#pragma once

#include "ShowWriter.h"
#include "Scene.h"
#include "Types.h"

#include <QByteArray>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSettings>
#include <QString>

#include <atomic>

class FixtureCtrl;

// "<type><on><channel list>", the list as the operator reads it.
QString EffectName(const QString& type, const QString& on, const QByteArray& channels);

// What a step animation and a pan/tilt shape share: the scene and memory
// they run on, an Id for the run of the program, their parameters with the
// copy a modify command returns to, the channels they leave alone in this
// scene, the cycles done, the live speed of the speed page, and the way they
// are started, stopped, suspended, resumed, modified, named and stored.
//
// Derived is the effect itself (Animation, Shape), P its parameter
// record. Each kind counts its own Ids and has its own recursive mutex,
// Mutex(), which guards the parameters, the excluded channels and the live
// speed of every effect of that kind. Derived provides:
//   Start(bool), Stop(WORD)    its own running and standing still;
//   Bounded(const P&)          the parameters as they may be stored;
//   cKeyPrefix                 its keys in the show file, "<prefix><index>_";
//   TakeParams(const P&)       under the mutex, what Modify takes over;
//   ParamsTaken()              after it, outside the mutex;
//   LiveSpeedChanged(bool)     after a live speed change (force a re-time);
//   EmitCyclesLeft(WORD)       its cycles-left signal with its Id.
template <typename Derived, typename P>
class SceneEffect
{
public:
    static constexpr WORD cStopFadeMs = 500;
    static constexpr int cNumChannels = 48;
    // More entries than this in a show file are taken as damage.
    static constexpr int cMaxStoredChannels = 1000;
    static constexpr int cMaxSpeedPercent = 10000;

    static QRecursiveMutex& Mutex()
    {
        static QRecursiveMutex sMutex;
        return sMutex;
    }

    int Id() const { return mId; }
    WORD MemoryNumber() const { return mMemNum; }
    Scene* GetScene() const { return mScene; }

    P Params() const
    {
        QMutexLocker lock(&Mutex());
        return mParams;
    }

    P SavedParams() const
    {
        QMutexLocker lock(&Mutex());
        return mSaved;
    }

    bool IsActive() const
    {
        QMutexLocker lock(&Mutex());
        return mParams.Active;
    }

    WORD CyclesDone() const { return mCyclesDone; }

    WORD CyclesLeft() const
    {
        QMutexLocker lock(&Mutex());
        return WORD(mParams.Count - mCyclesDone);
    }

    QByteArray Excluded() const
    {
        QMutexLocker lock(&Mutex());
        return mExcluded;
    }

    WORD SpeedPercent() const
    {
        QMutexLocker lock(&Mutex());
        return WORD(mSpeedPercent);
    }

    // Start(true) when Active.
    void Resume()
    {
        if (IsActive())
            Self().Start(true);
    }

    // Stop keeping the Active flag.
    void Suspend()
    {
        QMutexLocker lock(&Mutex());
        const bool active = mParams.Active;
        Self().Stop(cStopFadeMs);
        mParams.Active = active;
    }

    // Nothing when every parameter stays; a change of Active starts or stops
    // the effect, and one that runs on counts its cycles afresh.
    void Modify(const P& wanted)
    {
        const P p = Derived::Bounded(wanted);
        bool wasActive = false;
        {
            QMutexLocker lock(&Mutex());
            if (p == mParams)
                return;
            wasActive = mParams.Active;
            Self().TakeParams(p);
        }
        Self().ParamsTaken();
        if (p.Active != wasActive) {
            if (p.Active)
                Self().Start(true);
            else
                Self().Stop(cStopFadeMs);
            return;
        }
        if (p.Active) {
            mCyclesDone = 0;
            TellCyclesLeft(p.Count);
        }
    }

    // The copy of the parameters that a later modify command returns to.
    void SaveParams()
    {
        QMutexLocker lock(&Mutex());
        mSaved = mParams;
    }

    // Live speed (the speed page). Apply sets the percent, 0..10000, and
    // drops the preview: true while it lies strictly inside. A preview, while
    // an encoder is dragged, sets the offset: true when it took delta whole.
    void ResetSpeed()
    {
        {
            QMutexLocker lock(&Mutex());
            mSpeedPercent = 100;
            mSpeedOffset = 0;
        }
        Self().LiveSpeedChanged(true);
    }

    bool AdjustSpeed(int delta, bool apply)
    {
        bool took = false;
        {
            QMutexLocker lock(&Mutex());
            if (apply) {
                mSpeedPercent = qBound(0, mSpeedPercent + delta, cMaxSpeedPercent);
                mSpeedOffset = 0;
                took = mSpeedPercent > 0 && mSpeedPercent < cMaxSpeedPercent;
            } else {
                mSpeedOffset = qBound(-mSpeedPercent, delta, cMaxSpeedPercent - mSpeedPercent);
                took = mSpeedOffset == delta;
            }
        }
        Self().LiveSpeedChanged(apply);
        return took;
    }

    // Holding stands the effect still: the speed sum becomes 0.
    void SetHold(bool hold)
    {
        {
            QMutexLocker lock(&Mutex());
            mSpeedOffset = hold ? -mSpeedPercent : 0;
        }
        Self().LiveSpeedChanged(true);
    }

protected:
    SceneEffect(WORD memNum, Scene* scene, const P& params)
        : mMemNum(memNum)
        , mScene(scene)
        , mId(NextId())
    {
        Q_ASSERT_X(mScene != nullptr, Derived::cKeyPrefix, "mScene != nullptr");
        QMutexLocker lock(&Mutex());
        mParams = params;
        mSaved = mParams;
    }

    // The copy of source into another scene: its parameters and excluded
    // channels, and those of exclude too.
    SceneEffect(WORD memNum, Scene* scene, const SceneEffect& source, const QByteArray& exclude)
        : mMemNum(memNum)
        , mScene(scene)
        , mId(NextId())
    {
        Q_ASSERT_X(mScene != nullptr, Derived::cKeyPrefix, "mScene != nullptr");
        QMutexLocker lock(&Mutex());
        mParams = source.mParams;
        mSaved = mParams;
        mExcluded = source.mExcluded;
        for (const char ch : exclude) {
            if (!mExcluded.contains(ch))
                mExcluded.append(ch);
        }
    }

    ~SceneEffect() = default;

    Derived& Self() { return static_cast<Derived&>(*this); }

    // The effect moves now: it has channels, is active, and its scene shows
    // (master above 0, or flashed).
    bool MovesNow() const
    {
        QMutexLocker lock(&Mutex());
        return !mParams.channels.isEmpty() && mParams.Active && (mScene->GetMasterLevel() != 0 || mScene->IsFlashing());
    }

    bool IsExcluded(BYTE ch) const { return mExcluded.contains(char(ch)); }

    // Calls drive(i, fixture) for every channel of the list, by its place,
    // that the effect drives in this scene: not excluded, with a control.
    template <typename Drive>
    void ForEachDriven(Drive drive)
    {
        for (int i = 0; i < mParams.channels.size(); ++i) {
            const BYTE ch = BYTE(mParams.channels.at(i));
            FixtureCtrl* fixture = mScene->GetFixture(ch);
            if (!IsExcluded(ch) && fixture)
                drive(i, fixture);
        }
    }

    // A full cycle is done, under the mutex: what is left of Count, or -1
    // when the effect runs without one.
    int CountCycle()
    {
        if (mParams.Count == 0)
            return -1;
        ++mCyclesDone;
        return WORD(mParams.Count - mCyclesDone);
    }

    bool CountReached() const { return mParams.Count != 0 && mCyclesDone >= mParams.Count; }

    // Outside the mutex, after a step: the cycles left told (left >= 0), and
    // the effect stopped after its last.
    void AfterStep(int left, bool stop)
    {
        if (left >= 0)
            Self().EmitCyclesLeft(WORD(left));
        if (stop)
            Self().Stop(cStopFadeMs);
    }

    // What is left of count, told when the effect counts its cycles.
    void TellCyclesLeft(WORD count)
    {
        if (count != 0)
            Self().EmitCyclesLeft(WORD(count - mCyclesDone));
    }

    // "Intensity on 1-3, 6": types holds the type words by Type; another
    // Type has none.
    template <int N>
    QString NameFrom(const char* const (&types)[N]) const
    {
        const P params = Params();
        const QString type = params.Type >= 0 && params.Type < N ? Derived::tr(types[params.Type]) : QString();
        return EffectName(type, Derived::tr(" on "), params.channels);
    }

    static QString Key(int index, const QString& name)
    {
        return QLatin1String(Derived::cKeyPrefix) + QString::number(index) + QLatin1Char('_') + name;
    }

    // Under the mutex: the keys every effect has, then the channel list with
    // values.value(i) as channel i's stored value.
    template <typename Values>
    void SaveCommon(ShowWriter& show, int index, const Values& values) const
    {
        show.setValue(Key(index, QStringLiteral("RunInBlack")), mExcluded);
        show.setValue(Key(index, QStringLiteral("Type")), mParams.Type);
        show.setValue(Key(index, QStringLiteral("Direction")), mParams.Direction);
        show.setValue(Key(index, QStringLiteral("Speed")), mParams.Speed);
        show.setValue(Key(index, QStringLiteral("Count")), int(mParams.Count));
        show.setValue(Key(index, QStringLiteral("Active")), mParams.Active);
        show.setValue(Key(index, QStringLiteral("NumCh")), mParams.channels.size());
        for (int i = 0; i < mParams.channels.size(); ++i) {
            show.setValue(Key(index, QStringLiteral("Channel%1").arg(i)), int(BYTE(mParams.channels.at(i))));
            show.setValue(Key(index, QStringLiteral("Channel%1_value").arg(i)), values.value(i));
        }
    }

    // Under the mutex: the keys every effect has but Speed, then the channel
    // list, each channel's stored value handed to take. A channel that names
    // nothing, or one listed twice, goes with its value.
    template <typename Take>
    void LoadCommon(QSettings& show, int index, Take take)
    {
        mExcluded = show.value(Key(index, QStringLiteral("RunInBlack"))).toByteArray();
        mParams.Type = show.value(Key(index, QStringLiteral("Type")), 0).toInt();
        mParams.Direction = show.value(Key(index, QStringLiteral("Direction")), 0).toInt();
        mParams.Count = WORD(qBound(0, show.value(Key(index, QStringLiteral("Count")), 0).toInt(), 65535));
        mParams.Active = show.value(Key(index, QStringLiteral("Active")), false).toBool();
        const int stored = qBound(0, show.value(Key(index, QStringLiteral("NumCh")), 0).toInt(), cMaxStoredChannels);
        mParams.channels.clear();
        for (int i = 0; i < stored; ++i) {
            const int ch = show.value(Key(index, QStringLiteral("Channel%1").arg(i)), cNumChannels).toInt();
            if (ch < 0 || ch >= cNumChannels || mParams.channels.contains(char(ch)))
                continue;
            mParams.channels.append(char(ch));
            take(show.value(Key(index, QStringLiteral("Channel%1_value").arg(i))));
        }
    }

    const WORD mMemNum;
    Scene* const mScene;
    const int mId;
    // Guarded by Mutex().
    std::atomic<WORD> mCyclesDone{0};
    int mSpeedPercent = 100;
    int mSpeedOffset = 0;
    P mParams;
    P mSaved;
    QByteArray mExcluded;

private:
    // Unique for the run of the program within the kind; never reused.
    static int NextId()
    {
        static std::atomic<int> sNextId{0};
        return sNextId++;
    }
};
