#pragma once

#include "NetParams.h"

#include <QObject>
#include <QString>

class QSettings;

// Owner of the wired interface "eth0": DHCP or a fixed address, and the
// console's network name. It writes the storage card's "eth.conf" for the
// board's network script, restarts the interface, watches for the DHCP lease
// and tells the rest of the console when the address is known.
class RepeatingTimer;

class Network : public QObject
{
    Q_OBJECT

public:
    // The one instance, built on first use. Tests may build their own.
    static Network* GetInstance();
    Network();
    ~Network() override;

    // Applies settings: stores them (writing the settings file when they
    // changed), rewrites eth.conf and restarts eth0, then announces the
    // address (at once for a fixed one, after the lease for DHCP). A fixed
    // address that is empty or not a dotted IPv4 address is stored but
    // neither written, applied, announced nor logged as in use.
    void Reconfigure(const T_NetParams& asked);
    // Settings from another console: only what differs from the settings in
    // force changes. The same addressing restarts nothing (a new network
    // name alone is stored and announced); other addressing reconfigures.
    void ApplyChanges(const T_NetParams& asked);
    // Reads the settings once: group "Network" (a show file) or "Settings"
    // (the console settings file); a file with neither changes nothing.
    void Load(QSettings& settings);
    // Writes the network keys into group "Settings".
    void SaveNetParams(QSettings& settings) const;

    const T_NetParams& Params() const { return mParams; }

    // Test seam: the lease poll's period in place of the real timer (owned
    // from then on).
    void SetLeasePollTimer(RepeatingTimer* timer);

    // The first IPv4 address (not loopback) of a running interface, or "".
    static QString GetInterfaceAddress(const QString& interfaceName);
    // True when the interface exists and is running.
    static bool IsInterfaceRunning(const QString& interfaceName);
    // True for "" or a whole dotted IPv4 address.
    static bool IsValidIp(const QString& address);
    // A network name as the console keeps it: a name longer than
    // T_NetParams::cMaxNetNameLength is cut there, and the cut logged with
    // where the name came from. Every name the console stores passes here
    // (the page's Apply, another console's settings, the settings file, a
    // show); another console's settings with a longer name are refused
    // before (SysSettings).
    static QString BoundedNetName(const QString& name, const QString& from);
    // Address and netmask are valid; with DHCP off both must be given.
    static bool ValidateNetParams(const T_NetParams& params);

    // Where eth.conf lives: on the storage card.
    static QString EthConfPath();

    static const int cLeasePollMs = 1000;

signals:
    void IpAddressChange(T_NetParams netParams);
    void NetNameChange(QString netName);

private:
    void OnLeasePoll();
    bool HasUsableStaticAddress() const;
    void WriteEthConf() const;
    void StopLeasePoll();

    T_NetParams mParams;
    RepeatingTimer* mLeasePoll;
    bool mLoaded = false;
};
