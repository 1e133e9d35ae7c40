#include "TickTimer.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

namespace
{
constexpr qint64 cNsPerSecond = 1000000000;
constexpr qint64 cNsPerMs = 1000000;
}  // namespace

TickTimer::TickTimer(int periodMs, QObject* parent)
    : QObject(parent)
    , mSchedule(qint64(periodMs) * cNsPerMs)
{
}

TickTimer::~TickTimer()
{
    Stop();
}

qint64 TickTimer::NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * cNsPerSecond + now.tv_nsec;
}

bool TickTimer::Start()
{
    Stop();
    mFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (mFd < 0)
        return false;
    mNotifier = new QSocketNotifier(mFd, QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &TickTimer::OnWake);
    mSchedule.Start(NowNs());
    Arm();
    return true;
}

void TickTimer::Stop()
{
    delete mNotifier;
    mNotifier = nullptr;
    if (mFd >= 0)
        close(mFd);
    mFd = -1;
}

void TickTimer::Arm()
{
    // Armed once, at the first deadline, with the period as its interval:
    // the kernel keeps the same grid as the schedule (start + n * period on
    // the same clock) without a system call per tick to re-arm it.
    itimerspec at{};
    at.it_value.tv_sec = time_t(mSchedule.Deadline() / cNsPerSecond);
    at.it_value.tv_nsec = long(mSchedule.Deadline() % cNsPerSecond);
    at.it_interval.tv_sec = time_t(mSchedule.Period() / cNsPerSecond);
    at.it_interval.tv_nsec = long(mSchedule.Period() % cNsPerSecond);
    timerfd_settime(mFd, TFD_TIMER_ABSTIME, &at, nullptr);
}

void TickTimer::OnWake()
{
    // Clears the descriptor's readable state; the schedule, not the
    // kernel's count of expirations, says whether a tick is due.
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t got = read(mFd, &expirations, sizeof expirations);
    const bool due = mSchedule.Due(NowNs());
    if (due)
        emit Due();
}
