#pragma once

#include "Types.h"

#include <QBrush>
#include <QColor>
#include <QVector>
#include <QWidget>

class QPainter;

// A grid of colour cells chosen by touch or keys. A press marks the cell
// under the finger as current and the release selects it, wherever the
// finger is lifted; the arrow keys move the current cell and Space selects
// it. Selecting a cell reports it and applies its colour as one tap (press,
// then release). A square grid of n x n cells starts with white in the
// top-left corner and the other cells stepping through hue by row and
// saturation by column, all at full value.
class ColourSelect : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int selectedRow READ SelectedRow)
    Q_PROPERTY(int selectedColumn READ SelectedColumn)

public:
    static constexpr int cGridWidth = 780;
    static constexpr int cGridHeight = 405;

    ColourSelect(int rows, int columns, QWidget* parent = nullptr);

    int Rows() const { return mRows; }
    int Columns() const { return mColumns; }
    int CellWidth() const { return mCellWidth; }
    int CellHeight() const { return mCellHeight; }
    int CurrentRow() const { return mCurrentRow; }
    int CurrentColumn() const { return mCurrentColumn; }
    // -1 before the first selection and after one outside the grid.
    int SelectedRow() const { return mSelectedRow; }
    int SelectedColumn() const { return mSelectedColumn; }

    QSize sizeHint() const override;

    virtual void SetCurrentCell(int row, int col);
    virtual void SelectCell(int row, int col);
    virtual void SetCellBrush(int row, int col, const QBrush& brush);
    // No brush outside the grid.
    QBrush CellBrush(int row, int col) const;
    // The cell's rectangle in the widget; empty outside the grid.
    QRect CellRect(int row, int col) const;

signals:
    void selected(int row, int col);
    void newColour(QColor color, E_ModifyOp op);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    virtual void PaintCell(QPainter* painter, int row, int col, const QRect& rect);
    virtual void PaintCellContents(QPainter* painter, int row, int col, const QRect& rect);

private:
    bool IsInGrid(int row, int col) const;
    int RowAt(int y) const;
    int ColumnAt(int x) const;
    void UpdateCell(int row, int col);
    // Moves the current or the selected cell, repainting where it was and is.
    void MoveMark(int& markRow, int& markColumn, int row, int col);

    const int mRows;
    const int mColumns;
    const int mCellWidth;
    const int mCellHeight;
    int mCurrentRow = 0;
    int mCurrentColumn = 0;
    int mSelectedRow = -1;
    int mSelectedColumn = -1;
    // Row by row; empty until the first brush is set.
    QVector<QBrush> mCells;
};
