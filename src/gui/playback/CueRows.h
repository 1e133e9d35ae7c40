#pragma once

#include "CueData.h"
#include "CuePainter.h"

#include <QColor>
#include <QList>
#include <QWidget>

// The cue rows of a playback slot: an opaque strip that draws the rows it is
// given (CuePainter) on the slot's background, the first row shown at a
// pixel the slot chooses. A changed row repaints that row alone. It takes no
// touch: presses and releases go on to the slot.
class CueRows : public QWidget
{
    Q_OBJECT

public:
    explicit CueRows(QWidget* parent = nullptr);

    void SetBackground(const QColor& colour);
    // The strip's last columns that a neighbour lies over: a change repaints
    // only the columns that are seen, and so never the neighbour with them.
    void SetHiddenRight(int columns);
    // Every row anew (other cues), the list's first pixel at the top.
    void SetRows(const QList<T_CueData>& rows);
    // The pixel of the list shown at the strip's top.
    void SetTop(int top);
    // One row's new look; repaints it when it changed.
    void SetRow(int row, const T_CueData& cue);

    int Count() const { return mRows.size(); }
    const T_CueData& Row(int row) const { return mRows.at(row); }
    int Top() const { return mTop; }
    // The row's rectangle in the strip (outside it when scrolled away).
    QRect RowRect(int row) const;
    // The pixel of the list at the strip's top that shows row first, as far
    // down as the rows reach.
    int TopFor(int row) const;
    QString ShownName(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The cues' names, in row order.
    QStringList Names() const;
    // The part of r that is seen.
    QRect Seen(const QRect& r) const;
    // Repaints what is seen of the strip.
    void UpdateSeen();

    CuePainter mPainter;
    QColor mBackground;
    QList<T_CueData> mRows;
    int mTop = 0;
    int mHiddenRight = 0;
};
