#pragma once

#include "TimeKeeper.h"

#include <QObject>
#include <QSettings>

// The console clock and its time settings: UTC plus the console's own
// offset (the operating system's time zone is not used), the NTP server and
// the daylight-saving rules. Timed events join it later.
class Scheduler : public QObject, public TimeKeeper
{
    Q_OBJECT

public:
    static Scheduler* GetInstance();
    Scheduler();
    ~Scheduler() override;

    QDateTime CurrentDateTime() const override;
    T_TimeSettings TimeSettings() const override { return mTimeSettings; }
    bool IsValidTimeSettings(const T_TimeSettings& settings) const override;
    // Applies what is valid: the NTP address (rewriting the NTP daemon's
    // configuration when it changed), the time zone, and both DST rules
    // together.
    void SetTimeSettings(const T_TimeSettings& settings) override;

    static bool IsValidTimeZone(const QString& text);
    static bool IsValidDstRule(const QString& rule);
    // Seconds east of UTC of an offset text "[+-]h[:mm]"; 0 for "".
    static int OffsetSeconds(const QString& timeZone);

    // The show's timed events: none can be made yet, so a new show has
    // nothing to clear and the show file gets no group "Scheduler".
    void Clear() {}
    void Save(QSettings&) {}
    // Reads nothing; the show loader still calls it.
    void Load(QSettings&) {}

public slots:
    void Rescan();

private:
    void WriteNtpConf() const;

    T_TimeSettings mTimeSettings;
};
