#pragma once

#include <QObject>
#include <QTimer>

// A single-shot timer that its owner can be handed from outside: the program
// runs on the real one, a test puts in one that it expires by hand, so that
// a double press or a long press never depends on how fast the machine is.
class OneShotTimer : public QObject
{
    Q_OBJECT

public:
    explicit OneShotTimer(int intervalMs, QObject* parent = nullptr);

    int Interval() const { return mInterval; }
    // Starts the time again from now.
    virtual void Start();
    virtual void Stop();
    virtual bool IsActive() const;

    // Puts replacement in place of current (which is deleted): owned by
    // owner, its timeout connected to owner's slot, and started when the
    // timer it replaces was running. For the test seams that hand in a
    // timer the test expires by hand.
    template <typename Owner, typename Slot>
    static void Replace(OneShotTimer*& current, OneShotTimer* replacement, Owner* owner, Slot slot)
    {
        const bool running = current && current->IsActive();
        delete current;
        current = replacement;
        current->setParent(owner);
        connect(current, &OneShotTimer::Timeout, owner, slot);
        if (running)
            current->Start();
    }

signals:
    void Timeout();

private:
    const int mInterval;
    QTimer mTimer;
};
