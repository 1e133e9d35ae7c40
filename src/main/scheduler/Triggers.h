#pragma once

#include "Types.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QSettings>

// Remote triggers (OSC, UDP, TCP, contact input) that play memories or fire
// the evacuation look. For now only the calls the core services make: the
// sockets are set up again when the address changes.
class Triggers : public QObject
{
    Q_OBJECT

public:
    static Triggers* GetInstance();

    // The show's triggers: none can be made yet, so a new show has nothing
    // to close and the show file gets no group "Triggers".
    void Clear() {}
    void Save(QSettings&) {}
    void Load(QSettings&) {}

    // The evacuation look: the DMX slots captured when it was stored, empty
    // when none was. Read by the network output in the engine thread.
    QByteArray PanicDmx() const;
    void SetPanicDmx(const QByteArray& dmx);

public slots:
    // Sets up every configured network trigger's socket again.
    void Start();
    // A contact input changed: gpioNum counts from 0, closed is true.
    void OnTarvoGpio(int gpioNum, bool state);
    // A scene's master started or ended a change; reported to the remote
    // listeners once they exist.
    void OnSceneChange(WORD memNum, WORD sceneIndex, WORD level, DWORD fadeTime);

signals:
    // Every start and end of a scene's master change (level, fade time in
    // ms, 0 for an immediate change or the end of a fade).
    void SceneChange(WORD memNum, WORD sceneIndex, WORD level, DWORD fadeTime);
    // The evacuation trigger fired (true) or was stopped (false).
    void SetPanicMode(bool enable);

private:
    Triggers();

    mutable QMutex mPanicMutex;  // guards mPanicDmx: GUI thread writes, engine thread reads
    QByteArray mPanicDmx;
};
