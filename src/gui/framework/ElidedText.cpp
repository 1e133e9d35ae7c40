#include "ElidedText.h"

#include <QFontMetrics>

QString ElideKeepingMark(const QString& text, const QString& mark, const QFontMetrics& metrics, int width,
                         Qt::TextElideMode mode)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    if (!mark.isEmpty() && text.endsWith(mark) && text.size() > mark.size()) {
        const int room = width - metrics.horizontalAdvance(mark);
        const QString body = metrics.elidedText(text.left(text.size() - mark.size()), mode, room);
        // Too narrow for the mark and an ellipsis: the whole text is cut.
        if (!body.isEmpty() && room > 0)
            return body + mark;
    }
    return metrics.elidedText(text, mode, width);
}
