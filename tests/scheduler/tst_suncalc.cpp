// Sunrise and sunset: the Julian day, known times, polar day and night, the
// moon phase, the built-in self-test, and a table of places and dates
// against an independent ephemeris (PyEphem).
#include "Scheduler.h"
#include "SteppedClock.h"
#include "SunCalc.h"
#include "SunTimes.h"
#include "SysSettings.h"
#include "TestMain.h"

#include <QProcess>

#include <cmath>

namespace
{
// Checks the sun calculation at two levels: SunCalc directly, with a position, a zone in hours and
// a date, and the SunTimes functions, which take an offset in seconds or the console's own
// settings. The direct tests set position and date before they read minutes after midnight, and
// turn these into a QTime with MinutesToTime. The test of today's times steers the shared
// Scheduler and SysSettings and puts the clock and location back afterwards. The last test feeds a
// table of places to a Python process and compares its answers line by line with SunEventOn.
const char* const cSystemPython = "/usr/bin/python3";

// Gives the expected side for the test of today's times: the same calculation with the offset
// handed over in hours, so 5.5 stands for +5:30. Each call uses a fresh SunCalc, so no position or
// date carries over.
QTime Sun(double latitude, double longitude, double zone, const QDate& date, bool sunrise)
{
    SunCalc calc;
    calc.SetPosition(latitude, longitude, zone);
    calc.SetCurrentDate(date.year(), date.month(), date.day());
    return SunCalc::MinutesToTime(sunrise ? calc.Sunrise() : calc.Sunset());
}

// An empty text gives a null QTime, which is how the tables say that the sun does not rise or set.
// MinutesToTime must return an equally null time for those rows to match.
QTime Hms(const char* text)
{
    return *text ? QTime::fromString(QString::fromLatin1(text), QStringLiteral("hh:mm:ss")) : QTime();
}
} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills the table first, and its
// partner then runs once per row, so the names and types in QFETCH must match those in addColumn.
class SunCalcTest : public QObject
{
    Q_OBJECT

private slots:
    void julianDay_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("julianDay");
        // Julian days begin at noon, so midnight at the start of a calendar date ends in .5.
        QTest::newRow("2000-01-01") << QDate(2000, 1, 1) << 2451544.5;
        QTest::newRow("2019-12-20") << QDate(2019, 12, 20) << 2458837.5;
        QTest::newRow("2021-06-15") << QDate(2021, 6, 15) << 2459380.5;
        // The usual conversion counts January and February as months of the year before, so dates
        // before March take a path of their own.
        QTest::newRow("1999-02-28, before March") << QDate(1999, 2, 28) << 2451237.5;
    }
    void julianDay()
    {
        QFETCH(QDate, date);
        QFETCH(double, julianDay);
        SunCalc calc;
        calc.SetCurrentDate(date.year(), date.month(), date.day());
        QCOMPARE(calc.JulianDay(), julianDay);
    }

    // The expected times are exact to the second, unlike the two minutes allowed against the
    // ephemeris, so even a small change in the formula shows up here.
    void knownTimes_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("sunrise");
        QTest::addColumn<QTime>("sunset");
        QTest::newRow("Sydney") << -33.8688 << 151.2093 << 10 << QDate(2021, 6, 15) << Hms("06:58:14")
                                << Hms("16:52:57");
        QTest::newRow("Belgrade") << 44.78 << 20.44 << 1 << QDate(2019, 12, 20) << Hms("07:11:46") << Hms("15:59:31");
        QTest::newRow("Nairobi") << -1.29 << 36.82 << 3 << QDate(2019, 12, 20) << Hms("06:24:07") << Hms("18:36:06");
        QTest::newRow("Barrow, polar day") << 71.3875 << -156.4811 << -8 << QDate(2020, 6, 21) << Hms("") << Hms("");
        QTest::newRow("Barrow, equinox") << 71.3875 << -156.4811 << -8 << QDate(2020, 3, 21) << Hms("08:15:17")
                                         << Hms("20:52:44");
        QTest::newRow("Barrow, polar night") << 71.3875 << -156.4811 << -8 << QDate(2020, 12, 21) << Hms("") << Hms("");
    }
    void knownTimes()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(int, zone);
        QFETCH(QDate, date);
        QFETCH(QTime, sunrise);
        QFETCH(QTime, sunset);
        SunCalc calc;
        // The zone is an int here and goes first, while Sun passes a double zone last. Keep type
        // and position together when changing either call.
        calc.SetPosition(zone, latitude, longitude);
        calc.SetCurrentDate(date.year(), date.month(), date.day());
        QCOMPARE(SunCalc::MinutesToTime(calc.Sunrise()), sunrise);
        QCOMPARE(SunCalc::MinutesToTime(calc.Sunset()), sunset);
    }

    void minutesOfSydney()
    {
        SunCalc calc;
        calc.SetPosition(10, -33.8688, 151.2093);
        calc.SetCurrentDate(2021, 6, 15);
        // 418.2477 minutes are 6 h 58 min and 14.86 s, which knownTimes expects as 06:58:14:
        // MinutesToTime cuts the fraction of a second off and does not round it.
        QVERIFY(std::abs(calc.Sunrise() - 418.2477) < 0.0001);
        QVERIFY(std::abs(calc.Sunset() - 1012.9564) < 0.0001);
    }

    void zoneOutOfRangeCountsAsUtc()
    {
        SunCalc utc;
        utc.SetPosition(0, 44.78, 20.44);
        utc.SetCurrentDate(2019, 12, 20);
        // 15 and -13 lie just outside the real offsets of -12 to +14 hours. NAN needs its own case
        // because every ordering comparison with it is false, so a check for "too small or too
        // large" alone would let it through.
        for (double zone : {15.0, -13.0, double(NAN)}) {
            SunCalc calc;
            calc.SetPosition(44.78, 20.44, zone);
            calc.SetCurrentDate(2019, 12, 20);
            QCOMPARE(calc.Sunrise(), utc.Sunrise());
        }
    }

    void withoutWholeLocationNoTime()
    {
        // Only the latitude is set at first, so the untouched longitude has to count as unknown
        // and not as 0 degrees, which would be a real place. The offset of 3600 is in seconds, one
        // hour.
        T_Location location;
        location.Latitude = 44.78f;
        QVERIFY(!SunTimeOn(QDate(2019, 12, 20), 3600, location, true).isValid());
        QVERIFY(!SunTimeOn(QDate(2019, 12, 20), 3600, location, false).isValid());
        location.Longitude = 20.44f;
        QVERIFY(SunTimeOn(QDate(2019, 12, 20), 3600, location, true).isValid());
    }

    void moonPhase()
    {
        // The result is the number of whole days since the start of the cycle plus one, with 30
        // written as 0. So 0 days give 1, 14 days and an hour give 15, and 29 days give 0. After
        // 2551443 seconds, about 29.53 days, the count is back at 1.
        QCOMPARE(SunCalc::MoonPhase(614100), 1);
        QCOMPARE(SunCalc::MoonPhase(614100 + 29 * 86400), 0);
        QCOMPARE(SunCalc::MoonPhase(614100 + 2551443), 1);
        QCOMPARE(SunCalc::MoonPhase(614100 + 14 * 86400 + 3600), 15);
    }

    void selfTestPasses() { QVERIFY(SunCalc::SelfTest()); }

    // Today's times use the console's date and its whole offset: half an
    // hour of the zone and the daylight-saving hour included.
    void todayUsesTheWholeConsoleOffset_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("dstStart");
        QTest::addColumn<QString>("dstEnd");
        // The coordinates are float, as in T_Location, so both sides of the exact comparison start
        // from the same rounded values.
        QTest::addColumn<float>("latitude");
        QTest::addColumn<float>("longitude");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<double>("hours");
        QTest::newRow("Kolkata +5:30") << "+5:30"
                                       << ""
                                       << "" << 22.5726f << 88.3639f
                                       << QDateTime(QDate(2024, 1, 15), QTime(3, 0), Qt::UTC) << 5.5;
        // Daylight saving starts in month 10 and ends in month 4, so it runs across the turn of
        // the year. January gets 9.5 + 1 = 10.5 hours, and June in the next row the plain 9.5.
        QTest::newRow("Adelaide 9:30 with daylight saving")
            << "9:30"
            << "10.1.6/2:00:00"
            << "4.1.6/3:00:00" << -34.9285f << 138.6007f << QDateTime(QDate(2024, 1, 15), QTime(3, 0), Qt::UTC) << 10.5;
        QTest::newRow("Adelaide 9:30 in winter")
            << "9:30"
            << "10.1.6/2:00:00"
            << "4.1.6/3:00:00" << -34.9285f << 138.6007f << QDateTime(QDate(2024, 6, 21), QTime(3, 0), Qt::UTC) << 9.5;
    }
    void todayUsesTheWholeConsoleOffset()
    {
        QFETCH(QString, zone);
        QFETCH(QString, dstStart);
        QFETCH(QString, dstEnd);
        QFETCH(float, latitude);
        QFETCH(float, longitude);
        QFETCH(QDateTime, now);
        QFETCH(double, hours);
        SteppedClock clock(now);
        Scheduler* scheduler = Scheduler::GetInstance();
        scheduler->SetClock(&clock);
        scheduler->SetTimeSettings({"", zone, dstStart, dstEnd});
        QVERIFY(SysSettings::GetInstance()->SaveLocation(latitude, longitude));
        // The date and both times are read while the stepped clock is still in place; afterwards
        // "today" would be another day.
        const QDate today = scheduler->CurrentDateTime().date();
        const QTime rise = SunriseToday();
        const QTime set = SunsetToday();
        // The clock is a local of this method and the scheduler lives on, so its pointer is taken
        // back here. This comes before the checks below because a failing QVERIFY returns from the
        // method at once.
        scheduler->SetClock(nullptr);
        QVERIFY(rise.isValid() && set.isValid());
        QCOMPARE(rise, Sun(latitude, longitude, hours, today, true));
        QCOMPARE(set, Sun(latitude, longitude, hours, today, false));

        // NAN for both coordinates stands for no location, so no time may come back. It also
        // leaves no place behind for the next row.
        SysSettings::GetInstance()->SaveLocation(NAN, NAN);
        QVERIFY(!SunriseToday().isValid());
    }

    // North and south, whole-hour and half-hour zones (daylight saving in
    // the offset), near and beyond the polar circle: within two minutes of
    // the ephemeris, on the same date (a sunset after midnight on the next
    // one), and no time where it has none.
    void agreesWithAnEphemeris()
    {
        // North and east are positive, and the zone is in hours with any daylight saving already
        // added. Fractions are allowed: 5.75 becomes 20700 seconds.
        struct T_Place
        {
            const char* name;
            double latitude, longitude, zone;
            QDate date;
        };
        const QList<T_Place> places{
            {"London", 51.5074, -0.1278, 0, QDate(2024, 3, 20)},
            {"London, summer time", 51.5074, -0.1278, 1, QDate(2024, 6, 21)},
            {"New York", 40.7128, -74.006, -5, QDate(2024, 12, 21)},
            {"New York, summer time", 40.7128, -74.006, -4, QDate(2024, 7, 4)},
            {"Quito", -0.1807, -78.4678, -5, QDate(2024, 9, 22)},
            {"Kolkata", 22.5726, 88.3639, 5.5, QDate(2024, 1, 15)},
            {"Kolkata", 22.5726, 88.3639, 5.5, QDate(2024, 6, 21)},
            {"Adelaide, summer time", -34.9285, 138.6007, 10.5, QDate(2024, 1, 15)},
            {"Adelaide", -34.9285, 138.6007, 9.5, QDate(2024, 6, 21)},
            {"Sydney", -33.8688, 151.2093, 10, QDate(2024, 6, 21)},
            {"Cape Town", -33.9249, 18.4241, 2, QDate(2024, 12, 21)},
            {"Kathmandu", 27.7172, 85.324, 5.75, QDate(2024, 3, 1)},
            {"Reykjavik", 64.1466, -21.9426, 0, QDate(2024, 5, 1)},
            {"Reykjavik", 64.1466, -21.9426, 0, QDate(2024, 12, 21)},
            {"Rovaniemi", 66.5039, 25.7294, 2, QDate(2024, 1, 20)},
            {"Tromso, equinox", 69.6492, 18.9553, 1, QDate(2024, 3, 20)},
            {"Tromso, midnight sun", 69.6492, 18.9553, 2, QDate(2024, 6, 21)},
            {"Tromso, polar night", 69.6492, 18.9553, 1, QDate(2024, 12, 21)},
            {"Ushuaia", -54.8019, -68.303, -3, QDate(2024, 12, 21)},
            // Far north in June the sun sets after local midnight, on the
            // next date; in December it barely rises.
            {"Reykjavik", 64.15, -21.94, 0, QDate(2024, 6, 1)},
            {"Reykjavik", 64.15, -21.94, 0, QDate(2024, 6, 10)},
            {"Reykjavik", 64.15, -21.94, 0, QDate(2024, 6, 20)},
            {"Reykjavik", 64.15, -21.94, 0, QDate(2024, 6, 21)},
            {"Reykjavik", 64.15, -21.94, 0, QDate(2024, 6, 30)},
            {"Reykjavik", 64.15, -21.94, 0, QDate(2024, 12, 1)},
            {"Reykjavik", 64.15, -21.94, 0, QDate(2024, 12, 21)},
            {"Reykjavik", 64.15, -21.94, 0, QDate(2024, 12, 31)},
            {"Tromso, before the midnight sun", 69.65, 18.96, 2, QDate(2024, 5, 15)},
            {"Tromso, midnight sun", 69.65, 18.96, 2, QDate(2024, 6, 1)},
            {"Tromso, midnight sun", 69.65, 18.96, 2, QDate(2024, 6, 20)},
            {"Tromso, midnight sun", 69.65, 18.96, 2, QDate(2024, 6, 30)},
            {"Tromso, before the polar night", 69.65, 18.96, 1, QDate(2024, 11, 25)},
            {"Tromso, polar night", 69.65, 18.96, 1, QDate(2024, 12, 1)},
            {"Tromso, polar night", 69.65, 18.96, 1, QDate(2024, 12, 21)},
            {"Tromso, polar night", 69.65, 18.96, 1, QDate(2024, 12, 31)},
        };
        // One line per place, such as "22.572600 88.363900 5.5 2024-01-15". The answers carry no
        // name and are matched by position alone, so the order must stay that of the table.
        QString input;
        for (const T_Place& place : places)
            input += QStringLiteral("%1 %2 %3 %4\n")
                         .arg(place.latitude, 0, 'f', 6)
                         .arg(place.longitude, 0, 'f', 6)
                         .arg(place.zone)
                         .arg(place.date.toString(Qt::ISODate));

        QProcess reference;
        reference.start(QString::fromLatin1(cSystemPython), {QStringLiteral(TESSRA_SUN_REFERENCE)});
        QVERIFY2(reference.waitForStarted(), "python3 missing: run tools/setup.sh");
        reference.write(input.toLatin1());
        // Closing the channel gives the process its end of input; a script that reads to the end
        // would otherwise wait until the time limit.
        reference.closeWriteChannel();
        QVERIFY(reference.waitForFinished(TestWaits::cHangMs));
        QVERIFY2(reference.exitCode() == 0,
                 qPrintable("python3-ephem missing? run tools/setup.sh\n" + reference.readAllStandardError()));
        // Skipping empty parts drops the piece after the last line break, which would make the
        // count one too high.
        const QStringList lines =
            QString::fromLatin1(reference.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), places.size());

        int withoutSun = 0;
        for (int i = 0; i < places.size(); ++i) {
            const T_Place& place = places[i];
            // Each answer has two words, sunrise and then sunset. A word that is not an ISO date
            // parses to an invalid time and means that there is no such event.
            const QStringList refs = lines[i].split(QLatin1Char(' '));
            QCOMPARE(refs.size(), 2);
            for (int which = 0; which < 2; ++which) {
                const bool sunrise = which == 0;
                const T_Location location{float(place.latitude), float(place.longitude)};
                // SunEventOn returns a date with the time, so a sunset after midnight can be told
                // from one on the date asked for.
                const QDateTime got = SunEventOn(place.date, int(place.zone * 3600), location, sunrise);
                QDateTime want = QDateTime::fromString(refs[which], Qt::ISODate);
                // A text without an offset is read as the machine's local time. Setting the spec
                // keeps the clock figures and only relabels them, so the machine's zone cannot
                // shift the difference.
                want.setTimeSpec(Qt::UTC);
                const QString what = QStringLiteral("%1 %2 %3: got %4, reference %5")
                                         .arg(QString::fromLatin1(place.name), place.date.toString(Qt::ISODate),
                                              sunrise ? QStringLiteral("sunrise") : QStringLiteral("sunset"),
                                              got.toString(Qt::ISODate), refs[which]);
                // Validity is compared first because secsTo returns 0 when either side is invalid,
                // which would pass the limit below.
                QVERIFY2(got.isValid() == want.isValid(), qPrintable(what));
                if (!want.isValid()) {
                    ++withoutSun;
                    continue;
                }
                // The difference counts either way and includes the date: the right time on the
                // wrong day is 86400 seconds off and fails.
                QVERIFY2(std::abs(got.secsTo(want)) <= 120, qPrintable(what));
            }
        }
        // Midnight sun and polar night are in the table.
        QCOMPARE(withoutSun, 16);
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file; without
// it the class has no meta-object code through which QtTest finds the slots.
TESSRA_TEST_MAIN(SunCalcTest)
#include "tst_suncalc.moc"
