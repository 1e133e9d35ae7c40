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
// once, so a board plugged in is in the table within milliseconds. Every
// cRescanMs the safety net for whatever the notification missed looks at
// the list of ttys and rescans in full when a tty came or went. Without
// inotify (or without the device folder) the thread rescans in full every
// cPollMs instead, so a plugged board is still found in time. Between
// events the thread wakes once a second and the device threads not at all
// for discovery.
class SerialPortMonitor
{
public:
    static constexpr int cRescanMs = 1000;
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
    // Safety-net interval; tests shorten it.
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
    int mRescanMs = cRescanMs;
    int mNotifyFd = -1;  // inotify on mDevDir, -1 without
    int mStopFd = -1;    // eventfd written by Stop
    std::atomic<int> mRescans{0};
    QByteArrayList mTtys;  // as the last full rescan saw them (monitor thread)
    std::thread mThread;
};
