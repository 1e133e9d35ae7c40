#pragma once

#include <QTime>
#include <QtGlobal>

// Sunrise and sunset for a place and a date by the NOAA solar-position
// method (the equations after Meeus, zenith 90.833 degrees for refraction
// and the sun's radius), in double precision, with a second pass at the
// first estimate of the event. Also the day of the lunar cycle. A plain
// value built for each computation.
class SunCalc
{
public:
    SunCalc() = default;

    // zoneHours is stored when it lies within -12..14, otherwise 0 (UTC).
    void SetPosition(int zoneHours, double latitude, double longitude);
    // The same with a zone of any fraction of an hour (India's +5:30); NaN
    // or out of range counts as 0.
    void SetPosition(double latitude, double longitude, double zoneHours);
    void SetCurrentDate(int year, int month, int day);
    double JulianDay() const { return mJulianDay; }

    // Minutes after local midnight; NaN when the sun does not rise or set
    // that day.
    double Sunrise() const;
    double Sunset() const;

    // Local minutes as a time of day; invalid for NaN or outside the day.
    static QTime MinutesToTime(double minutes);

    // Day of the lunar cycle, 0..29, at secsSince1970 (UTC).
    static int MoonPhase(qint32 secsSince1970);
    static int MoonPhase();

    // Works out a fixed table of places and dates and writes each result to
    // the debug output; true when every time lies within two minutes of its
    // reference (and the sun neither rises nor sets where the reference has
    // no time).
    static bool SelfTest();

private:
    // Minutes after 0h UTC of the event, NaN when it does not happen.
    double EventUtcMinutes(bool sunrise) const;

    double mLatitude = 0.0;
    double mLongitude = 0.0;
    double mJulianDay = 0.0;
    double mZone = 0.0;
    int mYear = 0;
    int mMonth = 0;
    int mDay = 0;
};
