#pragma once

#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

// A raw serial port over the POSIX terminal interface: no line processing,
// reads that return at once with what is waiting, and writes that finish a
// frame the board takes in parts, as a serial line drains, but give up on a
// board that takes nothing for the stall bound. Not safe for concurrent use;
// its owner serialises the calls.
class SerPort
{
public:
    // A board that takes no byte of a frame for this long is stuck: a real
    // line drains a frame in well under a millisecond.
    static constexpr int cWriteStallMs = 2000;

    SerPort() = default;
    ~SerPort();
    SerPort(const SerPort&) = delete;
    SerPort& operator=(const SerPort&) = delete;

    // Opens and configures the port; true when the device file could be
    // opened (the set-up steps after that log their failures and go on).
    bool Open(const QString& path);
    // Drops DTR, discards pending data and closes; always true.
    bool Close();
    bool IsOpen() const { return mFd.load() != -1; }

    // Bytes read (at most max), 0 when nothing waits or the port is closed,
    // -1 after an error (the port is then closed).
    int Read(quint8* buffer, quint16 max);
    // Writes all length bytes, waiting for room while the board takes
    // them. Returns length; 0 when closed; -2 when the board took nothing
    // before the stall bound (or the give-up question said so); the count
    // written when it stopped taking bytes midway; -1 after an error (the
    // port is then closed). Only the error closes the port.
    int Write(const void* data, quint16 length);

    // A write waits for the board to take bytes: its buffer is full. Any
    // thread may ask (tests see a stuck board by it).
    bool IsWaitingForRoom() const { return mWaitingForRoom.load(); }

    // Tests shorten the stall bound.
    void SetWriteStallMs(int ms) { mWriteStallMs = ms; }
    // Asked while a write waits for room: true ends the wait (the owner is
    // stopping, for instance). Set before the port is used.
    void SetWriteGiveUp(std::function<bool()> giveUp) { mGiveUp = std::move(giveUp); }

    // Path of the last successful Open. Read by other devices' threads while
    // they look for a free port, hence the copy under a lock.
    QString Path() const;

    std::atomic<int> mFd{-1};

private:
    // Waits a little for fd to take bytes again; false when the port was
    // closed or the owner gave up.
    bool WaitWritable(int fd) const;

    int mWriteStallMs = cWriteStallMs;
    std::atomic<bool> mWaitingForRoom{false};
    std::function<bool()> mGiveUp;
    mutable QMutex mPathMutex;
    QString mPath;
};
