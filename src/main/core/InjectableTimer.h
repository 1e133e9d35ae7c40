#pragma once

#include <QObject>
#include <QTimer>

// A timer that its owner can be handed from outside: the program runs on the
// real one, a test puts in one that it runs by hand (tests/support/
// ManualTimer.h), so that a double press, a long press, a page's refresh or
// a poll never depends on how fast the machine is. Built as one of its two
// kinds, OneShotTimer or RepeatingTimer.
class InjectableTimer : public QObject
{
    Q_OBJECT

public:
    int Interval() const { return mInterval; }
    // Runs from now: a running timer starts its interval again.
    virtual void Start();
    virtual void Stop();
    virtual bool IsActive() const;

    // Puts replacement in place of current (which is deleted): owned by
    // owner, its timeout connected to owner's slot, and started when the
    // timer it replaces was running. For the test seams that hand in a
    // timer the test runs by hand:
    //     void SetRefreshTimer(RepeatingTimer* timer)
    //     {
    //         RepeatingTimer::Replace(mRefresh, timer, this, &MyDlg::OnRefresh);
    //     }
    template <typename Timer, typename Replacement, typename Owner, typename Slot>
    static void Replace(Timer*& current, Replacement* replacement, Owner* owner, Slot slot)
    {
        const bool running = current && current->IsActive();
        delete current;
        current = replacement;
        current->setParent(owner);
        connect(current, &InjectableTimer::Timeout, owner, slot);
        if (running)
            current->Start();
    }

signals:
    void Timeout();

protected:
    InjectableTimer(int intervalMs, bool singleShot, QObject* parent);

private:
    const int mInterval;
    QTimer mTimer;
};
