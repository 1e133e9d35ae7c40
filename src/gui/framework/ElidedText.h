#pragma once

#include <QString>

class QFontMetrics;

// A name cut to a width so that what tells it from its neighbours stays:
// text that fits is returned as it is; otherwise an ellipsis takes the place
// of what goes (in the middle by default, where names of one make or one
// series are alike), and a mark at the end of the text (" (custom)", the
// unsaved "*") is kept whole as long as the width holds it and an ellipsis.
QString ElideKeepingMark(const QString& text, const QString& mark, const QFontMetrics& metrics, int width,
                         Qt::TextElideMode mode = Qt::ElideMiddle);
