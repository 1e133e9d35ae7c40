#pragma once

#include <QString>
#include <QStringList>

// Show-file text for the memory tests: memories written as the show file
// holds them, so that every test also goes through the loader.
namespace MemoryTestShows
{
// One cue of a memory: the group "Memory<n>-Cue<i>" with its times and one
// level key per listed channel (channel numbers 1-based as in the file).
inline QString CueGroup(int memory, int cue, int fadeIn, int fadeOut, const QList<QPair<int, int>>& levels,
                   int linkTime = 0)
{
    QString text = QStringLiteral("[Memory%1-Cue%2]\nName=\nFadeIn=%3\nFadeOut=%4\nLinkTime=%5\n")
                       .arg(memory)
                       .arg(cue)
                       .arg(fadeIn)
                       .arg(fadeOut)
                       .arg(linkTime);
    for (const auto& level : levels)
        text += QStringLiteral("Channel%1_Level=%2\n").arg(level.first).arg(level.second);
    return text;
}

// The group "Memory<n>" itself.
inline QString MemoryGroup(int memory, int numScenes, bool chase = false, int bpm = 60, int xfade = 100,
                      int direction = 0)
{
    return QStringLiteral("[Memory%1]\nName=\nIsChase=%2\nChaseBpm=%3\nXfade=%4\nDirection=%5\nNumScenes=%6\n")
        .arg(memory)
        .arg(chase ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(bpm)
        .arg(xfade)
        .arg(direction)
        .arg(numScenes);
}
} // namespace MemoryTestShows
