/*
 * Draws a grid of coloured cells and turns presses, releases and keys into a current cell and a
 * selected cell. A press or an arrow key goes to SetCurrentCell, a release or Space to SelectCell,
 * which emits selected and then newColour twice. Both move their mark through MoveMark, which asks
 * for a repaint of just the cells it leaves and enters. RowAt and ColumnAt map points to cells and
 * CellRect maps back, so they have to mirror the columns alike in right-to-left layouts.
 */
#include "ColourSelect.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionFrame>

#include <cmath>

namespace
{
const int cCellInset = 3;
const QSize cMaxHint(640, 480);
} // namespace

// The counts are at least 1, so the divisions hold, and they are declared before the cell sizes
// because members are initialised in that order. A grid of 10 by 10 gets cells of 78 by 40 pixels
// and so uses 400 of the 405 pixels of height.
ColourSelect::ColourSelect(int rows, int columns, QWidget* parent)
    : QWidget(parent)
    , mRows(qMax(1, rows))
    , mColumns(qMax(1, columns))
    , mCellWidth(cGridWidth / mColumns)
    , mCellHeight(cGridHeight / mRows)
{
    setFocusPolicy(Qt::StrongFocus);
    // Hue steps down the rows, saturation across the columns.
    const int hueStep = 359 / mRows;
    // With 10 rows and 10 columns the steps are 35 and 25, so the last cell has hue 350 and
    // saturation 250.
    const int saturationStep = 255 / mColumns;
    for (int r = 0; r < mRows; ++r) {
        for (int c = 0; c < mColumns; ++c) {
            const QColor colour = (r == 0 && c == 0)
                                      ? QColor(Qt::white)
                                      : QColor::fromHsv(hueStep * (r + 1), saturationStep * (c + 1), 255, 255);
            SetCellBrush(r, c, QBrush(colour));
        }
    }
}

QSize ColourSelect::sizeHint() const
{
    ensurePolished();
    return QSize(mColumns * mCellWidth, mRows * mCellHeight).boundedTo(cMaxHint);
}

bool ColourSelect::IsInGrid(int row, int col) const
{
    return row >= 0 && col >= 0 && row < mRows && col < mColumns;
}

int ColourSelect::RowAt(int y) const
{
    return y / mCellHeight;
}

int ColourSelect::ColumnAt(int x) const
{
    const int column = x / mCellWidth;
    return isRightToLeft() ? mColumns - column - 1 : column;
}

QRect ColourSelect::CellRect(int row, int col) const
{
    if (!IsInGrid(row, col))
        return QRect();
    const QRect rect(col * mCellWidth, row * mCellHeight, mCellWidth, mCellHeight);
    // Mirrored within the grid's width, not the widget's, to match ColumnAt: column 2 of 10 starts
    // at 156, or at 546 right to left, where ColumnAt gives 10 - 7 - 1 = 2 again.
    return QStyle::visualRect(layoutDirection(), QRect(0, 0, mColumns * mCellWidth, height()), rect);
}

void ColourSelect::UpdateCell(int row, int col)
{
    const QRect rect = CellRect(row, col);
    if (!rect.isEmpty())
        update(rect);
}

void ColourSelect::MoveMark(int& markRow, int& markColumn, int row, int col)
{
    // The marks are references to members, so the old cell is kept before they change. A cell
    // outside the grid has an empty rectangle and repaints nothing.
    const int oldRow = markRow;
    const int oldColumn = markColumn;
    markRow = row;
    markColumn = col;
    UpdateCell(oldRow, oldColumn);
    UpdateCell(row, col);
}

void ColourSelect::SetCurrentCell(int row, int col)
{
    if (row == mCurrentRow && col == mCurrentColumn)
        return;
    // One negative index clears both. An index past the end is kept, and SelectCell turns it away.
    if (row < 0 || col < 0) {
        row = -1;
        col = -1;
    }
    MoveMark(mCurrentRow, mCurrentColumn, row, col);
}

void ColourSelect::SelectCell(int row, int col)
{
    if (!IsInGrid(row, col)) {
        row = -1;
        col = -1;
    }
    // Moved before the signals, so a slot that reads SelectedRow sees the new cell. Selecting the
    // same cell again reports it again; a cell outside the grid clears the selection without a
    // signal.
    MoveMark(mSelectedRow, mSelectedColumn, row, col);
    if (row == -1)
        return;
    emit selected(row, col);
    // A cell is a tap: the press takes the start colours, the release
    // commits.
    const QColor colour = CellBrush(row, col).color();
    emit newColour(colour, eModifyPress);
    emit newColour(colour, eModifyRelease);
}

void ColourSelect::SetCellBrush(int row, int col, const QBrush& brush)
{
    // The first brush makes room for the whole grid; with 10 columns, row 2, column 3 is entry 23.
    if (mCells.isEmpty())
        mCells.resize(mRows * mColumns);
    if (IsInGrid(row, col)) {
        mCells[row * mColumns + col] = brush;
        UpdateCell(row, col);
    }
}

QBrush ColourSelect::CellBrush(int row, int col) const
{
    if (!IsInGrid(row, col) || mCells.isEmpty())
        return QBrush();
    return mCells.at(row * mColumns + col);
}

void ColourSelect::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore(); // the page's right button is NAV
        return;
    }
    const int x = int(std::lround(event->localPos().x()));
    const int y = int(std::lround(event->localPos().y()));
    SetCurrentCell(RowAt(y), ColumnAt(x));
}

void ColourSelect::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    SelectCell(mCurrentRow, mCurrentColumn);
}

void ColourSelect::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // At an edge the key is used up without moving; keys not handled here are ignored and so
        // go on to the parent.
        if (mCurrentColumn > 0)
            SetCurrentCell(mCurrentRow, mCurrentColumn - 1);
        break;
    case Qt::Key_Right:
        if (mCurrentColumn < mColumns - 1)
            SetCurrentCell(mCurrentRow, mCurrentColumn + 1);
        break;
    case Qt::Key_Up:
        if (mCurrentRow > 0)
            SetCurrentCell(mCurrentRow - 1, mCurrentColumn);
        break;
    case Qt::Key_Down:
        if (mCurrentRow < mRows - 1)
            SetCurrentCell(mCurrentRow + 1, mCurrentColumn);
        break;
    case Qt::Key_Space:
        SelectCell(mCurrentRow, mCurrentColumn);
        break;
    default:
        event->ignore();
        return;
    }
}

void ColourSelect::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The focus frame depends on hasFocus, so the current cell looks different from now on.
    UpdateCell(mCurrentRow, mCurrentColumn);
}

void ColourSelect::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    UpdateCell(mCurrentRow, mCurrentColumn);
}

void ColourSelect::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    // Rows are cut to the exposed area and to the grid, as the area can reach below the last row.
    // Columns are tested one by one, which works in either layout direction.
    const int firstRow = qMax(0, RowAt(area.top()));
    const int lastRow = qMin(mRows - 1, RowAt(area.bottom()));
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = 0; c < mColumns; ++c) {
            const QRect rect = CellRect(r, c);
            if (rect.intersects(area))
                PaintCell(&painter, r, c, rect);
        }
    }
}

void ColourSelect::PaintCell(QPainter* painter, int row, int col, const QRect& rect)
{
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    frame.midLineWidth = 1;
    // The inset leaves a margin between the sunken frame and the focus frame, which is drawn at
    // the full cell.
    frame.rect = rect.adjusted(cCellInset, cCellInset, -cCellInset, -cCellInset);
    frame.state = QStyle::State_Enabled | QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, painter, this);

    if (row == mCurrentRow && col == mCurrentColumn && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect;
        focus.state = QStyle::State_KeyboardFocusChange;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }

    const int inner = frame.lineWidth;
    PaintCellContents(painter, row, col, frame.rect.adjusted(inner, inner, -inner, -inner));
}

void ColourSelect::PaintCellContents(QPainter* painter, int row, int col, const QRect& rect)
{
    if (mCells.isEmpty()) {
        painter->fillRect(rect, Qt::white);
        painter->setPen(Qt::black);
        painter->drawLine(rect.topLeft(), rect.bottomRight());
        painter->drawLine(rect.topRight(), rect.bottomLeft());
        return;
    }
    painter->fillRect(rect, CellBrush(row, col));
}
