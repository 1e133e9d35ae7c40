#pragma once

#include "FingerRowDelegate.h"

// Paints item-view rows whose text may be wider than the row: the text is
// cut with an ellipsis in the middle, so that the start and the end of a
// long name both stay, and a mark at its end (" (custom)") is always kept
// (ElideKeepingMark). Rows are a finger high (FingerRowDelegate).
class ElidingItemDelegate : public FingerRowDelegate
{
    Q_OBJECT

public:
    explicit ElidingItemDelegate(const QString& mark, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text the row of index shows when painted in option's rectangle.
    QString ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The same for a row as its view lays it out now (view's font, the
    // row's rectangle in the view).
    QString ShownText(const QModelIndex& index) const;

private:
    QString mMark;
};
