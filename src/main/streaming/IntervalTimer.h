#pragma once

#include <QObject>

// A repeating timer the protocol nodes poll and retry with. The console uses
// a QTimer (SystemStreamIo); tests fire a fake one by hand.
class IntervalTimer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;

signals:
    void timeout();
};
