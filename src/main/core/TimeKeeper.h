#pragma once

#include <QDateTime>
#include <QString>

// The console's time settings as the scheduler keeps them.
struct T_TimeSettings
{
    QString NtpAddress;   // NTP server address, or empty
    QString TimeZone;     // offset from UTC, "[+-]h[:mm]"
    QString DstStart;     // daylight-saving start rule "month.week.weekday[/h:m:s]", or empty
    QString DstEnd;       // daylight-saving end rule, or empty
};

// What the system settings need of the console clock. The scheduler, which
// sits above the core services, implements it and the application installs
// it in SysSettings at start-up (SysSettings::SetTimeKeeper), so the core
// services never link the scheduler.
class TimeKeeper
{
public:
    virtual ~TimeKeeper() = default;

    // The console's local time: UTC plus its own offset.
    virtual QDateTime CurrentDateTime() const = 0;
    virtual T_TimeSettings TimeSettings() const = 0;
    virtual bool IsValidTimeSettings(const T_TimeSettings& settings) const = 0;
    // Applies what is valid of settings.
    virtual void SetTimeSettings(const T_TimeSettings& settings) = 0;
};
