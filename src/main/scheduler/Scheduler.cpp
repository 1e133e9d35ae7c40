#include "Scheduler.h"

#include "Network.h"
#include "Platform.h"
#include "Validators.h"

Scheduler* Scheduler::GetInstance()
{
    static Scheduler sScheduler;
    return &sScheduler;
}

Scheduler::Scheduler()
{
    mTimeSettings.TimeZone = QStringLiteral("10");
}

Scheduler::~Scheduler() = default;

int Scheduler::OffsetSeconds(const QString& timeZone)
{
    if (!IsValidTimeZone(timeZone) || timeZone.isEmpty())
        return 0;
    QString text = timeZone;
    int sign = 1;
    while (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        if (text.startsWith(QLatin1Char('-')))
            sign = -sign;
        text.remove(0, 1);
    }
    const QStringList parts = text.split(QLatin1Char(':'));
    const int minutes = parts.value(0).toInt() * 60 + parts.value(1).toInt();
    return sign * minutes * 60;
}

QDateTime Scheduler::CurrentDateTime() const
{
    return QDateTime::currentDateTimeUtc().toOffsetFromUtc(OffsetSeconds(mTimeSettings.TimeZone));
}

bool Scheduler::IsValidTimeZone(const QString& text)
{
    return text.isEmpty() || IsAcceptable(gUtcOffsetValidator, text);
}

bool Scheduler::IsValidDstRule(const QString& rule)
{
    if (rule.isEmpty())
        return true;
    const int slash = rule.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return IsAcceptable(gDstRuleValidator, rule);
    return IsAcceptable(gDstRuleValidator, rule.left(slash)) &&
           IsAcceptable(gTimeOfDayValidator, rule.mid(slash + 1));
}

bool Scheduler::IsValidTimeSettings(const T_TimeSettings& settings) const
{
    return Network::IsValidIp(settings.NtpAddress) && IsValidTimeZone(settings.TimeZone) &&
           IsValidDstRule(settings.DstStart) && IsValidDstRule(settings.DstEnd);
}

void Scheduler::SetTimeSettings(const T_TimeSettings& settings)
{
    if (Network::IsValidIp(settings.NtpAddress) && settings.NtpAddress != mTimeSettings.NtpAddress) {
        mTimeSettings.NtpAddress = settings.NtpAddress;
        WriteNtpConf();
    }
    if (IsValidTimeZone(settings.TimeZone))
        mTimeSettings.TimeZone = settings.TimeZone;
    if (IsValidDstRule(settings.DstStart) && IsValidDstRule(settings.DstEnd)) {
        mTimeSettings.DstStart = settings.DstStart;
        mTimeSettings.DstEnd = settings.DstEnd;
    }
}

void Scheduler::WriteNtpConf() const
{
    // The address passed the dotted-IPv4 check, so it is digits and dots only.
    QString text = QStringLiteral("driftfile /var/lib/ntp/ntp.drift\n");
    if (!mTimeSettings.NtpAddress.isEmpty())
        text += QStringLiteral("server %1 iburst\n").arg(mTimeSettings.NtpAddress);
    Platform::Get().RunScript(E_HostAction::Ntp,
                              QStringLiteral("cat > /etc/ntp.conf <<'END'\n") + text + QStringLiteral("END\n"),
                              QStringLiteral("tessra_script.sh"));
}

void Scheduler::Rescan() {}
