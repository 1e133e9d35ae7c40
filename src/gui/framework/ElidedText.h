#pragma once

#include <QString>
#include <QStringList>

class QFontMetrics;

// A name of a list cut to a width so that it still reads apart from the
// other names of its list. Text that fits is returned as it is. Otherwise it
// shows the first of these readings that fits the width and that no other
// name of the list can be taken for: its start ("Rotating Gobo…"); its start
// and its end ("Rotating…1"), the end reaching back a word at a time; its
// start and a piece of its middle ("Gobo Wheel…Static…"); only then its end
// alone or a piece of its middle alone. A reading can be taken for every
// name that holds its pieces in their order and place with something where
// each ellipsis stands: a piece after an ellipsis is never the start of a
// name. A piece beside an ellipsis keeps whole words, or at least three
// letters of a word it cuts (never "LE…Speed"); a start of three letters
// may stand before a piece of the middle ("Rot…gobos…1"). A name with no
// such reading is cut at its end as plain elision (Qt::ElideRight) cuts it,
// less the one or two letters of a word the cut would leave ("Left Derby…")
// unless that made it read as another name plain elision reads apart.
// A mark at the end of the text (" (custom)", the unsaved "*") is kept whole
// as long as the width holds it and an ellipsis: a marked name shows only
// readings that keep its end (only plain elision as the last resort loses
// it).
// names may hold the text itself; an empty list cuts the name alone.
QString ElideApart(const QString& text, const QStringList& names, const QFontMetrics& metrics, int width,
                   const QString& mark = QString());

// A name shown alone, the show's file name, cut to a width: it keeps its
// start and its end (a version number, the mark) as a marked name does.
QString ElideKeepingEnd(const QString& text, const QFontMetrics& metrics, int width,
                        const QString& mark = QString());

// Every name of the list as ElideApart cuts it among the others.
QStringList ElideList(const QStringList& names, const QFontMetrics& metrics, int width,
                      const QString& mark = QString());
