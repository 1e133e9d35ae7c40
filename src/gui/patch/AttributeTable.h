#pragma once

#include "FixtureAttribute.h"

#include <QList>
#include <QObject>

class QTableWidget;

// A fixture type's attributes in a three-column table ("Ch", "Default",
// "Name"), one 17-pixel row per attribute in the order given; the numbers
// in a narrow face, the names in the rest of the width. A tap on a
// column header sorts by that column (a second tap on it turns the order
// round); no sort indicator is shown and the rows are always written
// unsorted, each attribute's cells in one row.
class AttributeTable : public QObject
{
    Q_OBJECT

public:
    // Attaches to table (which owns this object from then on) and gives it
    // its headers.
    explicit AttributeTable(QTableWidget* table);

    // One row per attribute; offset is added to the channel and the fine
    // channel (a fixture's start within its universe). "Default" reads "---"
    // for the intensity names.
    void Fill(const QList<T_Attribute>& attributes, int offset = 0);
    // Empties the cells, keeping the rows.
    void ClearCells();
    // Empties the table: no rows left.
    void Clear();
    void SetHeaders();

    // Rows stay low so that a whole fixture shows: they are read, never
    // picked, and NarrowReason says so for the pages' touch list.
    static constexpr int cRowHeight = 17;
    // The size of the "Default" heading's narrow font.
    static constexpr int cNarrowHeadingPixels = 12;
    static QString NarrowReason();

private slots:
    void OnHeaderTap(int column);

private:
    void FitColumns();

    QTableWidget* mTable;
    int mSortColumn = -1;
    Qt::SortOrder mOrder = Qt::AscendingOrder;
};
