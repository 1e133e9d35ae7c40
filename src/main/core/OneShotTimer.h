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

signals:
    void Timeout();

private:
    const int mInterval;
    QTimer mTimer;
};
