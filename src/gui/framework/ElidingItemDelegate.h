#pragma once

#include "FingerRowDelegate.h"

// Paints item-view rows whose text may be wider than the row: the text keeps
// its start and its end with an ellipsis between them, reads apart from the
// other rows of its column, and keeps a mark at its end (" (custom)") whole
// (ElideApart). Rows are as high as their view allows a finger
// (FingerRowDelegate). Every list and table of names uses it: the touch
// list by itself, tables by their page. It draws the text itself, in the
// room it measured; the style draws the rest of the row.
class ElidingItemDelegate : public FingerRowDelegate
{
    Q_OBJECT

public:
    explicit ElidingItemDelegate(QObject* parent = nullptr);
    explicit ElidingItemDelegate(const QString& mark, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text the row of index shows when painted in option's rectangle.
    QString ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The same for a row as its view lays it out now (view's font, the
    // row's rectangle in the view).
    QString ShownText(const QModelIndex& index) const;
    // The width the row of index has for its text as its view lays it out
    // now.
    int TextWidth(const QModelIndex& index) const;

private:
    // Where the row's text goes.
    QRect TextRoom(const QStyleOptionViewItem& opt) const;
    // The option the view would paint the row of index with.
    QStyleOptionViewItem ViewOption(const QModelIndex& index) const;

    QString mMark;
};
