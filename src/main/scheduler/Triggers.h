#pragma once

#include <QObject>

// Remote triggers (OSC, UDP, TCP, contact input) that play memories or fire
// the evacuation look. For now only the calls the core services make: the
// sockets are set up again when the address changes.
class Triggers : public QObject
{
    Q_OBJECT

public:
    static Triggers* GetInstance();

public slots:
    // Sets up every configured network trigger's socket again.
    void Start();
    // A contact input changed: gpioNum counts from 0, closed is true.
    void OnTarvoGpio(int gpioNum, bool state);
};
