#pragma once

#include "BoundedShowFile.h"
#include "Types.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// One timed event of the show: at a clock time on chosen weekdays, at a
// clock time on one date, or at today's sunrise or sunset (shifted by
// Offset minutes), it plays a memory at a level or fades every memory out.
struct T_SchedEvent
{
    static constexpr WORD cNoMemory = 65535;
    // The longest name the editor takes: what a show keeps of it.
    static constexpr int cMaxNameLength = BoundedShowFile::cMaxNameLength;
    static constexpr int cNoScene = -1;

    bool Active = true;                        // a fired event acts only when set
    bool StartOnLoad = false;                  // fires when stored, changed or loaded; never on the clock
    bool Days[7] = {};                         // Monday .. Sunday (ISO weekday - 1)
    bool Sunrise = false;                      // at today's sunrise (wins over Sunset)
    bool Sunset = false;                       // at today's sunset
    bool AllCuesOff = false;                   // fade every memory out instead of playing one
    bool OtherCuesOff = false;                 // fade the other memories out first
    int Id = -1;                               // given when the event is added; -1 not stored yet
    int Offset = 0;                            // minutes after (positive) or before sunrise or sunset
    QString Time = QStringLiteral("20:00:00"); // "h:m:s"
    QString Date;                              // "yyyy-MMM-dd" (English month), or empty for a weekday event
    WORD Memory = cNoMemory;                   // 65535 none (the live memory)
    int Scene = cNoScene;                      // cue index to go to, -1 none
    BYTE Level = 100;                          // percent
    QString Name;

    // Run-time only, never saved or copied out of the scheduler.
    int Timer = 0;     // the clock's timer handle while armed
    QDateTime ArmedAt; // console time of the occurrence armed
    QDate ArmedFor;    // the day the armed occurrence belongs to (a sunset after midnight: the day before)
    QDate FiredOn;     // the day of the occurrence last fired
};
