/*
 * Puts names and texts into small pieces of HTML, as they come and without escaping, so callers
 * may pass markup.
 */
#include "PluginInfo.h"

namespace PluginInfo
{
QString Page(const QString& name, const QString& sentence)
{
    // The name fills both title and heading.
    return QStringLiteral("<HTML><HEAD><TITLE>%1</TITLE></HEAD><BODY><P><H3>%1</H3>%2</P>").arg(name, sentence);
}

QString Heading(const QString& direction, const QString& line)
{
    return QStringLiteral("<H3>%1 %2</H3>").arg(direction, line);
}

QString Coloured(const QString& text, bool good)
{
    return QStringLiteral("<FONT COLOR=\"%1\">%2</FONT>").arg(good ? QStringLiteral("green") : QStringLiteral("red"), text);
}
}  // namespace PluginInfo
