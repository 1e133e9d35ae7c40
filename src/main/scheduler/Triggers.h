#pragma once

#include "ShowWriter.h"
#include "TriggerRecord.h"
#include "Types.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSettings>

#include <atomic>

class QIODevice;

// The show's remote triggers: OSC, UDP and TCP texts and the contact inputs
// play memories, step cues, switch the live override and the evacuation
// look, or fade everything out; Cue Change triggers report every cue change
// to a listener. One process-wide object of the GUI thread: the list, its
// endpoints and its undo commands all live there.
//
// Threads: everything runs in the GUI thread except PanicDmx(), which the
// network output reads in the engine thread on every tick of panic mode.
// The snapshot is only ever replaced as a whole, under mPanicMutex (an
// implicitly shared array: the reader takes its own reference under the
// lock and reads it after releasing it).
class Triggers : public QObject
{
    Q_OBJECT

public:
    // Connections one TCP trigger port keeps; a new one beyond them closes
    // the one that has been idle longest.
    static const int cMaxTcpConnections = 32;

    static Triggers* GetInstance();
    ~Triggers() override;

    // --- The list -------------------------------------------------------
    // A copy of entry index without endpoint, or the default record.
    T_Trigger GetTrigger(int index) const;
    int Count() const { return mTriggers.size(); }
    // One bit per contact input taken by a Contact trigger (and the off
    // contact of an Evac trigger in mode On), active or not.
    BYTE GpiInputsInUse() const;
    // True when the record has no fault; each fault appends one line.
    bool Validate(const T_Trigger& trigger, QString* errors = nullptr) const;
    // Pushes an add (Id -1) or a replace of the entry with that Id; false,
    // and nothing pushed, when the record is not valid.
    bool StoreTrigger(const T_Trigger& trigger);
    void RemoveTrigger(int index);
    void StorePanicDmx(const QByteArray& snapshot);
    // The evacuation look, one byte per DMX slot; empty when none has been
    // taken. Any thread.
    QByteArray PanicDmx() const;

    // --- The show file ----------------------------------------------------
    void Save(ShowWriter& settings);
    void Load(QSettings& settings);
    // A new show: every endpoint closed, the list and the snapshot emptied,
    // and an evacuation of the previous show ended.
    void Clear();

    // --- The engine -------------------------------------------------------
    // (Re)opens the endpoint of an active entry.
    void SetupTrigger(int index);
    void CloseTrigger(T_Trigger& entry);
    // Closes every endpoint and keeps the list (the program ends; Start
    // opens them again).
    void CloseEndpoints();
    void Execute(int index, const QString& peer = QString());
    void Stop(int index);
    // Reports every cue of every memory to the Cue Change listeners, while
    // the playback master is up.
    void SendAllCueStates();

public slots:
    // Sets up every entry again, first to last.
    void Start();
    // A contact input changed: gpioNum counts from 0, closed is true.
    void OnTarvoGpio(int gpioNum, bool state);
    void OnReadyRead();
    void OnTcpConnect();
    // Sends the Cue Change messages of one cue's master change.
    void OnSceneChange(WORD memNum, WORD sceneIndex, WORD level, DWORD fadeTime);
    // A cue's master change as the scenes report it, in whatever thread
    // they report it (connected directly): passed on as SceneChange only
    // while a UDP trigger could send it, so that a show without one posts
    // nothing to the GUI thread on every fade.
    void RelaySceneChange(WORD memNum, WORD sceneIndex, WORD level, DWORD fadeTime);

signals:
    // Every start and end of a cue's master change (level, fade time in ms,
    // 0 for an immediate change or the end of a fade). Emitted from the
    // engine thread too: it reaches OnSceneChange queued.
    void SceneChange(WORD memNum, WORD sceneIndex, WORD level, DWORD fadeTime);
    // The evacuation look on (true) or off; the network output follows.
    void SetPanicMode(bool enable);
    void ClearTriggers();
    // An Evac Contact trigger was set up.
    void NewPanicTrigger(int index);
    // A trigger acted (after its log line); peer is the sender's address, or
    // empty for a contact or a call from the console itself.
    void Executed(int index, const QString& peer);

private:
    friend class UndoTriggerStore;
    friend class UndoTriggerRemove;
    friend class UndoStorePanicDmx;

    Triggers();

    enum E_MemoryCheck : int
    {
        eMemoryPresent = 0,   // the memory must exist now
        eMemoryMayComeLater   // a show being loaded: a wing may connect later
    };
    bool Check(const T_Trigger& trigger, E_MemoryCheck memoryCheck, QString* errors) const;

    // What the undo commands do to the list; each sets up or closes the
    // endpoints it touches.
    int AppendEntry(const T_Trigger& trigger, int id);
    void RemoveEntryById(int id);
    bool SwapEntry(T_Trigger& record);
    T_Trigger TakeEntry(int index);
    void InsertEntry(int index, const T_Trigger& trigger);
    void SwapPanicDmx(QByteArray& snapshot);
    int IndexOfId(int id) const;

    void Match(const QString& text, const QString& peer);
    void ReadDatagrams(class QUdpSocket* socket);
    void ReadConnection(class QTcpSocket* socket);
    void LimitConnections(class QTcpServer* server);
    // The memory an action plays or steps; null (and logged) when missing.
    class Memory* TriggerMemory(const T_Trigger& trigger) const;

    QList<T_Trigger> mTriggers;
    // Set once a UDP endpoint (the only one that sends Cue Change messages)
    // opened, until the list is cleared.
    std::atomic<bool> mUdpEndpoints{false};
    int mNextId = 0;
    // The Cue Change entries (by index) whose send error has been logged.
    QList<int> mSendErrorLogged;

    mutable QMutex mPanicMutex; // guards mPanicDmx: GUI thread writes, engine thread reads
    QByteArray mPanicDmx;
    quint64 mTcpActivity = 0;  // stamps the trigger connections' activity
};
