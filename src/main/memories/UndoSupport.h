#pragma once

#include "MemoryStore.h"
#include "PlaybackLink.h"
#include "Scene.h"

#include <QCoreApplication>
#include <QString>

// What the memory and cue commands share.
namespace UndoSupport
{
// Undo texts are translated in one context for all commands.
inline QString Tr(const char* text)
{
    return QCoreApplication::translate("Undo", text);
}

// Where recorded cues come from: the merger's output scene (the live scene
// stands in until the application installs the output).
inline Scene* RecordSource()
{
    Scene* output = gMemoryStore.OutputScene();
    return output ? output : GetLiveScene();
}

// A cue leaves the merger's owner stacks before anything may delete it.
inline void LeaveOwners(Scene* cue)
{
    if (PlaybackLink* merger = PlaybackLink::Installed())
        merger->RebuildOwners(cue);
}
} // namespace UndoSupport
