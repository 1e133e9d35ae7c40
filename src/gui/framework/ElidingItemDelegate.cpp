#include "ElidingItemDelegate.h"

#include "ElidedText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QStyle>

namespace
{
QStyle* StyleOf(const QWidget* widget)
{
    return widget ? widget->style() : QApplication::style();
}
} // namespace

ElidingItemDelegate::ElidingItemDelegate(const QString& mark, QObject* parent)
    : FingerRowDelegate(parent)
    , mMark(mark)
{
}

QString ElidingItemDelegate::ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = StyleOf(opt.widget);
    // The style draws the text inside this rectangle less a margin each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    return ElideKeepingMark(opt.text, mMark, opt.fontMetrics, textRect.width() - 2 * margin);
}

QString ElidingItemDelegate::ShownText(const QModelIndex& index) const
{
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    QStyleOptionViewItem option;
    if (view) {
        option.initFrom(view->viewport());
        option.widget = view;
        option.font = view->font();
        option.fontMetrics = QFontMetrics(view->font());
        option.rect = view->visualRect(index);
    }
    return ShownText(option, index);
}

void ElidingItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text = ShownText(option, index);
    StyleOf(opt.widget)->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}
