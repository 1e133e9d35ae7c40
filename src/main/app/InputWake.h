#pragma once

#include <QObject>

class QEvent;

// Wakes the resting engine (RtThread::Wake) on every input the operator
// gives: a press, move or release on the screen, a key, and every report of
// the surface and the wings (keys, faders, touch), whatever it goes on to
// change. One flag's load each while the engine ticks.
class InputWake : public QObject
{
    Q_OBJECT

public:
    explicit InputWake(QObject* parent = nullptr);

    // Every signal of sender wakes the engine, in the thread that emits it.
    void Follow(const QObject* sender);

public slots:
    void OnInput();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
