#pragma once

#include "DeviceMaps.h"
#include "Encrypt.h"
#include "EventWake.h"
#include "LinkProtocol.h"
#include "SerPort.h"
#include "Types.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QThread>

#include <atomic>

// Argument of OrvDevice::Reset.
enum E_ResetMode : quint32
{
    eResetRestart = 0,
    eResetBootLoader = 0xFF
};

// Number of logical LEDs (E_Leds 0..93) that HwApi hands to the devices.
const int cNumLogicalLeds = 94;

// One board (the surface or a fader wing) served by a thread of its own.
//
// While the board's port is open the loop sleeps on the port and wakes when
// the board sent bytes, when the frame source has a new frame, when the LED
// image changed or something is due: it sends the board its DMX universe
// whenever the engine tick moved, asks an unidentified board for its info
// and sends a changed LED image (both at most once per housekeeping
// interval), and reads and parses everything the board sent, handing keys,
// faders and touches straight to gHwApi. The test program's build, which
// sends DMX without ticks, turns every millisecond instead.
//
// Its searches only read the platform's table of present ports. While no
// board of its kind is listed there the thread sleeps until the table
// changes (a board plugged in or out wakes it at once), so a console without
// boards costs nothing; a listed board that cannot be opened yet is tried
// every 100 ms.
//
// Threads: the loop owns the port and the parser. The GUI thread calls
// SetBacklight, UpdateLeds, Suspend, Resume, Stop and SetWingType. A frame
// that another thread sends (the backlight, the test program's messages)
// goes to the loop's queue and leaves with the loop's next turn: no other
// thread waits on a board, which may take its time to drain a frame (up to
// the port's stall bound). Suspend and Stop leave the closing of the port
// to the loop.
class OrvDevice : public QThread
{
    Q_OBJECT

public:
    // Connection status, the argument of ConnectionStatus.
    enum E_Status : int
    {
        eStatusUnknown = 0,
        eStatusNotPresent = 1,
        eStatusPresent = 2,
        eStatusConnected = 3
    };

    // Loop timing: the test program's turn while connected (and the console's
    // while its port reports a hang-up); a connection attempt every 100 ms;
    // 3 s without a byte from the board end a connection; info request and
    // LED image at most every 41 ms.
    static constexpr int cTurnMs = 1;
    static constexpr int cConnectIntervalMs = 100;
    static constexpr qint64 cSilenceMs = 3000;
    static constexpr qint64 cHousekeepingMs = 41;
    // A wait that only a change of the port table or Wake ends.
    static constexpr qint64 cUntilWoken = -1;

    explicit OrvDevice(E_DeviceType type);
    ~OrvDevice() override;

    // For wing types 1 and 2: maps, DMX offset and name of that type; any
    // other value does nothing.
    void SetWingType(E_DeviceType type);
    E_DeviceType DeviceType() const { return mProfile.load()->type; }
    quint16 DmxOffset() const { return mProfile.load()->dmxOffset; }

    bool Connect();
    void Disconnect();
    // Keeps the device disconnected until Resume; returns once the loop has
    // let go of the port.
    void Suspend();
    void Resume();
    // Ends the thread and closes the port; returns once the loop has left.
    void Stop();
    // One connection attempt although mAutoConnect is clear.
    void RequestConnect();

    void ReportStatus(bool found);
    int Status() const { return mStatus.load(); }

    // Sending (device thread, and the GUI thread for the backlight and the
    // test program's messages, which the loop sends for it).
    void Write();
    void SendData(T_HostCommand& message, quint16 length);
    void SendLedData();
    // Messages other threads queued, waiting for the loop's next turn.
    int QueuedMessages() const;
    void SendDmx();
    void SendInfoRequest();
    void SetBacklight(BYTE level, bool on);
    void SetSniffMode(bool on);
    void Reset(E_ResetMode mode);

    // Copies the logical LED states into the board's LED image (GUI thread).
    void UpdateLeds(const bool leds[cNumLogicalLeds]);
    // Releases every held key and reports every fader at 0, whatever
    // mWingAccepted says.
    void ResetSurfaceData();

    // Receiving (device thread).
    void Read();
    // Adds got bytes, read into mRxRaw after the held ones, deciphers and
    // parses what is whole and holds back the rest.
    void TakeReceived(quint16 got);
    // Parses the first length bytes of mRxBuf; returns how many were used.
    // With moreToCome a message not yet whole ends the parse at its start
    // (it waits for the next read); without, it is dropped as too short.
    quint16 ParseRx(quint16 length, bool moreToCome);
    static bool StartsMessage(const BYTE* message);
    // Parses bytes as if one read from the port had deciphered them (tests
    // and the fuzz driver); at most a receive buffer's worth is taken.
    void ParseReceived(const QByteArray& bytes);
    quint16 ProcRxCmd(BYTE* message);
    bool ProcStatusPacket(const BYTE* message);
    bool ProcInfoPacket(const BYTE* message);
    bool ProcTouchscreenPacket(const BYTE* message);
    bool ProcSniffPacket(const BYTE* message);
    bool ProcSurfacePacket(const BYTE* message, bool force);

    // Silence before a connection is given up; the default is cSilenceMs.
    // Tests shorten it.
    void SetSilenceMs(qint64 ms) { mSilenceMs = ms; }
    // The board's LED image as last packed (tests).
    QByteArray LedImage() const;

    // Flags written by other threads and read by the loop.
    std::atomic<bool> mStop{false};
    std::atomic<bool> mSuspended{false};
    std::atomic<bool> mAutoConnect{true};
    std::atomic<bool> mConnectRequest{false};
    std::atomic<bool> mSniffMode{false};
    std::atomic<bool> mWingAccepted{false};

    // State read by other threads.
    std::atomic<bool> mConnected{false};
    std::atomic<bool> mIdentified{false};
    SerPort mPort;

    // What the board reported, as whole records: the device thread writes
    // each message's fields together, so a reader never mixes two messages.
    struct T_BoardInfo
    {
        DWORD serialNumber;
        quint16 hwRevision;
        quint32 bootVersion;
        quint32 fwVersion;
        quint16 productId;
    };
    struct T_BoardStatus
    {
        quint16 volt12;  // mV
        quint16 volt5;   // mV
        quint32 runTime; // s
    };
    T_BoardInfo BoardInfo() const;
    T_BoardStatus BoardStatus() const;

    // What the board reported (info and status messages), field by field.
    std::atomic<DWORD> mSerialNumber{LinkProtocol::cNoSerial};
    std::atomic<quint16> mHwRevision{0};
    std::atomic<quint32> mBootVersion{0};
    std::atomic<quint32> mFwVersion{0};
    std::atomic<quint16> mProductId{0};
    std::atomic<quint16> mVolt12{0};
    std::atomic<quint16> mVolt5{0};
    std::atomic<quint32> mRunTime{0};

signals:
    void ConnectionStatus(int status);
    void WingConnected(bool onOrOff, DWORD serialNumber);
    void MessageReceived();
    void SniffData(QByteArray data);

protected:
    void run() override;

private:
    // What the device type fixes; SetWingType swaps the whole record at once
    // so that the loop never sees a mix of two types.
    struct T_Profile
    {
        E_DeviceType type;
        const BYTE* buttonMap;
        const BYTE* faderMap;
        const T_LedPair* ledMap;
        quint16 dmxOffset;
        const char* name;
    };
    static const T_Profile* ProfileOf(E_DeviceType type);

    QString Name() const { return QString::fromLatin1(mProfile.load()->name); }
    bool InOwnerThread() const;
    void ClosePort();
    // Sleeps up to ms (cUntilWoken: without limit); returns early, and true,
    // when the table of present ports changes or Wake is called.
    bool IdleWait(qint64 ms);
    // Whether the table lists a port with this device's USB ids at all.
    bool BoardListed() const;
    // How long the loop may sleep between two searches without a board.
    qint64 NextSearchWait() const;
    // Ends a wait of the loop, on the port or on the table of present ports.
    void Wake();
    // Sleeps until the board sends, a wake comes, or the next thing the loop
    // has to do is due (port open).
    void PortWait();
    // The wait set of an open port, made on its first turn and closed with it.
    void OpenWaitSet();
    void CloseWaitSet();
    // Until the loop has to act without being woken, in ms (port open).
    qint64 NextPortDue() const;
    // The board said something: the silence interval starts afresh.
    void NoteHeard() { mHeardAt = mClock.elapsed(); }
    // A message of another thread for the loop to send; one that replaces
    // the same command still waiting keeps its place (the board only wants
    // the latest backlight, for instance), so the queue stays short
    // whatever a stuck board does.
    void Queue(const T_HostCommand& message, quint16 length);
    // The loop sends what others queued (loop only).
    void SendQueued();
    void DropQueued();

    std::atomic<const T_Profile*> mProfile;
    std::atomic<bool> mSuspendSeen{false};  // the loop has acted on mSuspended

    QElapsedTimer mClock;     // started at construction; the loop's time in ms
    qint64 mHeardAt = 0;      // when the board last sent a byte (loop only)
    qint64 mSilenceMs = cSilenceMs;
    qint64 mHousekeepingAt = 0;  // next info request and LED image (loop only)
    std::atomic<int> mStatus{eStatusUnknown};
    quint32 mLastTick = 0;
    // Bumped by the LED image, Wake and a close from another thread; the
    // loop waits on it beside the port.
    EventWake mPortWake;
    // While the port is open (loop only): an epoll set of the port, mPortWake
    // and the frame source's bell, and whether the bell is in it.
    int mWaitSet = -1;
    bool mListening = false;

    BYTE mKeyState[64] = {};
    QMutex mKeyMutex;  // the loop and ResetSurfaceData (GUI thread) both walk the keys

    BYTE mLedImage[512] = {};
    std::atomic<bool> mLedsDirty{true};
    mutable QMutex mLedMutex;

    // Enciphered bytes as read, starting with the mRxHeld bytes kept from
    // earlier reads (a message still arriving), and their deciphered copy.
    // One read of a whole receive buffer fits after the longest held part.
    BYTE mRxRaw[2 * LinkProtocol::cRxBufferSize] = {};
    BYTE mRxBuf[2 * LinkProtocol::cRxBufferSize] = {};
    quint16 mRxHeld = 0;
    Encrypt mEncrypt;
    BYTE mFrame[LinkProtocol::cMaxFrameSize + 1] = {};

    mutable QMutex mRecordMutex;  // the info and status fields as one record each
    QMutex mConnectMutex;
    QMutex mPortMutex;  // one frame at a time, and no close during a read or write

    // Messages of other threads; a leaf lock, never held while writing.
    struct T_Queued
    {
        T_HostCommand message;
        quint16 length;
    };
    mutable QMutex mQueueMutex;
    QList<T_Queued> mQueued;

    std::atomic<bool> mWakeRequested{false};
    quint64 mPortsSeen = 0;  // generation of the port table last waited on (loop only)
};

// "/dev/..." path of the board's port, or an empty string. A wing skips the
// port that the device in the other wing slot has open.
QString FindOrvDevice(E_DeviceType type);

extern OrvDevice gKz4;    // the surface; DMX universe 1
extern OrvDevice gWingA;  // first wing object, built as wing type 1
extern OrvDevice gWingB;  // second wing object, built as wing type 2
