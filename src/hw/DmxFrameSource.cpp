#include "DmxFrameSource.h"

#include <atomic>

namespace
{
std::atomic<DmxFrameSource*> sSource{nullptr};
}

void DmxFrameSource::Install(DmxFrameSource* source)
{
    sSource.store(source);
}

DmxFrameSource* DmxFrameSource::Installed()
{
    return sSource.load();
}
