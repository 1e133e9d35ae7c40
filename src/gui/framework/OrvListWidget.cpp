/*
 * Replaces the list's mouse selection with taps recognised in an event filter on the viewport. The
 * filter remembers where a press landed and compares the release with it; a tap, like the Space
 * key, stores the row and then goes through Tap, which changes the selection and emits
 * itemClicked. The empty mouse handlers absorb what the filter lets through.
 */
#include "OrvListWidget.h"

#include "ElidingItemDelegate.h"
#include "FlickCharm.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cstdlib>

OrvListWidget::OrvListWidget(QWidget* parent)
    : QListWidget(parent)
{
    // Rows a finger can pick, names cut so that they still read apart.
    setItemDelegate(new ElidingItemDelegate(this));
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->installEventFilter(this);
    // Installed last, the scroller sees every viewport event before the list.
    gFlickCharm.Attach(this);
}

OrvListWidget::~OrvListWidget()
{
    gFlickCharm.Detach(this);
}

void OrvListWidget::Clear()
{
    clear();
    mLastRow = -1;
}

void OrvListWidget::SelectRow(int row)
{
    // Checked before the selection is cleared, so a bad row leaves the old selection in place.
    if (row < 0 || row >= count())
        return;
    clearSelection();
    QListWidgetItem* rowItem = item(row);
    rowItem->setSelected(true);
    setCurrentItem(rowItem);
}

void OrvListWidget::Tap(QListWidgetItem* tapped)
{
    // With multiple selection a tap toggles the row. Otherwise it only ever selects, and tapping a
    // selected row still emits itemClicked.
    if (selectionMode() == QAbstractItemView::MultiSelection) {
        tapped->setSelected(!tapped->isSelected());
    } else if (!tapped->isSelected()) {
        setCurrentItem(tapped);
        tapped->setSelected(true);
    }
    emit itemClicked(tapped);
}

bool OrvListWidget::eventFilter(QObject* object, QEvent* event)
{
    if (object != viewport())
        return QListWidget::eventFilter(object, event);
    if (event->type() == QEvent::MouseButtonPress) {
        mPressPos = static_cast<QMouseEvent*>(event)->localPos().toPoint();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->localPos().toPoint();
        // Each axis is judged alone: a shift of 5 by 5 is still a tap, 6 on one axis is not.
        const bool still =
            std::abs(pos.x() - mPressPos.x()) <= cTapDistance && std::abs(pos.y() - mPressPos.y()) <= cTapDistance;
        mPressPos = QPoint(-1, -1);
        QListWidgetItem* under = still ? itemAt(pos) : nullptr;
        if (!under)
            return false;
        // Stored before Tap emits, so a slot on itemClicked already reads the new LastRow.
        mLastRow = row(under);
        Tap(under);
        return true;
    }
    return QListWidget::eventFilter(object, event);
}

void OrvListWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        QListWidget::keyPressEvent(event);
        return;
    }
    // Without a current item this is -1, so Space taps nothing and LastRow becomes -1.
    mLastRow = currentRow();
    if (mLastRow >= 0 && mLastRow < count())
        Tap(item(mLastRow));
}

// The toolkit's own mouse selection never happens: taps select.
void OrvListWidget::mousePressEvent(QMouseEvent*) {}
void OrvListWidget::mouseReleaseEvent(QMouseEvent*) {}
void OrvListWidget::mouseMoveEvent(QMouseEvent*) {}
