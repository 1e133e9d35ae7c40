/*
 * Runs a thread that rescans sysfs and replaces the table's contents when the device folder
 * reports a tty event, or at an interval. Start sets up the descriptors, makes the first scan on
 * the caller's thread and then starts the loop in Run. Stop wakes that loop through an eventfd,
 * joins the thread and closes the descriptors, after which Start can be called again.
 */
#include "SerialPortMonitor.h"

#include "LogMsg.h"
#include "SerialPortFinder.h"
#include "SerialPortTable.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

SerialPortMonitor::SerialPortMonitor(SerialPortTable& table, QString sysRoot, QString devDir)
    : mTable(table), mSysRoot(std::move(sysRoot)), mDevDir(std::move(devDir))
{
}

SerialPortMonitor::~SerialPortMonitor()
{
    Stop();
}

bool SerialPortMonitor::Start()
{
    if (IsRunning())
        return mNotifyFd != -1;
    mStopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    mNotifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (mNotifyFd != -1 &&
        ::inotify_add_watch(mNotifyFd, QFile::encodeName(mDevDir).constData(),
                            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) == -1) {
        ::close(mNotifyFd);
        mNotifyFd = -1;
    }
    if (mNotifyFd == -1)
        LogMsg(QStringLiteral("[Ports] No hot-plug notification on %1; looking for boards every %2 ms.")
                   .arg(mDevDir, QString::number(cPollMs)));
    // Watching before the first scan: a port plugged in meanwhile is either
    // in the scan or in the events.
    Rescan();
    mThread = std::thread([this] { Run(); });
    ::pthread_setname_np(mThread.native_handle(), "PortMonitor");
    return mNotifyFd != -1;
}

void SerialPortMonitor::Stop()
{
    if (mThread.joinable()) {
        const quint64 one = 1;
        // Nothing reads the eventfd, so once written it stays readable: a stop signalled while the
        // thread is scanning is seen at its next poll.
        if (::write(mStopFd, &one, sizeof one) != ssize_t(sizeof one))
            LogMsg(QStringLiteral("[Ports] Cannot signal the port monitor to stop: %1").arg(std::strerror(errno)));
        mThread.join();
    }
    // Closed only after the join, as the thread polls both descriptors until it ends. Resetting
    // them to -1 makes a second Stop harmless.
    for (int* fd : {&mNotifyFd, &mStopFd}) {
        if (*fd != -1)
            ::close(*fd);
        *fd = -1;
    }
}

void SerialPortMonitor::Rescan()
{
    ++mRescans;
    mTtys = ListTtys(mSysRoot);
    mTable.Replace(ScanUsbSerialPorts(mSysRoot, mDevDir));
}

void SerialPortMonitor::RescanIfTtysChanged()
{
    if (ListTtys(mSysRoot) != mTtys)
        Rescan();
}

// Reads until the non-blocking descriptor is empty, so a burst of events leads to one rescan and
// poll does not report the same events again.
bool SerialPortMonitor::TtyEventsPending()
{
    bool tty = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(mNotifyFd, buffer, sizeof buffer);
        if (got <= 0)
            return tty;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_Q_OVERFLOW) || (event->len > 0 && std::strncmp(event->name, "tty", 3) == 0))
                tty = true;
            // Records vary in length: the fixed header is followed by len bytes of padded name.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

void SerialPortMonitor::Run()
{
    // Without notification the interval is at most cPollMs: a mRescanMs of 250 gives 100, one of
    // 40 gives 40. It is worked out once, so a later SetRescanInterval does not alter a running
    // loop.
    int interval = cPollMs;
    if (mNotifyFd != -1)
        interval = mRescanMs;
    else if (mRescanMs > 0)
        interval = std::min(mRescanMs, int(cPollMs));
    QElapsedTimer sinceScan;
    sinceScan.start();
    for (;;) {
        // Built anew each turn with revents at 0, so after an interrupted poll, or when mNotifyFd
        // is not polled, the tests below see no event.
        pollfd fds[2] = {{mStopFd, POLLIN, 0}, {mNotifyFd, POLLIN, 0}};
        // Without a safety net the thread sleeps until an event or Stop.
        const int timeout = interval < 0 ? -1 : int(std::max<qint64>(interval - sinceScan.elapsed(), 0));
        const int ready = ::poll(fds, mNotifyFd != -1 ? 2 : 1, timeout);
        if (ready < 0 && errno != EINTR) {
            LogMsg(QStringLiteral("[Ports] Port monitor stopped: %1").arg(std::strerror(errno)));
            return;
        }
        if (fds[0].revents & POLLIN)
            return;
        const bool changed = (fds[1].revents & POLLIN) && TtyEventsPending();
        if (changed || (mNotifyFd == -1 && sinceScan.elapsed() >= interval)) {
            Rescan();
            sinceScan.restart();
        } else if (interval >= 0 && sinceScan.elapsed() >= interval) {
            RescanIfTtysChanged();
            sinceScan.restart();
        }
    }
}
