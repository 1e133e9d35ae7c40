#pragma once

#include "DstWindow.h"
#include "TimeKeeper.h"

#include <QByteArray>
#include <QObject>
#include <QSettings>

#include <memory>

class SchedulerClock;

// The console clock and its time settings: the system clock read as UTC
// plus the console's own zone and, inside its daylight-saving window, one
// hour; the operating system's time zone is never used. Also writes the NTP
// daemon's configuration when the server address changes. Timed events join
// it later. GUI thread only.
class Scheduler : public QObject, public TimeKeeper
{
    Q_OBJECT

public:
    static Scheduler* GetInstance();
    Scheduler();
    ~Scheduler() override;

    // Replaces the clock (tests); nullptr goes back to the system clock.
    // The caller keeps ownership.
    void SetClock(SchedulerClock* clock);
    SchedulerClock& Clock() const { return *mClock; }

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

    // The show's timed events: none can be made yet, so a new show has
    // nothing to clear and the show file gets no group "Scheduler".
    void Clear() {}
    void Save(QSettings&) {}
    // Reads nothing; the show loader still calls it.
    void Load(QSettings&) {}

public slots:
    void Rescan();
    // Works out the daylight-saving window from the stored rules; until the
    // system clock has been set, tries again every 2 s.
    void ReconfigureDst();

private:
    void WriteNtpConf() const;

    std::unique_ptr<SchedulerClock> mSystemClock;
    SchedulerClock* mClock = nullptr;
    T_TimeSettings mTimeSettings;
    DstWindow mDst;
};
