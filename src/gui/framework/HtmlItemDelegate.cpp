/*
 * Draws an HTML row in two layers: the style paints the item without its text, then a
 * QTextDocument paints the markup over it. sizeHint measures the same markup for the width.
 */
#include "HtmlItemDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextDocument>

void HtmlItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    QTextDocument document;
    document.setHtml(text);
    // Bold tags around Red parse to plain Red, which differs from the source, so that row takes
    // the HTML path below.
    if (document.toPlainText() == text) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    painter->save();
    // A default style sheet affects only HTML set after it, so the text is parsed again.
    document.setDefaultStyleSheet(QStringLiteral("body {color:white}"));
    document.setHtml(QStringLiteral("<body>") + text + QStringLiteral("</body>"));

    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Without this the style would draw the raw tags under the rendered text.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    painter->translate(option.rect.left(), option.rect.top() + cTextTop);
    document.drawContents(painter, QRectF(0, 0, option.rect.width(), option.rect.height() - cTextTop));
    painter->restore();
}

QSize HtmlItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QTextDocument document;
    document.setHtml(item.text);
    document.setTextWidth(item.rect.width());
    return QSize(int(document.idealWidth()), cRowHeight);
}
