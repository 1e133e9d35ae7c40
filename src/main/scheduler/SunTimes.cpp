#include "SunTimes.h"

#include "Scheduler.h"
#include "SunCalc.h"
#include "SysSettings.h"

#include <cmath>

QDateTime SunEventOn(const QDate& date, int utcOffsetSecs, const T_Location& location, bool sunrise)
{
    if (!location.IsSet() || !date.isValid())
        return QDateTime();
    SunCalc calc;
    calc.SetPosition(double(location.Latitude), double(location.Longitude), utcOffsetSecs / 3600.0);
    calc.SetCurrentDate(date.year(), date.month(), date.day());
    const double minutes = sunrise ? calc.Sunrise() : calc.Sunset();
    // Far north the sun may set after midnight (or, in a zone far from its
    // longitude, rise before it): still that day's event, on the next or
    // the previous date. Only a sun that does not rise or set has none.
    if (!std::isfinite(minutes))
        return QDateTime();
    return QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(qint64(std::floor(minutes * 60.0)));
}

QTime SunTimeOn(const QDate& date, int utcOffsetSecs, const T_Location& location, bool sunrise)
{
    return SunEventOn(date, utcOffsetSecs, location, sunrise).time();
}

QTime SunTimeToday(bool sunrise)
{
    const Scheduler* scheduler = Scheduler::GetInstance();
    return SunTimeOn(scheduler->CurrentDateTime().date(), scheduler->UtcOffsetSecs(),
                     SysSettings::GetInstance()->Location(), sunrise);
}

QTime SunriseToday()
{
    return SunTimeToday(true);
}

QTime SunsetToday()
{
    return SunTimeToday(false);
}
