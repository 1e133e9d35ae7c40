#pragma once

#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <atomic>

// A raw serial port over the POSIX terminal interface: no line processing,
// reads that return at once with what is waiting, and writes that never
// block (a full output buffer is reported instead). Not safe for concurrent
// use; its owner serialises the calls.
class SerPort
{
public:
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
    // Bytes written; 0 when closed, -2 when the device would block, -1 after
    // an error (the port is then closed).
    int Write(const void* data, quint16 length);

    // Path of the last successful Open. Read by other devices' threads while
    // they look for a free port, hence the copy under a lock.
    QString Path() const;

    std::atomic<int> mFd{-1};

private:
    mutable QMutex mPathMutex;
    QString mPath;
};
