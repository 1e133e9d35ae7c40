#pragma once

#include <QStyledItemDelegate>

// Rows a finger can pick: the standard delegate's rows, never lower than
// their view allows (TouchRows::LeastHeight: a finger's height, or a dense
// list's), whatever height the page gives its items. The touch list's rows
// and the delegates that paint them build on it.
class FingerRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
