#pragma once

#include <QSettings>
#include <QString>

// Whether settings hold anything under group, looked up by the group's own
// keys: listing every group of a show file makes a string of each of its
// keys, megabytes for a large show, at the moment a load holds the most.
inline bool HasSettingsGroup(QSettings& settings, const QString& group)
{
    settings.beginGroup(group);
    const bool found = !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
    settings.endGroup();
    return found;
}
