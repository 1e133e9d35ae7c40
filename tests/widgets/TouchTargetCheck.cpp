/*
 * Measures the visible widgets of a page and returns readable lines about those hard to use with a
 * finger: targets too small, lists that show too few rows, content that no drag scrolls, fields
 * without the on-screen keyboard, and disabled icons that look too much like enabled ones. The
 * size check sorts each widget by its Qt class and passes it to a helper for that kind, while the
 * other checks make their own pass over the page. Nothing is changed and no state is kept. Since
 * hidden widgets are skipped, a page must be on screen, and each of its tabs in front, to be
 * checked.
 */
#include "TouchTargetCheck.h"

#include "FlickCharm.h"
#include "SliderHandle.h"
#include "TouchRows.h"
#include "VexaDlgBase.h"
#include "VirtKbdField.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTableView>

#include <algorithm>

namespace
{
// Both the limit and the neutral answer: SmallestRow returns it when there is nothing to tap.
constexpr int cFinger = VexaDlgBase::cFingerSize;

// The nearest name up from the widget, so that an unnamed part (a tab bar,
// a spin box's field) is told by its owner's.
QString NameOf(const QWidget* widget)
{
    // Names starting with "qt_" are those Qt gives its own inner parts, so they are passed over
    // too. A tab bar inside a widget named "tabs" is told as "tabs/QTabBar"; with no name all the
    // way up, the class name alone is left.
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (!at->objectName().isEmpty() && !at->objectName().startsWith(QLatin1String("qt_")))
            return at == widget
                       ? at->objectName()
                       : at->objectName() + QLatin1Char('/') + QLatin1String(widget->metaObject()->className());
    }
    return QLatin1String(widget->metaObject()->className());
}

// The keys of narrow are the names a page exempts; the texts they map to are not read here. A key
// may be a reported name such as "tabs/QTabBar", or the name of a container, which then exempts
// everything inside it. The walk stops below the page, so the page's own name does not exempt all
// its contents.
bool IsNamedByPage(const QWidget* widget, const QWidget* page, const QMap<QString, QString>& narrow)
{
    // An unnamed part by its owner's name and its kind, as reported.
    if (narrow.contains(NameOf(widget)))
        return true;
    for (const QWidget* at = widget; at && at != page; at = at->parentWidget()) {
        if (!at->objectName().isEmpty() && narrow.contains(at->objectName()))
            return true;
    }
    return false;
}

QString SizeText(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// A widget the user can enter a value in. Read-only line edits and spin boxes do not count, while
// a combo box counts even when its text cannot be edited.
bool IsField(const QWidget* widget)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        // A spin box's or combo box's own field is measured as its owner.
        const QWidget* owner = widget->parentWidget();
        return !edit->isReadOnly() && !qobject_cast<const QAbstractSpinBox*>(owner) &&
               !qobject_cast<const QComboBox*>(owner);
    }
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    return qobject_cast<const QComboBox*>(widget) != nullptr;
}

// The smallest shorter side of the rows (or, where a tap picks a cell, the
// cells) that a tap can pick; cFinger when there is none.
int SmallestRow(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    if (!model || view->selectionMode() == QAbstractItemView::NoSelection)
        return cFinger;
    auto* table = qobject_cast<const QTableView*>(view);
    auto* list = qobject_cast<const QListView*>(view);
    // When a tap picks the whole row, a table's column widths do not matter: a row 50 px high with
    // a column 30 px wide measures 50, but 30 when cells are picked.
    const bool pickRows = view->selectionBehavior() == QAbstractItemView::SelectRows;
    // Starting at the limit caps the result, so larger rows are not told apart.
    int smallest = cFinger;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        if ((table && table->isRowHidden(row)) || (list && list->isRowHidden(row)))
            continue;
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            if (table && table->isColumnHidden(column))
                continue;
            const QModelIndex index = model->index(row, column, view->rootIndex());
            const Qt::ItemFlags flags = model->flags(index);
            // Moving on to the next column, not the next row, lets a row whose first cell cannot
            // be picked still be measured by a later one.
            if (!(flags & Qt::ItemIsEnabled) || !(flags & Qt::ItemIsSelectable))
                continue;
            int side = 0;
            if (table)
                side = pickRows ? table->rowHeight(row) : std::min(table->rowHeight(row), table->columnWidth(column));
            else {
                const QSize size = view->visualRect(index).size();
                side = std::min(size.width(), size.height());
            }
            smallest = std::min(smallest, side);
            if (pickRows || !table)
                break; // one cell measures the row
        }
    }
    return smallest;
}

// The height of the view's rows as it lays them out (its first row's), 0
// for a view without rows.
int RowHeight(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    if (!model || model->rowCount(view->rootIndex()) == 0)
        return 0;
    if (auto* table = qobject_cast<const QTableView*>(view))
        return table->rowHeight(0);
    // The first row stands for all of them, so the callers' row counts are exact only where rows
    // are equally high.
    return view->visualRect(model->index(0, 0, view->rootIndex())).height();
}

// A header a tap on which does something (sorts, for instance): its visible
// sections, each as large as a finger.
void HeaderFaults(const QHeaderView* header, QStringList* faults)
{
    // A header that ignores taps is no target, whatever its size.
    if (!header->sectionsClickable() || header->count() == 0)
        return;
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        // A section knows only its length along the header; the other side is the header's own. A
        // column 100 px wide under a header 30 px high measures 100x30.
        const int along = header->sectionSize(logical);
        const QSize size =
            header->orientation() == Qt::Horizontal ? QSize(along, header->height()) : QSize(header->width(), along);
        if (std::min(size.width(), size.height()) < cFinger) {
            const QString title = header->model()->headerData(logical, header->orientation()).toString();
            *faults << NameOf(header) + QStringLiteral(" section \"%1\" ").arg(title) + SizeText(size);
        }
    }
}

// A slider a finger moves: the strip that takes the touch, and the handle
// the finger sees, at least a finger across the groove.
void SliderFaults(const QSlider* slider, QStringList* faults)
{
    // Only the side across the groove is judged, since the finger travels along it: a horizontal
    // slider of 300x40 is measured by its 40.
    const bool horizontal = slider->orientation() == Qt::Horizontal;
    const QSize size = slider->size();
    if ((horizontal ? size.height() : size.width()) < cFinger)
        *faults << NameOf(slider) + QStringLiteral(" slider ") + SizeText(size);
    const QRect handle = SliderHandle(slider);
    // An encoder strip draws no handle: the whole strip turns.
    if (handle.isEmpty())
        return;
    if ((horizontal ? handle.height() : handle.width()) < cFinger)
        *faults << NameOf(slider) + QStringLiteral(" handle ") + SizeText(handle.size());
}

// A scroll area's bar has a range above 0 only when the content is larger than the viewport.
bool HasContentOutOfSight(const QAbstractScrollArea* area)
{
    return area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0;
}

// Perceived brightness from 0 for black to 255 for white, as the weights add up to 1. Alpha is
// ignored here and weighed in by Contrast.
double Luminance(QRgb colour)
{
    return 0.299 * qRed(colour) + 0.587 * qGreen(colour) + 0.114 * qBlue(colour);
}
} // namespace

namespace TouchTargetCheck
{
QStringList SizeFaults(const VexaDlgBase* page)
{
    return SizeFaults(page, page->NarrowTouchTargets());
}

// The order of the branches matters where classes overlap: a header is also an item view and must
// be caught first. The scroll check stands outside the chain, so a list can be reported both for
// its rows and for its scrolling.
QStringList SizeFaults(const QWidget* page, const QMap<QString, QString>& narrow)
{
    QStringList faults;
    for (const QWidget* widget : page->findChildren<QWidget*>()) {
        // isVisible is also false for widgets on a tab that is not in front, so one call covers
        // only what is showing now.
        if (!widget->isVisible() || !widget->isEnabled() || IsNamedByPage(widget, page, narrow))
            continue;
        const QSize size = widget->size();
        const int shorter = std::min(size.width(), size.height());
        if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            // A tab bar's scroll arrows come only with too many tabs, which
            // the tab check below finds first.
            if (!qobject_cast<const QTabBar*>(button->parentWidget()) && shorter < cFinger)
                faults << NameOf(widget) + QStringLiteral(" button ") + SizeText(size);
        } else if (IsField(widget)) {
            if (shorter < cFinger)
                faults << NameOf(widget) + QStringLiteral(" field ") + SizeText(size);
        } else if (auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            for (int tab = 0; tab < tabs->count(); ++tab) {
                const QSize tabSize = tabs->tabRect(tab).size();
                // Only tabs that a tap could choose are measured; hidden and disabled ones are
                // passed over.
                if (tabs->isTabEnabled(tab) && tabs->isTabVisible(tab) &&
                    std::min(tabSize.width(), tabSize.height()) < cFinger) {
                    faults << NameOf(widget) + QStringLiteral(" tab \"%1\" ").arg(tabs->tabText(tab)) +
                                  SizeText(tabSize);
                }
            }
        } else if (auto* slider = qobject_cast<const QSlider*>(widget)) {
            SliderFaults(slider, &faults);
        } else if (auto* header = qobject_cast<const QHeaderView*>(widget)) {
            HeaderFaults(header, &faults);
            // A header moves with its view, so the scroll check below is not for it.
            continue;
        } else if (auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
            const int row = SmallestRow(view);
            // Only the wording of the fault depends on this; SmallestRow has already made the same
            // distinction when measuring.
            const bool cells =
                qobject_cast<const QTableView*>(view) && view->selectionBehavior() != QAbstractItemView::SelectRows;
            // Rows that a drag scrolls may be as low as a dense list's, where
            // the page says that its list is one.
            const int least =
                TouchRows::IsDense(view) && gFlickCharm.IsAttached(view) ? TouchRows::cDenseRowSize : cFinger;
            if (row < least)
                faults << NameOf(widget) +
                              (cells ? QStringLiteral(" cells %1 px") : QStringLiteral(" rows %1 px")).arg(row);
            const int height = RowHeight(view);
            // Integer division drops the row that is cut off: a viewport of 200 px with rows of 48
            // px shows 4. It is the room that counts, so a short list in a tall viewport passes. A
            // height of 0 is kept out of the division.
            if (height > 0 && view->viewport()->height() / height < cLeastRows) {
                faults << NameOf(widget) + QStringLiteral(" shows %1 whole rows of %2 px")
                                               .arg(view->viewport()->height() / height)
                                               .arg(height);
            }
        }
        auto* area = qobject_cast<const QAbstractScrollArea*>(widget);
        if (area && !qobject_cast<const QHeaderView*>(area) && HasContentOutOfSight(area) &&
            !gFlickCharm.IsAttached(area)) {
            faults << NameOf(widget) + QStringLiteral(" scrolls only by its bar");
        }
    }
    return faults;
}

// Combo boxes are left out, and so are fields that cannot take the focus. The names a page exempts
// from the size check have no effect here.
QStringList KeyboardFaults(const VexaDlgBase* page)
{
    QStringList faults;
    for (const QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() || !IsField(widget) || widget->focusPolicy() == Qt::NoFocus ||
            qobject_cast<const QComboBox*>(widget))
            continue;
        // The helper must sit directly on the field. For a spin box that means the box itself, as
        // a helper on its inner line edit would not be found.
        if (!widget->findChild<VirtKbdField*>(QString(), Qt::FindDirectChildrenOnly))
            faults << NameOf(widget) + QStringLiteral(" field without the keyboard");
    }
    return faults;
}

// A report, not a check: it lists every visible view, disabled ones included, whether or not its
// rows are large enough.
QStringList ListRows(const VexaDlgBase* page)
{
    QStringList lines;
    for (const QAbstractItemView* view : page->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || qobject_cast<const QHeaderView*>(view))
            continue;
        const int height = RowHeight(view);
        if (height == 0) {
            lines << NameOf(view) + QStringLiteral(" has no rows");
            continue;
        }
        // Divided as a double to show the part row as well: 200 px with rows of 48 px reads 4.2,
        // where the size check counts 4.
        lines << NameOf(view) + QStringLiteral(" shows %1 rows of %2 px")
                                    .arg(double(view->viewport()->height()) / height, 0, 'f', 1)
                                    .arg(height);
    }
    return lines;
}

// Both looks are drawn from the icon itself, so the button's present state does not matter and
// disabled buttons are checked too.
QStringList DimFaults(const VexaDlgBase* page)
{
    QStringList faults;
    for (const QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->icon().isNull())
            continue;
        const QIcon icon = button->icon();
        const double normal = Contrast(icon.pixmap(button->iconSize(), QIcon::Normal), cPageBase);
        const double disabled = Contrast(icon.pixmap(button->iconSize(), QIcon::Disabled), cPageBase);
        // The limit is relative to the enabled icon, so a faint icon must fade further. With a
        // share of 0.5, an enabled contrast of 40 would allow 20 when disabled. Rounding is for
        // the message alone.
        if (disabled > normal * cMaxDisabledShare) {
            faults << NameOf(button) + QStringLiteral(" icon contrast %1 disabled, %2 enabled")
                                           .arg(qRound(disabled))
                                           .arg(qRound(normal));
        }
    }
    return faults;
}

// The mean brightness difference from the base over the whole icon, each pixel weighted by its
// opacity. Transparent pixels add nothing but still count in the area: opaque white on a quarter
// of the icon over black gives 255 / 4, about 64.
double Contrast(const QPixmap& icon, const QColor& base)
{
    // This format keeps colours unscaled by alpha. A premultiplied one would weigh the opacity
    // twice, and the scan lines below are read as 32-bit QRgb values.
    const QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    // An icon without a pixmap has no contrast, and returning here keeps its zero area out of the
    // division.
    if (image.isNull())
        return 0;
    const double baseLuminance = Luminance(base.rgb());
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(line[x]) / 255.0 * std::abs(Luminance(line[x]) - baseLuminance);
    }
    return sum / (image.width() * image.height());
}
} // namespace TouchTargetCheck
