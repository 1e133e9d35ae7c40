#pragma once

#include <QObject>
#include <QString>

#include <functional>

class IntervalTimer;

// Settings answers of one kind that change this console (its wired network,
// its Wi-Fi or its clock) take effect at most once a quiet time, whoever
// sends them: a sender's address is easy to fake, so the time is the whole
// console's, not each sender's. The first answer takes effect at once and
// starts the quiet time; what arrives meanwhile waits, each answer replacing
// the one before, and the last of them takes effect when the time is over
// and starts the next one, unless the operator changed the same settings on
// this console meanwhile (Drop): an answer never undoes a later change made
// here. GUI thread.
class SettingsQuietTime : public QObject
{
    Q_OBJECT

public:
    using Apply = std::function<void(const QString& payload)>;

    // timer: the quiet time's own (taken over); apply makes an answer take
    // effect, with its sender's lines logged against that sender's budget.
    SettingsQuietTime(IntervalTimer* timer, int quietMs, Apply apply, QObject* parent = nullptr);

    // An answer of peer (its address as text).
    void Offer(const QString& peer, const QString& payload);
    // Whether an answer waits for the end of the quiet time.
    bool IsWaiting() const { return mWaiting; }
    // Forgets the answer that waits, if any; the quiet time runs on.
    void Drop();

private:
    void TakeEffect(const QString& peer, const QString& payload);
    void OnQuietTimeOver();

    IntervalTimer* mTimer;
    int mQuietMs;
    Apply mApply;
    bool mWaiting = false;
    QString mWaitingPeer;
    QString mWaitingPayload;
};
