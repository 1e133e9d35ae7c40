/*
 * Keeps the show's timed events and gives each at most one timer on a SchedulerClock, which leads
 * through OnEventTime and FireEvent to the memories. Timers reach no further than a day ahead, so
 * Rescan arms the list again at console midnight and after the time settings are set. Target times
 * are wall-clock values merely labelled UTC until LocalToUtc applies the zone and daylight offset.
 * StoreEvent and RemoveEvent go through the undo stack, while AddEvent, ExchangeEvent,
 * DeleteEvent, TakeEvent and InsertEvent change the list directly. Load appends to the list, so
 * replacing a show takes a Clear first.
 */
#include "Scheduler.h"

#include "LogMsg.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "Network.h"
#include "Platform.h"
#include "SchedulerClock.h"
#include "SunTimes.h"
#include "SysSettings.h"
#include "SystemClock.h"
#include "UndoSchedulerRemove.h"
#include "UndoSchedulerStore.h"
#include "UndoStack.h"
#include "Validators.h"

#include <QLocale>

namespace
{
const int cDstRetryMs = 2000;
const int cDaylightSecs = 3600;
// A clock that reads this year or an earlier one counts as not set yet.
const int cLastUnsetYear = 2020;
const char* const cNtpConfPath = "/etc/ntp.conf";
// An event is armed only for an occurrence within the next day; the
// console's midnight arms the rest.
const qint64 cLastArmableSecs = 86399;
// More than a show can sensibly hold; a file claiming more is cut there.
const int cMaxEvents = 1000;
// In the order of T_SchedEvent::Days. The texts are part of the keys in a saved show, so changing
// one loses that weekday in shows already stored.
const char* const cDayKeys[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Compares with '0' to '9' because QChar's own digit test also accepts the digits of other
// scripts. An empty text passes.
bool IsAsciiIpText(const QString& text)
{
    for (QChar c : text) {
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
    }
    return true;
}

// The dotted form of a valid address, each part in plain decimal.
QString PlainAddress(const QString& address)
{
    QStringList parts = address.split(QLatin1Char('.'));
    for (QString& part : parts)
        part = QString::number(part.toInt());
    return parts.join(QLatin1Char('.'));
}
} // namespace

Scheduler* Scheduler::GetInstance()
{
    static Scheduler sScheduler;
    return &sScheduler;
}

// mClock borrows the pointer mSystemClock owns, so mSystemClock has to be declared before mClock
// in the class.
Scheduler::Scheduler()
    : mSystemClock(new SystemClock)
    , mClock(mSystemClock.get())
{
}

Scheduler::~Scheduler()
{
    // Nothing of this scheduler may run on a clock that outlives it.
    Clear();
}

void Scheduler::SetClock(SchedulerClock* clock)
{
    // Null brings the system clock back. Timer handles belong to the clock that gave them out and
    // are not moved over, so the swap needs a scheduler with nothing armed.
    mClock = clock ? clock : mSystemClock.get();
}

int Scheduler::ZoneOffsetSecs(const QString& timeZone)
{
    if (timeZone.isEmpty())
        return 0;
    const QStringList parts = timeZone.split(QLatin1Char(':'));
    // A text with more than one sign does not convert and counts as 0.
    int offset = parts.at(0).toInt() * 3600;
    if (parts.size() > 1) {
        const int minutes = parts.at(1).toInt() * 60;
        // The sign is read from the text, as the hours of "-00:30" convert to a plain 0. "-03:30"
        // gives -10800 - 1800 = -12600 seconds.
        offset += timeZone.startsWith(QLatin1Char('-')) ? -minutes : minutes;
    }
    return offset;
}

int Scheduler::UtcOffsetSecsAt(const QDateTime& utc) const
{
    const int zone = ZoneOffsetSecs(mTimeSettings.TimeZone);
    return mDst.Contains(utc, zone) ? zone + cDaylightSecs : zone;
}

int Scheduler::UtcOffsetSecs() const
{
    return UtcOffsetSecsAt(mClock->NowUtc());
}

QDateTime Scheduler::CurrentDateTime() const
{
    // The clock is read once, so that the offset belongs to the very instant it is applied to.
    const QDateTime now = mClock->NowUtc();
    return now.toOffsetFromUtc(UtcOffsetSecsAt(now));
}

// Tries the wall time as daylight time first and keeps that reading if it lies in the window. With
// zone +1 and changes at 02:00 and 03:00, a 02:30 that comes twice in autumn means the first pass,
// 00:30 UTC. The 02:30 skipped in spring is read as standard time, 01:30 UTC, which the console
// shows as 03:30. Only the date and time of local count, not its time spec.
QDateTime Scheduler::LocalToUtc(const QDateTime& local) const
{
    const int zone = ZoneOffsetSecs(mTimeSettings.TimeZone);
    const QDateTime wall(local.date(), local.time(), Qt::UTC);
    if (!wall.isValid())
        return QDateTime();
    const QDateTime daylight = wall.addSecs(-zone - cDaylightSecs);
    if (mDst.Contains(daylight, zone))
        return daylight;
    return wall.addSecs(-zone);
}

void Scheduler::DstWindowAt(const QDateTime& utc, QDateTime* start, QDateTime* end) const
{
    mDst.WindowAt(utc, ZoneOffsetSecs(mTimeSettings.TimeZone), start, end);
}

// "3.5.6/2:0:0" gives the bytes 3, 5, 6, 2, 0: the seconds must be present but are dropped. A text
// of another shape gives five zeros, from which DstWindow makes no window.
QByteArray Scheduler::ParseDstRule(const QString& rule)
{
    QByteArray bytes(5, '\0');
    const int slash = rule.indexOf(QLatin1Char('/'));
    const QStringList date = (slash < 0 ? rule : rule.left(slash)).split(QLatin1Char('.'));
    const QStringList time = (slash < 0 ? QString() : rule.mid(slash + 1)).split(QLatin1Char(':'));
    if (date.size() != 3 || time.size() != 3)
        return bytes;
    bytes[0] = char(date.at(0).toInt());
    bytes[1] = char(date.at(1).toInt());
    bytes[2] = char(date.at(2).toInt());
    bytes[3] = char(time.at(0).toInt());
    bytes[4] = char(time.at(1).toInt());
    return bytes;
}

bool Scheduler::IsValidTimeZone(const QString& text)
{
    return text.isEmpty() || IsAcceptable(gUtcOffsetValidator, text);
}

bool Scheduler::IsValidDstRule(const QString& rule)
{
    // Empty is valid and stands for no daylight saving; ReconfigureDst clears the window when
    // either rule is empty.
    if (rule.isEmpty())
        return true;
    const int slash = rule.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    return IsAcceptable(gDstRuleValidator, rule.left(slash)) && IsAcceptable(gTimeOfDayValidator, rule.mid(slash + 1));
}

bool Scheduler::IsValidNtpAddress(const QString& address)
{
    // The address ends up in a system file: digits and dots only.
    return Network::IsValidIp(address) && IsAsciiIpText(address);
}

bool Scheduler::IsValidTimeSettings(const T_TimeSettings& settings) const
{
    return IsValidNtpAddress(settings.NtpAddress) && IsValidTimeZone(settings.TimeZone) &&
           IsValidDstRule(settings.DstStart) && IsValidDstRule(settings.DstEnd);
}

// Unlike IsValidTimeSettings, which judges the whole set, this takes the address and the zone each
// on its own merit and keeps the old value where one is invalid. The two daylight rules are taken
// together or not at all.
void Scheduler::SetTimeSettings(const T_TimeSettings& settings)
{
    if (IsValidNtpAddress(settings.NtpAddress)) {
        const QString address = settings.NtpAddress.isEmpty() ? QString() : PlainAddress(settings.NtpAddress);
        if (address != mTimeSettings.NtpAddress) {
            mTimeSettings.NtpAddress = address;
            WriteNtpConf();
        }
    }
    if (IsValidTimeZone(settings.TimeZone))
        mTimeSettings.TimeZone = settings.TimeZone;
    if (!IsValidDstRule(settings.DstStart) || !IsValidDstRule(settings.DstEnd)) {
        // The zone may have changed even though the rules were refused, so the armed timers are
        // worked out again.
        Rescan();
        return;
    }
    mTimeSettings.DstStart = settings.DstStart;
    mTimeSettings.DstEnd = settings.DstEnd;
    ReconfigureDst();
}

void Scheduler::ReconfigureDst()
{
    if (mTimeSettings.DstStart.isEmpty() || mTimeSettings.DstEnd.isEmpty()) {
        mDst.Clear();
        Rescan();
        return;
    }
    if (CurrentDateTime().date().year() <= cLastUnsetYear) {
        // The clock has not been set yet: the window waits for it.
        mClock->StartTimer(cDstRetryMs, [this] { ReconfigureDst(); });
        // Events do not wait for the clock to be set: they are armed by the zone and whatever
        // rules mDst held before.
        Rescan();
        return;
    }
    mDst.SetRules(ParseDstRule(mTimeSettings.DstStart), ParseDstRule(mTimeSettings.DstEnd));
    // New rules move the UTC instant of a wall time, so timers armed under the old ones would go
    // off an hour out.
    Rescan();
}

QString Scheduler::NtpConfText(const QString& ntpAddress)
{
    QString text;
    for (int pool = 0; pool < 4; ++pool)
        text += QStringLiteral("server %1.pool.ntp.org iburst\n").arg(pool);
    // The console's own server joins the pool servers and does not replace them; with an empty
    // address the pool stands alone.
    if (!ntpAddress.isEmpty())
        text += QStringLiteral("server %1 iburst\n").arg(ntpAddress);
    text += QStringLiteral("\n"
                           "# Allow only time queries, at a limited rate, sending KoD when in excess.\n"
                           "# Allow all local queries (IPv4, IPv6)\n"
                           "restrict default nomodify nopeer noquery limited kod\n"
                           "restrict 127.0.0.1\n"
                           "restrict [::1]\n");
    return text;
}

void Scheduler::WriteNtpConf() const
{
    LogMsg(QStringLiteral("Reconfiguring NTP: ") + mTimeSettings.NtpAddress);
    Platform::Get().WriteSystemFile(E_HostAction::Ntp, QString::fromLatin1(cNtpConfPath),
                                    NtpConfText(mTimeSettings.NtpAddress).toLatin1());
}

// --- Events ---------------------------------------------------------------

T_SchedEvent Scheduler::GetEvent(int index) const
{
    // An index out of range gives a default event, recognisable by its Id of -1.
    if (index < 0 || index >= mEvents.size())
        return T_SchedEvent();
    T_SchedEvent copy = *mEvents.at(index);
    // The copy must not carry the handle of a running timer out of the scheduler. Its Id stays,
    // since ExchangeEvent finds the stored event by it.
    copy.Timer = 0;
    copy.ArmedAt = QDateTime();
    copy.ArmedFor = QDate();
    copy.FiredOn = QDate();
    return copy;
}

void Scheduler::StoreEvent(const T_SchedEvent& event)
{
    gUndoStack.push(new UndoSchedulerStore(this, event));
}

void Scheduler::RemoveEvent(int index)
{
    if (index < 0 || index >= mEvents.size())
        return;
    gUndoStack.push(new UndoSchedulerRemove(this, index));
}

bool Scheduler::IsArmed(int index) const
{
    return index >= 0 && index < mEvents.size() && mEvents.at(index)->Timer != 0;
}

QDateTime Scheduler::ArmedTime(int index) const
{
    if (!IsArmed(index))
        return QDateTime();
    return mEvents.at(index)->ArmedAt;
}

// Indexes shift when events are removed and Ids do not, which is why the timers carry Ids.
int Scheduler::IndexOfId(int id) const
{
    for (int i = 0; i < mEvents.size(); ++i) {
        if (mEvents.at(i)->Id == id)
            return i;
    }
    return -1;
}

// Handle 0 means not armed, so a second call does nothing. ArmedAt keeps its old value, which is
// why ArmedTime asks IsArmed first.
void Scheduler::Disarm(T_SchedEvent* event)
{
    if (event->Timer != 0)
        mClock->CancelTimer(event->Timer);
    event->Timer = 0;
}

void Scheduler::StoredOrChanged(T_SchedEvent* event)
{
    // A stored or changed event starts afresh.
    event->FiredOn = QDate();
    // The event must already be in mEvents, because FireEvent works by index. A start-on-load
    // event acts here, inside the call, and gets no timer.
    if (event->StartOnLoad)
        FireEvent(mEvents.indexOf(event));
    else
        ArmEvent(event, E_Arming::eStored);
    // An empty list has no midnight timer, so the first event added has to start it.
    ArmMidnight();
}

int Scheduler::AddEvent(const T_SchedEvent& event, int keepId)
{
    auto* added = new T_SchedEvent(event);
    // A keepId is used as it is and mNextId does not move past it, so it has to be an Id this
    // scheduler gave out before.
    added->Id = keepId >= 0 ? keepId : mNextId++;
    // A handle copied from the argument would make Disarm cancel a timer that is not this event's.
    added->Timer = 0;
    mEvents.append(added);
    StoredOrChanged(added);
    return added->Id;
}

// Swaps contents with the stored event of the same Id, so the caller ends up with the old version
// and a second call with it restores that. False when the Id is no longer in the list.
bool Scheduler::ExchangeEvent(T_SchedEvent& event)
{
    const int index = IndexOfId(event.Id);
    if (index < 0)
        return false;
    T_SchedEvent* stored = mEvents.at(index);
    // Has to come before the swap: the running timer stands for the old time, and its handle would
    // leave with the old contents.
    Disarm(stored);
    std::swap(*stored, event);
    event.Timer = 0;
    StoredOrChanged(stored);
    return true;
}

void Scheduler::DeleteEvent(int id)
{
    const int index = IndexOfId(id);
    if (index < 0)
        return;
    T_SchedEvent* event = mEvents.takeAt(index);
    // The midnight timer is left alone; if the list is now empty, its next scan does not renew it.
    Disarm(event);
    delete event;
}

bool Scheduler::TakeEvent(int index, T_SchedEvent* event)
{
    if (index < 0 || index >= mEvents.size())
        return false;
    T_SchedEvent* taken = mEvents.takeAt(index);
    // Disarmed before the copy is made, so the copy holds no handle. It keeps its Id, and
    // InsertEvent can put it back at the same place under that Id.
    Disarm(taken);
    *event = *taken;
    delete taken;
    return true;
}

void Scheduler::InsertEvent(int index, const T_SchedEvent& event)
{
    auto* inserted = new T_SchedEvent(event);
    inserted->Timer = 0;
    // Arming as stored ignores FiredOn, but the next Rescan does not, and would drop today's
    // occurrence if the old day were still there.
    inserted->FiredOn = QDate();
    mEvents.insert(qBound(0, index, mEvents.size()), inserted);
    // Back on the clock, not fired: a start-on-load event only fires when
    // stored, changed or loaded.
    ArmEvent(inserted, E_Arming::eStored);
    ArmMidnight();
}

// Chooses one occurrence, turns it into UTC and starts one timer for it. With eStored the day last
// fired is ignored and a sun event already past today goes off at once; with eOnClock a day
// already fired is passed over. A return before the end leaves the event disarmed until it is next
// armed, usually by the midnight scan.
void Scheduler::ArmEvent(T_SchedEvent* event, E_Arming arming)
{
    Disarm(event);
    if (event->StartOnLoad)
        return;
    const QDateTime nowUtc = mClock->NowUtc();
    const QDateTime now = CurrentDateTime();
    const QDate today = now.date();
    const bool stored = arming == E_Arming::eStored;
    // The console-time moment of the occurrence to arm.
    QDateTime target;
    bool atOnce = false;

    QDate day = today; // the day whose occurrence is armed
    if (event->Sunrise || event->Sunset) {
        // The sun days whose events may still come: yesterday's sunset may
        // fall after midnight, tomorrow's sunrise before it. The earliest
        // still ahead is armed; a sun that does not rise or set that day
        // has no event, and nothing is fired for it.
        const T_Location location = SysSettings::GetInstance()->Location();
        const int offsetSecs = UtcOffsetSecsAt(nowUtc);
        bool todayPassed = false;
        for (const QDate& candidate : {today.addDays(-1), today, today.addDays(1)}) {
            // The weekday tested is that of the sun's day, not of the moment after Offset: a
            // Friday sunset shifted past midnight still needs Friday ticked.
            if (!event->Days[candidate.dayOfWeek() - 1] || (!stored && event->FiredOn == candidate))
                continue;
            const QDateTime at = SunEventOn(candidate, offsetSecs, location, event->Sunrise);
            // Tomorrow's counts only if the sun event itself, before Offset, falls on today's
            // date; otherwise it is left to the midnight scan.
            if (!at.isValid() || (candidate > today && at.date() > today))
                continue;
            // Load does not bound Offset, so it is widened before the product: 40,000,000 minutes
            // are 2,400,000,000 seconds, more than an int holds.
            const QDateTime occurrence = at.addSecs(qint64(event->Offset) * 60);
            if (LocalToUtc(occurrence) < nowUtc) {
                // Only today's counts as missed. For a sunset at 20:10 with Offset 30, an event
                // stored at 21:00 fires at once, while a scan at 21:00 leaves it.
                todayPassed = todayPassed || candidate == today;
                continue;
            }
            if (!target.isValid() || occurrence < target) {
                target = occurrence;
                day = candidate;
            }
        }
        if (!target.isValid()) {
            // Stored after today's sunrise or sunset: that one is due now.
            if (!stored || !todayPassed)
                return;
            atOnce = true;
        }
    } else {
        const QTime time = QTime::fromString(event->Time, QStringLiteral("h:m:s"));
        if (!time.isValid()) {
            LogMsg(QStringLiteral("[Scheduler] Error - event %1 date/time not valid").arg(event->Name));
            if (!stored)
                return;
            atOnce = true;
        } else if (!event->Date.isEmpty()) {
            // The C locale keeps the month names English whatever the console's language, as in
            // "2024-Mar-05". A date beats the weekday ticks, which are not looked at here.
            const QDate date = QLocale::c().toDate(event->Date, QStringLiteral("yyyy-MMM-dd"));
            if (!date.isValid() || (!stored && event->FiredOn == date))
                return;
            target = QDateTime(date, time, Qt::UTC);
        } else {
            // After firing at exactly 20:00:00 the time test would still pass, so FiredOn is what
            // stops the event from being armed again for the same moment.
            const bool todayDue =
                event->Days[today.dayOfWeek() - 1] && now.time() <= time && (stored || event->FiredOn != today);
            const QDate tomorrow = today.addDays(1);
            if (todayDue) {
                target = QDateTime(today, time, Qt::UTC);
            } else if (event->Days[tomorrow.dayOfWeek() - 1]) {
                // At 21:00 an event at 20:00 tomorrow is 82800 seconds away and is armed now. At
                // 19:00 it would be 90000 seconds away, so the range check below turns it down and
                // midnight arms it.
                target = QDateTime(tomorrow, time, Qt::UTC);
            } else {
                LogMsg(QStringLiteral("[Scheduler] Skipping event %1 - not today").arg(event->Name));
                return;
            }
        }
    }

    const QDateTime targetUtc = atOnce ? nowUtc : LocalToUtc(target);
    const qint64 ms = nowUtc.msecsTo(targetUtc);
    const qint64 secs = ms / 1000;
    // The milliseconds are tested for the past because the division rounds toward zero: -500 ms
    // would pass as 0 seconds.
    if (ms < 0 || secs > cLastArmableSecs) {
        LogMsg(QStringLiteral("[Scheduler] Skipping event %1 - seconds (%2) out of range.").arg(event->Name).arg(secs));
        return;
    }
    // Uses the offset in force at the target, not now, so the time reported is right when daylight
    // saving changes in between.
    const QDateTime targetLocal = targetUtc.toOffsetFromUtc(UtcOffsetSecsAt(targetUtc));
    LogMsg(QStringLiteral("[Scheduler] Setting up event '%1' to trigger in %2 seconds.\n    Time now is %3.\n    "
                          "EvTime is %4.")
               .arg(event->Name)
               .arg(secs)
               .arg(now.toString(Qt::TextDate), targetLocal.toString(Qt::TextDate)));
    event->ArmedAt = targetLocal;
    event->ArmedFor = (event->Sunrise || event->Sunset) ? day : targetLocal.date();
    event->Timer = mClock->StartTimer(ms, [this, id = event->Id] { OnEventTime(id); });
}

void Scheduler::OnEventTime(int id)
{
    const int index = IndexOfId(id);
    if (index < 0)
        return;
    T_SchedEvent* event = mEvents.at(index);
    // The handle is spent. Left in place, it would be cancelled by the ArmEvent below.
    event->Timer = 0;
    // Set before the event is armed again, so that ArmEvent passes over the occurrence that has
    // just fired.
    event->FiredOn = event->ArmedFor;
    FireEvent(index);
    // For a start-on-load event this starts nothing: ArmEvent returns before choosing an
    // occurrence.
    ArmEvent(event, E_Arming::eOnClock);
}

void Scheduler::FireEvent(int index)
{
    if (index < 0 || index >= mEvents.size())
        return;
    const T_SchedEvent& event = *mEvents.at(index);
    // Active is tested only here. An inactive event is armed and marked as fired like the others,
    // and just has no effect.
    if (!event.Active)
        return;
    LogMsg(QStringLiteral("[Scheduler] Event '") + event.Name + QStringLiteral("' occurred"));
    if (event.AllCuesOff) {
        gMemoryStore.AllCuesOff();
        return;
    }
    Memory* memory = gMemoryStore.GetMemory(event.Memory);
    // Without a memory the event does nothing at all; OtherCuesOff is not carried out either.
    if (!memory)
        return;
    // The event's own memory is not faded: its level is set below, and a
    // fade just started would make the pick-up rule ignore it.
    if (event.OtherCuesOff)
        gMemoryStore.AllCuesOff(memory);
    if (event.Scene != T_SchedEvent::cNoScene)
        memory->GoToCue(WORD(event.Scene));
    // Scales percent to the 16-bit fader range: 50 gives 32767 and 100 gives 65535. Level is a
    // byte and may hold up to 255, so it is capped first to stay within a WORD.
    memory->OnFaderMove(WORD(double(qMin<int>(event.Level, 100)) / 100.0 * 65535.0));
}

void Scheduler::ArmMidnight()
{
    if (mMidnightTimer != 0)
        mClock->CancelTimer(mMidnightTimer);
    mMidnightTimer = 0;
    if (mEvents.isEmpty())
        return;
    const QDateTime nowUtc = mClock->NowUtc();
    const QDate tomorrow = CurrentDateTime().date().addDays(1);
    // Converted with the offset of that midnight, so the wait is right on days of 23 or 25 hours.
    const QDateTime midnight = LocalToUtc(QDateTime(tomorrow, QTime(0, 0), Qt::UTC));
    mMidnightTimer = mClock->StartTimer(qMax<qint64>(0, nowUtc.msecsTo(midnight)), [this] {
        // Cleared first, because Rescan ends in ArmMidnight, which would otherwise cancel the
        // timer that is just running out.
        mMidnightTimer = 0;
        Rescan();
    });
}

void Scheduler::Rescan()
{
    // Armed as on the clock, so a scan in the middle of the day does not repeat what has already
    // fired.
    for (T_SchedEvent* event : qAsConst(mEvents))
        ArmEvent(event, E_Arming::eOnClock);
    ArmMidnight();
}

void Scheduler::Clear()
{
    for (T_SchedEvent* event : qAsConst(mEvents)) {
        Disarm(event);
        delete event;
    }
    mEvents.clear();
    // With the list empty this only cancels the midnight timer. mNextId goes on counting, so a
    // later event does not get the Id of a deleted one.
    ArmMidnight();
}

void Scheduler::Save(ShowWriter& show) const
{
    show.beginGroup(QStringLiteral("Scheduler"));
    show.setValue(QStringLiteral("NumEvents"), mEvents.size());
    for (int i = 0; i < mEvents.size(); ++i) {
        const T_SchedEvent& e = *mEvents.at(i);
        // Keys go by position, which keeps the order of the list. Ids and run-time fields are left
        // out; Load gives new Ids.
        const QString key = QStringLiteral("Event%1_").arg(i);
        show.setValue(key + QStringLiteral("Name"), e.Name);
        show.setValue(key + QStringLiteral("Memory"), int(e.Memory));
        show.setValue(key + QStringLiteral("Scene"), e.Scene);
        show.setValue(key + QStringLiteral("Level"), int(e.Level));
        show.setValue(key + QStringLiteral("StartOnLoad"), e.StartOnLoad);
        show.setValue(key + QStringLiteral("Time"), e.Time);
        show.setValue(key + QStringLiteral("Date"), e.Date);
        for (int day = 0; day < 7; ++day)
            show.setValue(key + QLatin1String(cDayKeys[day]), e.Days[day]);
        show.setValue(key + QStringLiteral("Sunrise"), e.Sunrise);
        show.setValue(key + QStringLiteral("Sunset"), e.Sunset);
        show.setValue(key + QStringLiteral("Offset"), e.Offset);
        show.setValue(key + QStringLiteral("AllCuesOff"), e.AllCuesOff);
        show.setValue(key + QStringLiteral("OtherCuesOff"), e.OtherCuesOff);
        show.setValue(key + QStringLiteral("Active"), e.Active);
    }
    show.endGroup();
}

void Scheduler::Load(QSettings& show)
{
    show.beginGroup(QStringLiteral("Scheduler"));
    const int count = show.value(QStringLiteral("NumEvents"), 0).toInt();
    if (count > cMaxEvents)
        LogMsg(QStringLiteral("[Scheduler] Show holds %1 events; loading the first %2").arg(count).arg(cMaxEvents));
    // A key the show lacks takes the struct's own default; missing weekdays count as not ticked.
    const T_SchedEvent defaults;
    // A negative count loads nothing.
    for (int i = 0; i < qBound(0, count, cMaxEvents); ++i) {
        const QString key = QStringLiteral("Event%1_").arg(i);
        auto* e = new T_SchedEvent;
        e->Name = show.value(key + QStringLiteral("Name"), defaults.Name).toString();
        // Bounded before the cast, which would wrap: 70000 would become memory 4464, but is held
        // at 65535, none. In the same way a Level of 300 becomes 100 and not 44.
        e->Memory = WORD(qBound(0, show.value(key + QStringLiteral("Memory"), int(defaults.Memory)).toInt(), 65535));
        e->Scene = qMax(-1, show.value(key + QStringLiteral("Scene"), defaults.Scene).toInt());
        e->Level = BYTE(qBound(0, show.value(key + QStringLiteral("Level"), int(defaults.Level)).toInt(), 100));
        e->StartOnLoad = show.value(key + QStringLiteral("StartOnLoad"), defaults.StartOnLoad).toBool();
        e->Time = show.value(key + QStringLiteral("Time"), defaults.Time).toString();
        e->Date = show.value(key + QStringLiteral("Date"), defaults.Date).toString();
        for (int day = 0; day < 7; ++day)
            e->Days[day] = show.value(key + QLatin1String(cDayKeys[day]), false).toBool();
        e->Sunrise = show.value(key + QStringLiteral("Sunrise"), defaults.Sunrise).toBool();
        e->Sunset = show.value(key + QStringLiteral("Sunset"), defaults.Sunset).toBool();
        e->Offset = show.value(key + QStringLiteral("Offset"), defaults.Offset).toInt();
        e->AllCuesOff = show.value(key + QStringLiteral("AllCuesOff"), defaults.AllCuesOff).toBool();
        e->OtherCuesOff = show.value(key + QStringLiteral("OtherCuesOff"), defaults.OtherCuesOff).toBool();
        e->Active = show.value(key + QStringLiteral("Active"), defaults.Active).toBool();
        e->Id = mNextId++;
        mEvents.append(e);
        if (e->StartOnLoad) {
            // Once the whole show is in: at the next turn of the event loop.
            e->Timer = mClock->StartTimer(0, [this, id = e->Id] { OnEventTime(id); });
        } else {
            // Armed as stored, so a sunrise or sunset event whose moment has passed today still
            // goes off once after loading.
            ArmEvent(e, E_Arming::eStored);
        }
    }
    show.endGroup();
    ArmMidnight();
}
