#pragma once

#include <QString>

// The HTML texts both streaming plugins describe themselves with.
namespace PluginInfo
{
QString Page(const QString& name, const QString& sentence);
QString Heading(const QString& direction, const QString& line);
QString Coloured(const QString& text, bool good);
}  // namespace PluginInfo
