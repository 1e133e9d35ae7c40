#include "EventWake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

EventWake::EventWake()
    : mFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

EventWake::~EventWake()
{
    if (mFd != -1)
        ::close(mFd);
}

void EventWake::Wake()
{
    if (mFd == -1)
        return;
    const std::uint64_t one = 1;
    // Only a counter at its limit refuses, and that is readable already.
    [[maybe_unused]] const ssize_t written = ::write(mFd, &one, sizeof one);
}

void EventWake::Drain()
{
    if (mFd == -1)
        return;
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(mFd, &count, sizeof count);
}
