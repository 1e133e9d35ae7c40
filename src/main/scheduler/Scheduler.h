#pragma once

#include "ShowWriter.h"
#include "DstWindow.h"
#include "SchedEvent.h"
#include "TimeKeeper.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSettings>

#include <memory>

class SchedulerClock;

// The console clock and the show's timed events.
//
// The clock: the system clock read as UTC plus the console's own zone and,
// inside its daylight-saving window, one hour; the operating system's time
// zone is never used. It also writes the NTP daemon's configuration when the
// server address changes.
//
// The events: each is armed with a timer of the clock for its next
// occurrence within 24 hours; at the console's midnight, after a firing and
// whenever the clock or its rules change (Rescan) they are armed again, so
// every event fires once per occurrence, however long the console runs.
// Events change only through undo commands (StoreEvent, RemoveEvent).
//
// GUI thread only.
class Scheduler : public QObject, public TimeKeeper
{
    Q_OBJECT

public:
    static Scheduler* GetInstance();
    Scheduler();
    ~Scheduler() override;

    // Replaces the clock (tests); nullptr goes back to the system clock.
    // The caller keeps ownership. Armed timers stay with the old clock:
    // set the clock before anything is armed.
    void SetClock(SchedulerClock* clock);
    SchedulerClock& Clock() const { return *mClock; }

    // --- The clock --------------------------------------------------------
    QDateTime CurrentDateTime() const override;
    T_TimeSettings TimeSettings() const override { return mTimeSettings; }
    bool IsValidTimeSettings(const T_TimeSettings& settings) const override;
    // Applies what is valid, field by field: the NTP address (rewriting the
    // NTP daemon's configuration when it changed), the zone, then both
    // daylight-saving rules together.
    void SetTimeSettings(const T_TimeSettings& settings) override;

    // Seconds to add to UTC for the console's time now, or at the instant
    // utc: the zone plus the daylight-saving hour while it is in force.
    int UtcOffsetSecs() const;
    int UtcOffsetSecsAt(const QDateTime& utc) const;
    // The console's zone alone, without daylight saving.
    static int ZoneOffsetSecs(const QString& timeZone);
    // The instant at which the console's clock shows local (date and time
    // fields only). A time skipped by the change to daylight saving counts
    // in standard time; a time that occurs twice is the first one.
    QDateTime LocalToUtc(const QDateTime& local) const;
    // The daylight-saving window in force at utc, or the next one; invalid
    // instants when there is none.
    void DstWindowAt(const QDateTime& utc, QDateTime* start, QDateTime* end) const;

    static bool IsValidTimeZone(const QString& text);
    static bool IsValidDstRule(const QString& rule);
    static bool IsValidNtpAddress(const QString& address);
    // {month, week, weekday, hour, minute} of a rule "M.W.D/hh:mm:ss"; five
    // zero bytes for anything else. The seconds are not used.
    static QByteArray ParseDstRule(const QString& rule);
    static QString NtpConfText(const QString& ntpAddress);

    // --- Events -----------------------------------------------------------
    int NumEvents() const { return mEvents.size(); }
    // A copy without its run-time state; the default record for an index
    // outside the list.
    T_SchedEvent GetEvent(int index) const;
    // Adds (Id -1) or changes (the event with that Id) through an undo
    // command on the global undo stack.
    void StoreEvent(const T_SchedEvent& event);
    void RemoveEvent(int index);
    // Performs the action of the event at index, when it is active.
    void FireEvent(int index);
    // Whether the event at index is waiting for its timer, and until when
    // (console time); for the pages and tests.
    bool IsArmed(int index) const;
    QDateTime ArmedTime(int index) const;

    // The show file: group "Scheduler".
    void Clear();
    void Save(ShowWriter& show) const;
    void Load(QSettings& show);

    // For the undo commands. AddEvent appends event under keepId (a new Id
    // when it is -1) and returns the Id; ExchangeEvent swaps event with the
    // stored one of the same Id (false when there is none); DeleteEvent,
    // TakeEvent and InsertEvent remove and put back.
    int AddEvent(const T_SchedEvent& event, int keepId);
    bool ExchangeEvent(T_SchedEvent& event);
    void DeleteEvent(int id);
    bool TakeEvent(int index, T_SchedEvent* event);
    void InsertEvent(int index, const T_SchedEvent& event);

public slots:
    // Arms every event again for its next occurrence (clock set, rules
    // applied, midnight).
    void Rescan();
    // Works out the daylight-saving window from the stored rules; until the
    // system clock has been set, tries again every 2 s.
    void ReconfigureDst();

private:
    enum class E_Arming
    {
        // Stored, changed, restored or loaded: a sunrise or sunset already
        // past today (or unknown) fires at once.
        eStored,
        // Midnight, after a firing, clock or rules changed: only occurrences
        // still to come, each at most once.
        eOnClock
    };

    void WriteNtpConf() const;
    int IndexOfId(int id) const;
    void ArmEvent(T_SchedEvent* event, E_Arming arming);
    void Disarm(T_SchedEvent* event);
    void OnEventTime(int handle);
    void ArmMidnight();
    void StoredOrChanged(T_SchedEvent* event);

    std::unique_ptr<SchedulerClock> mSystemClock;
    SchedulerClock* mClock = nullptr;
    T_TimeSettings mTimeSettings;
    DstWindow mDst;
    QList<T_SchedEvent*> mEvents;
    int mNextId = 0;
    int mMidnightTimer = 0;
};
