// The console clock: zone offsets, daylight-saving rules and windows, the
// retry while the system clock is unset, the NTP configuration, and the
// offsets checked against the tz database (zdump) through several years.
#include "HostJournal.h"
#include "Scheduler.h"
#include "SteppedClock.h"
#include "TestMain.h"

#include <QProcess>
#include <QRegularExpression>

#include <ctime>

namespace
{
// Also used to hold wall-clock readings tagged as UTC, so that two of them compare by date and
// time without the operating system's zone coming in.
QDateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Parsed rules contain zero bytes, as in 10, 1, 6, 2, 0, where a plain string literal would end
// too early.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// One listed instant and the offset from then on, in seconds east of UTC: 3600 for Berlin in
// winter, -18000 for New York.
struct T_ZdumpLine
{
    QDateTime utc;
    int gmtoff = 0;
};

// The instants around every change of zone that zdump lists (one second
// before and the change itself), with the offset in force at each.
QList<T_ZdumpLine> Zdump(const QString& zone)
{
    QProcess zdump;
    zdump.start(QStringLiteral("zdump"),
                {QStringLiteral("-v"), QStringLiteral("-c"), QStringLiteral("2024,2028"), zone});
    // A zdump that is missing or hangs gives an empty list. The caller has to check the count, or
    // its loop would pass without comparing anything.
    if (!zdump.waitForFinished(TestWaits::cHangMs))
        return {};
    // Captures the UTC time left of "UT =" and the signed gmtoff at the end of the line; lines
    // lacking either are skipped.
    const QRegularExpression line(
        QStringLiteral(R"(\s(\w{3} \w{3} +\d+ \d\d:\d\d:\d\d \d{4}) UT = .* gmtoff=(-?\d+))"));
    QList<T_ZdumpLine> lines;
    for (const QString& text : QString::fromLatin1(zdump.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            continue;
        // zdump pads one-digit days with a second space, "Nov  3", which simplified() reduces to
        // the single space the format expects. The C locale reads the English day and month names
        // whatever the system language.
        const QString when = match.captured(1).simplified();
        QDateTime utc = QLocale::c().toDateTime(when, QStringLiteral("ddd MMM d hh:mm:ss yyyy"));
        // The text was parsed as local time; this relabels the same reading as UTC without
        // shifting it.
        utc.setTimeSpec(Qt::UTC);
        lines.append({utc, match.captured(2).toInt()});
    }
    return lines;
}

// Sets TZ for the whole process while it lives and restores it on destruction, so a test that
// leaves early through a failed QCOMPARE does not pass its zone on to the next one.
class ZoneEnvironment
{
public:
    explicit ZoneEnvironment(const QByteArray& tz)
        : mOld(qgetenv("TZ"))
        , mHadOld(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        // The C library keeps the zone it has read, so it must be told to read TZ again after each
        // change.
        tzset();
    }
    ~ZoneEnvironment()
    {
        // An unset TZ means the system's default zone and an empty one does not, so the two cases
        // are restored differently.
        if (mHadOld)
            qputenv("TZ", mOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray mOld;
    bool mHadOld;
};
} // namespace

// The tests hand a Scheduler a SteppedClock, apply settings in the order NTP address, zone,
// daylight start, daylight end, and read the resulting offset. The clock is declared before the
// scheduler, so it outlives the scheduler that points to it, and SetClock comes before
// SetTimeSettings, so that the settings are worked out from the stepped time.
class ConsoleClockTest : public QObject
{
    Q_OBJECT

private slots:
    // The journal is shared by the whole process; without this, the NTP requests of one test or
    // data row would count in the next.
    void init() { HostJournal::Instance().Clear(); }

    void zoneOffsets_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("offset");
        QTest::newRow("empty") << "" << true << 0;
        QTest::newRow("10") << "10" << true << 36000;
        // 5 * 3600 + 45 * 60 = 20700; the sign applies to hours and minutes together, so -3:30
        // gives -12600.
        QTest::newRow("+5:45") << "+5:45" << true << 20700;
        QTest::newRow("-3:30") << "-3:30" << true << -12600;
        // The sign has to be kept apart from the hour, because an hour of -0 would lose it and
        // give +1800.
        QTest::newRow("-0:30") << "-0:30" << true << -1800;
        QTest::newRow("+-5") << "+-5" << true << 0;
        QTest::newRow("-12") << "-12" << true << -43200;
        QTest::newRow("13") << "13" << false << 0;
        QTest::newRow("5:7") << "5:7" << false << 0;
    }
    void zoneOffsets()
    {
        QFETCH(QString, zone);
        QFETCH(bool, valid);
        QFETCH(int, offset);
        QCOMPARE(Scheduler::IsValidTimeZone(zone), valid);
        // Refused zones end here; invalidZoneIsIgnored checks what applying one does.
        if (!valid)
            return;
        SteppedClock clock(Utc(2024, 6, 1, 12));
        Scheduler scheduler;
        scheduler.SetClock(&clock);
        scheduler.SetTimeSettings({"", zone, "", ""});
        QCOMPARE(scheduler.UtcOffsetSecs(), offset);
        const QDateTime now = scheduler.CurrentDateTime();
        // The console's reading is relabelled as UTC so that date and time are compared as shown,
        // with no conversion between zones.
        QCOMPARE(QDateTime(now.date(), now.time(), Qt::UTC), Utc(2024, 6, 1, 12).addSecs(offset));
    }

    void invalidZoneIsIgnored()
    {
        SteppedClock clock(Utc(2024, 6, 1, 12));
        Scheduler scheduler;
        scheduler.SetClock(&clock);
        // A valid zone comes first, so that there is something to keep when the refused one
        // follows.
        scheduler.SetTimeSettings({"", "+2", "", ""});
        QVERIFY(!scheduler.IsValidTimeSettings({"", "13", "", ""}));
        scheduler.SetTimeSettings({"", "13", "", ""});
        QCOMPARE(scheduler.TimeSettings().TimeZone, QStringLiteral("+2"));
        QCOMPARE(scheduler.UtcOffsetSecs(), 7200);
    }

    void ruleDates_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("date");
        // A rule reads month.week.day/time. Days count from 0 for Monday to 6 for Sunday, unlike
        // POSIX TZ strings, where 0 is Sunday. Week 5 means the last such day of the month, so
        // 3.5.6 in 2024 is 31 March.
        QTest::newRow("last Sunday of March") << "3.5.6/2:00:00" << 2024 << QDate(2024, 3, 31);
        QTest::newRow("last Sunday of October") << "10.5.6/3:00:00" << 2024 << QDate(2024, 10, 27);
        // The Thursdays of February 2024 are 1, 8, 15, 22 and 29, so a fifth exists. In February
        // 2025 they end with the 27th, and week 5 falls back to it.
        QTest::newRow("fifth Thursday exists") << "2.5.3/1:00:00" << 2024 << QDate(2024, 2, 29);
        QTest::newRow("no fifth Thursday") << "2.5.3/1:00:00" << 2025 << QDate(2025, 2, 27);
        QTest::newRow("first Sunday of October") << "10.1.6/2:00:00" << 2024 << QDate(2024, 10, 6);
        QTest::newRow("second Sunday of March") << "3.2.6/2:00:00" << 2024 << QDate(2024, 3, 10);
        // The month's first day is itself the wanted weekday, so the result must be the 1st and
        // not the 8th.
        QTest::newRow("first Monday, month starts on Monday") << "1.1.0/0:00:00" << 2024 << QDate(2024, 1, 1);
    }
    void ruleDates()
    {
        QFETCH(QString, rule);
        QFETCH(int, year);
        QFETCH(QDate, date);
        QVERIFY(Scheduler::IsValidDstRule(rule));
        const QDate got = DstWindow::RuleDate(Scheduler::ParseDstRule(rule), year);
        QCOMPARE(got, date);
        // Byte 2 of the parsed rule is the day counted from 0, while QDate counts Monday as 1, so
        // Sunday is 6 + 1 = 7.
        QCOMPARE(got.dayOfWeek(), Scheduler::ParseDstRule(rule).at(2) + 1);
    }

    void parseDstRule_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        // The five bytes are month, week, day, hour and minute.
        QTest::newRow("whole rule") << "10.1.6/2:00:00" << Bytes({10, 1, 6, 2, 0}) << true;
        QTest::newRow("minutes kept, seconds dropped") << "3.5.6/2:30:59" << Bytes({3, 5, 6, 2, 30}) << true;
        QTest::newRow("no time part") << "10.1.6" << Bytes({0, 0, 0, 0, 0}) << false;
        QTest::newRow("two parts") << "10.1/2:00:00" << Bytes({0, 0, 0, 0, 0}) << false;
        // The empty rule is valid but parses to the same five zeros as malformed text, so the
        // bytes alone cannot tell them apart; validity has to be asked of the text.
        QTest::newRow("empty") << "" << Bytes({0, 0, 0, 0, 0}) << true;
        // Parsing keeps numbers that are out of range, and IsValidDstRule refuses them. Code that
        // uses parsed bytes must have checked the rule first.
        QTest::newRow("month 13") << "13.1.0/2:00:00" << Bytes({13, 1, 0, 2, 0}) << false;
        QTest::newRow("hour 24") << "3.5.6/24:00:00" << Bytes({3, 5, 6, 24, 0}) << false;
    }
    void parseDstRule()
    {
        QFETCH(QString, rule);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(Scheduler::ParseDstRule(rule), bytes);
        QCOMPARE(Scheduler::IsValidDstRule(rule), valid);
    }

    void ruleSecondsNeverMatter()
    {
        // One second before the change: in zone +1, 2:00 local time is 1:00 UTC.
        SteppedClock clock(Utc(2024, 3, 31, 0, 59, 59));
        Scheduler scheduler;
        scheduler.SetClock(&clock);
        scheduler.SetTimeSettings({"", "1", "3.5.6/2:00:59", "10.5.6/3:00:59"});
        QCOMPARE(scheduler.UtcOffsetSecs(), 3600);
        clock.Set(Utc(2024, 3, 31, 1, 0, 0));
        QCOMPARE(scheduler.UtcOffsetSecs(), 7200);
        // 01:00 UTC plus 7200 seconds is 03:00. Had the rule's 59 seconds counted, the console
        // would still show 02:00 here.
        QCOMPARE(scheduler.CurrentDateTime().time(), QTime(3, 0, 0));
    }

    void emptyRuleMeansNoDaylightSaving_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("both empty") << ""
                                    << "";
        QTest::newRow("start empty") << ""
                                     << "10.5.6/3:00:00";
        QTest::newRow("end empty") << "3.5.6/2:00:00"
                                   << "";
    }
    void emptyRuleMeansNoDaylightSaving()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        SteppedClock clock(Utc(2024, 7, 1, 12));
        Scheduler scheduler;
        scheduler.SetClock(&clock);
        // Daylight saving is made active first, so the next call must remove a window in force and
        // not just fail to create one.
        scheduler.SetTimeSettings({"", "1", "3.5.6/2:00:00", "10.5.6/3:00:00"});
        QCOMPARE(scheduler.UtcOffsetSecs(), 7200);
        scheduler.SetTimeSettings({"", "1", start, end});
        QCOMPARE(scheduler.UtcOffsetSecs(), 3600);
        QDateTime from, to;
        scheduler.DstWindowAt(clock.NowUtc(), &from, &to);
        // With no window, both bounds come back invalid; callers have to check this before using
        // them.
        QVERIFY(!from.isValid() && !to.isValid());
    }

    void malformedRuleKeepsZoneAndOldWindow()
    {
        SteppedClock clock(Utc(2024, 7, 1, 12));
        Scheduler scheduler;
        scheduler.SetClock(&clock);
        scheduler.SetTimeSettings({"", "1", "3.5.6/2:00:00", "10.5.6/3:00:00"});
        // Month 13 makes the start rule invalid. The zone is still taken, but the two rules are
        // handled as a pair: the empty end, which would otherwise switch daylight saving off, is
        // dropped along with the bad start.
        scheduler.SetTimeSettings({"", "2", "13.1.0/2:00:00", ""});
        QCOMPARE(scheduler.TimeSettings().TimeZone, QStringLiteral("2"));
        QCOMPARE(scheduler.TimeSettings().DstStart, QStringLiteral("3.5.6/2:00:00"));
        QCOMPARE(scheduler.TimeSettings().DstEnd, QStringLiteral("10.5.6/3:00:00"));
        // The new zone's 7200 seconds plus one hour, since 1 July lies inside the old window.
        QCOMPARE(scheduler.UtcOffsetSecs(), 2 * 3600 + 3600);
    }

    // Southern rules: the window runs across the turn of the year and each
    // bound falls on the rule's weekday of its own year.
    void southernWindowAcrossTheYear_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("daylight");
        // Bounds as the console's wall clock shows them (zone +10).
        QTest::newRow("June 2024") << Utc(2024, 6, 15, 12) << Utc(2024, 10, 6, 2) << Utc(2025, 4, 6, 3) << false;
        // The start comes from the 2024 date of its rule and the end from the 2025 date. In June,
        // between two windows, the coming one is reported and daylight is false.
        QTest::newRow("November 2024") << Utc(2024, 11, 15, 12) << Utc(2024, 10, 6, 2) << Utc(2025, 4, 6, 3) << true;
        QTest::newRow("February 2025") << Utc(2025, 2, 15, 12) << Utc(2024, 10, 6, 2) << Utc(2025, 4, 6, 3) << true;
        // Early in the year the window in force began the year before, on 1 October 2023, a
        // different date from that of 2024.
        QTest::newRow("March 2024") << Utc(2024, 3, 15, 12) << Utc(2023, 10, 1, 2) << Utc(2024, 4, 7, 3) << true;
    }
    void southernWindowAcrossTheYear()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, daylight);
        SteppedClock clock(now);
        Scheduler scheduler;
        scheduler.SetClock(&clock);
        scheduler.SetTimeSettings({"", "10", "10.1.6/2:00:00", "4.1.6/3:00:00"});
        QDateTime from, to;
        scheduler.DstWindowAt(now, &from, &to);
        // The bounds are in UTC. The window opens while standard time, +10, is in force, so 5
        // October 16:00 UTC shows as 6 October 2:00.
        QCOMPARE(from.addSecs(10 * 3600), start);
        // It closes while daylight time, +11, is in force, so 5 April 16:00 UTC shows as 6 April
        // 3:00.
        QCOMPARE(to.addSecs(11 * 3600), end);
        QCOMPARE(from.addSecs(10 * 3600).date().dayOfWeek(), 7);
        QCOMPARE(to.addSecs(11 * 3600).date().dayOfWeek(), 7);
        QCOMPARE(scheduler.UtcOffsetSecs(), daylight ? 39600 : 36000);
    }

    void retriesUntilTheClockIsSet()
    {
        // The year 2000 counts as a clock not yet set. No window is worked out from it, so the
        // offset stays at the plain zone although June lies between the two rules.
        SteppedClock clock(Utc(2000, 6, 1, 12));
        Scheduler scheduler;
        scheduler.SetClock(&clock);
        scheduler.SetTimeSettings({"", "1", "3.5.6/2:00:00", "10.5.6/3:00:00"});
        QCOMPARE(scheduler.UtcOffsetSecs(), 3600);
        QCOMPARE(clock.NextDue(), Utc(2000, 6, 1, 12, 0, 2));
        clock.Advance(2);
        // Each retry that still finds the clock unset arms the next one two seconds later.
        QCOMPARE(clock.NextDue(), Utc(2000, 6, 1, 12, 0, 4));
        QCOMPARE(scheduler.UtcOffsetSecs(), 3600);
        // The system clock is set: the window comes with the next retry.
        clock.Set(Utc(2024, 6, 1, 12));
        // Moving the clock is not enough: the window is worked out when the retry runs, not when
        // the offset is read.
        QCOMPARE(scheduler.UtcOffsetSecs(), 3600);
        clock.Advance(2);
        QCOMPARE(scheduler.UtcOffsetSecs(), 7200);
        // Once the window is known, the retry must not be armed again.
        QCOMPARE(clock.PendingTimers(), 0);
    }

    void ntpConfiguration()
    {
        const QFileInfo etc(QStringLiteral("/etc/ntp.conf"));
        const bool existed = etc.exists();
        // Taken before any settings are applied; the end of the test compares with it to show that
        // the real file was not touched.
        const QDateTime changed = etc.lastModified();
        SteppedClock clock(Utc(2024, 6, 1, 12));
        Scheduler scheduler;
        scheduler.SetClock(&clock);

        scheduler.SetTimeSettings({"10.0.0.9", "1", "", ""});
        QList<T_HostRequest> ntp = HostJournal::Instance().Entries(E_HostAction::Ntp);
        QCOMPARE(ntp.size(), 1);
        QCOMPARE(ntp[0].filePath, QStringLiteral("/etc/ntp.conf"));
        const QString text = QString::fromLatin1(ntp[0].fileText);
        // The newlines on both sides make sure that the server stands on a line of its own.
        QVERIFY(text.contains(QStringLiteral("\nserver 10.0.0.9 iburst\n")));
        // The console's own server and four fixed ones; the count drops to 4 below, once the
        // address is emptied.
        QCOMPARE(text.count(QStringLiteral(" iburst\n")), 5);
        QVERIFY(text.endsWith(QStringLiteral("restrict default nomodify nopeer noquery limited kod\n"
                                             "restrict 127.0.0.1\nrestrict [::1]\n")));

        // Unchanged: not written again.
        scheduler.SetTimeSettings({"10.0.0.9", "1", "", ""});
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::Ntp).size(), 1);

        // Emptied: written without the console's own server.
        scheduler.SetTimeSettings({"", "1", "", ""});
        ntp = HostJournal::Instance().Entries(E_HostAction::Ntp);
        QCOMPARE(ntp.size(), 2);
        QVERIFY(!ntp[1].fileText.contains("10.0.0.9"));
        QCOMPARE(ntp[1].fileText.count(" iburst\n"), 4);

        // Recorded only: the machine's file is as it was.
        QCOMPARE(QFileInfo::exists(QStringLiteral("/etc/ntp.conf")), existed);
        QCOMPARE(QFileInfo(QStringLiteral("/etc/ntp.conf")).lastModified(), changed);
    }

    void ntpAddressIsPlainDotted_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "192.168.1.20" << true << "192.168.1.20";
        // Leading zeros are removed and the digits read as decimal: 010 becomes 10, not the 8 that
        // an octal reading would give.
        QTest::newRow("leading zeros") << "010.000.001.009" << true << "10.0.1.9";
        // Unicode classes these characters as decimal digits, so a check such as QChar::isDigit
        // would let them through; only ASCII digits may pass.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0660.0.0.1") << false << "";
        QTest::newRow("fullwidth digit") << QString::fromUtf8("1\uff10.0.0.1") << false << "";
        QTest::newRow("host name") << "pool.ntp.org" << false << "";
        // Written as it is, this address would put a second line of its own into the NTP
        // configuration.
        QTest::newRow("newline") << "10.0.0.1\nserver evil" << false << "";
    }
    void ntpAddressIsPlainDotted()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QFETCH(QString, written);
        SteppedClock clock(Utc(2024, 6, 1, 12));
        Scheduler scheduler;
        scheduler.SetClock(&clock);
        QCOMPARE(scheduler.IsValidTimeSettings({address, "1", "", ""}), valid);
        // Refused addresses are applied too, to show that they cause no request and leave the
        // stored address empty.
        scheduler.SetTimeSettings({address, "1", "", ""});
        const QList<T_HostRequest> ntp = HostJournal::Instance().Entries(E_HostAction::Ntp);
        QCOMPARE(ntp.size(), valid ? 1 : 0);
        QCOMPARE(scheduler.TimeSettings().NtpAddress, written);
        if (valid)
            QVERIFY(ntp[0].fileText.contains("server " + written.toLatin1() + " iburst\n"));
    }

    // The console's offset at one second before, at and one second after
    // every change the tz database lists for the same rules, stepping one
    // clock through the years without applying the settings again, whatever
    // the operating system's own zone.
    void offsetsAgreeWithTheTzDatabase_data()
    {
        QTest::addColumn<QString>("tzName");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QByteArray>("osZone");
        // Tokyo is nine hours ahead of UTC all year, so a calculation that leaned on the operating
        // system's local time would give different results in the two rows.
        const QList<QByteArray> osZones{"UTC", "Asia/Tokyo"};
        for (const QByteArray& os : osZones) {
            QTest::addRow("Berlin, OS %s", os.constData()) << "Europe/Berlin"
                                                           << "1"
                                                           << "3.5.6/02:00:00"
                                                           << "10.5.6/03:00:00" << os;
            // Each time is read on the clock in force just before the change: the end at 2:00 is
            // daylight time, -4, and so 6:00 UTC.
            QTest::addRow("New York, OS %s", os.constData()) << "America/New_York"
                                                             << "-5"
                                                             << "3.2.6/02:00:00"
                                                             << "11.1.6/02:00:00" << os;
            QTest::addRow("Sydney, OS %s", os.constData()) << "Australia/Sydney"
                                                           << "10"
                                                           << "10.1.6/02:00:00"
                                                           << "4.1.6/03:00:00" << os;
        }
    }
    void offsetsAgreeWithTheTzDatabase()
    {
        QFETCH(QString, tzName);
        QFETCH(QString, zone);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QByteArray, osZone);
        const QList<T_ZdumpLine> changes = Zdump(tzName);
        // Two changes a year, each listed as two instants, 2024 to 2027.
        QCOMPARE(changes.size(), 16);
        // Set before the scheduler exists, so that everything it works out happens under this
        // zone.
        ZoneEnvironment os(osZone);
        SteppedClock clock(Utc(2024, 1, 1));
        Scheduler scheduler;
        scheduler.SetClock(&clock);
        // Applied once, in January 2024; the windows of later years must come from the scheduler
        // itself while RunUntil steps the clock forward.
        scheduler.SetTimeSettings({"", zone, start, end});
        // Even entries are the second before a change and odd ones the change itself. For Berlin
        // the first pair is 31 March 2024, 00:59:59 UTC with 3600 and 01:00:00 with 7200.
        for (int i = 0; i + 1 < changes.size(); i += 2) {
            const QDateTime before = changes[i].utc;
            const QDateTime at = changes[i + 1].utc;
            QCOMPARE(before.secsTo(at), 1);
            clock.RunUntil(before);
            QCOMPARE(scheduler.UtcOffsetSecs(), changes[i].gmtoff);
            clock.RunUntil(at);
            QCOMPARE(scheduler.UtcOffsetSecs(), changes[i + 1].gmtoff);
            clock.RunUntil(at.addSecs(1));
            QCOMPARE(scheduler.UtcOffsetSecs(), changes[i + 1].gmtoff);
            const QDateTime local = scheduler.CurrentDateTime();
            // The wall clock must follow the new offset too: one second after that first change,
            // Berlin shows 03:00:01.
            QCOMPARE(QDateTime(local.date(), local.time(), Qt::UTC), at.addSecs(1 + changes[i + 1].gmtoff));
        }
    }
};

TESSRA_TEST_MAIN(ConsoleClockTest)
#include "tst_consoleclock.moc"
