#include "DmxFrameSource.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace
{
std::atomic<DmxFrameSource*> sSource{nullptr};
std::atomic<int> sListeners{0};

// Made once and never closed: a loop may still wait on it while the process
// ends. Never drained either: each listener watches it edge-triggered, so
// every write is one wake-up for each of them, however many there are.
int Bell()
{
    static const int sFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return sFd;
}
}  // namespace

void DmxFrameSource::Install(DmxFrameSource* source)
{
    sSource.store(source);
}

DmxFrameSource* DmxFrameSource::Installed()
{
    return sSource.load();
}

void DmxFrameSource::FrameReady()
{
    if (sListeners.load(std::memory_order_relaxed) == 0)
        return;
    const int fd = Bell();
    if (fd == -1)
        return;
    const std::uint64_t one = 1;
    // The counter would refuse only after 2^64 - 2 frames.
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

int DmxFrameSource::Listen()
{
    const int fd = Bell();
    if (fd != -1)
        sListeners.fetch_add(1);
    return fd;
}

void DmxFrameSource::Unlisten()
{
    sListeners.fetch_sub(1);
}

bool DmxFrameSource::HasListeners()
{
    return sListeners.load() > 0;
}
