#pragma once

#include <QString>
#include <QStringList>

class QFontMetrics;

// A name of a list cut to a width so that it still reads apart from the
// other names of its list. Text that fits is returned as it is. Otherwise
// an ellipsis takes the place of what goes: the name keeps its start and its
// end (the end holds what tells the names of one make or one series apart:
// the mode, "(5ch)", or a number), each cut at a word where it can be, so
// that no word is left half (a cut "RGBW" would read as "RGB").
// What shows must not read as another name of the list (another name that
// starts and ends as the shown text does). Where it would, the end reaches
// back, word by word or to after a slash, towards where the names differ
// ("RGBW Dimmer (5ch)" beside "WRGB Dimmer (5ch)", "…Strobe 1" beside
// "Shutter/Strobe 2" and "Gobo Wheel 1"); then the start shows alone, as far
// as it goes ("Rotating G…" beside "Static Gobo Change"); then the start cut
// after a whole letter beside the end ("Co…Macro" beside "Color Macro
// Speed"); only then a piece of the middle between two ellipses, from the
// word where the name leaves the others ("…1 In (Co…"). Where nothing the
// row holds tells it from every other name, it shows a way that reads only
// as names that plain elision (Qt::ElideRight) cuts to the same text, else
// as plain elision cuts it: two different names of a list read the same
// only where plain elision reads them the same.
// A mark at the end of the text (" (custom)", the unsaved "*") is kept whole
// as long as the width holds it and an ellipsis (the ways that cut the end
// away are not taken; only plain elision as the last resort loses it).
// names may hold the text itself; an empty list cuts the name alone.
QString ElideApart(const QString& text, const QStringList& names, const QFontMetrics& metrics, int width,
                   const QString& mark = QString());

// Every name of the list as ElideApart cuts it among the others.
QStringList ElideList(const QStringList& names, const QFontMetrics& metrics, int width,
                      const QString& mark = QString());
