/*
 * A gate with one waiting place in front of mApply: the active timer is the closed state, and
 * mWaiting with its two strings is the place. Offer either fills it or goes straight to
 * TakeEffect, and the timeout empties it through TakeEffect again.
 */
#include "SettingsQuietTime.h"

#include "IntervalTimer.h"
#include "LogMsg.h"

SettingsQuietTime::SettingsQuietTime(IntervalTimer* timer, int quietMs, Apply apply, QObject* parent)
    : QObject(parent)
    , mTimer(timer)
    , mQuietMs(quietMs)
    , mApply(std::move(apply))
{
    mTimer->setParent(this);
    connect(mTimer, &IntervalTimer::timeout, this, &SettingsQuietTime::OnQuietTimeOver);
}

void SettingsQuietTime::Offer(const QString& peer, const QString& payload)
{
    if (mTimer->IsActive()) {
        mWaiting = true;
        mWaitingPeer = peer;
        mWaitingPayload = payload;
        return;
    }
    TakeEffect(peer, payload);
}

void SettingsQuietTime::Drop()
{
    if (!mWaiting)
        return;
    mWaiting = false;
    PeerLogScope scope(mWaitingPeer);
    LogMsg(QStringLiteral("[VexaProtocol] The waiting settings answer of %1 is dropped: changed on this console")
               .arg(mWaitingPeer));
    mWaitingPeer.clear();
    mWaitingPayload.clear();
}

void SettingsQuietTime::TakeEffect(const QString& peer, const QString& payload)
{
    // The quiet time runs before the answer takes effect: one that arrives
    // while it does (a wait inside the settings) waits too.
    mTimer->Stop();
    mTimer->Start(mQuietMs);
    PeerLogScope scope(peer);
    mApply(payload);
}

void SettingsQuietTime::OnQuietTimeOver()
{
    // Stopping the timer here is what lets the next Offer through at once.
    if (!mWaiting) {
        mTimer->Stop();
        return;
    }
    // Emptied before TakeEffect, which closes the gate again: an answer offered while mApply runs
    // finds the place free and is not cleared afterwards.
    mWaiting = false;
    const QString peer = mWaitingPeer;
    const QString payload = mWaitingPayload;
    mWaitingPeer.clear();
    mWaitingPayload.clear();
    TakeEffect(peer, payload);
}
