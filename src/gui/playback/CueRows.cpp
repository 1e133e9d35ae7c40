/*
 * Keeps the cue rows of a slot and paints those that meet the area asked for. The setters compare
 * with what is held and schedule a repaint limited to the columns in view. A change of one row
 * repaints that row, but a new name repaints all of them, because the way names are cut depends on
 * the whole set. Scrolling is a pixel offset that RowRect subtracts.
 */
#include "CueRows.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

CueRows::CueRows(QWidget* parent)
    : QWidget(parent)
{
    // Every pixel is drawn by the strip: nothing under it is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // FontChange events tell of later changes only, so the first font is handed over here.
    mPainter.SetFont(font());
}

void CueRows::SetBackground(const QColor& colour)
{
    if (colour == mBackground)
        return;
    mBackground = colour;
    UpdateSeen();
}

void CueRows::SetHiddenRight(int columns)
{
    mHiddenRight = qMax(0, columns);
}

QRect CueRows::Seen(const QRect& r) const
{
    // With a width of 200 and 20 hidden columns, columns 0 to 179 remain. If everything is hidden
    // the result is empty.
    return r & QRect(0, 0, width() - mHiddenRight, height());
}

void CueRows::UpdateSeen()
{
    // A rectangle that reached under the neighbour would have Qt paint the
    // neighbour too, and the page and the window under it first.
    update(Seen(rect()));
}

void CueRows::SetRows(const QList<T_CueData>& rows)
{
    mRows = rows;
    mTop = 0;
    // SetNames returns early when the names are the same, so it would keep images that Forget
    // drops here.
    mPainter.Forget();
    mPainter.SetNames(Names());
    UpdateSeen();
}

void CueRows::SetTop(int top)
{
    if (top == mTop)
        return;
    mTop = top;
    UpdateSeen();
}

void CueRows::SetRow(int row, const T_CueData& cue)
{
    // The bounds are tested first, as at() must not be given an index outside the list.
    if (row < 0 || row >= mRows.size() || mRows.at(row) == cue)
        return;
    const bool renamed = mRows.at(row).Name != cue.Name;
    mRows[row] = cue;
    if (renamed) {
        // The other rows may read apart from it differently now.
        mPainter.SetNames(Names());
        UpdateSeen();
        return;
    }
    const QRect place = Seen(RowRect(row));
    if (!place.isEmpty())
        update(place);
}

QRect CueRows::RowRect(int row) const
{
    // With mTop at 30, row 3 lies at 3 * 19 - 30 = 27; a row scrolled off the top gets a negative
    // y.
    return QRect(0, row * CuePainter::cRowHeight - mTop, width(), CuePainter::cRowHeight);
}

int CueRows::TopFor(int row) const
{
    // Ten rows take 190 pixels. In a strip 95 high the last useful top is 95, so row 7, at 133,
    // gets 95. Rows that all fit give 0.
    const int last = qMax(0, mRows.size() * CuePainter::cRowHeight - height());
    return qBound(0, row * CuePainter::cRowHeight, last);
}

QStringList CueRows::Names() const
{
    QStringList names;
    names.reserve(mRows.size());
    for (const T_CueData& cue : mRows)
        names << cue.Name;
    return names;
}

QString CueRows::ShownName(int row) const
{
    return row >= 0 && row < mRows.size() ? mPainter.ShownName(mRows.at(row).Name, width()) : QString();
}

void CueRows::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    // The first row that reaches into the area: with mTop at 30 and the area starting at 5, 35 /
    // 19 gives row 1.
    const int first = qMax(0, (area.top() + mTop) / CuePainter::cRowHeight);
    int bottom = area.top();
    for (int row = first; row < mRows.size(); ++row) {
        const QRect place = RowRect(row);
        if (place.top() > area.bottom())
            break;
        mPainter.Paint(painter, place, mRows.at(row), mBackground);
        bottom = place.bottom() + 1;
    }
    // The rest below the last row has to be filled here, since Qt clears nothing under an opaque
    // widget.
    if (bottom <= area.bottom())
        painter.fillRect(QRect(area.left(), bottom, area.width(), area.bottom() + 1 - bottom), mBackground);
}

void CueRows::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        mPainter.SetFont(font());
        UpdateSeen();
    }
    QWidget::changeEvent(event);
}
