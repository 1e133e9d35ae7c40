#include "FingerRowDelegate.h"

#include "VexaDlgBase.h"

QSize FingerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, VexaDlgBase::cFingerSize));
}
