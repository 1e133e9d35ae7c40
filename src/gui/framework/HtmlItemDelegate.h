#pragma once

#include <QStyledItemDelegate>

// Paints list rows whose text is HTML: the markup's body in white unless it
// sets a colour of its own; a row without markup is painted as the standard
// delegate paints it. Every row is 32 pixels high. Only for lists whose rows
// the program writes itself: a name from a show file or another console is
// never rendered through it.
class HtmlItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A finger's height; the text sits in its middle.
    static constexpr int cRowHeight = 40;
    static constexpr int cTextTop = 9;
};
