/*
 * Keeps the console's own settings in step with the settings file, the system (clock, backlight,
 * Wi-Fi script) and the messages of another console. Load fills the state, and several setters
 * open the settings file for just their own keys. The remote handlers overlay the received lines
 * on a copy of what is in force and check the result before applying it. Wi-Fi goes another way:
 * mWiFi is written to wlan.conf, the start script runs, and a timer has the file read back into
 * mWiFi.
 */
#include "SysSettings.h"

#include "ConsoleSettingsFile.h"
#include "LogMsg.h"
#include "Network.h"
#include "OneShotTimer.h"
#include "PinHash.h"
#include "Platform.h"
#include "RemoteNode.h"
#include "RepeatingTimer.h"
#include "WiFiConfigFile.h"
#include "WiFiRules.h"

#include "HwApi.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>

namespace
{
const QString cDateTimeFormat = QStringLiteral("yyyyMMddhhmm.ss");
const QString cDefaultApPassword = QStringLiteral("plover_kite");
const QString cDefaultTimeZone = QStringLiteral("10");
const QString cUnknownSsid = QStringLiteral("unknown");
const BYTE cMinBacklight = 10;
const BYTE cMaxBacklight = 100;
const BYTE cDefaultApChannel = 6;
// A received time this close to the console clock leaves the clock alone.
const qint64 cClockToleranceSecs = 2;

// One "key = value" line of a remote settings message; false for a line
// that does not split into exactly two parts.
bool SplitSettingLine(const QString& line, QString& key, QString& value)
{
    // A value that itself holds " = " gives three parts, and the callers skip the line rather than
    // take a shortened value. "Key = " gives two, the second empty, and counts as a line.
    const QStringList parts = line.split(QStringLiteral(" = "));
    if (parts.size() != 2)
        return false;
    key = parts[0];
    value = parts[1];
    return true;
}

// A float of a remote message; text that is not a number gives NaN, never 0.
float ReadFloat(const QString& text)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    // NaN fails IsValidLocation, whereas 0 would pass for a real place on the equator.
    return ok ? value : NAN;
}

// "yyyyMMddhhmm.ss" read as a UTC wall-clock value, so that no time zone of
// the host can reject or shift it; invalid for anything else.
QDateTime ParseClockText(const QString& text)
{
    static const QRegularExpression cShape(QStringLiteral("^\\d{12}\\.\\d{2}$"));
    if (!cShape.match(text).hasMatch())
        return QDateTime();
    // The shape alone lets "202402301200.00" through; QDate then refuses 30 February, and the
    // whole text counts as invalid.
    const QDate date = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(text.mid(8), QStringLiteral("hhmm.ss"));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

bool SameTimeSettings(const T_TimeSettings& a, const T_TimeSettings& b)
{
    return a.NtpAddress == b.NtpAddress && a.TimeZone == b.TimeZone && a.DstStart == b.DstStart && a.DstEnd == b.DstEnd;
}

// The ends of both ranges are valid. NaN, which Load uses for a coordinate that is not stored, is
// not.
bool IsValidLocation(float latitude, float longitude)
{
    return !std::isnan(latitude) && !std::isnan(longitude) && latitude >= -90.0f && latitude <= 90.0f &&
           longitude >= -180.0f && longitude <= 180.0f;
}

// Control characters would break the line format of the remote protocol.
bool IsValidNetName(const QString& name)
{
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString StoredPin()
{
    const ConsoleSettingsFile settings(ConsoleSettingsFile::eRead);
    return settings.value(QStringLiteral("Default_Show")).toString();
}
}

SysSettings* SysSettings::GetInstance()
{
    static SysSettings sSysSettings;
    return &sSysSettings;
}

// Until ReadWiFiConfig has taken over a file, the console counts as an access point with an
// unknown name, the default channel and the password from the settings file. The first GetInstance
// call therefore already opens that file.
SysSettings::SysSettings()
    : mClockCheck(new RepeatingTimer(cClockCheckMs, this))
    , mWiFiReread(new OneShotTimer(cWiFiRereadMs, this))
{
    connect(mClockCheck, &RepeatingTimer::Timeout, this, &SysSettings::OnClockCheck);
    connect(mWiFiReread, &OneShotTimer::Timeout, this, &SysSettings::ReadWiFiConfig);
    qRegisterMetaType<T_WiFiParams>("T_WiFiParams");
    mWiFi.Mode = eWiFiAccessPoint;
    mWiFi.Ssid = cUnknownSsid;
    mWiFi.Password = AccessPointPassword();
    mWiFi.Channel = cDefaultApChannel;
}

SysSettings::~SysSettings() = default;

// The minor number is padded to two digits: major 3 and minor 7 give "3.07".
QString SysSettings::VersionString()
{
    return QStringLiteral("%1.%2").arg(cMajorVersion).arg(cMinorVersion, 2, 10, QLatin1Char('0'));
}

QString SysSettings::BuildString()
{
    return QStringLiteral("%1").arg(cBuildNumber);
}

// Has to come before Load, which reads the stored time settings only when there is a time keeper.
// Without one, SaveTime does nothing and ApplyRemoteTime refuses every message.
void SysSettings::SetTimeKeeper(TimeKeeper* timeKeeper)
{
    mTimeKeeper = timeKeeper;
}

QDateTime SysSettings::CurrentDateTime() const
{
    return mTimeKeeper ? mTimeKeeper->CurrentDateTime() : QDateTime::currentDateTimeUtc();
}

void SysSettings::Load(QSettings& settings)
{
    // The network load ends in SaveSettings, which must not write the file
    // while it is being read.
    mLoading = true;
    Network::GetInstance()->Load(settings);

    // Bounded before the cast: a stored 300 becomes 255 instead of wrapping to 44, and
    // SetBacklight then brings it down to 100.
    SetBacklight(static_cast<BYTE>(qBound(0, settings.value(QStringLiteral("Settings/Backlight"), 100).toInt(), 255)));

    if (mTimeKeeper) {
        T_TimeSettings time;
        settings.beginGroup(QStringLiteral("Time"));
        time.TimeZone = settings.value(QStringLiteral("TimeZone"), cDefaultTimeZone).toString();
        time.DstStart = settings.value(QStringLiteral("DstStart"), QString()).toString();
        time.DstEnd = settings.value(QStringLiteral("DstEnd"), QString()).toString();
        time.NtpAddress = settings.value(QStringLiteral("NtpAddress"), QString()).toString();
        settings.endGroup();
        mTimeKeeper->SetTimeSettings(time);
    }

    mLocation.Latitude = settings.value(QStringLiteral("Location/Latitude"), NAN).toFloat();
    mLocation.Longitude = settings.value(QStringLiteral("Location/Longitude"), NAN).toFloat();

    // A year up to cLastImplausibleYear means that the clock has not been set yet. DateTimeChange
    // then waits for OnClockCheck to see a later year; with a plausible clock it goes out at once.
    if (CurrentDateTime().date().year() <= cLastImplausibleYear) {
        if (!mClockCheck->IsActive())
            mClockCheck->Start();
    } else {
        LogMsg("[SysSettings] Got system time");
        emit DateTimeChange();
    }

    ReadWiFiConfig();
    // Every path through Load has to reach this line: with the flag left set, SaveSettings and
    // WriteSettingsFile would return without writing from then on.
    mLoading = false;
}

void SysSettings::SetClockCheckTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mClockCheck, timer, this, &SysSettings::OnClockCheck);
}

void SysSettings::SetWiFiRereadTimer(OneShotTimer* timer)
{
    OneShotTimer::Replace(mWiFiReread, timer, this, &SysSettings::ReadWiFiConfig);
}

void SysSettings::OnClockCheck()
{
    if (CurrentDateTime().date().year() > cLastImplausibleYear) {
        // Stopped before the signal, so that DateTimeChange goes out once for this wait and not
        // again at each tick.
        mClockCheck->Stop();
        LogMsg("[SysSettings] Got system time");
        emit DateTimeChange();
    }
}

// A level outside 10 to 100 moves to the nearer end: 0 gives 10, 255 gives 100. The hardware call
// follows at once, but the settings file gets the level only with the next WriteSettingsFile.
void SysSettings::SetBacklight(BYTE level)
{
    mBacklight = qBound(cMinBacklight, level, cMaxBacklight);
    gHwApi.SetBacklight(mBacklight, true);
}

// The file is written before ListenersRestart goes out, so that whoever restarts on the signal
// finds the new values there. WriteSettingsFile tests mLoading as well, but without the test here
// the signal would still go out during Load.
void SysSettings::SaveSettings()
{
    if (mLoading)
        return;
    WriteSettingsFile();
    emit ListenersRestart();
}

void SysSettings::WriteSettingsFile()
{
    if (mLoading)
        return;
    ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
    Network::GetInstance()->SaveNetParams(settings);
    settings.setValue(QStringLiteral("Settings/Backlight"), int(mBacklight));
    settings.sync();
}

void SysSettings::SetLastShow(const QString& path)
{
    ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
    settings.setValue(QStringLiteral("Build/Version"), QStringLiteral("v%1").arg(cBuildNumber));
    settings.setValue(QStringLiteral("Show/last_show"), path);
    settings.sync();
}

// An empty pin removes the key, which makes HasDefaultShowPin false; a hash of "" would count as a
// stored PIN.
void SysSettings::SetDefaultShowPin(const QString& pin)
{
    ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
    if (pin.isEmpty())
        settings.remove(QStringLiteral("Default_Show"));
    else
        settings.setValue(QStringLiteral("Default_Show"), PinHash::Make(pin));
    settings.sync();
}

bool SysSettings::HasDefaultShowPin()
{
    return !StoredPin().isEmpty();
}

bool SysSettings::CheckDefaultShowPin(const QString& pin)
{
    // Read once, so that the check and the hash test below judge the same text. The file is
    // rewritten only after the entry has matched it.
    const QString stored = StoredPin();
    if (!PinHash::Check(stored, pin))
        return false;
    // An older settings file holds the digits themselves: the first right
    // entry puts a hash in their place, so the file stops carrying the secret.
    if (!PinHash::IsHash(stored))
        GetInstance()->SetDefaultShowPin(pin);
    return true;
}

namespace
{
// The console's default master PIN and service access code, kept as hashes
// so that the program holds the digits of neither.
const QString cMasterPinKey = QStringLiteral("Master_Pin");
const QString cDefaultMasterPin = QStringLiteral(
    "pbkdf2-sha256$20000$24a28baceeadc3355630877c86aaa75a$c10c1830e238b1958a70ab4bcf29f83f89867ae19f97ac88619f6ce03b0e8901");
const QString cServiceCodeKey = QStringLiteral("Service_Code");
const QString cDefaultServiceCode = QStringLiteral(
    "pbkdf2-sha256$20000$2e7bd3fae26b6670e009b6c95f7a0ca9$9cd394cb8e1cb0a5d63748878b51df8dc2eed255100b2ea2ac2ee37cf64288b7");

void StoreHash(const QString& key, const QString& pin)
{
    ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
    if (pin.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, PinHash::Make(pin));
    settings.sync();
}

// The stored hash wins, and fallback counts only while the key is missing or empty. StoreHash with
// an empty pin removes the key, so clearing a master PIN or service code brings the default back
// into force; it does not switch the check off.
bool CheckHash(const QString& key, const QString& fallback, const QString& pin)
{
    const ConsoleSettingsFile settings(ConsoleSettingsFile::eRead);
    const QString stored = settings.value(key).toString();
    return PinHash::Check(stored.isEmpty() ? fallback : stored, pin);
}
} // namespace

void SysSettings::SetMasterPin(const QString& pin)
{
    StoreHash(cMasterPinKey, pin);
}

bool SysSettings::CheckMasterPin(const QString& pin)
{
    return CheckHash(cMasterPinKey, cDefaultMasterPin, pin);
}

void SysSettings::SetServiceCode(const QString& code)
{
    StoreHash(cServiceCodeKey, code);
}

bool SysSettings::CheckServiceCode(const QString& code)
{
    return CheckHash(cServiceCodeKey, cDefaultServiceCode, code);
}

// The serials are kept as a pair: when either is 0 both keys are removed, so that no serial stays
// behind without its partner.
void SysSettings::SetWingSerials(DWORD wing1, DWORD wing2)
{
    ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
    settings.beginGroup(QStringLiteral("WingSerials"));
    if (wing1 != 0 && wing2 != 0) {
        settings.setValue(QStringLiteral("Wing1"), quint64(wing1));
        settings.setValue(QStringLiteral("Wing2"), quint64(wing2));
    } else {
        settings.remove(QStringLiteral("Wing1"));
        settings.remove(QStringLiteral("Wing2"));
    }
    settings.endGroup();
    settings.sync();
}

void SysSettings::SaveTime()
{
    if (!mTimeKeeper)
        return;
    const T_TimeSettings time = mTimeKeeper->TimeSettings();
    const QList<QPair<QString, QString>> keys = {{QStringLiteral("NtpAddress"), time.NtpAddress},
                                                 {QStringLiteral("TimeZone"), time.TimeZone},
                                                 {QStringLiteral("DstStart"), time.DstStart},
                                                 {QStringLiteral("DstEnd"), time.DstEnd}};
    ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
    settings.beginGroup(QStringLiteral("Time"));
    // An empty field is removed rather than stored as "", so that Load falls back to its own
    // default: cDefaultTimeZone for the time zone, an empty text for the others.
    for (const auto& key : keys) {
        if (key.second.isEmpty())
            settings.remove(key.first);
        else
            settings.setValue(key.first, key.second);
    }
    settings.endGroup();
    settings.sync();
}

// An invalid pair is the way to clear the location: with latitude 91 and longitude 10, both
// coordinates are reset in memory and both keys removed. False thus means that no location is held
// any more, not that the former one was kept.
bool SysSettings::SaveLocation(float latitude, float longitude)
{
    ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
    settings.beginGroup(QStringLiteral("Location"));
    if (IsValidLocation(latitude, longitude)) {
        mLocation.Latitude = latitude;
        mLocation.Longitude = longitude;
        mLocationValid = true;
        settings.setValue(QStringLiteral("Latitude"), QVariant(latitude));
        settings.setValue(QStringLiteral("Longitude"), QVariant(longitude));
    } else {
        mLocation = T_Location();
        mLocationValid = false;
        settings.remove(QStringLiteral("Latitude"));
        settings.remove(QStringLiteral("Longitude"));
    }
    settings.endGroup();
    settings.sync();
    return mLocationValid;
}

bool SysSettings::SetOsDateTime(const QString& dateTime)
{
    const QDateTime parsed = ParseClockText(dateTime);
    if (!parsed.isValid())
        return false;
    // The command gets the value as rebuilt from the parsed date, never the
    // caller's text, and no shell sees it.
    const QString value = parsed.toString(cDateTimeFormat);
    LogStateChange(QStringLiteral("[SysSettings] Setting OS Date/Time to ") + value);
    Platform::Get().Execute(E_HostAction::Clock, QStringLiteral("date"), {QStringLiteral("-s"), value});
    // Tells that the text was a valid time and the command was handed over; how the command ended
    // is not looked at.
    return true;
}

QString SysSettings::BoardModel()
{
    // Kept after the first successful read. An empty result is not kept, so a later call tries
    // again.
    static QString sModel;
    const QString path = QStringLiteral("/proc/device-tree/model");
    if (sModel.isEmpty() && Platform::Get().SystemFileExists(path)) {
        QByteArray text = Platform::Get().ReadSystemFile(path);
        const int end = text.indexOf('\n');
        if (end >= 0)
            text.truncate(end);
        const int zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        QString model = QString::fromLatin1(text);
        // The order counts, since the second step puts in the very word the first takes out.
        // "Raspberry Pi 4 Model B Rev 1.4" becomes "Raspberry Pi 4 B Rev 1.4" and then "Model 4 B
        // Rev 1.4".
        model.remove(QStringLiteral("Model "));
        model.replace(QStringLiteral("Raspberry Pi "), QStringLiteral("Model "));
        sModel = model;
    }
    return sModel;
}

QString SysSettings::ActiveInterface()
{
    // The wired interface is asked first and wins when both are running.
    for (const QString& name : {QStringLiteral("eth0"), QStringLiteral("wlan0")}) {
        if (Network::IsInterfaceRunning(name))
            return name;
    }
    return QString();
}

void SysSettings::SetModelInfo(const SysInfoRecord& record)
{
    mModelInfo = record;
}

// Wi-Fi ---------------------------------------------------------------------

QString SysSettings::AccessPointPassword()
{
    const ConsoleSettingsFile settings(ConsoleSettingsFile::eRead);
    return settings.value(QStringLiteral("Settings/WiFiApPassword"), cDefaultApPassword).toString();
}

QString SysSettings::WlanConfPath()
{
    // No separator is added, so CardMountPoint has to end in "/".
    return Platform::Get().CardMountPoint() + QStringLiteral("wlan.conf");
}

// Changes params as well as checking it: off clears the network fields, client mode sets the
// channel to 0, and access-point settings pass as they stand. why is written on success too, with
// an empty text.
bool SysSettings::ValidateWiFi(T_WiFiParams& params, QString* why) const
{
    QString error;
    switch (params.Mode) {
    case eWiFiOff:
        params.Ssid.clear();
        params.Password.clear();
        params.StaticIp.clear();
        params.Netmask.clear();
        params.Channel = 0;
        break;
    case eWiFiAccessPoint:
        break;
    case eWiFiClient:
        params.Channel = 0;
        // The chain stops at the first rule that fails, so error keeps the first reason. The
        // addresses are looked at only after name and pass phrase have passed, and client mode
        // needs both of them.
        if (WiFiRules::IsUsableSsid(params.Ssid, &error) && WiFiRules::IsUsablePassphrase(params.Password, &error) &&
            (!Network::IsValidIp(params.StaticIp) || !Network::IsValidIp(params.Netmask)))
            error = QStringLiteral("The static address or netmask is not a dotted IPv4 address.");
        break;
    default:
        error = QStringLiteral("Unknown Wi-Fi mode %1.").arg(params.Mode);
        break;
    }
    if (why)
        *why = error;
    return error.isEmpty();
}

// True means that the settings were sent or the start script was launched, not that Wi-Fi is up.
// params comes back as ValidateWiFi has changed it.
bool SysSettings::ApplyWiFi(T_WiFiParams& params, bool toRemote)
{
    QString why;
    if (!ValidateWiFi(params, &why)) {
        LogMsg(QStringLiteral("[SysSettings] Wi-Fi settings refused: ") + why);
        return false;
    }
    if (toRemote && !gRemoteShowNode.isEmpty()) {
        // They are the other console's settings: they go there and leave
        // this console's configuration alone.
        T_WiFiParams remote = params;
        // Only the copy gets the key in place of the pass phrase: the phrase is not sent to the
        // node, and the caller's params still holds it.
        if (remote.Mode == eWiFiClient && !WiFiRules::IsHexKey(remote.Password))
            remote.Password = WiFiRules::WpaKey(remote.Ssid, remote.Password);
        emit SendWiFiToNode(gRemoteShowNode, remote);
        return true;
    }

    // The order matters: GetWpaPsk works on mWiFi, WriteWiFiConfig writes what mWiFi then holds,
    // and the script is started only once the file is in place.
    mWiFi = params;
    if (mWiFi.Mode == eWiFiAccessPoint)
        mWiFi.Ssid = cUnknownSsid;   // the access point's name comes back in /tmp/ssid
    else if (mWiFi.Mode == eWiFiClient)
        GetWpaPsk();
    WriteWiFiConfig();
    StartWiFi();
    return true;
}

bool SysSettings::IsWiFiInForce(const T_WiFiParams& params) const
{
    // Compared as the board's Wi-Fi script would read them: the access
    // point's name comes from the board, a client's pass phrase is its key.
    T_WiFiParams wanted = params;
    if (!ValidateWiFi(wanted) || wanted.Mode != mWiFi.Mode)
        return false;
    if (wanted.Mode == eWiFiClient && !WiFiRules::IsHexKey(wanted.Password))
        wanted.Password = WiFiRules::WpaKey(wanted.Ssid, wanted.Password);
    // Comparing the two file texts ignores whatever Format does not write, so a difference that
    // would never reach wlan.conf does not restart Wi-Fi.
    return WiFiConfigFile::Format(wanted) == WiFiConfigFile::Format(mWiFi);
}

void SysSettings::WriteWiFiConfig()
{
    const QString path = WlanConfPath();
    // Off is expressed by the absence of wlan.conf. ReadWiFiConfig leaves mWiFi alone when there
    // is no file, so the mode set here survives the later reread.
    if (mWiFi.Mode == eWiFiOff) {
        QFile::remove(path);
        return;
    }
    if (!WiFiConfigFile::Write(path, WiFiConfigFile::Format(mWiFi)))
        LogMsg(QStringLiteral("[SysSettings] Cannot write ") + path);
}

void SysSettings::StartWiFi()
{
    LogStateChange(QStringLiteral("[SysSettings] Starting Wi-Fi, mode %1").arg(mWiFi.Mode));
    Platform::Get().RunScript(E_HostAction::WiFi, QStringLiteral("/setup_net.sh\n/start_wlan.sh\n"),
                              QStringLiteral("tessra_script.sh"));
    // The start script writes the access point's name meanwhile.
    mWiFiReread->Start();
}

T_WiFiParams SysSettings::WiFiSettings()
{
    ReadWiFiConfig();
    return mWiFi;
}

// The key is derived from the network name as well as the pass phrase, so mWiFi.Ssid has to be set
// first: the same phrase under another name gives another key.
void SysSettings::GetWpaPsk()
{
    // A password that is already a key stays as it is; deriving from it again would give a
    // different key.
    if (WiFiRules::IsHexKey(mWiFi.Password))
        return;
    mWiFi.Password = WiFiRules::WpaKey(mWiFi.Ssid, mWiFi.Password);
}

// Builds the new state aside and takes it over only when ValidateWiFi accepts it, so a missing,
// unreadable or refused file leaves mWiFi unchanged. Mode and channel fall back to those in force
// when the file lacks them; the other fields do not.
void SysSettings::ReadWiFiConfig()
{
    QFile file(WlanConfPath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const WiFiConfigFile::T_Content content = WiFiConfigFile::Parse(file.readAll());
    file.close();

    T_WiFiParams read;
    read.Mode = content.HasMode ? content.Mode : mWiFi.Mode;
    read.Ssid = content.Ssid;
    read.Password = content.Key;
    read.StaticIp = content.StaticIp;
    read.Netmask = content.Netmask;
    read.Channel = static_cast<BYTE>(content.HasChannel ? content.Channel : mWiFi.Channel);
    if (read.Mode == eWiFiAccessPoint) {
        const QString ssidPath = QStringLiteral("/tmp/ssid");
        if (Platform::Get().SystemFileExists(ssidPath)) {
            QString ssid = QString::fromUtf8(Platform::Get().ReadSystemFile(ssidPath));
            // Without a line break indexOf gives -1, and QString::left returns the whole text for
            // a negative count. "Stage\r\n" is cut to "Stage\r" here and loses the "\r" below.
            ssid = ssid.left(ssid.indexOf(QLatin1Char('\n')));
            if (ssid.endsWith(QLatin1Char('\r')))
                ssid.chop(1);
            read.Ssid = ssid;
        }
        if (read.Password.isEmpty())
            read.Password = AccessPointPassword();
    }
    if (ValidateWiFi(read))
        mWiFi = read;
}

// Settings from another console ---------------------------------------------

void SysSettings::NoteOperatorChange(E_SettingsKind kind)
{
    emit OperatorSettingsChange(int(kind));
}

void SysSettings::OnRemoteNetSettings(QStringList settings)
{
    TakeRemoteNetSettings(settings, gRemoteShowNode.isEmpty());
}

void SysSettings::TakeRemoteNetSettings(const QStringList& settings, bool applyHere)
{
    // Starting from the parameters in force lets a message that names only some keys change only
    // those.
    T_NetParams params = Network::GetInstance()->Params();
    for (const QString& line : qAsConst(settings)) {
        QString key, value;
        if (!SplitSettingLine(line, key, value))
            continue;
        // Unknown keys pass without effect. IsDhcp is on only for the exact text "true"; "True" or
        // "1" turns it off.
        if (key == QLatin1String("Address"))
            params.Address = value;
        else if (key == QLatin1String("Netmask"))
            params.Netmask = value;
        else if (key == QLatin1String("NetName"))
            params.NetName = value;
        else if (key == QLatin1String("IsDhcp"))
            params.IsDhcp = value == QLatin1String("true");
    }
    if (params.NetName.size() > T_NetParams::cMaxNetNameLength) {
        // No console names itself so: the settings are not a console's.
        LogMsg(QStringLiteral("[SysSettings] Remote network settings refused: a network name of %1 characters, "
                              "at most %2")
                   .arg(params.NetName.size())
                   .arg(T_NetParams::cMaxNetNameLength));
        return;
    }
    if (!Network::ValidateNetParams(params) || !IsValidNetName(params.NetName)) {
        LogMsg("[SysSettings] Remote network settings refused");
        return;
    }
    if (applyHere) {
        // With DHCP on, a fixed address from the message or from the settings in force is dropped
        // rather than kept beside it.
        if (params.IsDhcp) {
            params.Address.clear();
            params.Netmask.clear();
        }
        Network::GetInstance()->ApplyChanges(params);
    }
    // The system page shows what it is told as the settings of the console
    // whose show is open.
    if (applyHere == gRemoteShowNode.isEmpty())
        emit RemoteNetSettings(settings);
}

void SysSettings::ApplyRemoteTime(const QStringList& settings)
{
    T_TimeSettings time = mTimeKeeper ? mTimeKeeper->TimeSettings() : T_TimeSettings();
    T_Location location = mLocation;
    QString currentTime;
    // Kept apart from the text, so that a "CurrentTime" line with an empty value is refused as an
    // invalid time and not taken for a missing one.
    bool hasCurrentTime = false;
    for (const QString& line : settings) {
        QString key, value;
        if (!SplitSettingLine(line, key, value))
            continue;
        if (key == QLatin1String("DstStart"))
            time.DstStart = value;
        else if (key == QLatin1String("DstEnd"))
            time.DstEnd = value;
        else if (key == QLatin1String("TimeZone"))
            time.TimeZone = value;
        else if (key == QLatin1String("NtpAddress"))
            time.NtpAddress = value;
        else if (key == QLatin1String("CurrentTime")) {
            currentTime = value;
            hasCurrentTime = true;
        } else if (key == QLatin1String("Latitude"))
            location.Latitude = ReadFloat(value);
        else if (key == QLatin1String("Longitude"))
            location.Longitude = ReadFloat(value);
    }

    // Every field is checked before anything, the clock included, changes.
    if (!mTimeKeeper || !mTimeKeeper->IsValidTimeSettings(time) ||
        (hasCurrentTime && !ParseClockText(currentTime).isValid())) {
        LogMsg("[SysSettings] Remote time settings refused");
        return;
    }
    // Only what differs from what is in force changes: a clock within a
    // moment of the time received is not set, the same settings are not
    // applied and written again.
    if (hasCurrentTime && qAbs(ParseClockText(currentTime).secsTo(CurrentDateTime().toUTC())) > cClockToleranceSecs)
        SetOsDateTime(currentTime);
    if (!SameTimeSettings(time, mTimeKeeper->TimeSettings())) {
        // The time keeper has to take the settings first, because SaveTime writes what the time
        // keeper reports.
        mTimeKeeper->SetTimeSettings(time);
        SaveTime();
        LogStateChange(QStringLiteral("[SysSettings] Remote time settings applied"));
    }
    emit RemoteTimeSettings(settings);

    // A received location is not taken over; the flag tells the pages
    // whether it agrees with this console's own.
    if (!IsValidLocation(location.Latitude, location.Longitude))
        mLocationValid = false;
    else
        mLocationValid = location == mLocation;
}

void SysSettings::ParseRemoteWiFi(const QStringList& settings)
{
    ParseRemoteWiFi(settings, gRemoteShowNode.isEmpty());
}

void SysSettings::ParseRemoteWiFi(const QStringList& settings, bool applyHere)
{
    T_WiFiParams params = mWiFi;
    bool numbersOk = true;
    for (const QString& line : settings) {
        QString key, value;
        if (!SplitSettingLine(line, key, value))
            continue;
        // Starts true for each line, so text fields count as right. One bad number keeps numbersOk
        // false to the end, and then nothing from the message is applied.
        bool ok = true;
        if (key == QLatin1String("Mode")) {
            // Any whole number passes here. An unknown mode makes IsWiFiInForce answer false, and
            // ApplyWiFi then refuses it through ValidateWiFi and logs the reason.
            params.Mode = value.toInt(&ok);
        } else if (key == QLatin1String("SSID")) {
            params.Ssid = value;
        } else if (key == QLatin1String("Password")) {
            // An empty password (the block of "" deciphers to it) leaves
            // this console's.
            if (!value.isEmpty())
                params.Password = value;
        } else if (key == QLatin1String("StaticIp")) {
            params.StaticIp = value;
        } else if (key == QLatin1String("Netmask")) {
            params.Netmask = value;
        } else if (key == QLatin1String("Channel")) {
            const int channel = value.toInt(&ok);
            // A channel of 256 would become 0 in the cast below. The range test marks the whole
            // message as bad instead, so the cut value is not applied.
            ok = ok && channel >= 0 && channel <= 255;
            params.Channel = static_cast<BYTE>(channel);
        }
        numbersOk = numbersOk && ok;
    }
    // While another console's show is open, received settings are that
    // console's: the Wi-Fi page shows them, this console keeps its own.
    if (!numbersOk)
        LogMsg("[SysSettings] Remote Wi-Fi settings refused: a number is not valid");
    else if (applyHere && !IsWiFiInForce(params))
        ApplyWiFi(params, false);
    // True in two cases: the settings are meant for this console and no remote show is open, or
    // they are not and one is open. In the mixed cases the page would show the values of the wrong
    // console. Refused settings are passed on as well.
    if (applyHere == gRemoteShowNode.isEmpty())
        emit RemoteWiFiSettings(settings);
}
