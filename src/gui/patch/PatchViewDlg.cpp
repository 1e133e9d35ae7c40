#include "PatchViewDlg.h"

#include "AttributeTable.h"
#include "DmxRangeText.h"
#include "ElidingItemDelegate.h"
#include "FixtureLibrary.h"
#include "FlickCharm.h"
#include "PatchStore.h"
#include "TouchRows.h"
#include "ui_PatchViewDlg.h"

#include <QHeaderView>

#include <algorithm>

namespace
{
enum E_Column
{
    eColumnChannel = 0,
    eColumnDmx = 1,
    eColumnFixture = 2
};

// What a "DMX" cell carries besides its text.
constexpr int cChannelRole = Qt::UserRole;
constexpr int cStartRole = Qt::UserRole + 1;
} // namespace

PatchViewDlg::PatchViewDlg(QWidget* parent)
    : VexaDlgBase(ePatchViewPage, parent)
    , ui(new Ui_PatchViewDlg)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("PatchViewDlg"));
    mFixture = new AttributeTable(ui->tblFixture);
    // A tap on a channel's row is the only way to its fixture: rows a
    // finger can pick, the list scrolled by the finger; dense, so that the
    // whole console's channels show at once. Its headings sort nothing.
    TouchRows::SetDense(ui->tblPatch);
    ui->tblPatch->verticalHeader()->setMinimumSectionSize(TouchRows::LeastHeight(ui->tblPatch));
    ui->tblPatch->verticalHeader()->setDefaultSectionSize(TouchRows::LeastHeight(ui->tblPatch));
    ui->tblPatch->horizontalHeader()->setSectionsClickable(false);
    // A long type name shows a reading that tells it from the others of the
    // column (ElideApart), the custom mark kept while the cell holds it.
    ui->tblPatch->setItemDelegateForColumn(eColumnFixture, new ElidingItemDelegate(cCustomSuffix, ui->tblPatch));
    gFlickCharm.Attach(ui->tblPatch);
    gFlickCharm.Attach(ui->tblFixture);
    EnableTouch();
    connect(ui->tblPatch, SIGNAL(currentCellChanged(int, int, int, int)), this,
            SLOT(OnTableRowChange(int, int, int, int)));
}

QMap<QString, QString> PatchViewDlg::NarrowTouchTargets() const
{
    return {{QStringLiteral("tblFixture"), AttributeTable::NarrowReason()}};
}

PatchViewDlg::~PatchViewDlg()
{
    gFlickCharm.Detach(ui->tblPatch);
    gFlickCharm.Detach(ui->tblFixture);
    Disconnect();
    delete ui;
}

void PatchViewDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    Rebuild();
    Disconnect();
    mPatchChange = connect(&gPatchStore, SIGNAL(PatchChange(BYTE)), this, SLOT(OnPatchChange()));
    mPartialChange = connect(&gPatchStore, SIGNAL(PartialPatchChange(BYTE)), this, SLOT(OnPatchChange()));
    mFixture->SetHeaders();
}

void PatchViewDlg::hideEvent(QHideEvent* event)
{
    disconnect(&gPatchStore, nullptr, this, nullptr);
    Disconnect();
    ui->tblPatch->clear();
    ui->tblPatch->setRowCount(0);
    mFixture->Clear();
    VexaDlgBase::hideEvent(event);
}

void PatchViewDlg::Disconnect()
{
    disconnect(mPatchChange);
    disconnect(mPartialChange);
}

void PatchViewDlg::OnPatchChange()
{
    Rebuild();
}

void PatchViewDlg::Rebuild()
{
    QTableWidget* table = ui->tblPatch;
    table->clear();
    table->setRowCount(0);
    table->setFocus();
    table->setHorizontalHeaderLabels({tr("Ch"), tr("DMX"), tr("Fixture")});

    // Every row is counted first, so that the table grows once.
    int channels = 0;
    for (int ch = 0; ch < PatchStore::cNumChannels; ++ch) {
        if (gPatchStore.IsPatched(BYTE(ch)))
            channels = ch + 1;
    }
    int rows = 0;
    for (int ch = 0; ch < channels; ++ch)
        rows += qMax(1, gPatchStore.GetStartList(BYTE(ch)).size());
    table->setRowCount(rows);

    int row = 0;
    for (int ch = 0; ch < channels; ++ch) {
        table->setItem(row, eColumnChannel, new QTableWidgetItem(QString::number(ch + 1)));
        if (!gPatchStore.IsPatched(BYTE(ch))) {
            ++row;
            continue;
        }
        QList<WORD> starts = gPatchStore.GetStartList(BYTE(ch));
        std::sort(starts.begin(), starts.end());
        const int footprint = gPatchStore.GetFootprint(BYTE(ch));
        table->setItem(row, eColumnFixture,
                       new QTableWidgetItem(gPatchStore.GetMake(BYTE(ch)) + QStringLiteral(" - ") +
                                            gPatchStore.GetModel(BYTE(ch))));
        for (const WORD start : starts) {
            auto* dmx = new QTableWidgetItem(DmxRangeText(start, footprint));
            dmx->setData(cChannelRole, ch);
            dmx->setData(cStartRole, int(start));
            table->setItem(row, eColumnDmx, dmx);
            ++row;
        }
    }

    // "Fixture" takes the width the other two leave: a name wider than that
    // is cut with an ellipsis, not pushed out of the table.
    table->horizontalHeader()->setStretchLastSection(true);
    table->hide();
    table->resizeColumnToContents(eColumnChannel);
    table->resizeColumnToContents(eColumnDmx);
    table->show();

    {
        const QSignalBlocker quiet(table);
        table->setCurrentCell(0, 0);
    }
    OnTableRowChange(0, 0, -1, -1);
}

void PatchViewDlg::OnTableRowChange(int currentRow, int, int, int)
{
    mFixture->Clear();
    const QTableWidgetItem* dmx = ui->tblPatch->item(currentRow, eColumnDmx);
    if (!dmx)
        return;
    const BYTE ch = BYTE(dmx->data(cChannelRole).toInt());
    if (!gPatchStore.IsPatched(ch))
        return;
    const int offset = dmx->data(cStartRole).toInt() % PatchStore::cUniverseSlots;
    mFixture->Fill(gPatchStore.GetAttributes(ch), offset);
}
