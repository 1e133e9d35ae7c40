#pragma once

#include "Location.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

// Today's sunrise and sunset at the console's location, in the console's
// own time (its whole UTC offset, half hours and daylight saving included);
// an invalid time without a location or when the sun does not rise or set.
// A sunset after midnight gives its time of day on the next date.
QTime SunriseToday();
QTime SunsetToday();
QTime SunTimeToday(bool sunrise);
// The same for a date, an offset in seconds east of UTC and a location.
QTime SunTimeOn(const QDate& date, int utcOffsetSecs, const T_Location& location, bool sunrise);
// The moment of that date's sunrise or sunset in console time (date and
// time fields, marked UTC): on the next date for a sunset after midnight, on
// the one before for a sunrise before it; invalid when there is none.
QDateTime SunEventOn(const QDate& date, int utcOffsetSecs, const T_Location& location, bool sunrise);
