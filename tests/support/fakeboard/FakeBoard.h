#pragma once

#include "LinkProtocol.h"
#include "Types.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <mutex>
#include <thread>

class HostPlatform;

// One message the console sent to the board.
struct T_BoardMessage
{
    char command = 0;
    quint16 lengthField = 0;  // as received, noise bits included
    QByteArray payload;
    int frameSize = -1;       // whole frame with its tail; -1 until the next frame shows where it ended
};

// A surface or wing board played from the master side of a pseudo-terminal.
//
// The console opens the slave side as the board's serial port (Plug adds it
// to the platform's table of present ports under the board's USB ids, as
// the hot-plug monitor would). Everything the
// console sends is deciphered and checked against the frame layout (block
// rounding, tail offset, marker); everything the board sends is built with
// the same layout and cipher. The board answers info requests with its
// identity unless told not to, and keeps the state of its keys and faders,
// sending the whole state with every change as a real board does.
//
// Reading (and the board's heartbeat) is driven by timers in the owning
// thread, so tests wait for results with QTRY_* (which runs the event loop).
class FakeBoard : public QObject
{
    Q_OBJECT

public:
    explicit FakeBoard(quint16 productId = LinkProtocol::cProductSurface, QObject* parent = nullptr);
    ~FakeBoard() override;

    bool IsValid() const { return mMaster != -1; }
    QString PortPath() const { return mSlavePath; }

    // Adds the port to the table of present ports, or removes it and hangs
    // up (the pty cannot come back; plug a new board to reconnect).
    void Plug();
    void Unplug();
    // Lists the port under another path (a symbolic link, for instance).
    void PlugAs(const QString& path);
    // Takes the port out of the table without hanging up; Plug lists it
    // again (the port table changes, as when a cable is pulled and put
    // back before the console wrote).
    void Unlist();

    // Identity given in answer to the console's info request.
    void SetIdentity(DWORD serial, WORD hwRevision = 3, DWORD bootVersion = 0x0102, DWORD fwVersion = 0x0304);
    void SetAnswerInfo(bool answer) { mAnswerInfo = answer; }
    // A status message every ms milliseconds once the console has spoken,
    // as a live board keeps talking; 0 keeps the board silent. Default 500.
    void SetHeartbeat(int ms);
    // What the heartbeat's status messages report (default 12000 mV,
    // 5000 mV, 1 s).
    void SetStatusReport(WORD volt12, WORD volt5, DWORD runTime);
    // Reads the port in a thread of its own from now on, so that a console
    // that writes every millisecond never finds the port full while the
    // test's thread is busy. Decoding still happens in Pump. With
    // bytesPerMs above 0 the board reads only that many bytes a millisecond,
    // as a slow board does: the console's frames then meet a full port.
    void DrainInBackground(int bytesPerMs = 0);
    // A stuck board: it reads nothing until told to go on (not with the
    // background drain), so the console's frames fill the port.
    void StopReading() { mPumpTimer.stop(); }
    void ResumeReading() { mPumpTimer.start(cPumpMs); }

    // Board to console.
    void PressKey(int keyIndex);
    void ReleaseKey(int keyIndex);
    void MoveFader(int faderIndex, int raw12);
    // Sends the current key and fader state (16-bit layout, all key bytes).
    void SendSurface();
    void SendTouch(BYTE type, BYTE second, WORD rawX, WORD rawY);
    void SendInfo();
    void SendStatus(WORD volt12, WORD volt5, DWORD runTime);
    void SendSniff(BYTE first, BYTE second);
    // Plain messages (whole blocks), enciphered here and written at once.
    void SendPlain(const QByteArray& plain);
    // Raw bytes, as they stand. A port the console has not read empty yet
    // takes them as it reads, as a serial line would.
    void SendRaw(const QByteArray& bytes);

    // One plain message: header, payload and padding to its rounded size.
    // lengthField -1 puts the payload's length there.
    static QByteArray Message(char command, const QByteArray& payload, int lengthField = -1);
    static QByteArray Encipher(const QByteArray& plain);
    static QByteArray Surface16(const QByteArray& keyBytes, const QVector<quint16>& faders, int keyCount = 6);
    static QByteArray Surface8(const QByteArray& keyBytes, const QVector<quint8>& faders, int keyCount = 6);

    // Console to board.
    void Pump();
    QList<T_BoardMessage> Received() const { return mReceived; }
    void ClearReceived() { mReceived.clear(); }
    int Count(char command) const;
    T_BoardMessage Last(char command) const;
    // Frames that broke the layout (bad marker, tail offset or start).
    int BadFrames() const { return mBadFrames; }
    // Bytes that arrived from the console in all.
    qint64 BytesReceived() const { return mBytesReceived; }

private:
    // Takes what the console sent so far into mBuffer (not while the drain
    // thread reads).
    void ReadWaiting();
    void Decode();
    // Decodes the frame at offset at of mBuffer, or steps over one byte
    // that starts none; false when the frame is not all there yet.
    bool DecodeFrame(int& at);
    static bool LooksLikeStart(const char* block);
    static HostPlatform* Host();
    void StopDrain();

    int mMaster = -1;
    QString mSlavePath;
    QString mListedPath;
    quint16 mProductId;
    bool mPlugged = false;

    DWORD mSerial = 0x12345678;
    WORD mHwRevision = 3;
    DWORD mBootVersion = 0x0102;
    DWORD mFwVersion = 0x0304;
    bool mAnswerInfo = true;

    BYTE mKeys[LinkProtocol::cNumKeyBytes] = {};
    quint16 mFaders[LinkProtocol::cNumFaders] = {};

    QByteArray mBuffer;
    int mSkipFrom = -1;  // the previous frame's tail: its end lies in [mSkipFrom, mSkipTo] from its start
    int mSkipTo = -1;
    bool mInBadRun = false;
    int mBadFrames = 0;
    qint64 mBytesReceived = 0;
    QList<T_BoardMessage> mReceived;
    static constexpr int cPumpMs = 2;
    QTimer mPumpTimer;
    QTimer mHeartbeat;
    WORD mVolt12 = 12000;
    WORD mVolt5 = 5000;
    DWORD mRunTime = 1;

    // Background reading: the thread appends to mDrained, Pump takes it.
    std::thread mDrain;
    std::atomic<bool> mDrainStop{false};
    std::mutex mDrainMutex;
    QByteArray mDrained;
};
