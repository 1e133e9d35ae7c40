#pragma once

#include "WiFiParams.h"

#include <QAbstractSocket>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>

class DatagramSocket;
class IntervalTimer;
class RemoteHost;
class SettingsQuietTime;
class StreamIo;

// The remote text protocol between consoles and the companion app, on UDP
// port 56797: discovery (WhoIsThere / IAmHere), the shows folder of another
// console (list, delete, make a folder), its wired-network, time, Wi-Fi and
// system settings, and remote DMX. Every datagram is "Tessra:::command..."
// (RemoteCodec). Lives in the GUI thread; the request operations block it
// for at most their wait time, and an answer that arrives meanwhile is
// handled at once.
class VexaProtocol : public QObject
{
    Q_OBJECT

public:
    // Folders another host may have in the shows folder, sub-folders
    // included: beyond them a remote MkDir makes none.
    static const int cMaxFolders = 100;
    // The longest datagram the protocol sends: a show list is cut to it.
    static const int cMaxDatagramBytes = 60000;
    // Each peer's last settings answer of a command is remembered for a
    // window, for so many peers and commands.
    static const int cAnswerWindowMs = 5000;
    static const int cMaxAnswerPeers = 256;
    // Settings answers that would change this console (its wired network,
    // Wi-Fi or clock) take effect at most once in this time per kind,
    // whoever sends them; what arrives meanwhile waits, and the last of it
    // takes effect when the time is over (SettingsQuietTime).
    static const int cSettingsQuietMs = 3000;
    // Requests that may wait for a show load at once; one beyond them is
    // dropped, the newest, with one log line per load (the protocol has no
    // word for a refusal: a peer that waits for an answer sees its own
    // time-out, as for a datagram lost).
    static const int cMaxHeldRequests = 64;

    // The console's one protocol on the machine's sockets.
    static VexaProtocol* GetInstance();
    // A protocol on other sockets (tests pass fakes). No socket is opened
    // before Start.
    explicit VexaProtocol(StreamIo* io, QObject* parent = nullptr);
    ~VexaProtocol() override;

    // The show, final output and clock behind the protocol; null takes them
    // away (no show, no override, the time settings' defaults).
    static void InstallHost(RemoteHost* host);
    // Every sent and received datagram in the log (received DmxData never).
    static void SetTrafficLog(bool on);
    static bool TrafficLog();

    // The interface the protocol is open on ("eth0", "wlan0" or "") and
    // this console's address there ("" when none).
    QString Interface() const { return mInterface; }
    QString OwnAddress() const { return mOwnAddress; }

    // One datagram to address, port 56797; false when it was not sent.
    bool SendDatagram(const QHostAddress& address, const QString& text);
    // Waits up to msecs for a datagram and handles what arrived.
    void WaitForDatagram(int msecs);
    // Asks every console on the network who is there.
    void SendDiscovery();

    // Requests to another console (node: its IPv4 address as text).
    void RequestShowList(const QString& node, const QString& path);
    void RequestShowDelete(const QString& node, const QString& path);
    void RequestMkDir(const QString& node, const QString& path);
    void RequestNetwork(const QString& node);
    void RequestWiFi(const QString& node);
    void RequestSysInfo(const QString& node);
    // Sets another console's wired network (a network payload).
    void SendNetwork(const QString& node, const QString& payload);
    // Sets another console's time settings to this console's.
    void SendTimeSettings(const QString& node);
    // While the open show is another console's, hands that console frame as
    // remote DMX for the slots of the patched intensity, colour, pan and tilt
    // attributes; false when no show of another console is open or the
    // datagram was not sent. Never in the traffic log.
    bool SendDmxData(const QByteArray& frame);

    // Requests that wait for the hold to end, and those dropped beyond the
    // bound since the hold began.
    int Held() const { return int(mHeld.size()); }
    int Dropped() const { return mDropped; }

public slots:
    // (Re)opens the socket on the active interface.
    void Start();
    // While a show loads, what peers ask would meet the show that is about
    // to go: a WhoIsThere would name it, and whether a settings answer is
    // applied here or shown as another console's would be decided by it.
    // Every request but remote DMX (which feeds the output, not the show)
    // waits, up to cMaxHeldRequests, and is served in the order it came once
    // the hold ends, from the event loop. A second hold before the end is
    // the same hold. The hold spans only the read and swap of the show:
    // what waits for a person (a box of the load) comes after its end.
    void HoldRequests();
    void ReleaseRequests();
    void OnReceive();
    void OnError(QAbstractSocket::SocketError error);
    void OnWiFiChange(QString ipAddress);
    // Asks another console for its time settings (after its show was opened).
    void RequestTime(const QString& node);
    // Sets another console's Wi-Fi settings; the password stays there.
    void SendWiFiSettings(const QString& node, const T_WiFiParams& params);

signals:
    // A console answered WhoIsThere.
    void Discovered(QString nodeAddr, QString netName, QString showName);
    // A console answered ShowList: its sub-folders and show files, each list
    // joined by ";".
    void ShowList(QString nodeAddr, QString path, QString directories, QString files);
    // A show to load and the results of a file transfer, for the top-level
    // window and the pages. The protocol itself never emits them: shows and
    // files move through FileTransferServer and FileTransferClient.
    void LoadShow(QString path, bool isInitial);
    void LoadShow(QString path);
    void ReceiveFileResult(QString contents);
    void SendFileResult(QString success);

private:
    void HandleDatagram(const QByteArray& datagram, const QHostAddress& sender);
    // True when the datagram waits (or was dropped) instead of being served.
    bool HoldDatagram(const QByteArray& datagram, const QHostAddress& sender);
    void ServeHeld();
    void Answer(const QHostAddress& to, const QStringList& fields);
    void OnDiscovery(const QHostAddress& sender, const QStringList& fields);
    void OnShowList(const QHostAddress& sender, const QStringList& fields);
    void OnShowDelete(const QStringList& fields);
    void OnMkDir(const QStringList& fields);
    void OnNetwork(const QHostAddress& sender, const QStringList& fields);
    void OnTime(const QHostAddress& sender, const QStringList& fields);
    void OnWiFi(const QHostAddress& sender, const QStringList& fields, const T_WiFiParams* pushed = nullptr);
    void OnSysInfo(const QHostAddress& sender, const QStringList& fields);
    void OnDmxData(const QStringList& fields);
    void Request(const QString& node, const QStringList& fields, int waitMs);
    // False for a settings answer equal to the last one the same peer sent
    // of its command in the current log window: a repeated answer is handed
    // on once (what it changes is decided where it is applied).
    bool IsNewAnswer(const QHostAddress& sender, const QString& command, const QString& payload);
    // True when sender is the console whose show is open here: only its
    // settings answers are shown as that console's on the pages.
    static bool IsOpenShowConsole(const QHostAddress& sender);
    QString InterfaceAddress(const QString& name) const;
    // Opens a new socket a second from now, unless a reopen is due already.
    void ReopenSoon();

    StreamIo* mIo;
    DatagramSocket* mSocket = nullptr;
    IntervalTimer* mRetry = nullptr;
    QString mInterface;
    QString mOwnAddress;
    // The window in which each peer's last settings answer is remembered.
    IntervalTimer* mAnswerWindow = nullptr;
    QHash<QString, uint> mApplied;
    // One quiet time per kind of setting for the whole console.
    SettingsQuietTime* mNetworkQuiet = nullptr;
    SettingsQuietTime* mWiFiQuiet = nullptr;
    SettingsQuietTime* mTimeQuiet = nullptr;
    // Requests held while a show loads, in the order they came.
    struct T_HeldRequest
    {
        QByteArray datagram;
        QHostAddress sender;
    };
    bool mHolding = false;
    std::deque<T_HeldRequest> mHeld;
    int mDropped = 0;
    bool mServePosted = false;
};
