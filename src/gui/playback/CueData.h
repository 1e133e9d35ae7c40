#pragma once

#include "Types.h"

#include <QMetaType>
#include <QString>

// What one row of a playback slot's cue list shows of its cue; drawn by
// CuePainter.
struct T_CueData
{
    bool IsCurrent = false;
    // The cue's master level is fading.
    bool IsFading = false;
    // The cue's master level in percent, 0..100.
    BYTE Level = 0;
    QString Name;

    // The percentage of a master level (0..65535), truncated the way the
    // console has always shown it: 32767 is 49 %.
    static BYTE Percent(WORD masterLevel);
    // Registers the type under its name, once.
    static void Register();

    bool operator==(const T_CueData& other) const
    {
        return IsCurrent == other.IsCurrent && IsFading == other.IsFading && Level == other.Level &&
               Name == other.Name;
    }
};

Q_DECLARE_METATYPE(T_CueData)
