#pragma once

#include "Location.h"
#include "SysInfoRecord.h"
#include "TimeKeeper.h"
#include "Types.h"
#include "WiFiParams.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QSettings;

// The keeper of everything that belongs to the console rather than to a
// show: version strings, the console settings file, the backlight, the
// location, the time settings (held by the scheduler), the Wi-Fi
// configuration on the storage card, the wing serials, the last show and the
// default-show PIN. It also watches the clock after start-up until it shows
// a plausible year, sets the system clock on request and applies network,
// time and Wi-Fi settings sent by another console.
class OneShotTimer;
class RepeatingTimer;

class SysSettings : public QObject
{
    Q_OBJECT

public:
    // The one instance, built on first use. Tests may build their own.
    static SysSettings* GetInstance();
    SysSettings();
    ~SysSettings() override;

    static const int cMajorVersion = 3;
    static const int cMinorVersion = 4;
    static const int cBuildNumber = 12858;
    // The clock counts as set once its year is past this one.
    static const int cLastImplausibleYear = 2020;
    static const int cClockCheckMs = 3000;
    static const int cWiFiRereadMs = 2000;

    static QString VersionString();
    static QString BuildString();

    // The scheduler, which owns the console clock and the time settings;
    // installed by the application at start-up. Without one the clock is
    // UTC and time settings are neither loaded nor applied.
    void SetTimeKeeper(TimeKeeper* timeKeeper);
    // Test seams: the clock check's period and the Wi-Fi name's reread after
    // a start, in place of the real timers (owned from then on).
    void SetClockCheckTimer(RepeatingTimer* timer);
    void SetWiFiRereadTimer(OneShotTimer* timer);
    QDateTime CurrentDateTime() const;

    // Reads the settings file at start-up: network, backlight, time
    // settings, location, then the Wi-Fi configuration.
    void Load(QSettings& settings);
    // Limits level to 10..100, keeps it and sends it to the surface.
    void SetBacklight(BYTE level);
    BYTE Backlight() const { return mBacklight; }
    // Writes the network keys and the backlight, then restarts the network
    // listeners (ListenersRestart). Does nothing while Load runs.
    void SaveSettings();
    // The same writes without the restart, for a change the listeners do
    // not depend on (the network name).
    void WriteSettingsFile();
    void SetLastShow(const QString& path);
    // Keeps a salted hash of pin as "Default_Show", or removes the key when
    // pin is empty.
    void SetDefaultShowPin(const QString& pin);
    // True when a default-show PIN is set.
    static bool HasDefaultShowPin();
    // True when pin is the default-show PIN (also for a file that still
    // holds the plain digits).
    static bool CheckDefaultShowPin(const QString& pin);
    // The master PIN opens the default show's lock whatever its own PIN;
    // the service access code opens the service page. Both are kept as
    // salted hashes ("Master_Pin", "Service_Code"), with the console's
    // defaults while none is set; an empty pin goes back to the default.
    void SetMasterPin(const QString& pin);
    static bool CheckMasterPin(const QString& pin);
    void SetServiceCode(const QString& code);
    static bool CheckServiceCode(const QString& code);
    void SetWingSerials(DWORD wing1, DWORD wing2);
    void SaveTime();
    // Stores and writes a valid location and returns true; anything else
    // clears the location and returns false.
    bool SaveLocation(float latitude, float longitude);
    // Sets the system clock from "yyyyMMddhhmm.ss"; other text is refused
    // (false) and nothing runs.
    bool SetOsDateTime(const QString& dateTime);
    static QString BoardModel();
    // "eth0" or "wlan0", whichever is running first, or "".
    static QString ActiveInterface();
    void SetModelInfo(const SysInfoRecord& record);
    SysInfoRecord ModelInfo() const { return mModelInfo; }

    // Wi-Fi.
    // Checks params and clears what its mode does not use; why tells the
    // reason of a refusal.
    bool ValidateWiFi(T_WiFiParams& params, QString* why = nullptr) const;
    // Checks, stores, writes wlan.conf and starts the Wi-Fi here, or, with
    // toRemote while another console's show is open, sends the settings to
    // that console. False when params were refused.
    bool ApplyWiFi(T_WiFiParams& params, bool toRemote);
    // Whether applying params here would leave the Wi-Fi as it runs: valid,
    // the same mode and the same configuration file.
    bool IsWiFiInForce(const T_WiFiParams& params) const;
    // Re-reads wlan.conf, then gives the stored record.
    T_WiFiParams WiFiSettings();
    // The stored record as it stands, without reading the file.
    const T_WiFiParams& StoredWiFi() const { return mWiFi; }
    void ReadWiFiConfig();
    // Replaces the stored pass phrase by its 64-digit WPA key.
    void GetWpaPsk();
    // The access point's password when wlan.conf does not name one; a
    // setting ("Settings/WiFiApPassword") with a built-in default.
    static QString AccessPointPassword();
    static QString WlanConfPath();

    // Settings from another console. Network and Wi-Fi answers are this
    // console's to apply while its own show is open, and otherwise the
    // settings of the console whose show is open, only shown; the calls
    // without applyHere decide by the show open now. An answer that had to
    // wait is decided by the show that was open when it arrived: applied
    // here, it is not shown as the settings of a console whose show opened
    // meanwhile.
    void ApplyRemoteTime(const QStringList& settings);
    void ParseRemoteWiFi(const QStringList& settings);
    void ParseRemoteWiFi(const QStringList& settings, bool applyHere);
    void TakeRemoteNetSettings(const QStringList& settings, bool applyHere);

    // The kinds of settings that another console's answers may change here.
    enum E_SettingsKind : int
    {
        eNetworkSettings,
        eWiFiSettings,
        eTimeSettings
    };
    // The operator changes settings of kind on this console (a page's
    // Apply): announced with the change, so that an answer of another
    // console still waiting to take effect does not undo it.
    void NoteOperatorChange(E_SettingsKind kind);

    T_Location Location() const { return mLocation; }
    float Latitude() const { return mLocation.Latitude; }
    float Longitude() const { return mLocation.Longitude; }
    bool LocationMatch() const { return mLocationValid; }

public slots:
    void OnRemoteNetSettings(QStringList settings);

signals:
    void RemoteNetSettings(QStringList settings);
    void RemoteTimeSettings(QStringList settings);
    void RemoteWiFiSettings(QStringList settings);
    void DateTimeChange();
    void WiFiAddressChange(QString ipAddress);
    // The address may have changed: the remote protocol and the network
    // triggers open their sockets again. Wired by the application.
    void ListenersRestart();
    // Wi-Fi settings applied while another console's show is open go to
    // that console, not into this console's configuration. Wired by the
    // application to the remote protocol.
    void SendWiFiToNode(QString node, T_WiFiParams params);
    // The operator changes settings of this kind (E_SettingsKind) here.
    void OperatorSettingsChange(int kind);

private:
    void OnClockCheck();
    void CheckClock();
    void WriteWiFiConfig();
    void StartWiFi();

    BYTE mBacklight = 100;
    RepeatingTimer* mClockCheck;
    OneShotTimer* mWiFiReread;
    bool mLoading = false;
    bool mLocationValid = true;
    T_Location mLocation;
    T_WiFiParams mWiFi;
    SysInfoRecord mModelInfo;
    TimeKeeper* mTimeKeeper = nullptr;
};
