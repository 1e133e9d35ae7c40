#include "AttributeTable.h"

#include "ElidingItemDelegate.h"
#include "FixtureLibrary.h"
#include "VexaDlgBase.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableWidget>

#include <algorithm>

namespace
{
constexpr quint16 cNoFineChannel = 65535;

enum E_Column
{
    eColumnChannel = 0,
    eColumnDefault = 1,
    eColumnName = 2
};
} // namespace

AttributeTable::AttributeTable(QTableWidget* table)
    : QObject(table)
    , mTable(table)
{
    mTable->setColumnCount(3);
    SetHeaders();
    mTable->verticalHeader()->setMinimumSectionSize(cRowHeight);
    mTable->verticalHeader()->setDefaultSectionSize(cRowHeight);
    // The headings are the only way to sort: each a finger's size.
    mTable->horizontalHeader()->setSectionsClickable(true);
    mTable->horizontalHeader()->setSortIndicatorShown(false);
    // Headings in one weight: a selected row would draw them bold, and
    // "Ch" and "Default" are only as wide as their heading needs in the
    // header's own font (see FitColumns).
    mTable->horizontalHeader()->setHighlightSections(false);
    mTable->horizontalHeader()->setMinimumHeight(VexaDlgBase::cFingerSize);
    mTable->horizontalHeader()->setMinimumSectionSize(VexaDlgBase::cFingerSize);
    // "Name" takes exactly the width the other two leave inside the frame and
    // the scroll bar. A stretched last section never gets narrower than it
    // was once made (by a resize to its contents), and runs under the scroll
    // bar when one comes.
    mTable->horizontalHeader()->setStretchLastSection(false);
    mTable->horizontalHeader()->setSectionResizeMode(eColumnName, QHeaderView::Stretch);
    // Names cut so that they still read apart ("Rotating gobo 1", "... 2").
    mTable->setItemDelegate(new ElidingItemDelegate(mTable));
    connect(mTable->horizontalHeader(), &QHeaderView::sectionClicked, this, &AttributeTable::OnHeaderTap);
    FitColumns();
}

void AttributeTable::FitColumns()
{
    // "Name" stretches over what "Ch" and "Default" leave; they take no more
    // than their widest cell or their heading needs, and a finger's width.
    // The header's own measure of a heading always takes it bold, which the
    // header never draws (no highlighted sections), and gave "Default" room
    // the names need more.
    QHeaderView* header = mTable->horizontalHeader();
    for (const int column : {eColumnChannel, eColumnDefault}) {
        QStyleOptionHeader heading;
        heading.initFrom(header);
        heading.orientation = Qt::Horizontal;
        heading.section = column;
        heading.text = mTable->model()->headerData(column, Qt::Horizontal).toString();
        const QVariant font = mTable->model()->headerData(column, Qt::Horizontal, Qt::FontRole);
        if (font.canConvert<QFont>())
            heading.fontMetrics = QFontMetrics(font.value<QFont>());
        const int headingWidth =
            header->style()->sizeFromContents(QStyle::CT_HeaderSection, &heading, QSize(), header).width();
        const int cells = static_cast<QAbstractItemView*>(mTable)->sizeHintForColumn(column);
        mTable->setColumnWidth(column, std::max({headingWidth, cells, header->minimumSectionSize()}));
    }
}

QString AttributeTable::NarrowReason()
{
    return QStringLiteral("read only: a fixture's attributes are read in their rows, a tap on one does nothing");
}

void AttributeTable::SetHeaders()
{
    mTable->setHorizontalHeaderLabels({tr("Ch"), tr("Default"), tr("Name")});
    // The home values need three digits or "---", their heading more: it is
    // set narrower, so that the column takes what the values need and the
    // names keep the rest.
    QFont narrow = mTable->horizontalHeader()->font();
    narrow.setPixelSize(cNarrowHeadingPixels);
    narrow.setStretch(QFont::Condensed);
    mTable->horizontalHeaderItem(eColumnDefault)->setFont(narrow);
}

void AttributeTable::Fill(const QList<T_Attribute>& attributes, int offset)
{
    mTable->clearContents();
    mTable->setRowCount(attributes.size());
    // The numbers in the narrow face of the table's own size: a fine
    // channel of two digits ("15,16") or a five-digit home value no longer
    // takes from the names the room they need to read apart.
    QFont numbers = mTable->font();
    numbers.setStretch(QFont::Condensed);
    for (int row = 0; row < attributes.size(); ++row) {
        const T_Attribute& attribute = attributes.at(row);
        QString channel = QString::number(attribute.channel + offset);
        if (quint16(attribute.fine_chan) != cNoFineChannel)
            channel += QStringLiteral(",%1").arg(quint16(attribute.fine_chan) + offset);
        const QString home = FixtureLibrary::IsIntensityName(attribute.name) ? QStringLiteral("---")
                                                                            : QString::number(attribute.home);
        auto* channelItem = new QTableWidgetItem(channel);
        auto* homeItem = new QTableWidgetItem(home);
        channelItem->setFont(numbers);
        homeItem->setFont(numbers);
        mTable->setItem(row, eColumnChannel, channelItem);
        mTable->setItem(row, eColumnDefault, homeItem);
        mTable->setItem(row, eColumnName, new QTableWidgetItem(attribute.name));
        mTable->setRowHeight(row, cRowHeight);
    }
    FitColumns();
}

void AttributeTable::ClearCells()
{
    mTable->clearContents();
}

void AttributeTable::Clear()
{
    mTable->clearContents();
    mTable->setRowCount(0);
    FitColumns();
}

void AttributeTable::OnHeaderTap(int column)
{
    mOrder = (column == mSortColumn && mOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    mSortColumn = column;
    mTable->sortItems(column, mOrder);
}
