#include "SunTimes.h"

#include "Scheduler.h"
#include "SunCalc.h"
#include "SysSettings.h"

QTime SunTimeOn(const QDate& date, int utcOffsetSecs, const T_Location& location, bool sunrise)
{
    if (!location.IsSet() || !date.isValid())
        return QTime();
    SunCalc calc;
    calc.SetPosition(double(location.Latitude), double(location.Longitude), utcOffsetSecs / 3600.0);
    calc.SetCurrentDate(date.year(), date.month(), date.day());
    return SunCalc::MinutesToTime(sunrise ? calc.Sunrise() : calc.Sunset());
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
