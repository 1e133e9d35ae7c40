#pragma once

#include <QByteArrayList>
#include <QString>

#include <atomic>
#include <thread>

class SerialPortTable;

// Keeps a SerialPortTable up to date with the USB serial ports present.
//
// A thread of its own sleeps on inotify events of the device folder: a tty
// node created, removed or renamed there starts a full rescan of sysfs at
// once, so a board plugged in is in the table within milliseconds; the
// kernel lists a tty in sysfs before its node appears, so the scan that the
// node's event starts finds it. Between events neither this thread nor the
// device threads wake for discovery. Without inotify (or without the device
// folder) the thread rescans in full every cPollMs instead, so a plugged
// board is still found in time. A safety net that looks at the list of ttys
// at an interval (rescanning in full when a tty came or went) can be set;
// it is off by default.
class SerialPortMonitor
{
public:
    static constexpr int cNoRescan = -1;
    static constexpr int cPollMs = 100;

    explicit SerialPortMonitor(SerialPortTable& table, QString sysRoot = QStringLiteral("/sys"),
                               QString devDir = QStringLiteral("/dev"));
    ~SerialPortMonitor();
    SerialPortMonitor(const SerialPortMonitor&) = delete;
    SerialPortMonitor& operator=(const SerialPortMonitor&) = delete;

    // Fills the table with a first scan before returning, then watches in
    // the background. True when hot-plug notification works.
    bool Start();
    void Stop();
    bool IsRunning() const { return mThread.joinable(); }
    // Safety-net interval in ms while notification works (cNoRescan: none).
    void SetRescanInterval(int ms) { mRescanMs = ms; }
    // Full rescans so far (the first one included).
    int Rescans() const { return mRescans.load(); }

private:
    void Run();
    void Rescan();
    // The safety net: a full rescan only when the list of ttys changed.
    void RescanIfTtysChanged();
    // Drains the pending inotify events; true when one of them concerns a
    // tty node (or events were lost).
    bool TtyEventsPending();

    SerialPortTable& mTable;
    const QString mSysRoot;
    const QString mDevDir;
    int mRescanMs = cNoRescan;
    int mNotifyFd = -1;  // inotify on mDevDir, -1 without
    int mStopFd = -1;    // eventfd written by Stop
    std::atomic<int> mRescans{0};
    QByteArrayList mTtys;  // as the last full rescan saw them (monitor thread)
    std::thread mThread;
};
