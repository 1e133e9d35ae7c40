#pragma once

#include "Location.h"

#include <QDate>
#include <QTime>

// Today's sunrise and sunset at the console's location, in the console's
// own time (its whole UTC offset, half hours and daylight saving included);
// an invalid time without a location or when the sun does not rise or set.
QTime SunriseToday();
QTime SunsetToday();
QTime SunTimeToday(bool sunrise);
// The same for a date, an offset in seconds east of UTC and a location.
QTime SunTimeOn(const QDate& date, int utcOffsetSecs, const T_Location& location, bool sunrise);
