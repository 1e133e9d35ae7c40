#include "ElidingItemDelegate.h"

#include "ElidedText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace
{
QStyle* StyleOf(const QWidget* widget)
{
    return widget ? widget->style() : QApplication::style();
}

// The texts of the rows of index's column: the names its own must read
// apart from.
QStringList ColumnTexts(const QModelIndex& index)
{
    QStringList texts;
    const QAbstractItemModel* model = index.model();
    if (!model)
        return texts;
    const int rows = model->rowCount(index.parent());
    texts.reserve(rows);
    for (int row = 0; row < rows; ++row)
        texts << model->index(row, index.column(), index.parent()).data(Qt::DisplayRole).toString();
    return texts;
}
} // namespace

ElidingItemDelegate::ElidingItemDelegate(QObject* parent)
    : ElidingItemDelegate(QString(), parent)
{
}

ElidingItemDelegate::ElidingItemDelegate(const QString& mark, QObject* parent)
    : FingerRowDelegate(parent)
    , mMark(mark)
{
}

QRect ElidingItemDelegate::TextRoom(const QStyleOptionViewItem& opt) const
{
    QStyle* style = StyleOf(opt.widget);
    // The style's text rectangle less its margin each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    return style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(margin, 0, -margin, 0);
}

QString ElidingItemDelegate::ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int width = TextRoom(opt).width();
    // Most names fit: the other rows are read only for one that does not.
    if (opt.fontMetrics.horizontalAdvance(opt.text) <= width)
        return opt.text;
    return ElideApart(opt.text, ColumnTexts(index), opt.fontMetrics, width, mMark);
}

QStyleOptionViewItem ElidingItemDelegate::ViewOption(const QModelIndex& index) const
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
    return option;
}

QString ElidingItemDelegate::ShownText(const QModelIndex& index) const
{
    return ShownText(ViewOption(index), index);
}

int ElidingItemDelegate::TextWidth(const QModelIndex& index) const
{
    QStyleOptionViewItem opt = ViewOption(index);
    initStyleOption(&opt, index);
    return TextRoom(opt).width();
}

void ElidingItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString shown = ShownText(option, index);
    QStyle* style = StyleOf(opt.widget);
    // The name is drawn into the very room it was measured for: the style,
    // drawing through the style sheet's base style, finds a room a few
    // pixels narrower and would cut it (again) there.
    const QRect room = TextRoom(opt);
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    const QPalette::ColorRole role = (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, role));
    painter->drawText(room, int(opt.displayAlignment), shown);
    painter->restore();
}
