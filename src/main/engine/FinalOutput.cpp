#include "FinalOutput.h"

#include "LogMsg.h"
#include "WingCtrl.h"

#include <QMutexLocker>
#include <QTimer>

FinalOutput* FinalOutput::GetInstance()
{
    static FinalOutput sFinalOutput;
    return &sFinalOutput;
}

FinalOutput::FinalOutput()
{
    mFrame.reserve(cFrameSlots);
    mWingQuery = [](int wing) { return WingCtrl::GetInstance()->IsConnected(wing); };
}

QByteArray FinalOutput::GetDmx() const
{
    QMutexLocker lock(&mFrameMutex);
    return mFrame;
}

void FinalOutput::SetWingQuery(std::function<bool(int)> query)
{
    mWingQuery = std::move(query);
}

void FinalOutput::Reset()
{
    {
        QMutexLocker lock(&mDataMutex);
        mUniverses = {};
    }
    {
        QMutexLocker lock(&mFrameMutex);
        mFrame.clear();
    }
    mInputsEnabled = true;
    mDmxOverride = false;
    QMutexLocker lock(&mTimerMutex);
    for (QTimer* timer : mTimers) {
        if (timer)
            timer->stop();
    }
}

void FinalOutput::OnRtTick(const QByteArray& merged)
{
    // With the DMX input switch on, the frame holds only the universes of
    // the boards that are there.
    const bool cut = mDmxOverride;
    const bool wing1 = !cut || mWingQuery(0);
    const bool wing2 = !cut || mWingQuery(1);

    QByteArray frame = merged;
    ApplyUniverse(0, frame);
    if (wing1)
        ApplyUniverse(1, frame);
    if (wing2) {
        ApplyUniverse(2, frame);
    } else {
        frame.truncate(wing1 ? 2 * cUniverseSlots : cUniverseSlots);
    }

    QMutexLocker lock(&mFrameMutex);
    mFrame = frame;
}

void FinalOutput::ApplyUniverse(int universe, QByteArray& frame)
{
    QMutexLocker lock(&mDataMutex);
    T_Universe& u = mUniverses[universe];
    if (u.source == eNoSource || u.data.isEmpty())
        return;
    if (u.fadeIn > 0) {
        Mix(u, universe, 1.0 - u.fadeIn / double(cFadeTicks), frame);
        --u.fadeIn;
    } else if (u.fadeOut <= 0) {
        Replace(u, universe, frame);
    } else {
        Mix(u, universe, u.fadeOut / double(cFadeTicks), frame);
        if (--u.fadeOut == 0)
            u = T_Universe();
    }
}

// Data of any length keeps every universe in its place: shorter data covers
// the first slots of its universe (the others keep the merger's values),
// longer data is cut at the universe's end.
void FinalOutput::Replace(const T_Universe& u, int universe, QByteArray& frame)
{
    const int first = universe * cUniverseSlots;
    const int count = qMin(u.data.size(), cUniverseSlots);
    if (frame.size() < first + count)
        frame.append(QByteArray(first + count - frame.size(), char(0)));
    frame.replace(first, count, u.data.constData(), count);
}

void FinalOutput::Mix(const T_Universe& u, int universe, double share, QByteArray& frame)
{
    // Without a whole mask the universe holds its merger values until the
    // fade-in is over.
    if (u.mask.size() < cMaskBytes)
        return;
    const int first = universe * cUniverseSlots;
    const int count = qMin(u.data.size(), cUniverseSlots);
    if (frame.size() < first + count)
        frame.append(QByteArray(first + count - frame.size(), char(0)));
    for (int i = 0; i < count; ++i) {
        const quint8 in = quint8(u.data.at(i));
        const bool fades = quint8(u.mask.at(i / 8)) & (1 << (i % 8));
        if (!fades) {
            frame[first + i] = char(in);
            continue;
        }
        const double below = quint8(frame.at(first + i));
        frame[first + i] = char(quint8(in * share + below * (1.0 - share)));
    }
}

bool FinalOutput::SetArtNetData(int universe, const QByteArray& data)
{
    return SetNetData(universe, data, eArtNet);
}

bool FinalOutput::SetSacnData(int universe, const QByteArray& data)
{
    return SetNetData(universe, data, eSacn);
}

bool FinalOutput::SetNetData(int universe, const QByteArray& data, E_Source source)
{
    if (!mInputsEnabled || universe < 0 || universe >= cNumUniverses || data.isEmpty())
        return false;
    {
        QMutexLocker lock(&mDataMutex);
        T_Universe& u = mUniverses[universe];
        // A remote override has priority until it has faded out.
        if (u.source == eRemote)
            return false;
        if (u.source == eNoSource || u.source == eDmxInput) {
            LogMsg(QStringLiteral("[FinalOutput] ArtNet/sACN Universe %1 fade in.").arg(universe));
            u.fadeIn = cFadeTicks;
            // A time-out left over from the override before must not end
            // this one as soon as it has faded in.
            u.fadeOut = 0;
            u.mask = QByteArray(cMaskBytes, char(0xFF));
        }
        u.data = data;
        u.source = source;
    }
    RestartTimer(universe);
    CallInputHook();
    return true;
}

void FinalOutput::SetRemoteData(const QByteArray& data, const QByteArray& mask)
{
    if (!mInputsEnabled || data.isEmpty() || mask.size() != data.size() / 8)
        return;
    // Universe 2 is claimed only by data that reaches it.
    const int universes = data.size() > cUniverseSlots ? 2 : 1;
    {
        QMutexLocker lock(&mDataMutex);
        if (mUniverses[0].source != eRemote)
            LogMsg(QStringLiteral("[FinalOutput] VexaProtocol fade in."));
        for (int i = 0; i < universes; ++i) {
            T_Universe& u = mUniverses[i];
            if (u.source != eRemote) {
                u.fadeIn = cFadeTicks;
                u.fadeOut = 0;
                u.mask = mask.mid(i * cMaskBytes, cMaskBytes);
            }
            u.data = data.mid(i * cUniverseSlots, cUniverseSlots);
            u.source = eRemote;
        }
    }
    for (int i = 0; i < universes; ++i)
        RestartTimer(i);
    CallInputHook();
}

void FinalOutput::CallInputHook()
{
    if (void (*hook)() = mInputHook.load())
        hook();
}

void FinalOutput::SetLiveOverride(bool on)
{
    if (mInputsEnabled.exchange(on) != on)
        LogMsg(QStringLiteral("[FinalOutput] %1 Live Override.").arg(on ? "Enabling" : "Disabling"));
}

void FinalOutput::OnDmxOverrideEnable(bool on)
{
    if (mDmxOverride.exchange(on) != on)
        LogMsg(QStringLiteral("[FinalOutput] %1 DMX0 override by DMX1 input.").arg(on ? "Enabling" : "Disabling"));
}

void FinalOutput::TimeOut(int universe)
{
    if (universe < 0 || universe >= cNumUniverses)
        return;
    {
        QMutexLocker lock(&mDataMutex);
        // Data that came during the last fade-out restarted the timer of a
        // universe that has gone idle since: nothing is left to fade out.
        T_Universe& u = mUniverses[universe];
        if (u.source == eNoSource)
            return;
        // A fade-out under way (its senders left) goes on to its end.
        if (u.fadeOut > 0)
            return;
        u.fadeOut = cFadeTicks;
    }
    LogMsg(QStringLiteral("[FinalOutput] Universe %1 DMX override timeout. Fade out started.").arg(universe));
}

void FinalOutput::SourceLeft(int universe, E_Source source)
{
    if (universe < 0 || universe >= cNumUniverses)
        return;
    {
        QMutexLocker lock(&mDataMutex);
        T_Universe& u = mUniverses[universe];
        if (u.source != source || u.fadeOut > 0)
            return;
        u.fadeOut = cFadeTicks;
    }
    LogMsg(
        QStringLiteral("[FinalOutput] Universe %1 DMX override ended by its source. Fade out started.").arg(universe));
    CallInputHook();
}

void FinalOutput::StartTimers()
{
    QMutexLocker lock(&mTimerMutex);
    for (int i = 0; i < cNumUniverses; ++i) {
        if (mTimers[i])
            continue;
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setInterval(cTimeOutMs);
        // A coarse timer may end the hold a twentieth early: five ticks.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, i]() { TimeOut(i); });
        mTimers[i] = timer;
    }
}

void FinalOutput::StopTimers()
{
    QMutexLocker lock(&mTimerMutex);
    for (QTimer*& timer : mTimers) {
        delete timer;
        timer = nullptr;
    }
}

QTimer* FinalOutput::OverrideTimer(int universe) const
{
    QMutexLocker lock(&mTimerMutex);
    return universe >= 0 && universe < cNumUniverses ? mTimers[universe] : nullptr;
}

void FinalOutput::RestartTimer(int universe)
{
    // Only the thread that owns a timer starts it; from others the start is
    // queued to it.
    QMutexLocker lock(&mTimerMutex);
    QTimer* timer = mTimers[universe];
    if (timer)
        QMetaObject::invokeMethod(timer, "start", Qt::AutoConnection);
}

FinalOutput::E_Source FinalOutput::GetOverrideSource(int universe) const
{
    if (universe < 0 || universe >= cNumUniverses)
        return eNoSource;
    QMutexLocker lock(&mDataMutex);
    return mUniverses[universe].source;
}

bool FinalOutput::IsSteady() const
{
    QMutexLocker lock(&mDataMutex);
    for (const T_Universe& u : mUniverses) {
        if (u.source != eNoSource)
            return false;
    }
    return true;
}

QString FinalOutput::GetOverrideStatus(int universe) const
{
    // The operator counts universes from 1, as every screen does.
    const int shown = universe + 1;
    switch (GetOverrideSource(universe)) {
    case eDmxInput:
        return tr("DMX override active on Universe %1").arg(shown);
    case eArtNet:
        return tr("ArtNet override active on Universe %1").arg(shown);
    case eSacn:
        return tr("sACN override active on Universe %1").arg(shown);
    case eRemote:
        return tr("Remote override active on Universe %1").arg(shown);
    case eNoSource:
        break;
    }
    return QString();
}
