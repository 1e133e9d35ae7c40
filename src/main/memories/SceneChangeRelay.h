#pragma once

#include "Types.h"

#include <QObject>

// Where scenes report the start and end of every master change. The triggers
// (which build on the memories) forward it to remote listeners; the
// application wires the relay to them at start-up, and tests listen here.
// Emitted in whichever thread changed the master: listeners in another thread
// get it queued.
class SceneChangeRelay : public QObject
{
    Q_OBJECT

public:
    static SceneChangeRelay* GetInstance();

signals:
    // level 0..65535; fadeTime in ms, 0 for an immediate change, the end of
    // a fade or a cue just loaded.
    void SceneChange(WORD memNum, WORD sceneIndex, WORD level, DWORD fadeTime);
};
