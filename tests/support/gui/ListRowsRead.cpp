/*
 * Scrolls through a list row by row, comparing the width each row shows with the width its text
 * needs, and stops at the first that falls short.
 */
#include "ListRowsRead.h"

#include <QListWidget>
#include <QStyle>

QString CutListRow(QListWidget* list)
{
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        list->scrollToItem(item);
        // Only the part inside the viewport counts.
        const QRect shown = list->visualItemRect(item).intersected(list->viewport()->rect());
        const int needed = list->fontMetrics().horizontalAdvance(item->text()) + 2 * margin;
        if (shown.width() < needed)
            return QStringLiteral("%1: %2 px for %3 px").arg(item->text()).arg(shown.width()).arg(needed);
    }
    return QString();
}
