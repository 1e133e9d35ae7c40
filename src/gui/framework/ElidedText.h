#pragma once

#include <QString>
#include <QStringList>

class QFontMetrics;

// A name of a list cut to a width so that it still reads apart from the
// other names of its list. Text that fits is returned as it is. Otherwise
// an ellipsis takes the place of what goes: the name keeps its start and its
// end (the end holds what tells the names of one make or one series apart:
// the mode, "(5ch)", or a number), each cut at a word where it can be, so
// that no word is left half (a cut "RGBW" would read as "RGB"). Where
// another name of the list starts as this one's shown start does, the end
// kept reaches back to the word where the two differ, so that two names of
// one list never read the same once cut. Where the width does not hold the
// words from that difference to the end, they show from the difference on,
// cut after a whole letter: names that differ in their first word show their
// starts ("Static Gob…", "Rotating G…").
// A mark at the end of the text (" (custom)", the unsaved "*") is kept whole
// as long as the width holds it and an ellipsis. names may hold the text
// itself; an empty list cuts the name alone.
QString ElideApart(const QString& text, const QStringList& names, const QFontMetrics& metrics, int width,
                   const QString& mark = QString());
