#include "VexaProtocol.h"

#include "DatagramSocket.h"
#include "IntervalTimer.h"
#include "LogMsg.h"
#include "Network.h"
#include "Paths.h"
#include "RemoteCodec.h"
#include "RemoteDmxMask.h"
#include "RemoteHost.h"
#include "RemoteNode.h"
#include "SafePath.h"
#include "SettingsQuietTime.h"
#include "ShowsFolder.h"
#include "StreamIo.h"
#include "SysSettings.h"
#include "TextUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QScopeGuard>

#include <utility>

using namespace RemoteCodec;

namespace
{
RemoteHost* sHost = nullptr;
bool sTrafficLog = true;
const int cRetryMs = 1000;
// The number of the protocol socket in its error line.
const int cSocketNumber = 1;
const int cLoggedChars = 80;

// The traffic log never shows a password, not even enciphered.
QString Loggable(const QString& text)
{
    static const QRegularExpression password(QStringLiteral("Password = [^\\n]*"));
    QString shown = text;
    shown.replace(password, QStringLiteral("Password = (hidden)"));
    // Cut, and with its line breaks escaped: no datagram forges a log line.
    return LogQuote(shown, cLoggedChars);
}

QString Dotted(const QHostAddress& address)
{
    bool ok = false;
    const quint32 ipv4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(ipv4).toString() : address.toString();
}

QStringList Lines(const QString& payload)
{
    return payload.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}
}  // namespace

VexaProtocol* VexaProtocol::GetInstance()
{
    static VexaProtocol sProtocol(StreamIo::System());
    return &sProtocol;
}

VexaProtocol::VexaProtocol(StreamIo* io, QObject* parent)
    : QObject(parent)
    , mIo(io)
{
    qRegisterMetaType<QAbstractSocket::SocketError>("SocketError");
    mAnswerWindow = mIo->CreateTimer(this);
    connect(mAnswerWindow, &IntervalTimer::timeout, this, [this] {
        mAnswerWindow->Stop();
        mApplied.clear();
    });
    const auto quietTime = [this](SettingsQuietTime::Apply apply) {
        return new SettingsQuietTime(mIo->CreateTimer(this), cSettingsQuietMs, std::move(apply), this);
    };
    // Only answers to apply here wait (OnNetwork, OnWiFi): what opens while
    // they wait does not turn them into another console's settings.
    mNetworkQuiet = quietTime(
        [](const QString& payload) { SysSettings::GetInstance()->TakeRemoteNetSettings(Lines(payload), true); });
    mWiFiQuiet = quietTime([](const QString& payload) {
        SysSettings::GetInstance()->ParseRemoteWiFi(DecipherWiFiLines(Lines(payload)), true);
    });
    mTimeQuiet = quietTime([](const QString& payload) { SysSettings::GetInstance()->ApplyRemoteTime(Lines(payload)); });
    // The operator's own change outranks an answer that still waits.
    connect(SysSettings::GetInstance(), &SysSettings::OperatorSettingsChange, this, [this](int kind) {
        switch (kind) {
        case SysSettings::eNetworkSettings:
            mNetworkQuiet->Drop();
            break;
        case SysSettings::eWiFiSettings:
            mWiFiQuiet->Drop();
            break;
        case SysSettings::eTimeSettings:
            mTimeQuiet->Drop();
            break;
        default:
            break;
        }
    });
}

VexaProtocol::~VexaProtocol() = default;

bool VexaProtocol::IsOpenShowConsole(const QHostAddress& sender)
{
    if (gRemoteShowNode.isEmpty())
        return false;
    const QHostAddress node(gRemoteShowNode);
    return !node.isNull() && node.isEqual(sender, QHostAddress::ConvertV4MappedToIPv4);
}

bool VexaProtocol::IsNewAnswer(const QHostAddress& sender, const QString& command, const QString& payload)
{
    if (!mAnswerWindow->IsActive())
        mAnswerWindow->Start(cAnswerWindowMs);
    // Each peer's own last answer: one peer repeating itself does not hide
    // another's. Only a digest is kept, and only of so many peers a window.
    const QString key = Dotted(sender) + cSeparator + command;
    const uint digest = qHash(payload);
    const auto last = mApplied.constFind(key);
    if (last != mApplied.constEnd() && last.value() == digest)
        return false;
    if (last != mApplied.constEnd() || mApplied.size() < cMaxAnswerPeers)
        mApplied.insert(key, digest);
    return true;
}

void VexaProtocol::InstallHost(RemoteHost* host)
{
    sHost = host;
}

void VexaProtocol::SetTrafficLog(bool on)
{
    sTrafficLog = on;
}

bool VexaProtocol::TrafficLog()
{
    return sTrafficLog;
}

QString VexaProtocol::InterfaceAddress(const QString& name) const
{
    const QList<NetAddressEntry> entries = mIo->AddressEntries();
    for (const NetAddressEntry& entry : entries) {
        if (entry.interfaceName == name && !entry.address.isLoopback())
            return entry.address.toString();
    }
    return QString();
}

void VexaProtocol::Start()
{
    mInterface.clear();
    for (const QString& name : {QStringLiteral("eth0"), QStringLiteral("wlan0")}) {
        if (!InterfaceAddress(name).isEmpty()) {
            mInterface = name;
            break;
        }
    }
    mOwnAddress = InterfaceAddress(mInterface);

    // A fresh socket each time: the old one leaves the group and goes with
    // whatever it still held.
    if (mSocket) {
        if (mSocket->IsBound())
            mSocket->LeaveMulticastGroup(QHostAddress(cGroup));
        mSocket->disconnect(this);
        mSocket->deleteLater();
    }
    mSocket = mIo->CreateSocket(this);
    connect(mSocket, &DatagramSocket::readyRead, this, &VexaProtocol::OnReceive, Qt::UniqueConnection);
    connect(mSocket, &DatagramSocket::errorOccurred, this, &VexaProtocol::OnError, Qt::UniqueConnection);

    if (!mSocket->Bind(QHostAddress::AnyIPv4, cPort) || !mSocket->IsBound()) {
        LogMsg(QStringLiteral("[VexaProtocol] Error: Unable to bind socket on %1.").arg(mInterface));
        return;
    }
    if (mInterface.isEmpty()) {
        LogMsg(QStringLiteral("[VexaProtocol] Error: Unable to find interface %1.").arg(mInterface));
        return;
    }
    if (mSocket->JoinMulticastGroupOn(QHostAddress(cGroup), mInterface))
        LogMsg(QStringLiteral("[VexaProtocol] Interface %1: Joined multicast group %2.").arg(mInterface, cGroup));
    else
        LogMsg(QStringLiteral("[VexaProtocol] Error: Unable to join %1 to multicast group.").arg(mInterface));
}

void VexaProtocol::ReopenSoon()
{
    if (!mRetry) {
        mRetry = mIo->CreateTimer(this);
        connect(mRetry, &IntervalTimer::timeout, this, [this] {
            mRetry->Stop();
            // A reopen follows errors that other hosts can cause (answers
            // to an address that refuses them): its lines count with theirs.
            PeerLogScope peer;
            Start();
        });
    }
    if (!mRetry->IsActive())
        mRetry->Start(cRetryMs);
}

bool VexaProtocol::SendDatagram(const QHostAddress& address, const QString& text)
{
    if (!mSocket) {
        LogMsg(QStringLiteral("[VexaProtocol] Unable to send - socket not ready."));
        return false;
    }
    if (!mSocket->IsBound())
        return false;
    if (sTrafficLog)
        LogMsg(QStringLiteral("[VexaProtocol] Tx: ") + Dotted(address) + QStringLiteral(" - ") + Loggable(text));
    QByteArray bytes = text.toLatin1();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (mSocket->WriteDatagram(bytes, address, cPort) < 0) {
        LogMsg(QStringLiteral("[VexaProtocol] ERROR: sending datagram - ") + mSocket->ErrorString());
        // The socket keeps the first error it met and closes itself on the
        // next wait that reads it back: only a new socket sends again.
        ReopenSoon();
        return false;
    }
    return true;
}

void VexaProtocol::WaitForDatagram(int msecs)
{
    if (!mSocket)
        return;
    mSocket->WaitForReadyRead(msecs);
    OnReceive();
}

void VexaProtocol::OnReceive()
{
    // A handler may reopen the socket (a Start from a settings change): the
    // loop reads only from the one it began with.
    DatagramSocket* socket = mSocket;
    while (socket && socket == mSocket && socket->HasPendingDatagrams()) {
        QHostAddress sender;
        const QByteArray datagram = socket->ReadDatagram(&sender);
        if (!HoldDatagram(datagram, sender))
            HandleDatagram(datagram, sender);
    }
}

void VexaProtocol::HoldRequests()
{
    if (!std::exchange(mHolding, true))
        mDropped = 0;
}

void VexaProtocol::ReleaseRequests()
{
    mHolding = false;
    if (mHeld.empty() || mServePosted)
        return;
    // Never inside the caller: the load that ends here finishes first.
    mServePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            mServePosted = false;
            ServeHeld();
        },
        Qt::QueuedConnection);
}

bool VexaProtocol::HoldDatagram(const QByteArray& datagram, const QHostAddress& sender)
{
    // The hold is over: what it held is served first, then what follows
    // it, at once (a box of the load may be waiting for the operator), in
    // the order they came: a peer's delete and its list after it stay in
    // their order, and nothing is dropped behind what waited.
    if (!mHolding) {
        ServeHeld();
        return false;
    }
    const QStringList fields = SplitDatagram(datagram);
    if (fields.size() >= 2 && fields.at(1) == cDmxData)
        return false;
    // Beyond the bound the newest goes, never one that waits: what is
    // served is what came first, whole. Once per load in the log, which a
    // flood would otherwise fill; as the console's own line, outside the
    // budget of the host whose flood it tells of.
    if (int(mHeld.size()) >= cMaxHeldRequests) {
        if (mDropped++ == 0) {
            LogMsg(QStringLiteral("[VexaProtocol] Requests dropped: %1 requests wait for the show load already; "
                                  "newer ones are dropped until they are served")
                       .arg(cMaxHeldRequests));
        }
        return true;
    }
    mHeld.push_back({datagram, sender});
    return true;
}

void VexaProtocol::ServeHeld()
{
    // A handler may start another hold (none does today): the rest waits.
    while (!mHolding && !mHeld.empty()) {
        const T_HeldRequest next = mHeld.front();
        mHeld.pop_front();
        HandleDatagram(next.datagram, next.sender);
    }
}

void VexaProtocol::HandleDatagram(const QByteArray& datagram, const QHostAddress& sender)
{
    // Each host's lines count against its own budget: one host's flood
    // does not silence another's.
    PeerLogScope peer(Dotted(sender));
    const QStringList fields = SplitDatagram(datagram);
    if (!IsProtocolMessage(fields)) {
        LogMsg(QStringLiteral("[VexaProtocol] ERROR: Received an invalid message."));
        return;
    }
    const QString& command = fields.at(1);
    if (sTrafficLog && command != cDmxData)
        LogMsg(QStringLiteral("[VexaProtocol] Rx: ") + Dotted(sender) + QStringLiteral(" - ") +
               Loggable(fields.join(cSeparator)));

    if (command == cWhoIsThere || command == cIAmHere)
        OnDiscovery(sender, fields);
    else if (command == cShowList)
        OnShowList(sender, fields);
    else if (command == cShowDelete)
        OnShowDelete(fields);
    else if (command == cMkDir)
        OnMkDir(fields);
    else if (command == cNetwork)
        OnNetwork(sender, fields);
    else if (command == cTime)
        OnTime(sender, fields);
    else if (command == cWiFi)
        OnWiFi(sender, fields);
    else if (command == cDmxData)
        OnDmxData(fields);
    else if (command == cSysInfo)
        OnSysInfo(sender, fields);
    else if (command != cCueInfo)
        LogMsg(QStringLiteral("[VexaProtocol] ERROR: Bad Command received."));
}

void VexaProtocol::OnError(QAbstractSocket::SocketError error)
{
    auto* socket = qobject_cast<DatagramSocket*>(sender());
    if (!socket || socket != mSocket || error == QAbstractSocket::SocketTimeoutError)
        return;
    // What the network reports back (a refused answer, a lost route).
    PeerLogScope peer;
    LogMsg(QStringLiteral("[VexaProtocol] Socket %1 error: ").arg(cSocketNumber) + socket->ErrorString());
    // A socket that met an error may still count as bound, yet it keeps
    // that error and closes itself on its next wait: it is replaced a second
    // later either way. One that is no longer bound goes now.
    if (!socket->IsBound()) {
        socket->disconnect(this);
        socket->deleteLater();
        mSocket = nullptr;
    }
    ReopenSoon();
}

void VexaProtocol::OnWiFiChange(QString ipAddress)
{
    Q_UNUSED(ipAddress)
}

void VexaProtocol::Answer(const QHostAddress& to, const QStringList& fields)
{
    SendDatagram(to, fields.join(cSeparator));
}

// Discovery ------------------------------------------------------------------

void VexaProtocol::SendDiscovery()
{
    const QString text = QStringList{cProduct, cWhoIsThere}.join(cSeparator);
    const QHostAddress own(mOwnAddress);
    if (!own.isNull() && own.isInSubnet(QHostAddress(cAccessPointNet), cAccessPointPrefix)) {
        SendDatagram(QHostAddress(cAccessPointNet), text);
        return;
    }
    const QString broadcast = mOwnAddress.left(mOwnAddress.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".255");
    SendDatagram(QHostAddress(broadcast), text);
    SendDatagram(QHostAddress(cGroup), text);
}

void VexaProtocol::OnDiscovery(const QHostAddress& sender, const QStringList& fields)
{
    // Datagrams to the group or the broadcast address reach this console too.
    if (Dotted(sender) == mOwnAddress)
        return;
    if (fields.at(1) == cWhoIsThere) {
        QString netName = Network::GetInstance()->Params().NetName;
        if (netName.isEmpty())
            netName = mOwnAddress;
        const QString path = sHost ? sHost->CurrentShowPath() : QString();
        int at = path.indexOf(cSeparator);
        if (at == 0)
            at = path.indexOf(cSeparator, 1);
        const QString showName = at >= 0 ? path.mid(at + cSeparator.size()) : QFileInfo(path).fileName();
        Answer(sender, {cProduct, cIAmHere, netName, showName});
        return;
    }
    if (fields.size() < 4)
        return;
    if (fields.at(2).size() > T_NetParams::cMaxNetNameLength) {
        // No console names itself so; a remote show path carries the name.
        LogMsg(QStringLiteral("[VexaProtocol] Answer to the discovery refused: a name of %1 characters, at most %2")
                   .arg(fields.at(2).size())
                   .arg(T_NetParams::cMaxNetNameLength));
        return;
    }
    emit Discovered(Dotted(sender), fields.at(2), fields.at(3));
}

// The shows folder -----------------------------------------------------------

void VexaProtocol::OnShowList(const QHostAddress& sender, const QStringList& fields)
{
    if (fields.size() == 6 && fields.at(2) == cResp) {
        emit ShowList(Dotted(sender), fields.at(3), fields.at(4), fields.at(5));
        return;
    }
    if (fields.size() != 4)
        return;
    // No folder inside the shows folder has a longer path: such a request
    // is refused, not answered with lists of a folder it cannot name.
    if (!ShowsFolder::FitsPathLimit(fields.at(3))) {
        LogMsg(QStringLiteral("[VexaProtocol] Show list of a path of %1 characters refused").arg(fields.at(3).size()));
        return;
    }
    // A folder outside the shows folder lists as empty, like a missing one;
    // links and special files are not listed, as no request may use them.
    QStringList folders;
    QStringList files;
    QString absolute;
    QString why;
    if (!ShowsFolder::Resolve(fields.at(3), &absolute, &why)) {
        LogMsg(QStringLiteral("[VexaProtocol] Show list of '%1' refused: ").arg(LogQuote(fields.at(3))) + why);
    } else if (SafePath::KindOf(absolute) == SafePath::E_Kind::Folder) {
        folders = SafePath::Folders(absolute);
        const QStringList all = SafePath::Files(absolute);
        for (const QString& name : all) {
            if (QFileInfo(name).suffix() == QLatin1String("kvt"))
                files << name;
        }
    }
    // The answer must fit one datagram: files go first, then folders, and a
    // last file entry "..." says the lists were cut.
    const QString cutMark = QStringLiteral("...");
    const auto size = [&](const QStringList& a, const QStringList& b) {
        return QStringList{cProduct, cShowList, cResp, fields.at(3), JoinList(a), JoinList(b)}
            .join(cSeparator)
            .toLatin1()
            .size();
    };
    if (size(folders, files) > cMaxDatagramBytes) {
        while (!files.isEmpty() && size(folders, files + QStringList{cutMark}) > cMaxDatagramBytes)
            files.removeLast();
        while (!folders.isEmpty() && size(folders, files + QStringList{cutMark}) > cMaxDatagramBytes)
            folders.removeLast();
        files << cutMark;
        LogMsg(QStringLiteral("[VexaProtocol] Show list of '%1' cut to fit one datagram").arg(LogQuote(fields.at(3))));
    }
    Answer(sender, {cProduct, cShowList, cResp, fields.at(3), JoinList(folders), JoinList(files)});
}

void VexaProtocol::OnShowDelete(const QStringList& fields)
{
    if (fields.size() < 4 || fields.at(2) != cReq)
        return;
    QString absolute;
    QString why;
    if (!ShowsFolder::Resolve(fields.at(3), &absolute, &why)) {
        LogMsg(QStringLiteral("[VexaProtocol] ShowDelete of '%1' refused: ").arg(LogQuote(fields.at(3))) + why);
        return;
    }
    if (absolute == QDir(ShowsPath()).canonicalPath())
        return;
    // Only show files and empty folders go; never a link or a special file.
    const SafePath::E_Kind kind = SafePath::KindOf(absolute);
    if (kind == SafePath::E_Kind::Folder && QDir().rmdir(absolute))
        LogStateChange(
            QStringLiteral("[VexaProtocol] Folder '%1' deleted at a peer's request").arg(LogQuote(fields.at(3))));
    else if (kind == SafePath::E_Kind::File && ShowsFolder::IsShowFile(absolute) && QFile::remove(absolute))
        LogShowRecord(
            QStringLiteral("[VexaProtocol] Show '%1' deleted at a peer's request").arg(LogQuote(fields.at(3))));
}

void VexaProtocol::OnMkDir(const QStringList& fields)
{
    if (fields.size() < 4 || fields.at(2) != cReq)
        return;
    QString name = fields.at(3);
    if (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    // One level inside a folder that is there; never beyond the bound, so
    // that the shows folder's lists still fit a datagram. No hidden folder:
    // the lists leave those out, and a peer would make them unseen.
    QString absolute;
    QString why;
    if (!ShowsFolder::IsTransferName(name) || QFileInfo(name).fileName().startsWith(QLatin1Char('.')))
        return;
    if (!ShowsFolder::Resolve(name, &absolute, &why)) {
        LogMsg(QStringLiteral("[VexaProtocol] MkDir of '%1' refused: ").arg(LogQuote(name)) + why);
        return;
    }
    int folders = 0;
    QDirIterator it(ShowsPath(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext() && folders < cMaxFolders) {
        it.next();
        ++folders;
    }
    if (folders >= cMaxFolders) {
        LogMsg(QStringLiteral("[VexaProtocol] MkDir refused: the shows folder holds %1 folders").arg(cMaxFolders));
        return;
    }
    if (QDir().mkdir(absolute))
        LogStateChange(QStringLiteral("[VexaProtocol] Folder '%1' made at a peer's request").arg(LogQuote(name)));
}

// Settings -------------------------------------------------------------------

void VexaProtocol::OnNetwork(const QHostAddress& sender, const QStringList& fields)
{
    if (fields.size() >= 3 && fields.at(2) == cReq) {
        const QString payload = fields.size() == 3 ? NetworkPayload(Network::GetInstance()->Params()) : fields.at(3);
        Answer(sender, {cProduct, cNetwork, cResp, payload});
        return;
    }
    if (fields.size() == 4 && fields.at(2) == cResp) {
        if (!IsNewAnswer(sender, cNetwork, fields.at(3)))
            return;
        // Only settings that are applied here restart anything; another
        // console's settings shown on the system page go on at once, and
        // only the console whose show is open sends those. Any other host's
        // answer is this console's, as with this console's own show open.
        if (IsOpenShowConsole(sender))
            SysSettings::GetInstance()->OnRemoteNetSettings(Lines(fields.at(3)));
        else
            mNetworkQuiet->Offer(Dotted(sender), fields.at(3));
        return;
    }
    LogMsg(QStringLiteral("[VexaProtocol] ERROR: Bad Net Settings message"));
}

void VexaProtocol::OnTime(const QHostAddress& sender, const QStringList& fields)
{
    SysSettings* settings = SysSettings::GetInstance();
    if (fields.size() == 3 && fields.at(2) == cReq) {
        const T_TimeSettings time = sHost ? sHost->TimeSettings() : T_TimeSettings();
        const QDateTime now = sHost ? sHost->CurrentUtc() : QDateTime::currentDateTimeUtc();
        Answer(sender, {cProduct, cTime, cResp, TimePayload(time, now, settings->Latitude(), settings->Longitude())});
        return;
    }
    if (fields.size() == 4 && fields.at(2) == cResp) {
        // Received time settings always set this console's clock.
        if (IsNewAnswer(sender, cTime, fields.at(3)))
            mTimeQuiet->Offer(Dotted(sender), fields.at(3));
        return;
    }
    LogMsg(QStringLiteral("[VexaProtocol] ERROR: Bad Time Settings message"));
}

void VexaProtocol::OnWiFi(const QHostAddress& sender, const QStringList& fields, const T_WiFiParams* pushed)
{
    SysSettings* settings = SysSettings::GetInstance();
    if (fields.size() == 3 && fields.at(2) == cReq) {
        // This console's own password stays here; a push carries the one the
        // operator typed for the other console.
        const T_WiFiParams params = pushed ? *pushed : settings->WiFiSettings();
        Answer(sender, {cProduct, cWiFi, cResp, WiFiPayload(params, pushed ? pushed->Password : QString())});
        return;
    }
    if (fields.size() == 4 && fields.at(2) == cResp) {
        // Each apply runs the board's Wi-Fi script; another console's
        // settings shown on the Wi-Fi page go on at once.
        if (!IsNewAnswer(sender, cWiFi, fields.at(3)))
            return;
        // As the network settings: shown only from the open show's console.
        if (IsOpenShowConsole(sender))
            settings->ParseRemoteWiFi(DecipherWiFiLines(Lines(fields.at(3))));
        else
            mWiFiQuiet->Offer(Dotted(sender), fields.at(3));
        return;
    }
    LogMsg(QStringLiteral("[VexaProtocol] ERROR: Bad WiFi Settings message"));
}

void VexaProtocol::OnSysInfo(const QHostAddress& sender, const QStringList& fields)
{
    SysSettings* settings = SysSettings::GetInstance();
    if (fields.size() == 3 && fields.at(2) == cReq) {
        const QString payload =
            SysInfoPayload(settings->ModelInfo(), InterfaceAddress(QStringLiteral("eth0")),
                           InterfaceAddress(QStringLiteral("wlan0")));
        Answer(sender, {cProduct, cSysInfo, cResp, payload});
        return;
    }
    if (fields.size() == 4 && fields.at(2) == cResp) {
        if (IsNewAnswer(sender, cSysInfo, fields.at(3)))
            settings->SetModelInfo(ParseSysInfo(Lines(fields.at(3)), settings->ModelInfo()));
        return;
    }
    LogMsg(QStringLiteral("[VexaProtocol] ERROR: Bad System Info message"));
}

void VexaProtocol::OnDmxData(const QStringList& fields)
{
    if (fields.size() != 5)
        return;
    QByteArray mask;
    QByteArray data;
    if (!FromHex(fields.at(3), &mask) || !FromHex(fields.at(4), &data) || data.isEmpty())
        return;
    if (sHost)
        sHost->SetRemoteDmx(data, mask);
}

// Requests -------------------------------------------------------------------

void VexaProtocol::Request(const QString& node, const QStringList& fields, int waitMs)
{
    SendDatagram(QHostAddress(node), fields.join(cSeparator));
    if (waitMs >= 0)
        WaitForDatagram(waitMs);
}

void VexaProtocol::RequestShowList(const QString& node, const QString& path)
{
    Request(node, {cProduct, cShowList, cReq, path}, 500);
}

void VexaProtocol::RequestShowDelete(const QString& node, const QString& path)
{
    Request(node, {cProduct, cShowDelete, cReq, path}, 500);
}

void VexaProtocol::RequestMkDir(const QString& node, const QString& path)
{
    Request(node, {cProduct, cMkDir, cReq, path}, 0);
}

void VexaProtocol::RequestNetwork(const QString& node)
{
    Request(node, {cProduct, cNetwork, cReq}, -1);
}

void VexaProtocol::RequestTime(const QString& node)
{
    Request(node, {cProduct, cTime, cReq}, -1);
}

void VexaProtocol::RequestWiFi(const QString& node)
{
    Request(node, {cProduct, cWiFi, cReq}, 100);
}

void VexaProtocol::RequestSysInfo(const QString& node)
{
    Request(node, {cProduct, cSysInfo, cReq}, 0);
}

// A push is the command's own answer sent to the node: the node takes a
// "Resp" as settings to apply.
void VexaProtocol::SendNetwork(const QString& node, const QString& payload)
{
    OnNetwork(QHostAddress(node), {cProduct, cNetwork, cReq, payload});
}

void VexaProtocol::SendTimeSettings(const QString& node)
{
    OnTime(QHostAddress(node), {cProduct, cTime, cReq});
}

void VexaProtocol::SendWiFiSettings(const QString& node, const T_WiFiParams& params)
{
    OnWiFi(QHostAddress(node), {cProduct, cWiFi, cReq}, &params);
}

bool VexaProtocol::SendDmxData(const QByteArray& frame)
{
    if (gRemoteShowNode.isEmpty())
        return false;
    const QByteArray mask = RemoteDmxMask::Build(frame.size(), RemoteDmxMask::PatchSlots());
    // 25 frames a second would drown the log.
    const bool logged = sTrafficLog;
    sTrafficLog = false;
    const auto restore = qScopeGuard([logged] { sTrafficLog = logged; });
    return SendDatagram(QHostAddress(gRemoteShowNode),
                        QStringList{cProduct, cDmxData, cReq, ToHex(mask), ToHex(frame)}.join(cSeparator));
}
