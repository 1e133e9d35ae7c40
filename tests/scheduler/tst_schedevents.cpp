// Timed events: arming for the next occurrence, firing over days of a
// stepped clock (daylight-saving changes included), the actions on the
// memories, the undo commands and the show file's group "Scheduler".
#include "EngineRig.h"
#include "LogMsg.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "Scheduler.h"
#include "SteppedClock.h"
#include "SunTimes.h"
#include "SysSettings.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QFile>
#include <QTemporaryDir>

using namespace MemoryTestShows;

// Lets QTest::addColumn and QFETCH carry whole events through a QVariant. It stands outside the
// unnamed namespace because the macro specializes a Qt template and has to be used at global
// scope.
Q_DECLARE_METATYPE(T_SchedEvent)

namespace
{
// Values index T_SchedEvent::Days, so the order matters: Monday is 0 and Sunday 6, one less than
// QDate::dayOfWeek().
enum E_Day
{
    eMon,
    eTue,
    eWed,
    eThu,
    eFri,
    eSat,
    eSun
};

// init() saves this place before each test, and the arming rows pass the same numbers to
// SunTimeOn, so expected and armed sun times come from one location.
const float cBelgradeLatitude = 44.78f;
const float cBelgradeLongitude = 20.44f;

// Sets only the name, time, listed days and memory 0; every other field keeps the default of
// T_SchedEvent. An empty day list leaves an event that only a Date or a direct FireEvent can bring
// on.
T_SchedEvent Event(const QString& name, std::initializer_list<E_Day> days, const QString& time = "20:00:00")
{
    T_SchedEvent event;
    event.Name = name;
    event.Time = time;
    for (E_Day day : days)
        event.Days[day] = true;
    event.Memory = 0;
    return event;
}

// Console times are tagged as UTC though they are not, so adding seconds or days never meets the
// daylight-saving rules of the machine running the tests.
QDateTime Local(int y, int mo, int d, int h, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Console time as its date and time fields alone.
QDateTime Wall(const QDateTime& dt)
{
    // QDateTime compares instants, so both sides of a comparison need the same tag. An invalid
    // time stays invalid, which lets "not armed" compare equal to QDateTime().
    return dt.isValid() ? QDateTime(dt.date(), dt.time(), Qt::UTC) : QDateTime();
}

// Counts over the whole log file, which nothing here empties, so the result can include lines from
// earlier tests and data rows. A log that can't be opened counts as 0.
int LogCount(const QString& text)
{
    QFile log(LogFilePath());
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(log.readAll()).count(text);
}

// The quotes around the name keep one event name from matching inside a longer one. Tests that
// expect absolute counts therefore need a name no other firing test uses.
int Fired(const QString& name)
{
    return LogCount(QStringLiteral("[Scheduler] Event '%1' occurred").arg(name));
}
} // namespace

// Each test puts a Scheduler on a SteppedClock with StartAt, stores or adds events, then moves the
// clock or calls FireEvent directly. Results are read from the armed time, the count of log lines
// and the levels of the memories in the show that init() loads.
class SchedEventsTest : public EngineRigTest
{
    Q_OBJECT

    QScopedPointer<SteppedClock> mClock;
    // Declared after mClock so it is destroyed first: the scheduler holds a plain pointer to the
    // clock.
    QScopedPointer<Scheduler> mScheduler;

    // The clock at a console time of a console in zone +1, or another whole
    // hour (with the European rules when dst is set).
    void StartAt(const QDateTime& local, bool dst = false, int zone = 1)
    {
        // The previous scheduler has to go before the next line deletes the clock it points to.
        mScheduler.reset(new Scheduler);
        // Standard time only: 12:00 in zone +1 becomes 11:00 UTC. Summer time is corrected below,
        // once the scheduler knows the rules.
        mClock.reset(new SteppedClock(local.addSecs(-3600 * zone)));
        mScheduler->SetClock(mClock.data());
        mScheduler->SetTimeSettings(
            {"", QString::number(zone), dst ? "3.5.6/2:00:00" : "", dst ? "10.5.6/3:00:00" : ""});
        // LocalToUtc needs the settings made above. For noon on 25 October the first guess of
        // 11:00 UTC would read 13:00 on the console; this moves the clock to 10:00 UTC.
        if (dst)
            mClock->Set(mScheduler->LocalToUtc(local));
        // QCOMPARE returns only from this helper: on a mismatch the test is marked failed, but its
        // remaining lines still run.
        QCOMPARE(Wall(mScheduler->CurrentDateTime()), local);
    }

    // Converts each target on its own, so a target beyond a daylight-saving change still lands on
    // the right console time. An event due exactly at the target has fired on return; the tests
    // rely on this when they check 19:59:59 and then 20:00:00.
    void RunUntilLocal(const QDateTime& local) { mClock->RunUntil(mScheduler->LocalToUtc(local)); }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // levels or a location left by another.
    void init()
    {
        mRig->Reset();
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eDimmer, 1));
        QVERIFY(mRig->Patch(2, EngineRig::eDimmer, 2));
        QString show;
        // Memories 0 and 1 get one cue each at full. Memory 2 gets two cues, which
        // sceneChoosesTheCue needs to tell a kept cue from a chosen one.
        for (int number : {0, 1}) {
            show += MemoryGroup(number, 1);
            show += CueGroup(number, 0, 0, 0, {{number + 1, 65535}});
        }
        show += MemoryGroup(2, 2);
        show += CueGroup(2, 0, 0, 0, {{3, 65535}});
        show += CueGroup(2, 1, 0, 0, {{3, 30000}});
        QVERIFY(mRig->LoadShow(show));
        // Saved again each time because the far-north and no-location tests overwrite it in the
        // shared settings.
        SysSettings::GetInstance()->SaveLocation(cBelgradeLatitude, cBelgradeLongitude);
    }

    // The order matters: the undo stack is global and its commands act on the scheduler, so they
    // go first, then the scheduler, then the clock it points to.
    void cleanup()
    {
        gUndoStack.clear();
        mScheduler.reset();
        mClock.reset();
    }

    // --- Arming -----------------------------------------------------------

    void arming_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<T_SchedEvent>("event");
        QTest::addColumn<QDateTime>("armedAt"); // invalid: not armed
        // Text expected once more in the log after storing; an empty string skips that check.
        QTest::addColumn<QString>("logged");

        // 5 June 2024 is a Wednesday.
        QTest::newRow("Wed 19:00, Wed set: same day")
            << Local(2024, 6, 5, 19) << Event("a", {eWed}) << Local(2024, 6, 5, 20) << "trigger in 3600 seconds";
        // Today's 20:00 has passed, so the next day is tried: 23 hours ahead is 82800 seconds.
        QTest::newRow("Wed 21:00, Thu set: Thu")
            << Local(2024, 6, 5, 21) << Event("b", {eWed, eThu}) << Local(2024, 6, 6, 20) << "trigger in 82800 seconds";
        // Only today and the next day are looked at. Next Wednesday is left for a later rescan, so
        // the event stays unarmed.
        QTest::newRow("Wed 21:00, Thu not set: not today")
            << Local(2024, 6, 5, 21) << Event("c", {eWed}) << QDateTime() << "Skipping event c - not today";
        // The step from Sunday to Monday wraps the day index from 6 to 0.
        QTest::newRow("Sun 21:00, Mon set: Mon")
            << Local(2024, 6, 9, 21) << Event("d", {eMon}) << Local(2024, 6, 10, 20) << "trigger in 82800 seconds";
        QTest::newRow("no day, no date: never")
            << Local(2024, 6, 5, 19) << Event("e", {}) << QDateTime() << "Skipping event e - not today";

        // No weekday is set here: the date alone picks the day.
        T_SchedEvent tomorrow = Event("f", {});
        tomorrow.Date = "2024-Jun-06";
        QTest::newRow("dated tomorrow within 24 h") << Local(2024, 6, 5, 21) << tomorrow << Local(2024, 6, 6, 20) << "";
        // Wednesday is set as well, yet the event is judged by its date: 20:00 is 3600 seconds
        // ago, hence the -3600 in the log.
        T_SchedEvent today = Event("g", {eWed});
        today.Date = "2024-Jun-05";
        QTest::newRow("dated today, passed")
            << Local(2024, 6, 5, 21) << today << QDateTime() << "Skipping event g - seconds (-3600) out of range.";
        // From Wednesday 19:00 to Friday 20:00 is 49 hours, or 176400 seconds, more than the 24
        // hours an event may be armed ahead.
        T_SchedEvent later = Event("h", {});
        later.Date = "2024-Jun-07";
        QTest::newRow("dated beyond 24 h")
            << Local(2024, 6, 5, 19) << later << QDateTime() << "Skipping event h - seconds (176400) out of range.";
        // Hour 25 does not parse. The error is logged and the event is armed for the current
        // moment instead of being skipped.
        T_SchedEvent badTime = Event("i", {eWed}, "25:00:00");
        QTest::newRow("unreadable time: at once")
            << Local(2024, 6, 5, 19) << badTime << Local(2024, 6, 5, 19) << "Error - event i date/time not valid";

        // The offset of 3600 seconds matches the zone +1 that StartAt uses by default. The last
        // argument picks sunrise when true, sunset when false.
        const QTime sunset = SunTimeOn(QDate(2024, 6, 5), 3600, {cBelgradeLatitude, cBelgradeLongitude}, false);
        const QTime sunrise = SunTimeOn(QDate(2024, 6, 5), 3600, {cBelgradeLatitude, cBelgradeLongitude}, true);
        T_SchedEvent dusk = Event("j", {eWed});
        dusk.Sunset = true;
        QTest::newRow("sunset ahead") << Local(2024, 6, 5, 12) << dusk << QDateTime(QDate(2024, 6, 5), sunset, Qt::UTC)
                                      << "";
        // Unlike a clock time, which is skipped once passed, a sunset already gone on a set day is
        // armed for now.
        QTest::newRow("sunset passed: at once") << Local(2024, 6, 5, 23) << dusk << Local(2024, 6, 5, 23) << "";
        T_SchedEvent early = dusk;
        // Offsets are in minutes and may be negative: -30 moves the time 1800 seconds earlier, and
        // +45 below moves it 2700 seconds later.
        early.Offset = -30;
        QTest::newRow("offset -30") << Local(2024, 6, 5, 12) << early
                                    << QDateTime(QDate(2024, 6, 5), sunset, Qt::UTC).addSecs(-1800) << "";
        T_SchedEvent late = dusk;
        late.Offset = 45;
        QTest::newRow("offset +45") << Local(2024, 6, 5, 12) << late
                                    << QDateTime(QDate(2024, 6, 5), sunset, Qt::UTC).addSecs(2700) << "";
        T_SchedEvent both = dusk;
        // Starts at 01:00 so both sun times lie ahead, and the armed time shows which flag was
        // used.
        both.Sunrise = true;
        QTest::newRow("sunrise wins") << Local(2024, 6, 5, 1) << both << QDateTime(QDate(2024, 6, 5), sunrise, Qt::UTC)
                                      << "";
        // Wednesday is not set and Thursday's sunset is more than 24 hours away, so nothing is
        // armed yet.
        T_SchedEvent otherDay = Event("k", {eThu});
        otherDay.Sunset = true;
        QTest::newRow("sunset, day not set") << Local(2024, 6, 5, 12) << otherDay << QDateTime() << "";
    }
    void arming()
    {
        QFETCH(QDateTime, now);
        QFETCH(T_SchedEvent, event);
        QFETCH(QDateTime, armedAt);
        QFETCH(QString, logged);
        StartAt(now);
        // Earlier rows may have logged the same text: "trigger in 82800 seconds" is expected by
        // two of them. Only the increase counts.
        const int before = logged.isEmpty() ? 0 : LogCount(logged);
        mScheduler->StoreEvent(event);
        QCOMPARE(mScheduler->NumEvents(), 1);
        QCOMPARE(mScheduler->IsArmed(0), armedAt.isValid());
        QCOMPARE(Wall(mScheduler->ArmedTime(0)), armedAt);
        if (!logged.isEmpty())
            QCOMPARE(LogCount(logged), before + 1);
    }

    // A day without a sun time (no location, midnight sun, polar night) has
    // no event: nothing fires at once, nothing is armed for it.
    void noSunTimeNeverFires_data()
    {
        QTest::addColumn<float>("latitude");
        QTest::addColumn<float>("longitude");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("sunrise");
        // NAN for both coordinates stands for a location that was never set.
        QTest::newRow("no location") << float(NAN) << float(NAN) << Local(2024, 6, 5, 12) << false;
        QTest::newRow("midnight sun, sunset") << 69.65f << 18.96f << Local(2024, 6, 20, 12) << false;
        QTest::newRow("midnight sun, sunrise") << 69.65f << 18.96f << Local(2024, 6, 20, 12) << true;
        QTest::newRow("polar night, sunrise") << 69.65f << 18.96f << Local(2024, 12, 20, 12) << true;
    }
    void noSunTimeNeverFires()
    {
        QFETCH(float, latitude);
        QFETCH(float, longitude);
        QFETCH(QDateTime, now);
        QFETCH(bool, sunrise);
        SysSettings::GetInstance()->SaveLocation(latitude, longitude);
        StartAt(now);
        T_SchedEvent sun = Event("no sun", {eMon, eTue, eWed, eThu, eFri, eSat, eSun});
        sun.Sunrise = sunrise;
        sun.Sunset = !sunrise;
        mScheduler->StoreEvent(sun);
        QVERIFY(!mScheduler->IsArmed(0));
        // Runs whatever is due at this very moment without moving time, so an event wrongly armed
        // with no delay would show up here.
        mClock->Advance(0);
        // Three days take in several midnights, so the daily arming is covered as well as the
        // arming on storing.
        RunUntilLocal(now.addDays(3));
        QCOMPARE(Fired("no sun"), 0);
    }

    // Far north in June the sunset falls after midnight: each day's sunset
    // fires once, just after that midnight, and storing the event at noon
    // does not fire it.
    void sunsetAfterMidnightFiresEveryDay()
    {
        SysSettings::GetInstance()->SaveLocation(64.15f, -21.94f);
        // Zone 0, matching the offset of 0 given to SunEventOn below.
        StartAt(Local(2024, 6, 20, 12), false, 0);
        const T_Location place{64.15f, -21.94f};
        T_SchedEvent dusk = Event("midnight dusk", {eMon, eTue, eWed, eThu, eFri, eSat, eSun});
        dusk.Sunset = true;
        mScheduler->StoreEvent(dusk);
        // SunEventOn returns a date as well as a time, so the sunset belonging to 20 June can lie
        // on 21 June. A bare time of day could not express that.
        const QDateTime first = SunEventOn(QDate(2024, 6, 20), 0, place, false);
        QCOMPARE(first.date(), QDate(2024, 6, 21));
        QVERIFY(mScheduler->IsArmed(0));
        QCOMPARE(Wall(mScheduler->ArmedTime(0)), first);
        mClock->Advance(0);
        // Shortly after midnight is earlier than noon as a time of day; a comparison without the
        // date would take this sunset as passed and fire it now.
        QCOMPARE(Fired("midnight dusk"), 0);
        // Covers the sunsets of nine days. For day 20 the count goes from 0 to 1, for day 28 from
        // 8 to 9.
        for (int day = 20; day <= 28; ++day) {
            const QDateTime sunset = SunEventOn(QDate(2024, 6, day), 0, place, false);
            RunUntilLocal(sunset.addSecs(-1));
            QCOMPARE(Fired("midnight dusk"), day - 20);
            RunUntilLocal(sunset);
            QCOMPARE(Fired("midnight dusk"), day - 19);
        }
        // At noon the sunset of the 29th is still ahead, so the total stays at nine.
        RunUntilLocal(Local(2024, 6, 29, 12));
        QCOMPARE(Fired("midnight dusk"), 9);
    }

    // Only the days set count: the sunset of a Thursday after midnight
    // fires on Friday morning, Friday's own does not.
    void sunsetAfterMidnightBelongsToItsDay()
    {
        SysSettings::GetInstance()->SaveLocation(64.15f, -21.94f);
        // 20 June 2024 is a Thursday.
        StartAt(Local(2024, 6, 20, 12), false, 0);
        T_SchedEvent dusk = Event("thursday dusk", {eThu});
        dusk.Sunset = true;
        mScheduler->StoreEvent(dusk);
        RunUntilLocal(Local(2024, 6, 21, 0, 30));
        QCOMPARE(Fired("thursday dusk"), 1);
        // This stretch holds the sunsets of Friday to Wednesday, none of them on a set day, so the
        // count must not move.
        RunUntilLocal(Local(2024, 6, 27, 12));
        QCOMPARE(Fired("thursday dusk"), 1);
        RunUntilLocal(Local(2024, 6, 28, 0, 30));
        QCOMPARE(Fired("thursday dusk"), 2);
    }

    void sunsetPassedFiresOnceThatDay()
    {
        // Wednesday 23:00, after sunset, so storing the event arms it for now and Advance(0) fires
        // it.
        StartAt(Local(2024, 6, 5, 23));
        T_SchedEvent dusk = Event("late", {eWed, eThu});
        dusk.Sunset = true;
        mScheduler->StoreEvent(dusk);
        mClock->Advance(0);
        QCOMPARE(Fired("late"), 1);
        // The scheduler has to remember that today's sunset was fired, or each rescan before
        // midnight would fire it again. Thursday's is less than 24 hours away but is not armed
        // until midnight.
        mScheduler->Rescan();
        QVERIFY(!mScheduler->IsArmed(0));
        // Midnight arms Thursday's sunset, which fires at its time.
        RunUntilLocal(Local(2024, 6, 6, 0, 0, 1));
        QVERIFY(mScheduler->IsArmed(0));
        const QTime sunset = SunTimeOn(QDate(2024, 6, 6), 3600, {cBelgradeLatitude, cBelgradeLongitude}, false);
        QCOMPARE(Wall(mScheduler->ArmedTime(0)), QDateTime(QDate(2024, 6, 6), sunset, Qt::UTC));
        RunUntilLocal(Local(2024, 6, 6, 23, 59));
        QCOMPARE(Fired("late"), 2);
    }

    // --- Over time --------------------------------------------------------

    void weekdaysOverASteppedWeek()
    {
        // Sunday 2 June 2024, noon.
        StartAt(Local(2024, 6, 2, 12));
        mScheduler->StoreEvent(Event("weekdays", {eMon, eTue, eWed, eThu, eFri}));
        int expected = 0;
        // Day 0 is Sunday, which must stay silent; Monday to Friday then add one each and Saturday
        // none. Checking one second before and again on the second pins the moment of firing.
        for (int day = 0; day < 7; ++day) {
            const QDate date = QDate(2024, 6, 2).addDays(day);
            RunUntilLocal(QDateTime(date, QTime(19, 59, 59), Qt::UTC));
            QCOMPARE(Fired("weekdays"), expected);
            RunUntilLocal(QDateTime(date, QTime(20, 0, 0), Qt::UTC));
            // QDate counts Monday as 1, so 1 to 5 are the weekdays.
            if (date.dayOfWeek() <= 5)
                ++expected;
            QCOMPARE(Fired("weekdays"), expected);
        }
        RunUntilLocal(Local(2024, 6, 9, 12));
        QCOMPARE(Fired("weekdays"), 5);
    }

    void sameConsoleTimeAcrossDaylightSaving_data()
    {
        QTest::addColumn<QDate>("first");
        // Five days from each start span the European change: 31 March in spring, 27 October in
        // autumn.
        QTest::newRow("spring") << QDate(2024, 3, 29);
        QTest::newRow("autumn") << QDate(2024, 10, 25);
    }
    void sameConsoleTimeAcrossDaylightSaving()
    {
        QFETCH(QDate, first);
        // The date in the name gives each row a log count of its own, starting at 0.
        const QString name = QStringLiteral("daily ") + first.toString(Qt::ISODate);
        StartAt(QDateTime(first, QTime(12, 0), Qt::UTC), true);
        mScheduler->StoreEvent(Event(name, {eMon, eTue, eWed, eThu, eFri, eSat, eSun}));
        for (int day = 0; day < 5; ++day) {
            const QDate date = first.addDays(day);
            RunUntilLocal(QDateTime(date, QTime(19, 59, 59), Qt::UTC));
            QCOMPARE(Fired(name), day);
            RunUntilLocal(QDateTime(date, QTime(20, 0, 0), Qt::UTC));
            QCOMPARE(Fired(name), day + 1);
            // The console time stays the same while the instant shifts: 20:00 is 19:00 UTC in
            // winter and 18:00 UTC in summer.
            QCOMPARE(mScheduler->CurrentDateTime().time(), QTime(20, 0, 0));
        }
    }

    void datedEventFiresOnItsDay()
    {
        StartAt(Local(2024, 6, 3, 10));
        T_SchedEvent dated = Event("dated", {});
        dated.Date = "2024-Jun-08";
        // Hours, minutes and seconds are also accepted without leading zeros.
        dated.Time = "9:0:0";
        mScheduler->StoreEvent(dated);
        // Five days off is beyond the 24 hours of arming. By 8:59:59 on the day itself the
        // scheduler has armed it on its own, with no call from the test.
        QVERIFY(!mScheduler->IsArmed(0));
        RunUntilLocal(Local(2024, 6, 8, 8, 59, 59));
        QCOMPARE(Fired("dated"), 0);
        QVERIFY(mScheduler->IsArmed(0));
        RunUntilLocal(Local(2024, 6, 8, 9));
        QCOMPARE(Fired("dated"), 1);
        RunUntilLocal(Local(2024, 6, 12, 9));
        QCOMPARE(Fired("dated"), 1);
    }

    void clockSetRearms()
    {
        StartAt(Local(2024, 6, 5, 19));
        mScheduler->StoreEvent(Event("rescan", {eWed}));
        QVERIFY(mScheduler->IsArmed(0));
        // The system clock jumps past the event: nothing fires for the jump,
        // and the event waits for next Wednesday.
        mClock->Set(mScheduler->LocalToUtc(Local(2024, 6, 5, 21)));
        // The armed time was worked out from the old clock, so a jump needs a rescan. It finds
        // 20:00 an hour past and disarms the event.
        mScheduler->Rescan();
        QVERIFY(!mScheduler->IsArmed(0));
        // Would fire a timer left over from before the jump.
        mClock->Advance(0);
        QCOMPARE(Fired("rescan"), 0);
        RunUntilLocal(Local(2024, 6, 12, 20));
        QCOMPARE(Fired("rescan"), 1);
    }

    // --- Firing -----------------------------------------------------------

    void allCuesOffOnly()
    {
        StartAt(Local(2024, 6, 5, 12));
        gMemoryStore.GetMemory(0)->OnFaderMove(65535);
        gMemoryStore.GetMemory(1)->OnFaderMove(65535);
        T_SchedEvent off = Event("off", {});
        // Takes precedence over the memory and level set below: memory 1 ends at 0, not at 100
        // percent.
        off.AllCuesOff = true;
        off.Memory = 1;
        off.Level = 100;
        // Position -1 appends. FireEvent then takes the index in the list and acts without waiting
        // for the clock.
        mScheduler->AddEvent(off, -1);
        mScheduler->FireEvent(0);
        // Enough ticks for the memories to fade down to 0.
        mRig->Tick(30);
        QCOMPARE(gMemoryStore.GetMemory(0)->GetLevel(), WORD(0));
        QCOMPARE(gMemoryStore.GetMemory(1)->GetLevel(), WORD(0));
    }

    void playsMemoryAtLevel_data()
    {
        QTest::addColumn<int>("memory");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("expected");
        QTest::newRow("memory 0 at 100") << 0 << 100 << 65535;
        // Half of 65535 is 32767.5, cut to 32767.
        QTest::newRow("memory 0 at 50") << 0 << 50 << 32767;
        QTest::newRow("level 0") << 0 << 0 << 0;
        // 65535 is a reserved number for the live memory, not an index; GetMemory takes the same
        // number, so the test reads the level of the memory that was played.
        QTest::newRow("65535: the live memory") << 65535 << 50 << 32767;
    }
    void playsMemoryAtLevel()
    {
        QFETCH(int, memory);
        QFETCH(int, level);
        QFETCH(int, expected);
        StartAt(Local(2024, 6, 5, 12));
        Memory* target = gMemoryStore.GetMemory(WORD(memory));
        // Starts from the opposite end, so that a level of 0 is seen as a real change from full
        // and not as a memory that was never touched.
        target->OnFaderMove(level == 0 ? 65535 : 0);
        T_SchedEvent play = Event("play", {});
        play.Memory = WORD(memory);
        play.Level = BYTE(level);
        mScheduler->AddEvent(play, -1);
        mScheduler->FireEvent(0);
        mRig->Tick(2);
        QCOMPARE(int(target->GetLevel()), expected);
    }

    void sceneChoosesTheCue()
    {
        StartAt(Local(2024, 6, 5, 12));
        Memory* memory = gMemoryStore.GetMemory(2);
        memory->OnFaderMove(65535);
        memory->GoToCue(1);
        mRig->Tick(2);
        // Scene is left at its default, which means the memory stays on its current cue, here 1.
        // Scene 0 is a real choice, the first cue, as the second event shows.
        T_SchedEvent keep = Event("keep", {});
        keep.Memory = 2;
        mScheduler->AddEvent(keep, -1);
        mScheduler->FireEvent(0);
        mRig->Tick(2);
        QCOMPARE(memory->GetCurrentCue(), WORD(1));
        T_SchedEvent first = keep;
        first.Scene = 0;
        mScheduler->AddEvent(first, -1);
        // The second event was appended, so it is at index 1.
        mScheduler->FireEvent(1);
        mRig->Tick(2);
        QCOMPARE(memory->GetCurrentCue(), WORD(0));
    }

    void otherCuesOffKeepsItsOwnMemory()
    {
        StartAt(Local(2024, 6, 5, 12));
        gMemoryStore.GetMemory(0)->OnFaderMove(65535);
        gMemoryStore.GetMemory(1)->OnFaderMove(65535);
        mRig->Tick(2);
        T_SchedEvent solo = Event("solo", {});
        solo.Memory = 0;
        // Full: a fade of its own just started would make the pick-up rule
        // ignore a level above where the fade has taken it.
        solo.Level = 100;
        solo.OtherCuesOff = true;
        mScheduler->AddEvent(solo, -1);
        mScheduler->FireEvent(0);
        // Long enough for memory 1 to fade out, while memory 0 must end at full and not be caught
        // by the same release.
        mRig->Tick(40);
        QCOMPARE(gMemoryStore.GetMemory(1)->GetLevel(), WORD(0));
        QCOMPARE(gMemoryStore.GetMemory(0)->GetLevel(), WORD(65535));
    }

    void inactiveDoesNothing()
    {
        StartAt(Local(2024, 6, 5, 19));
        T_SchedEvent idle = Event("idle", {eWed});
        idle.Active = false;
        mScheduler->StoreEvent(idle);
        // An inactive event is still armed; the flag is looked at only when it comes due, and then
        // it neither logs nor plays.
        QVERIFY(mScheduler->IsArmed(0));
        RunUntilLocal(Local(2024, 6, 5, 20, 0, 1));
        QCOMPARE(Fired("idle"), 0);
        QCOMPARE(gMemoryStore.GetMemory(0)->GetLevel(), WORD(0));
    }

    void startOnLoadFiresWhenStored()
    {
        StartAt(Local(2024, 6, 5, 12));
        T_SchedEvent now = Event("now", {eWed});
        now.StartOnLoad = true;
        mScheduler->StoreEvent(now);
        // StoreEvent fires it before returning, with no step of the clock and no engine tick.
        QCOMPARE(Fired("now"), 1);
        QCOMPARE(gMemoryStore.GetMemory(0)->GetLevel(), WORD(65535));
        // Wednesday is set and 20:00 is ahead, yet StartOnLoad keeps the event off the clock
        // altogether.
        QVERIFY(!mScheduler->IsArmed(0));
        gUndoStack.undo();
        QCOMPARE(mScheduler->NumEvents(), 0);
    }

    // --- Undo -------------------------------------------------------------

    void undoRedoKeepsTheId()
    {
        StartAt(Local(2024, 6, 5, 12));
        mScheduler->StoreEvent(Event("first", {eWed}));
        mScheduler->StoreEvent(Event("second", {eWed}));
        // The undo commands find their event by Id, since its index shifts when others are
        // removed.
        const int id = mScheduler->GetEvent(1).Id;
        QCOMPARE(gUndoStack.undoText(), QStringLiteral("Add scheduler event 'second'"));

        // The copy keeps the Id, and this is what makes StoreEvent change the existing event
        // instead of adding another.
        T_SchedEvent changed = mScheduler->GetEvent(1);
        changed.Name = "second, later";
        changed.Time = "21:00:00";
        mScheduler->StoreEvent(changed);
        QCOMPARE(gUndoStack.undoText(), QStringLiteral("Modify scheduler event 'second, later'"));
        QCOMPARE(Wall(mScheduler->ArmedTime(1)), Local(2024, 6, 5, 21));

        gUndoStack.undo(); // the change
        QCOMPARE(mScheduler->GetEvent(1).Name, QStringLiteral("second"));
        QCOMPARE(Wall(mScheduler->ArmedTime(1)), Local(2024, 6, 5, 20));
        gUndoStack.undo(); // the add
        QCOMPARE(mScheduler->NumEvents(), 1);
        // The add must bring back the old Id: a new one would leave the change, redone next,
        // without its event.
        gUndoStack.redo(); // the add again, same Id
        QCOMPARE(mScheduler->GetEvent(1).Id, id);
        gUndoStack.redo(); // the change finds it
        QCOMPARE(mScheduler->GetEvent(1).Name, QStringLiteral("second, later"));
        QCOMPARE(mScheduler->GetEvent(1).Id, id);

        // Takes an index. "second, later" moves from 1 to 0 and must still be armed there.
        mScheduler->RemoveEvent(0);
        QCOMPARE(gUndoStack.undoText(), QStringLiteral("Remove scheduler event 'first'"));
        QCOMPARE(mScheduler->NumEvents(), 1);
        QVERIFY(mScheduler->IsArmed(0));
        // Puts the event back at its old place, index 0, and arms it again.
        gUndoStack.undo();
        QCOMPARE(mScheduler->NumEvents(), 2);
        QCOMPARE(mScheduler->GetEvent(0).Name, QStringLiteral("first"));
        QVERIFY(mScheduler->IsArmed(0));
        gUndoStack.redo();
        QCOMPARE(mScheduler->GetEvent(0).Name, QStringLiteral("second, later"));
    }

    void idsKeepGrowingAcrossClear()
    {
        StartAt(Local(2024, 6, 5, 12));
        mScheduler->StoreEvent(Event("a", {eWed}));
        const int first = mScheduler->GetEvent(0).Id;
        // Clear empties the list but does not restart the Ids, so a stale copy or command can't
        // hit an event stored later.
        mScheduler->Clear();
        gUndoStack.clear();
        QCOMPARE(mScheduler->NumEvents(), 0);
        mScheduler->StoreEvent(Event("b", {eWed}));
        QVERIFY(mScheduler->GetEvent(0).Id > first);
    }

    void changeAfterClearChangesNothing()
    {
        StartAt(Local(2024, 6, 5, 12));
        mScheduler->StoreEvent(Event("gone", {eWed}));
        T_SchedEvent stale = mScheduler->GetEvent(0);
        mScheduler->Clear();
        stale.Name = "stale";
        // The Id is no longer in the list. The event is not added as new either: a change to
        // something gone has no effect.
        mScheduler->StoreEvent(stale);
        QCOMPARE(mScheduler->NumEvents(), 0);
    }

    void unarmedAfterUndoneStartOnLoadRemoval()
    {
        StartAt(Local(2024, 6, 5, 12));
        T_SchedEvent now = Event("loadonly", {eMon, eTue, eWed, eThu, eFri, eSat, eSun});
        now.StartOnLoad = true;
        mScheduler->StoreEvent(now);
        mScheduler->RemoveEvent(0);
        // Undoing the removal restores the event without firing it. The one count in the log comes
        // from storing it, and three days on the clock add none.
        gUndoStack.undo();
        QCOMPARE(mScheduler->NumEvents(), 1);
        QVERIFY(!mScheduler->IsArmed(0));
        RunUntilLocal(Local(2024, 6, 8, 12));
        QCOMPARE(Fired("loadonly"), 1);
    }

    // --- Show file --------------------------------------------------------

    void noEventsOnlyCount()
    {
        StartAt(Local(2024, 6, 5, 12));
        QTemporaryDir dir;
        QSettings show(dir.filePath("empty.kvt"), QSettings::IniFormat);
        SettingsShowWriter showWriter(show);
        mScheduler->Save(showWriter);
        // The group is opened only after Save has written, so the keys are read from the top-level
        // group "Scheduler".
        show.beginGroup("Scheduler");
        QCOMPARE(show.childKeys(), QStringList{"NumEvents"});
        QCOMPARE(show.value("NumEvents").toInt(), 0);
    }

    void saveLoadSaveIsTheSame()
    {
        StartAt(Local(2024, 6, 5, 12));
        // The comma is deliberate: in an INI file QSettings reads an unquoted comma as a list
        // separator, so the name must survive quoting. Between them the three events cover
        // weekdays, sun times with an offset, and a date.
        T_SchedEvent a = Event("Doors, open", {eMon, eFri}, "18:30:00");
        a.Memory = 12;
        a.Scene = 3;
        a.Level = 75;
        a.OtherCuesOff = true;
        T_SchedEvent b = Event("dusk", {eSat, eSun});
        b.Sunset = true;
        b.Offset = -20;
        b.Active = false;
        T_SchedEvent c = Event("gala", {});
        c.Date = "2024-Dec-31";
        c.AllCuesOff = true;
        for (const T_SchedEvent& e : {a, b, c})
            mScheduler->StoreEvent(e);

        QTemporaryDir dir;
        QSettings first(dir.filePath("first.kvt"), QSettings::IniFormat);
        SettingsShowWriter firstWriter(first);
        mScheduler->Save(firstWriter);
        first.sync();
        // Without this the three events could be the old ones and not those read by Load.
        mScheduler->Clear();
        mScheduler->Load(first);
        QCOMPARE(mScheduler->NumEvents(), 3);
        QSettings second(dir.filePath("second.kvt"), QSettings::IniFormat);
        SettingsShowWriter secondWriter(second);
        mScheduler->Save(secondWriter);
        second.sync();

        first.beginGroup("Scheduler");
        second.beginGroup("Scheduler");
        QCOMPARE(second.childKeys(), first.childKeys());
        // One key for the count and 20 for each of three events, 61 in all: every field is
        // written, even at its default.
        QCOMPARE(first.childKeys().size(), 1 + 3 * 20);
        // Compared as strings because a value that was set and one that was read back may differ
        // in QVariant type.
        for (const QString& key : first.childKeys())
            QCOMPARE(second.value(key).toString(), first.value(key).toString());
        QCOMPARE(first.value("Event0_Name").toString(), QStringLiteral("Doors, open"));
        QCOMPARE(first.value("Event1_Offset").toInt(), -20);
        QCOMPARE(first.value("Event2_Date").toString(), QStringLiteral("2024-Dec-31"));
        QCOMPARE(first.value("Event0_Mon").toString(), QStringLiteral("true"));
        // Each loaded event has an Id of its own.
        QVERIFY(mScheduler->GetEvent(2).Id > mScheduler->GetEvent(1).Id);
        QVERIFY(mScheduler->GetEvent(1).Id > mScheduler->GetEvent(0).Id);
    }

    void startOnLoadFiresOnceAfterLoading()
    {
        StartAt(Local(2024, 6, 5, 12));
        T_SchedEvent opening = Event("opening", {eMon, eTue, eWed, eThu, eFri, eSat, eSun}, "12:30:00");
        opening.StartOnLoad = true;
        mScheduler->StoreEvent(opening);
        QCOMPARE(Fired("opening"), 1);
        QTemporaryDir dir;
        QSettings show(dir.filePath("load.kvt"), QSettings::IniFormat);
        SettingsShowWriter showWriter(show);
        mScheduler->Save(showWriter);
        show.sync();
        mScheduler->Clear();

        // Load only queues the firing. Advance(0) then runs it, once the whole show has been read.
        mScheduler->Load(show);
        // Not while the show is still being read.
        QCOMPARE(Fired("opening"), 1);
        mClock->Advance(0);
        QCOMPARE(Fired("opening"), 2);
        // Passes 12:30 on several set days; a StartOnLoad event ignores them.
        RunUntilLocal(Local(2024, 6, 8, 12));
        QCOMPARE(Fired("opening"), 2);
    }

    void readsEveryKeyItWrites()
    {
        StartAt(Local(2024, 6, 5, 12));
        QTemporaryDir dir;
        QSettings show(dir.filePath("hand.kvt"), QSettings::IniFormat);
        show.beginGroup("Scheduler");
        // The count decides how many Event<n>_ groups are read. Keys left out, such as Event0_Wed,
        // fall back to their defaults.
        show.setValue("NumEvents", 1);
        show.setValue("Event0_Name", "by hand");
        show.setValue("Event0_Memory", 7);
        show.setValue("Event0_Scene", 2);
        show.setValue("Event0_Level", 250);
        show.setValue("Event0_Time", "7:5:0");
        show.setValue("Event0_Thu", true);
        show.setValue("Event0_Sunrise", true);
        show.setValue("Event0_Offset", 15);
        show.setValue("Event0_Active", false);
        // Load opens the group itself; with this one still open it would look in
        // "Scheduler/Scheduler" and find nothing.
        show.endGroup();
        mScheduler->Load(show);
        const T_SchedEvent e = mScheduler->GetEvent(0);
        QCOMPARE(e.Name, QStringLiteral("by hand"));
        QCOMPARE(int(e.Memory), 7);
        QCOMPARE(e.Scene, 2);
        QCOMPARE(int(e.Level), 100); // held to 0..100
        // The text is kept as written, not reformatted to two digits.
        QCOMPARE(e.Time, QStringLiteral("7:5:0"));
        QVERIFY(e.Days[eThu] && !e.Days[eWed]);
        QVERIFY(e.Sunrise && !e.Sunset);
        QCOMPARE(e.Offset, 15);
        QVERIFY(!e.Active);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output has to be included below, after the
// class is complete.
TESSRA_TEST_MAIN(SchedEventsTest)
#include "tst_schedevents.moc"
