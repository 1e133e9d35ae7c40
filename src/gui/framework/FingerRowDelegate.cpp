/*
 * Raises the standard row height to the least height its view allows and leaves the width alone.
 */
#include "FingerRowDelegate.h"

#include "TouchRows.h"

#include <QAbstractItemView>

QSize FingerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int least = TouchRows::LeastHeight(qobject_cast<const QAbstractItemView*>(option.widget));
    return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, least));
}
