#include "PlaybackLink.h"

#include <atomic>

namespace
{
// Set once at start-up in the GUI thread, read by both threads.
std::atomic<PlaybackLink*> sMerger{nullptr};
} // namespace

void PlaybackLink::Install(PlaybackLink* merger)
{
    sMerger = merger;
}

PlaybackLink* PlaybackLink::Installed()
{
    return sMerger;
}
