/*
 * Keeps the list of remote triggers, opens a TCP server or UDP socket for each active network
 * entry, and runs an entry's action when its text arrives or its contact changes. Received bytes
 * go from OnReadyRead through Match to Execute; contact changes go from OnTarvoGpio to Execute or
 * Stop. Cue changes travel the other way, from RelaySceneChange to OnSceneChange, which sends them
 * out through the UDP sockets of Cue Change entries. Edits are pushed as undo commands, and the
 * entry methods here change the list and its endpoints together. An entry's handles must be closed
 * before it leaves the list, and the panic snapshot is reached only under its mutex.
 */
#include "Triggers.h"

#include "FinalOutput.h"
#include "LogMsg.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "Network.h"
#include "Scene.h"
#include "SettingsGroup.h"
#include "SysSettings.h"
#include "TriggerMessages.h"
#include "UndoStack.h"
#include "UndoStorePanicDmx.h"
#include "UndoTriggerRemove.h"
#include "UndoTriggerStore.h"
#include "Validators.h"

#include <algorithm>

#include <QHostAddress>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>
#include <utility>

namespace
{
const QString cGroup = QStringLiteral("Triggers");
const QString cOldGroup = QStringLiteral("NetCtrl");
const QString cPanicKey = QStringLiteral("PanicDmx");
const QString cCountKey = QStringLiteral("NumItems");
// What one read of a TCP connection holds at most; a peer that sends more
// is read in pieces of this size.
constexpr qint64 cTcpReadBuffer = 65536;
// On each trigger connection: when it last connected or sent (a count).
constexpr const char* cActivityProperty = "tessraTriggerActivity";
// On a trigger server: the connection limit has been logged.
constexpr const char* cLimitLoggedProperty = "tessraTriggerLimitLogged";
// Memory numbers 0 to 299 can be played by a trigger or reported as a cue change. T_Trigger::cNone
// (65535) lies above the limit, so a test against it also rules out "none".
constexpr WORD cPlayableMemories = 300;

QString Key(int index, const char* name)
{
    // Index 2 and "Name" give "Event2_Name". Save and Load both build their keys here, so a change
    // of the pattern makes stored triggers unreadable.
    return QStringLiteral("Event%1_%2").arg(index).arg(QLatin1String(name));
}

// A stored number held to the range of its field: out of range reads as
// the given fallback, which then fails validation where that matters.
quint32 ReadUnsigned(const QSettings& settings, const QString& key, qint64 fallback, quint32 max, quint32 outOfRange)
{
    bool ok = false;
    const qint64 value = settings.value(key, fallback).toLongLong(&ok);
    // The value is parsed as 64 bits so that a negative or oversized number is seen before it is
    // narrowed. A stored Level of 300 with max 255 returns outOfRange, 255, which Check refuses
    // for a Play Memory trigger that is not OSC, as it is above 100.
    if (!ok || value < 0 || value > qint64(max))
        return outOfRange;
    return quint32(value);
}

// A stored memory or cue number: -1 (and a missing key) is "none"; a value
// outside 0..65535 is "none" too and clears *fits.
WORD ReadWordOrNone(const QSettings& settings, const QString& key, bool* fits)
{
    bool ok = false;
    const qint64 value = settings.value(key, -1).toLongLong(&ok);
    if (ok && value == -1)
        return T_Trigger::cNone;
    // 70000 lands here; cut to 16 bits it would have become memory 4464. The flag is only ever
    // cleared, so the caller sets it to true first and can share it between several reads. A
    // stored 65535 passes and is cNone by value.
    if (!ok || value < 0 || value > qint64(T_Trigger::cNone)) {
        *fits = false;
        return T_Trigger::cNone;
    }
    return WORD(value);
}

// An IPv4 peer of a dual-stack server in its plain dotted form.
QString PeerText(const QHostAddress& address)
{
    bool ipv4 = false;
    // TCP servers listen on Any, where an IPv4 peer can show up as an IPv6-mapped address; the
    // conversion succeeds for those and the plain form goes to the log.
    const quint32 plain = address.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(plain).toString() : address.toString();
}

bool IsMulticast(const QString& address)
{
    // Text that is no address leaves host without a protocol, so it counts as not multicast.
    const QHostAddress host(address);
    return host.protocol() == QAbstractSocket::IPv4Protocol && host.isMulticast();
}
} // namespace

Triggers* Triggers::GetInstance()
{
    // Built on the first call and destroyed at program exit.
    static Triggers sTriggers;
    return &sTriggers;
}

Triggers::Triggers()
{
    // The object listens to its own signal: with the default connection type, an emission from
    // another thread is queued to the thread this object lives in, so the sockets are used there
    // and not in the emitting thread.
    connect(this, &Triggers::SceneChange, this, &Triggers::OnSceneChange);
}

Triggers::~Triggers()
{
    CloseEndpoints();
}

void Triggers::CloseEndpoints()
{
    for (T_Trigger& entry : mTriggers)
        CloseTrigger(entry);
}

// --- The list ---------------------------------------------------------------

T_Trigger Triggers::GetTrigger(int index) const
{
    // An index outside the list gives a default record, recognisable by its Id of -1; note that
    // its Active is true.
    if (index < 0 || index >= mTriggers.size())
        return T_Trigger();
    return mTriggers.at(index).Settings();
}

BYTE Triggers::GpiInputsInUse() const
{
    BYTE mask = 0;
    // The range test keeps the shift within the byte: a Contact loaded as 255 adds no bit.
    const auto bit = [](int input) { return input >= 0 && input < 8 ? BYTE(1u << input) : BYTE(0); };
    // Inactive entries count as well. An Evac entry in mode On with Contact 0 and PanicOffInput 2
    // yields 1 | 4 = 5.
    for (const T_Trigger& entry : mTriggers) {
        if (!entry.IsContact())
            continue;
        mask |= bit(entry.Contact);
        if (entry.Action == eActionEvac && entry.GpiMode == eGpiOn)
            mask |= bit(entry.PanicOffInput);
    }
    return mask;
}

bool Triggers::Validate(const T_Trigger& trigger, QString* errors) const
{
    return Check(trigger, eMemoryPresent, errors);
}

bool Triggers::Check(const T_Trigger& t, E_MemoryCheck memoryCheck, QString* errors) const
{
    // Faults are gathered rather than stopping at the first, so the editor can show them together.
    // The verdict depends on this local text alone; whatever errors already held is kept and added
    // to.
    QString text;
    const auto fault = [&text](const char* line) { text += QLatin1String(line); };
    const bool contact = t.Type == eTriggerContact;
    const auto memoryPresent = [&]() {
        // While a show loads, only the number is tested, because the memory itself may appear
        // later. Execute looks the memory up again when the trigger fires.
        if (memoryCheck == eMemoryMayComeLater)
            return t.Memory < cPlayableMemories;
        return gMemoryStore.Exists(t.Memory);
    };

    if (t.Name.isEmpty())
        fault("Trigger Name must not be empty.\n");
    if (t.Type < 0 || t.Type >= eTriggerTypeCount)
        fault("Invalid Message Type.\n");
    if (t.Action < 0 || t.Action >= eActionCount)
        fault("Invalid Action.\n");
    if (contact) {
        if (t.Contact < 0 || t.Contact >= T_Trigger::cNumContacts)
            fault("Invalid Contact input.\n");
        if (t.GpiMode < 0 || t.GpiMode >= eGpiModeCount)
            fault("Invalid Action Mode.\n");
    } else {
        if (t.Format < 0 || t.Format >= eFormatCount)
            fault("Invalid Message Format.\n");
        if (t.Message.isEmpty())
            fault("Message must not be empty.\n");
        if (t.Port == 0)
            fault("Invalid Port number.\n");
    }

    switch (t.Action) {
    case eActionPlayMemory:
        // An OSC entry takes memory, cue, level and fade from the received message (see Match), so
        // its stored values are not checked.
        if (t.Type == eTriggerOsc)
            break;
        if (!memoryPresent())
            fault("A Memory must be selected.\n");
        if (t.Level > 100)
            fault("Memory level must be 0-100.\n");
        // The field counts milliseconds and the message speaks of seconds: 1800000 is the 1800 it
        // names.
        if (t.FadeTime > T_Trigger::cMaxFadeMs || t.FadeTime == 65535)
            fault("Fade time must be 0-1800.\n");
        if (contact && t.GpiMode == eGpiOn)
            fault("Unsupported GPI mode for selected action (Play Memory).\n");
        break;
    case eActionNextCue:
        if (!memoryPresent())
            fault("A Memory must be selected.\n");
        if (contact && t.GpiMode != eGpiOn)
            fault("Unsupported GPI mode for selected action (Next Cue).\n");
        break;
    case eActionCueChange:
        if (!IsAcceptable(gIpValidator, t.IpAddress))
            fault("Destination IP address is invalid.\n");
        break;
    case eActionEvac:
        // Switching Evac on needs a stored snapshot, switching it off does not. This makes the
        // verdict depend on mPanicDmx as well as on the trigger.
        if (t.PanicOn && PanicDmx().isEmpty())
            fault("DMX snapshot must be taken.\n");
        if (contact && t.GpiMode == eGpiToggle)
            fault("Unsupported GPI mode for selected action (Evac).\n");
        // Mode On ignores the opening of its own contact, so a second input has to end the
        // evacuation. The default cNoContact is 3, equal to cNumContacts, and therefore fails
        // here.
        if (contact && t.GpiMode == eGpiOn && (t.PanicOffInput < 0 || t.PanicOffInput >= T_Trigger::cNumContacts))
            fault("Secondary Contact input (to turn Evac off) must be specified.\n");
        break;
    case eActionLiveOverride:
        if (contact && t.GpiMode == eGpiOn)
            fault("Unsupported GPI mode for selected action (Live override).\n");
        break;
    default:
        break;
    }

    if (errors)
        errors->append(text);
    return text.isEmpty();
}

bool Triggers::StoreTrigger(const T_Trigger& trigger)
{
    const T_Trigger record = trigger.Settings();
    // A refused trigger returns false without any text; call Validate with an errors string to
    // learn why.
    if (!Validate(record))
        return false;
    gUndoStack.push(new UndoTriggerStore(this, record));
    return true;
}

void Triggers::RemoveTrigger(int index)
{
    Q_ASSERT(index >= 0 && index < mTriggers.size());
    // Q_ASSERT vanishes from release builds, so the range is tested again for them.
    if (index < 0 || index >= mTriggers.size())
        return;
    gUndoStack.push(new UndoTriggerRemove(this, index));
}

void Triggers::StorePanicDmx(const QByteArray& snapshot)
{
    gUndoStack.push(new UndoStorePanicDmx(this, snapshot));
}

QByteArray Triggers::PanicDmx() const
{
    // The copy is made before the lock is released. QByteArray shares its data, so only a
    // reference is taken under the mutex, not the bytes.
    QMutexLocker lock(&mPanicMutex);
    return mPanicDmx;
}

void Triggers::SwapPanicDmx(QByteArray& snapshot)
{
    // The old array is released outside the lock, by whoever holds it last.
    QMutexLocker lock(&mPanicMutex);
    // The caller gets the previous snapshot back in its own variable, so a second call with the
    // same variable undoes the first.
    std::swap(mPanicDmx, snapshot);
}

int Triggers::IndexOfId(int id) const
{
    // Positions shift when entries are removed or inserted, while an Id stays with its entry; code
    // that holds on to a trigger over time should keep the Id.
    for (int i = 0; i < mTriggers.size(); ++i) {
        if (mTriggers.at(i).Id == id)
            return i;
    }
    return -1;
}

int Triggers::AppendEntry(const T_Trigger& trigger, int id)
{
    T_Trigger entry = trigger.Settings();
    // The caller's id replaces whatever Id the record carried, unlike InsertEntry, which keeps it.
    entry.Id = id;
    mTriggers.append(entry);
    const int index = mTriggers.size() - 1;
    SetupTrigger(index);
    return index;
}

void Triggers::RemoveEntryById(int id)
{
    const int index = IndexOfId(id);
    if (index < 0)
        return;
    // Closing comes first: the handle is known only to the entry, and once that is gone the server
    // or socket, a child of this object, would go on running with nobody to close it.
    CloseTrigger(mTriggers[index]);
    mTriggers.removeAt(index);
}

bool Triggers::SwapEntry(T_Trigger& record)
{
    const int index = IndexOfId(record.Id);
    if (index < 0)
        return false;
    // Afterwards record holds the former settings under the same Id, so calling again with it
    // restores them.
    mTriggers[index].SwapSettings(record);
    SetupTrigger(index);
    return true;
}

T_Trigger Triggers::TakeEntry(int index)
{
    // The index is not checked here and must be valid. The copy keeps its Id, so InsertEntry with
    // the same index puts back the same entry and later lookups by Id find it.
    T_Trigger copy = mTriggers.at(index).Settings();
    CloseTrigger(mTriggers[index]);
    mTriggers.removeAt(index);
    return copy;
}

void Triggers::InsertEntry(int index, const T_Trigger& trigger)
{
    // The upper bound is the size itself, which appends.
    index = qBound(0, index, mTriggers.size());
    mTriggers.insert(index, trigger.Settings());
    SetupTrigger(index);
}

// --- The show file ------------------------------------------------------------

void Triggers::Save(ShowWriter& settings)
{
    // An older show's group would be read in preference to ours.
    settings.remove(cOldGroup);
    settings.beginGroup(cGroup);
    // Load reads exactly this many entries, so keys with a higher index have no effect. Ids are
    // not written; Load hands out new ones.
    settings.setValue(cCountKey, mTriggers.size());
    for (int i = 0; i < mTriggers.size(); ++i) {
        const T_Trigger& t = mTriggers.at(i);
        settings.setValue(Key(i, "Name"), t.Name);
        settings.setValue(Key(i, "Type"), t.Type);
        settings.setValue(Key(i, "Format"), t.Format);
        settings.setValue(Key(i, "Action"), t.Action);
        // "None" goes out as 65535, which ReadWordOrNone reads back as cNone.
        settings.setValue(Key(i, "Memory"), int(t.Memory));
        settings.setValue(Key(i, "Scene"), int(t.Scene));
        settings.setValue(Key(i, "AllCuesOff"), t.AllCuesOff);
        settings.setValue(Key(i, "Level"), int(t.Level));
        settings.setValue(Key(i, "FadeTime"), qulonglong(t.FadeTime));
        settings.setValue(Key(i, "IpAddress"), t.IpAddress);
        settings.setValue(Key(i, "Port"), int(t.Port));
        settings.setValue(Key(i, "Contact"), t.Contact);
        settings.setValue(Key(i, "GpiMode"), t.GpiMode);
        settings.setValue(Key(i, "Message"), t.Message);
        settings.setValue(Key(i, "Active"), t.Active);
        settings.setValue(Key(i, "Invert"), t.Invert);
        settings.setValue(Key(i, "PanicOn"), t.PanicOn);
        settings.setValue(Key(i, "PanicOffInput"), t.PanicOffInput);
    }
    // With no trigger left, the snapshot goes from the show and from memory too, so saving can
    // change the state of this object.
    if (mTriggers.isEmpty()) {
        settings.remove(cPanicKey);
        QByteArray none;
        SwapPanicDmx(none);
    } else {
        settings.setValue(cPanicKey, PanicDmx());
    }
    settings.endGroup();
}

void Triggers::Load(QSettings& settings)
{
    // Clearing first closes the old endpoints, so their ports are free when the new entries open
    // theirs.
    Clear();
    settings.beginGroup(HasSettingsGroup(settings, cOldGroup) ? cOldGroup : cGroup);
    // The snapshot has to be in place before the loop, because Check refuses an Evac trigger with
    // PanicOn while it is empty.
    QByteArray snapshot = settings.value(cPanicKey).toByteArray();
    SwapPanicDmx(snapshot);

    // A count that is negative, unreadable or above 10000 reads as 0, and no trigger is loaded.
    const int count = int(ReadUnsigned(settings, cCountKey, 0, 10000, 0));
    for (int i = 0; i < count; ++i) {
        T_Trigger t;
        t.Name = settings.value(Key(i, "Name")).toString();
        t.Type = int(ReadUnsigned(settings, Key(i, "Type"), 0, 255, 255));
        t.Format = int(ReadUnsigned(settings, Key(i, "Format"), 0, 255, 255));
        // A missing action becomes eActionNone (7) and a bad one 255; both lie outside the range
        // Check accepts, so the entry stays in the list but inactive.
        t.Action = int(ReadUnsigned(settings, Key(i, "Action"), eActionNone, 255, 255));
        t.Contact = int(ReadUnsigned(settings, Key(i, "Contact"), 0, 255, 255));
        t.GpiMode = int(ReadUnsigned(settings, Key(i, "GpiMode"), 0, 255, 255));
        t.PanicOffInput = int(ReadUnsigned(settings, Key(i, "PanicOffInput"), T_Trigger::cNoContact, 255, 255));
        // -1, the old mark of "none", is held as 65535. A number that does not
        // fit is kept as "none" and its trigger loads inactive: cut down to 16
        // bits it would name some other memory or cue.
        bool numbersFit = true;
        t.Memory = ReadWordOrNone(settings, Key(i, "Memory"), &numbersFit);
        t.Scene = ReadWordOrNone(settings, Key(i, "Scene"), &numbersFit);
        t.AllCuesOff = settings.value(Key(i, "AllCuesOff"), false).toBool();
        t.Level = BYTE(ReadUnsigned(settings, Key(i, "Level"), 100, 255, 255));
        // A missing fade time means 2000 ms. One that does not fit becomes the largest DWORD,
        // above cMaxFadeMs, instead of wrapping to a plausible value.
        t.FadeTime = ReadUnsigned(settings, Key(i, "FadeTime"), 2000, 0xFFFFFFFFu, 0xFFFFFFFFu);
        t.IpAddress = settings.value(Key(i, "IpAddress")).toString();
        t.Port = WORD(ReadUnsigned(settings, Key(i, "Port"), 0, 65535, 0));
        t.Message = settings.value(Key(i, "Message")).toString();
        t.Active = settings.value(Key(i, "Active"), false).toBool();
        t.Invert = settings.value(Key(i, "Invert"), false).toBool();
        t.PanicOn = settings.value(Key(i, "PanicOn"), true).toBool();
        // Only Play Memory uses this flag in Execute, so it is dropped for other actions.
        if (t.Action != eActionPlayMemory)
            t.AllCuesOff = false;
        // A wing memory stays wanted while its wing is still to connect.
        if (!numbersFit || !Check(t, eMemoryMayComeLater, nullptr))
            t.Active = false;
        // Each active entry opens its endpoint at once, before the next one is read. mNextId is
        // not reset by Clear, so an Id from the previous show does not turn up again on a new
        // entry.
        AppendEntry(t, mNextId++);
    }
    settings.endGroup();
}

void Triggers::Clear()
{
    // Emitted while the entries are still in the list; directly connected receivers run before
    // anything is closed.
    emit ClearTriggers();
    // An evacuation belongs to the show whose trigger started it: the next
    // show starts with the normal output, whatever its own triggers are.
    emit SetPanicMode(false);
    // The handles live in the entries, so this must come before clear().
    CloseEndpoints();
    mTriggers.clear();
    // This is where the flag goes back to false: closing a single UDP trigger leaves it set. The
    // send errors are forgotten too, so the next show logs its own.
    mUdpEndpoints = false;
    mSendErrorLogged.clear();
    // A new show never fades to the previous show's look.
    QByteArray none;
    SwapPanicDmx(none);
}

// --- Endpoints -----------------------------------------------------------------

void Triggers::Start()
{
    // Load has already set the entries up; running this again reopens them, since SetupTrigger
    // closes an entry's endpoint before it opens a new one.
    for (int i = 0; i < mTriggers.size(); ++i)
        SetupTrigger(i);
}

void Triggers::SetupTrigger(int index)
{
    if (index < 0 || index >= mTriggers.size() || !mTriggers.at(index).Active)
        return;
    T_Trigger& entry = mTriggers[index];
    LogMsg(QStringLiteral("[Triggers] Setup Trigger '%1'. Port=%2").arg(entry.Name).arg(entry.Port));
    // The old endpoint has to release the port first, or a TCP server on an unchanged port could
    // not listen. It also leaves both handles null for the paths below that return early.
    CloseTrigger(entry);

    // A contact needs no socket; its changes come in through OnTarvoGpio.
    if (entry.IsContact()) {
        if (entry.Action == eActionEvac)
            emit NewPanicTrigger(index);
        return;
    }
    if (entry.Type == eTriggerTcp) {
        auto* server = new QTcpServer(this);
        // Stored before listen() is tried, so a server that fails to listen still belongs to the
        // entry and is deleted by CloseTrigger.
        entry.TcpServer = server;
        if (!server->listen(QHostAddress::Any, entry.Port)) {
            LogMsg(QStringLiteral("[Triggers] Error: TCP Server listen - ") + server->errorString());
            server->close();
        }
        connect(server, &QTcpServer::newConnection, this, &Triggers::OnTcpConnect);
        return;
    }

    auto* socket = new QUdpSocket(this);
    // OSC and UDP types both come here. The sharing flags let several triggers bind the same port,
    // and the IPv4-only bind is what lets the socket join an IPv4 multicast group below.
    if (!socket->bind(QHostAddress::AnyIPv4, entry.Port,
                      QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        LogMsg(QStringLiteral("[Triggers] Error: Unable to bind UDP socket on port %1. ").arg(entry.Port) +
               socket->errorString());
        // The entry's handle is still null here, so OnSceneChange passes this trigger over.
        delete socket;
        return;
    }
    connect(socket, &QUdpSocket::readyRead, this, &Triggers::OnReadyRead);
    entry.UdpSocket = socket;
    mUdpEndpoints = true;
    if (entry.Action != eActionCueChange)
        return;
    if (IsMulticast(entry.IpAddress)) {
        const QString name = SysSettings::ActiveInterface();
        const QHostAddress group(entry.IpAddress);
        // Without a configured interface the system chooses one; otherwise both sending and
        // joining are tied to the configured one.
        if (name.isEmpty()) {
            socket->joinMulticastGroup(group);
        } else {
            const QNetworkInterface iface = QNetworkInterface::interfaceFromName(name);
            socket->setMulticastInterface(iface);
            socket->joinMulticastGroup(group, iface);
        }
    }
    // Tells receivers the present cue levels as soon as the socket is ready. The handle must
    // already be stored, or this entry would be skipped. The states go through OnSceneChange and
    // so reach every active Cue Change trigger with a socket, not just this one.
    SendAllCueStates();
}

void Triggers::CloseTrigger(T_Trigger& entry)
{
    // The handle is nulled as it is taken, so closing an entry twice does nothing the second time.
    if (QTcpServer* server = std::exchange(entry.TcpServer, nullptr)) {
        disconnect(server, nullptr, this, nullptr);
        server->close();
        // Accepted connections are the server's children: they go with it.
        for (QTcpSocket* connection : server->findChildren<QTcpSocket*>()) {
            // Cut off from this object before the abort, so no further readyRead reaches
            // OnReadyRead. Deletion is left to the event loop because a signal of the same socket
            // may still be running.
            disconnect(connection, nullptr, this, nullptr);
            connection->abort();
        }
        server->deleteLater();
    }
    if (QUdpSocket* socket = std::exchange(entry.UdpSocket, nullptr)) {
        disconnect(socket, nullptr, this, nullptr);
        if (IsMulticast(entry.IpAddress))
            socket->leaveMulticastGroup(QHostAddress(entry.IpAddress));
        socket->close();
        socket->deleteLater();
    }
}

void Triggers::OnTcpConnect()
{
    PeerLogScope peer;
    auto* server = qobject_cast<QTcpServer*>(sender());
    bool known = false;
    // The sender must be a server the list still owns; its pointer is compared, not its port.
    for (const T_Trigger& entry : mTriggers)
        known = known || (server && entry.TcpServer == server);
    if (!known) {
        LogMsg(QStringLiteral("[Triggers] Error: Unknown TCP server."));
        return;
    }
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* connection = server->nextPendingConnection()) {
        // Called before the new connection gets its activity mark, so it is not counted and cannot
        // be the one closed.
        LimitConnections(server);
        connection->setReadBufferSize(cTcpReadBuffer);
        connection->setProperty(cActivityProperty, ++mTcpActivity);
        connect(connection, &QTcpSocket::readyRead, this, &Triggers::OnReadyRead);
        // Frees each socket when its peer leaves, rather than keeping it until the server goes.
        connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
    }
}

// Every connection holds a descriptor: idle ones without end would leave
// none for the log, the show file or the next trigger.
void Triggers::LimitConnections(QTcpServer* server)
{
    QList<QTcpSocket*> open;
    for (QTcpSocket* connection : server->findChildren<QTcpSocket*>()) {
        if (connection->state() != QAbstractSocket::UnconnectedState && connection->property(cActivityProperty).isValid())
            open << connection;
    }
    // Room is needed for the connection just accepted, so reaching the limit is already too many.
    // The reset allows the message to be logged again the next time the limit is reached.
    if (open.size() < cMaxTcpConnections) {
        server->setProperty(cLimitLoggedProperty, false);
        return;
    }
    if (!server->property(cLimitLoggedProperty).toBool()) {
        LogMsg(QStringLiteral("[Triggers] TCP port %1 holds %2 connections: the longest idle ones are closed")
                   .arg(server->serverPort())
                   .arg(cMaxTcpConnections));
        server->setProperty(cLimitLoggedProperty, true);
    }
    // The mark is a running count, not a time: the smallest belongs to the connection that has
    // been quiet longest.
    std::sort(open.begin(), open.end(), [](QTcpSocket* a, QTcpSocket* b) {
        return a->property(cActivityProperty).toULongLong() < b->property(cActivityProperty).toULongLong();
    });
    // Closes size - limit + 1 connections. With a limit of 8 and 8 open, one goes, 7 stay, and the
    // new one makes 8 again.
    for (int i = 0; i <= open.size() - cMaxTcpConnections; ++i) {
        QTcpSocket* idle = open.at(i);
        // Without the mark the socket no longer counts as open, although it remains a child of the
        // server until it is deleted.
        idle->setProperty(cActivityProperty, QVariant());
        disconnect(idle, nullptr, this, nullptr);
        idle->abort();
        idle->deleteLater();
    }
}

void Triggers::OnReadyRead()
{
    // What another host sends may be logged, within the budget of such lines.
    PeerLogScope peer;
    if (auto* udp = qobject_cast<QUdpSocket*>(sender()))
        ReadDatagrams(udp);
    else if (auto* tcp = qobject_cast<QTcpSocket*>(sender()))
        ReadConnection(tcp);
}

void Triggers::ReadDatagrams(QUdpSocket* socket)
{
    // Each datagram is one text, matched in order of arrival. What a match
    // does never closes endpoints, but the guard costs nothing.
    QPointer<QUdpSocket> guard(socket);
    while (guard && socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        // A failed receive ends the loop; further datagrams wait for the next readyRead.
        if (!datagram.isValid())
            break;
        Match(TriggerMessages::ReceivedText(datagram.data()), PeerText(datagram.senderAddress()));
    }
}

void Triggers::ReadConnection(QTcpSocket* socket)
{
    // Renewing the mark makes this connection the last to be closed by LimitConnections.
    socket->setProperty(cActivityProperty, ++mTcpActivity);
    // Whatever one read returns is matched as one text, up to cTcpReadBuffer bytes.
    const QByteArray bytes = socket->read(cTcpReadBuffer);
    Match(TriggerMessages::ReceivedText(bytes), PeerText(socket->peerAddress()));
}

void Triggers::Match(const QString& text, const QString& peer)
{
    // An empty text would match every entry without a message.
    if (text.isEmpty())
        return;
    // The first match in list order wins and the rest are not tried. The endpoint the text came
    // through plays no part: text from a TCP connection can fire a UDP or OSC entry.
    for (int i = 0; i < mTriggers.size(); ++i) {
        T_Trigger& entry = mTriggers[i];
        if (!entry.Active || entry.IsContact())
            continue;
        if (text == entry.Message) {
            Execute(i, peer);
            return;
        }
        // Only OSC Play Memory entries also understand a message with its own parameters; other
        // entries need the exact text.
        if (entry.Type != eTriggerOsc || entry.Action != eActionPlayMemory)
            continue;
        TriggerMessages::T_PlayMemory fields;
        const TriggerMessages::E_OscParse parsed = TriggerMessages::ParsePlayMemory(text, &fields);
        if (parsed == TriggerMessages::eNotPlayMemory)
            continue;
        const QString quoted = TriggerMessages::LogQuote(text);
        LogMsg(QStringLiteral("[Triggers] OSC PlayMemory message received: ") + quoted);
        // A malformed Play Memory message ends the search, so later entries do not see it.
        if (parsed == TriggerMessages::eBadPlayMemory) {
            LogMsg(QStringLiteral("[Triggers] Error - Bad OSC message: ") + quoted);
            return;
        }
        // The values go into the list entry itself, because Execute takes its copy from there.
        // They stay after the action and are written by the next Save.
        entry.Memory = fields.Memory;
        entry.Scene = fields.Scene;
        entry.Level = fields.Level;
        entry.FadeTime = fields.FadeTime;
        entry.AllCuesOff = fields.AllCuesOff;
        Execute(i, peer);
        return;
    }
}

// --- Actions ---------------------------------------------------------------------

Memory* Triggers::TriggerMemory(const T_Trigger& trigger) const
{
    // Only the playbacks: the live memory and the output scene take no
    // trigger.
    Memory* memory =
        trigger.Memory < cPlayableMemories && gMemoryStore.Exists(trigger.Memory) ? gMemoryStore.GetMemory(trigger.Memory)
                                                                                  : nullptr;
    // Covers "none", numbers from 300 up and memories that do not exist. Callers get null and skip
    // the action.
    if (!memory)
        LogMsg(QStringLiteral("[Triggers] Trigger '%1': memory %2 is not there.").arg(trigger.Name).arg(trigger.Memory));
    return memory;
}

void Triggers::Execute(int index, const QString& peer)
{
    if (index < 0 || index >= mTriggers.size() || !mTriggers.at(index).Active)
        return;
    // Works on a copy, so the settings hold even if something the action sets off changes the
    // list.
    const T_Trigger t = mTriggers.at(index).Settings();
    LogMsg(QStringLiteral("[Triggers] Executing Trigger %1").arg(t.Name) +
           (peer.isEmpty() ? QString() : QStringLiteral(" from %1").arg(peer)));
    switch (t.Action) {
    case eActionPlayMemory:
        if (Memory* memory = TriggerMemory(t)) {
            if (t.AllCuesOff)
                gMemoryStore.AllCuesOff();
            memory->GoToCue(t.Scene);
            // Scales percent to 16 bits: 50 gives 50 * 65535 / 100 = 32767 and 100 gives 65535.
            // The product needs 32 bits, and multiplying before dividing keeps the precision.
            memory->FadeLevelTo(WORD(quint32(t.Level) * 65535u / 100u), t.FadeTime);
        }
        break;
    case eActionNextCue:
        if (Memory* memory = TriggerMemory(t)) {
            // A memory at zero is first brought to full without a fade, so the cue started next
            // can be seen.
            if (memory->GetLevel() == 0)
                memory->FadeLevelTo(65535, 0);
            // Press and release together act as one push of the button.
            memory->PlayButton(true);
            memory->PlayButton(false);
        }
        break;
    case eActionLiveOverride:
        // PanicOn carries the wanted state, so a trigger can switch the override off as well as
        // on.
        FinalOutput::GetInstance()->SetLiveOverride(t.PanicOn);
        break;
    case eActionEvac:
        emit SetPanicMode(t.PanicOn);
        break;
    case eActionAllCuesOff:
        gMemoryStore.AllCuesOff();
        break;
    default:
        break;
    }
    // Sent even when the memory was missing or the action does nothing here, as with Cue Change:
    // it reports that the trigger fired, not that it had an effect.
    emit Executed(index, peer);
}

void Triggers::Stop(int index)
{
    // Only contacts have an opposite edge, so network triggers are never stopped here.
    if (index < 0 || index >= mTriggers.size() || !mTriggers.at(index).Active || !mTriggers.at(index).IsContact())
        return;
    const T_Trigger t = mTriggers.at(index).Settings();
    LogMsg(QStringLiteral("[Triggers] Stopping Trigger %1").arg(t.Name));
    switch (t.Action) {
    case eActionPlayMemory:
        // Fades out over the same time that Execute uses to fade in.
        if (Memory* memory = TriggerMemory(t))
            memory->FadeLevelTo(0, t.FadeTime);
        break;
    case eActionLiveOverride:
        // Always off, whatever PanicOn says; Evac below does the same.
        FinalOutput::GetInstance()->SetLiveOverride(false);
        break;
    case eActionEvac:
        emit SetPanicMode(false);
        break;
    default:
        break;
    }
}

void Triggers::OnTarvoGpio(int gpioNum, bool state)
{
    LogMsg(QStringLiteral("[Triggers] GPI contact %1 - %2")
               .arg(gpioNum + 1)
               .arg(state ? QStringLiteral("Closed") : QStringLiteral("Opened")));
    for (int i = 0; i < mTriggers.size(); ++i) {
        const T_Trigger& t = mTriggers.at(i);
        if (!t.Active || !t.IsContact() || t.Contact != gpioNum)
            continue;
        // Invert turns the meaning of the contact round: state true with Invert set counts as
        // open, state false as closed.
        const bool closed = state != t.Invert;
        switch (t.GpiMode) {
        case eGpiOn:
            if (closed)
                Execute(i);
            break;
        case eGpiLatch:
            if (closed)
                Execute(i);
            else
                Stop(i);
            break;
        case eGpiToggle:
            // Toggle acts on closing only and ignores the release.
            if (!closed)
                break;
            if (t.Action == eActionPlayMemory) {
                if (Memory* memory = TriggerMemory(t)) {
                    // The present level decides, not a remembered state, so a memory brought up by
                    // other means is faded out by the next closing.
                    if (memory->GetLevel() != 0)
                        Stop(i);
                    else
                        Execute(i);
                }
            } else if (t.Action == eActionLiveOverride) {
                if (FinalOutput::GetInstance()->LiveOverride())
                    Stop(i);
                else
                    Execute(i);
            }
            break;
        default:
            break;
        }
        // Only the first active trigger on this contact acts; later ones with the same Contact are
        // not reached.
        break;
    }
    // The off contact of an Evac trigger in mode On switches Evac off.
    for (int i = 0; i < mTriggers.size(); ++i) {
        // A pass of its own, since the off input is a different field from Contact and the first
        // loop stops at its first hit.
        const T_Trigger& t = mTriggers.at(i);
        if (t.Active && t.IsContact() && t.Action == eActionEvac && t.GpiMode == eGpiOn &&
            t.PanicOffInput == gpioNum) {
            // The trigger's one Invert setting applies to its off input as well.
            if (state != t.Invert)
                Stop(i);
            break;
        }
    }
}

// --- Cue Change ---------------------------------------------------------------------

void Triggers::RelaySceneChange(WORD memNum, WORD sceneIndex, WORD level, DWORD fadeTime)
{
    // Without a UDP endpoint opened since the last Clear nobody could be told, so the signal is
    // spared.
    if (mUdpEndpoints)
        emit SceneChange(memNum, sceneIndex, level, fadeTime);
}

void Triggers::OnSceneChange(WORD memNum, WORD sceneIndex, WORD level, DWORD fadeTime)
{
    // The live memory and the merger's output scene are no playbacks.
    if (memNum >= cPlayableMemories || mTriggers.isEmpty())
        return;
    const QString netName = Network::GetInstance()->Params().NetName;
    for (int i = 0; i < mTriggers.size(); ++i) {
        const T_Trigger& t = mTriggers.at(i);
        // The socket is null when the bind failed or the entry is of TCP type.
        if (!t.Active || t.Action != eActionCueChange || !t.UdpSocket)
            continue;
        const QByteArray datagram = TriggerMessages::CueChange(t.Message, netName, memNum, sceneIndex, level, fadeTime);
        if (t.UdpSocket->writeDatagram(datagram, QHostAddress(t.IpAddress), t.Port) >= 0)
            continue;
        // A failing destination is logged once per list index until Clear; otherwise each cue
        // change would add a line.
        if (!mSendErrorLogged.contains(i)) {
            mSendErrorLogged.append(i);
            LogMsg(QStringLiteral("[Triggers] ERROR: CueChange - sending datagram - ") + t.UdpSocket->errorString());
        }
    }
}

void Triggers::SendAllCueStates()
{
    // With the play master at zero no states are sent.
    if (gMemoryStore.PlayMasterLevel() == 0)
        return;
    for (WORD number : gMemoryStore.Numbers()) {
        if (number >= cPlayableMemories || !gMemoryStore.Exists(number))
            continue;
        const Memory* memory = gMemoryStore.GetMemory(number);
        // A memory that cannot be fetched counts as having no cues, which also keeps the loop from
        // using a null pointer.
        const int cues = memory ? memory->CueCount() : 0;
        for (int cue = 0; cue < cues; ++cue) {
            // Calls the slot directly, without the signal, so the datagrams are written before
            // SetupTrigger returns. A fade time of 0 goes with each, as these are present levels
            // and not changes under way.
            if (const Scene* scene = memory->GetScene(cue))
                OnSceneChange(number, WORD(cue), scene->GetMasterLevel(), 0);
        }
    }
}
