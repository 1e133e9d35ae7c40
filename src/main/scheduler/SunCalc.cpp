/*
 * Computes sunrise and sunset in plain formulas: the date becomes a Julian day, the day a number
 * of centuries from cJ2000, and from that come the sun's declination and the equation of time.
 * HourAngle turns declination and latitude into an angle from solar noon, EventUtcMinutes turns
 * that into minutes of the UTC day, and Sunrise and Sunset add the zone. A day without the event
 * travels as NaN through the arithmetic, with no separate flag, until MinutesToTime gives an
 * invalid time. Position and date, in either order, must be set before a result is read. The moon
 * phase needs neither.
 */
#include "SunCalc.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>

#include <cmath>

namespace
{
const double cPi = 3.141592653589793;
const double cJ2000 = 2451545.0;
const double cDaysPerCentury = 36525.0;
const double cZenith = 90.833;
const qint32 cNewMoon = 614100;       // seconds after 1970-01-01 of a new moon
const qint32 cSynodicMonth = 2551443; // seconds
const int cDaySecs = 86400;
const int cSelfTestToleranceSecs = 120;

double Rad(double degrees)
{
    return degrees * cPi / 180.0;
}

double Deg(double radians)
{
    return radians * 180.0 / cPi;
}

double Centuries(double julianDay)
{
    return (julianDay - cJ2000) / cDaysPerCentury;
}

double MeanLongitude(double t)
{
    // Degrees. fmod keeps the sign of its argument, so dates well before 2000 give a negative
    // angle; the sines and cosines it ends up in accept that.
    return std::fmod(280.46646 + t * (36000.76983 + 0.0003032 * t), 360.0);
}

double MeanAnomaly(double t)
{
    return 357.52911 + t * (35999.05029 - 0.0001537 * t);
}

double Eccentricity(double t)
{
    return 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
}

double EquationOfCentre(double t)
{
    const double m = MeanAnomaly(t);
    return std::sin(Rad(m)) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
           std::sin(Rad(2 * m)) * (0.019993 - 0.000101 * t) + std::sin(Rad(3 * m)) * 0.000289;
}

double ApparentLongitude(double t)
{
    const double trueLongitude = MeanLongitude(t) + EquationOfCentre(t);
    // The angle 125.04 - 1934.136 * t also drives the correction in Obliquity; the two must stay
    // the same.
    return trueLongitude - 0.00569 - 0.00478 * std::sin(Rad(125.04 - 1934.136 * t));
}

double Obliquity(double t)
{
    // Degrees, minutes and seconds of arc folded into degrees: at t = 0 this is 23 + (26 + 21.448
    // / 60) / 60 = 23.4393.
    const double mean = 23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
    return mean + 0.00256 * std::cos(Rad(125.04 - 1934.136 * t));
}

double Declination(double t)
{
    return Deg(std::asin(std::sin(Rad(Obliquity(t))) * std::sin(Rad(ApparentLongitude(t)))));
}

// Minutes.
double EquationOfTime(double t)
{
    const double l0 = MeanLongitude(t);
    const double e = Eccentricity(t);
    const double m = MeanAnomaly(t);
    double y = std::tan(Rad(Obliquity(t)) / 2.0);
    y *= y;
    const double eq = y * std::sin(2.0 * Rad(l0)) - 2.0 * e * std::sin(Rad(m)) +
                      4.0 * e * y * std::sin(Rad(m)) * std::cos(2.0 * Rad(l0)) - 0.5 * y * y * std::sin(4.0 * Rad(l0)) -
                      1.25 * e * e * std::sin(2.0 * Rad(m));
    // eq is in radians; the earth turns one degree in 4 minutes.
    return 4.0 * Deg(eq);
}

// Radians; NaN when the sun stays above or below the zenith distance.
double HourAngle(double latitude, double declination, bool sunrise)
{
    const double phi = Rad(latitude);
    const double delta = Rad(declination);
    const double cosH = std::cos(Rad(cZenith)) / (std::cos(phi) * std::cos(delta)) - std::tan(phi) * std::tan(delta);
    // Above 1 the sun stays down, below -1 it stays up: at latitude 71.39 cosH is about 1.24 in
    // late December and -1.34 in late June. The negated test also catches a NaN, which would pass
    // a plain "< -1 or > 1".
    if (!(cosH >= -1.0 && cosH <= 1.0))
        return NAN;
    const double h = std::acos(cosH);
    // Sunrise is positive because EventUtcMinutes subtracts the angle from noon.
    return sunrise ? h : -h;
}

struct T_SelfTestCase
{
    const char* place;
    double latitude;
    double longitude;
    // Hours east of UTC with daylight saving already included: Sydney has 10 in June and 11 in
    // December.
    double zone;
    int year, month, day;
    const char* sunrise; // "" when the sun does not rise
    const char* sunset;
};

const T_SelfTestCase cSelfTestCases[] = {
    {"Arlington Heights", 42.058102, -87.984189, -6, 2020, 1, 15, "07:17:28", "16:44:10"},
    {"Capetown", -33.9249, 18.4241, 2, 2020, 1, 15, "05:49:42", "19:59:48"},
    {"Moscow", 55.7558, 37.617779, 3, 2020, 1, 15, "08:49:56", "16:26:47"},
    {"Buenos Aires", -34.6037, -58.3816, -3, 2020, 1, 15, "05:55:29", "20:08:36"},
    {"Barrow, Alaska", 71.3875, -156.4811, -8, 2020, 6, 21, "", ""},
    {"Barrow, Alaska", 71.3875, -156.4811, -8, 2020, 3, 21, "08:16:40", "20:52:02"},
    {"Barrow, Alaska", 71.3875, -156.4811, -8, 2020, 12, 21, "", ""},
    {"Capetown", -33.9249, 18.4241, 2, 2021, 6, 15, "07:50:13", "17:44:29"},
    {"Sydney", -33.8688, 151.2093, 10, 2021, 6, 15, "06:58:48", "16:53:27"},
    {"Melbourne", -37.81, 144.96, 11, 2019, 12, 20, "05:53:24", "20:40:16"},
    {"Sydney", -33.8688, 151.2093, 11, 2019, 12, 20, "05:39:38", "20:04:01"},
    {"Buenos Aires", -34.6037, -58.3816, -3, 2019, 12, 20, "05:36:15", "20:04:42"},
    {"Nairobi", -1.29, 36.82, 3, 2019, 12, 20, "06:23:33", "18:35:30"},
    {"Belgrade", 44.78, 20.44, 1, 2019, 12, 20, "07:11:11", "15:58:54"},
};

bool WithinTolerance(const QTime& computed, const QTime& reference)
{
    // Two invalid times agree, as neither side has the event; a single invalid one is a failure.
    if (!computed.isValid() || !reference.isValid())
        return computed.isValid() == reference.isValid();
    return std::abs(computed.secsTo(reference)) <= cSelfTestToleranceSecs;
}
} // namespace

// An int as first argument selects this zone-first form: SetPosition(52, 4.0, 1.0) means zone 52,
// not latitude 52. Pass latitudes as double.
void SunCalc::SetPosition(int zoneHours, double latitude, double longitude)
{
    SetPosition(latitude, longitude, double(zoneHours));
}

void SunCalc::SetPosition(double latitude, double longitude, double zoneHours)
{
    mLatitude = latitude;
    mLongitude = longitude;
    mZone = (zoneHours >= -12.0 && zoneHours <= 14.0) ? zoneHours : 0.0;
}

void SunCalc::SetCurrentDate(int year, int month, int day)
{
    mYear = year;
    mMonth = month;
    mDay = day;
    int y = year;
    int m = month;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    const int a = y / 100;
    const double b = 2 - a + std::floor(a * 0.25);
    // Ends in .5 because a Julian day starts at noon and this is 0h UTC: 2000-01-01 gives 2452653
    // + 428 + 1 - 13 - 1524.5 = 2451544.5, half a day before cJ2000.
    mJulianDay = std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + day + b - 1524.5;
}

double SunCalc::EventUtcMinutes(bool sunrise) const
{
    const double t = Centuries(mJulianDay);
    const double h1 = HourAngle(mLatitude, Declination(t), sunrise);
    // 720 is noon UTC, and each degree of longitude or hour angle is 4 minutes. At 15 degrees east
    // with an hour angle of 90 and no equation of time, sunrise is 720 - 4 * 105 = 300, or 05:00
    // UTC. A NaN from HourAngle carries through the second pass.
    const double first = 720.0 - 4.0 * (mLongitude + Deg(h1)) - EquationOfTime(t);
    // Again with the sun where it stands at the first estimate.
    const double t2 = Centuries(mJulianDay + first / 1440.0);
    const double h2 = HourAngle(mLatitude, Declination(t2), sunrise);
    return 720.0 - 4.0 * (mLongitude + Deg(h2)) - EquationOfTime(t2);
}

double SunCalc::Sunrise() const
{
    // May fall outside 0..1440 and is not wrapped; SunEventOn relies on that to find the right
    // date. The UTC part can be negative too: Sydney's 06:58:48 at +10 is -181.2 + 600 = 418.8.
    return EventUtcMinutes(true) + mZone * 60.0;
}

double SunCalc::Sunset() const
{
    return EventUtcMinutes(false) + mZone * 60.0;
}

QTime SunCalc::MinutesToTime(double minutes)
{
    if (!std::isfinite(minutes) || minutes < 0.0 || minutes >= 1440.0)
        return QTime();
    // Fractions are cut, not rounded: 437.5 gives 7 h, 17 min, 30 s.
    const int whole = int(minutes);
    const int hours = whole / 60;
    const int mins = whole - 60 * hours;
    const int secs = int((minutes - whole) * 60.0);
    return QTime(hours, mins, secs);
}

int SunCalc::MoonPhase(qint32 secsSince1970)
{
    // From cNewMoon on the division gives 0..29, so phase is 1..30, with 1 the day that starts at
    // new moon. The 30th day lasts only the 45843 s left of the cycle and is returned as 0.
    const qint32 phase = ((secsSince1970 - cNewMoon) % cSynodicMonth) / cDaySecs + 1;
    return phase == 30 ? 0 : int(phase);
}

int SunCalc::MoonPhase()
{
    return MoonPhase(qint32(QDateTime::currentSecsSinceEpoch()));
}

bool SunCalc::SelfTest()
{
    bool allGood = true;
    for (const T_SelfTestCase& c : cSelfTestCases) {
        SunCalc calc;
        calc.SetPosition(c.latitude, c.longitude, c.zone);
        calc.SetCurrentDate(c.year, c.month, c.day);
        const QTime rise = MinutesToTime(calc.Sunrise());
        const QTime set = MinutesToTime(calc.Sunset());
        const QTime refRise = QTime::fromString(QString::fromLatin1(c.sunrise), QStringLiteral("hh:mm:ss"));
        const QTime refSet = QTime::fromString(QString::fromLatin1(c.sunset), QStringLiteral("hh:mm:ss"));
        qDebug().noquote() << QDate(c.year, c.month, c.day).toString(QStringLiteral("yyyy-MM-dd")) << c.place
                           << rise.toString(QStringLiteral("hh:mm:ss.zzz"))
                           << set.toString(QStringLiteral("hh:mm:ss.zzz"));
        if (!WithinTolerance(rise, refRise) || !WithinTolerance(set, refSet)) {
            // The loop goes on after a failure so that the remaining cases are logged as well.
            allGood = false;
            qDebug().noquote() << "    ****************** Error ************************"
                               << refRise.toString(QStringLiteral("hh:mm:ss.zzz"))
                               << refSet.toString(QStringLiteral("hh:mm:ss.zzz"));
        }
    }
    return allGood;
}
