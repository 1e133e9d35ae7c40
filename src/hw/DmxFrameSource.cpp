#include "DmxFrameSource.h"

#include "EventWake.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace
{
std::atomic<DmxFrameSource*> sSource{nullptr};

// Held while a wake is bumped, so that a listener taken off the list is
// never bumped after RemoveListener has returned. Both need no destructor:
// the global devices take their wakes off while the process ends.
QBasicMutex sListenerMutex;
constexpr int cMaxListeners = 8;
EventWake* sListeners[cMaxListeners] = {};
}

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
    QMutexLocker lock(&sListenerMutex);
    for (EventWake* wake : sListeners) {
        if (wake != nullptr)
            wake->Wake();
    }
}

bool DmxFrameSource::AddListener(EventWake* wake)
{
    QMutexLocker lock(&sListenerMutex);
    EventWake** free = nullptr;
    for (EventWake*& listed : sListeners) {
        if (listed == wake)
            return true;
        if (listed == nullptr && free == nullptr)
            free = &listed;
    }
    if (free == nullptr)
        return false;
    *free = wake;
    return true;
}

void DmxFrameSource::RemoveListener(EventWake* wake)
{
    QMutexLocker lock(&sListenerMutex);
    for (EventWake*& listed : sListeners) {
        if (listed == wake)
            listed = nullptr;
    }
}
