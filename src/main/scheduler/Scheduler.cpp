#include "Scheduler.h"

#include "LogMsg.h"
#include "Network.h"
#include "Platform.h"
#include "SchedulerClock.h"
#include "SystemClock.h"
#include "Validators.h"

namespace
{
const int cDstRetryMs = 2000;
const int cDaylightSecs = 3600;
const int cLastUnsetYear = 2020;
const char* const cNtpConfPath = "/etc/ntp.conf";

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

Scheduler::Scheduler()
    : mSystemClock(new SystemClock)
    , mClock(mSystemClock.get())
{
}

Scheduler::~Scheduler() = default;

void Scheduler::SetClock(SchedulerClock* clock)
{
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
    const QDateTime now = mClock->NowUtc();
    return now.toOffsetFromUtc(UtcOffsetSecsAt(now));
}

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
        Rescan();
        return;
    }
    mDst.SetRules(ParseDstRule(mTimeSettings.DstStart), ParseDstRule(mTimeSettings.DstEnd));
    Rescan();
}

QString Scheduler::NtpConfText(const QString& ntpAddress)
{
    QString text;
    for (int pool = 0; pool < 4; ++pool)
        text += QStringLiteral("server %1.pool.ntp.org iburst\n").arg(pool);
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

void Scheduler::Rescan() {}
