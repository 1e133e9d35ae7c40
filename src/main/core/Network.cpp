/*
 * Keeps the wired interface's settings and puts them into force. Load and ApplyChanges hand new
 * addressing to Reconfigure, which stores it in mParams, prepares eth.conf, runs the restart
 * script and then takes one of two paths: a fixed address is announced at once, while DHCP starts
 * the lease poll, and OnLeasePoll announces the address it finds. Saving and comparing work from
 * mParams, which no lock guards here.
 */
#include "Network.h"

#include "LogMsg.h"
#include "Platform.h"
#include "RepeatingTimer.h"
#include "SettingsGroup.h"
#include "SysSettings.h"
#include "Validators.h"

#include <QFile>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QSettings>

namespace
{
const QString cInterface = QStringLiteral("eth0");
const QString cDefaultAddress = QStringLiteral("2.0.0.1");
const QString cDefaultNetmask = QStringLiteral("255.0.0.0");

// The interface restart script; the board's own "/setup_net.sh" turns
// eth.conf into the interface configuration first.
const QString cRestartScript = QStringLiteral("/setup_net.sh\t\t\t\t\t\t\n"
                                              "ifdown eth0\t\t\t\t2>&1\t\n"
                                              "ifup -v eth0\t\t\t\t2>&1\t\n");

// The interface of that name when it exists and is running; else an invalid one.
QNetworkInterface RunningInterface(const QString& name)
{
    // An unknown name gives an invalid interface without flags, so the one test on IsRunning
    // covers both cases.
    const QNetworkInterface iface = QNetworkInterface::interfaceFromName(name);
    return iface.flags().testFlag(QNetworkInterface::IsRunning) ? iface : QNetworkInterface();
}
}

Network* Network::GetInstance()
{
    static Network sNetwork;
    return &sNetwork;
}

Network::Network()
    : mLeasePoll(new RepeatingTimer(cLeasePollMs, this))
{
    connect(mLeasePoll, &RepeatingTimer::Timeout, this, &Network::OnLeasePoll);
    qRegisterMetaType<T_NetParams>("T_NetParams");
}

Network::~Network() = default;

QString Network::EthConfPath()
{
    // The name is appended without a separator, so the mount point has to end in one.
    return Platform::Get().CardMountPoint() + QStringLiteral("eth.conf");
}

bool Network::IsValidIp(const QString& address)
{
    // Empty passes because it stands for an address not yet known; ValidateNetParams refuses it
    // for a fixed address.
    return address.isEmpty() || IsAcceptable(gIpValidator, address);
}

QString Network::BoundedNetName(const QString& name, const QString& from)
{
    if (name.size() <= T_NetParams::cMaxNetNameLength)
        return name;
    LogMsg(QStringLiteral("[Network] Network name of %1 characters from %2 cut to %3")
               .arg(name.size())
               .arg(from)
               .arg(T_NetParams::cMaxNetNameLength));
    // The limit counts UTF-16 units: if unit 255 is the first half of a surrogate pair, that half
    // goes too and 254 remain.
    QString bounded = name.left(T_NetParams::cMaxNetNameLength);
    // Never half a character.
    if (bounded.at(bounded.size() - 1).isHighSurrogate())
        bounded.chop(1);
    return bounded;
}

bool Network::ValidateNetParams(const T_NetParams& params)
{
    if (!IsValidIp(params.Address) || !IsValidIp(params.Netmask))
        return false;
    // An empty fixed address would leave eth0 without one.
    return params.IsDhcp || (!params.Address.isEmpty() && !params.Netmask.isEmpty());
}

bool Network::HasUsableStaticAddress() const
{
    return !mParams.IsDhcp && ValidateNetParams(mParams);
}

void Network::Reconfigure(const T_NetParams& asked)
{
    T_NetParams params = asked;
    params.NetName = BoundedNetName(asked.NetName, QStringLiteral("the settings applied"));
    // Settings changed, also at another console's word: always on record.
    LogStateChange(QStringLiteral("[Network] Reconfigure"));
    if (params.IsDhcp && mParams.IsDhcp) {
        // A fresh lease is awaited.
        mParams.Address.clear();
        mParams.Netmask.clear();
    }
    // With DHCP on both sides the comparison skips the addresses, so applying the same DHCP
    // settings again saves nothing but still restarts eth0 below.
    if (params != mParams) {
        mParams = params;
        SysSettings::GetInstance()->SaveSettings();
    }

    const bool usable = mParams.IsDhcp || HasUsableStaticAddress();
    if (usable) {
        // The old file goes first: under DHCP none may be left for the script to find, and if
        // writing the new one fails, the former address does not come back into use. The script
        // runs last because it reads the file.
        QFile::remove(EthConfPath());
        if (!mParams.IsDhcp)
            WriteEthConf();
        Platform::Get().RunScript(E_HostAction::WiredNetwork, cRestartScript, QStringLiteral("eth0_down_up.sh"));
    }

    // Stopped on both paths: a poll left over from DHCP would overwrite a fixed address in mParams
    // with whatever eth0 carries at the next tick.
    StopLeasePoll();
    if (mParams.IsDhcp) {
        mLeasePoll->Start();
        return;
    }
    if (!usable) {
        LogMsg(QStringLiteral("[Network] Static IP \"%1/%2\" is not valid: eth0 left as it is")
                   .arg(mParams.Address, mParams.Netmask));
        return;
    }
    LogStateChange(QStringLiteral("[Network] Using Static IP: %1/%2").arg(mParams.Address, mParams.Netmask));
    emit IpAddressChange(mParams);
}

void Network::ApplyChanges(const T_NetParams& asked)
{
    T_NetParams params = asked;
    params.NetName = BoundedNetName(asked.NetName, QStringLiteral("another console"));
    // A copy carrying the name in force, so that the comparison sees addressing alone. With DHCP
    // on both sides, differing addresses count as equal and only the name is looked at further.
    T_NetParams addressing = params;
    addressing.NetName = mParams.NetName;
    if (addressing != mParams) {
        Reconfigure(params);
        return;
    }
    if (params.NetName == mParams.NetName)
        return;
    // The name is read where it is sent: no interface or listener restarts.
    mParams.NetName = params.NetName;
    LogStateChange(QStringLiteral("[Network] Network name changed"));
    SysSettings::GetInstance()->WriteSettingsFile();
    emit NetNameChange(mParams.NetName);
}

void Network::WriteEthConf() const
{
    QSaveFile file(EthConfPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        LogMsg(QStringLiteral("[Network] Cannot write ") + EthConfPath());
        return;
    }
    file.write(QStringLiteral("staticip=%1/%2/%1\n").arg(mParams.Address, mParams.Netmask).toLatin1());
    // QSaveFile puts the file in place only here, and a failed write above makes the commit fail
    // as well, so this one check covers both.
    if (!file.commit())
        LogMsg(QStringLiteral("[Network] Cannot write ") + EthConfPath());
}

void Network::StopLeasePoll()
{
    mLeasePoll->Stop();
}

void Network::SetLeasePollTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mLeasePoll, timer, this, &Network::OnLeasePoll);
}

void Network::OnLeasePoll()
{
    // While eth0 is down or has no address yet, the list holds nothing usable and the timer simply
    // ticks on.
    const QList<QNetworkAddressEntry> entries = RunningInterface(cInterface).addressEntries();
    for (const QNetworkAddressEntry& entry : entries) {
        const QString address = entry.ip().toString();
        const QString netmask = entry.netmask().toString();
        // IPv6 entries fail the check and are passed over.
        if (address.isEmpty() || netmask.isEmpty() || !IsValidIp(address) || !IsValidIp(netmask))
            continue;
        mParams.Address = address;
        mParams.Netmask = netmask;
        // Stopped before the signal goes out, so that a directly connected slot which calls
        // Reconfigure keeps the poll it starts.
        StopLeasePoll();
        LogMsg(QStringLiteral("[Network] Got DHCP lease: %1/%2").arg(address, netmask));
        emit IpAddressChange(mParams);
        return;
    }
}

void Network::Load(QSettings& settings)
{
    if (mLoaded)
        return;
    QString group;
    if (HasSettingsGroup(settings, QStringLiteral("Network")))
        group = QStringLiteral("Network");
    else if (HasSettingsGroup(settings, QStringLiteral("Settings")))
        group = QStringLiteral("Settings");
    else
        return;
    // Set only once a group was found: a file with neither group leaves a later Load free to try
    // another.
    mLoaded = true;

    T_NetParams params;
    settings.beginGroup(group);
    params.NetName =
        BoundedNetName(settings.value(QStringLiteral("NetName"), QString()).toString(), settings.fileName());
    params.IsDhcp = settings.value(QStringLiteral("IsDhcp"), false).toBool();
    if (!params.IsDhcp) {
        // The default stands in for a missing key only. A value that is present but invalid leaves
        // the field empty, and Reconfigure then stores the settings without touching eth0.
        const QString address = settings.value(QStringLiteral("Address"), cDefaultAddress).toString();
        const QString netmask = settings.value(QStringLiteral("Netmask"), cDefaultNetmask).toString();
        if (IsValidIp(address))
            params.Address = address;
        if (IsValidIp(netmask))
            params.Netmask = netmask;
    }
    settings.endGroup();

    Reconfigure(params);
    // Reconfigure announces only the address, so the name is sent from here, whether or not it
    // changed.
    emit NetNameChange(params.NetName);
}

void Network::SaveNetParams(QSettings& settings) const
{
    settings.beginGroup(QStringLiteral("Settings"));
    settings.setValue(QStringLiteral("IsDhcp"), mParams.IsDhcp);
    if (mParams.IsDhcp) {
        // A leased address is not kept, and keys from an earlier fixed setup are removed, so
        // neither can be read back later as a fixed address.
        settings.remove(QStringLiteral("Address"));
        settings.remove(QStringLiteral("Netmask"));
    } else {
        settings.setValue(QStringLiteral("Address"), mParams.Address);
        settings.setValue(QStringLiteral("Netmask"), mParams.Netmask);
    }
    settings.setValue(QStringLiteral("NetName"), mParams.NetName);
    settings.endGroup();
}

QString Network::GetInterfaceAddress(const QString& interfaceName)
{
    const QList<QNetworkAddressEntry> entries = RunningInterface(interfaceName).addressEntries();
    for (const QNetworkAddressEntry& entry : entries) {
        const QHostAddress ip = entry.ip();
        if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
            return ip.toString();
    }
    return QString();
}

bool Network::IsInterfaceRunning(const QString& interfaceName)
{
    // RunningInterface returns an invalid interface for one that exists but is down, so validity
    // answers both questions.
    return RunningInterface(interfaceName).isValid();
}
