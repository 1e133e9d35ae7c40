#pragma once

#include <QString>

// The handles of the window's faders: yellow for the live faders and the live
// master, red for the playbacks and the playback master. Built once, when the
// program starts.
extern const QString LiveFaderStyle;
extern const QString PlayFaderStyle;
