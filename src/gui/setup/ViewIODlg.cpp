/*
 * Shows the output levels of one universe in a table and keeps them current with a timer that runs
 * from showEvent to hideEvent. The universe buttons and the soft buttons all end in Choose, which
 * sets the offset and the checked button; OnRefresh then copies the frame and writes the cells
 * from that offset. The cell items are created in showEvent, so a refresh needs the page to have
 * been shown once.
 */
#include "ViewIODlg.h"

#include "FinalOutput.h"
#include "RepeatingTimer.h"
#include "WingCtrl.h"
#include "ui_ViewIODlg.h"

#include <QHeaderView>

namespace
{
constexpr int cUniverseSlots = 512;
constexpr int cColumnHeaderHeight = 27;
constexpr int cRowHeaderWidth = 25;
constexpr int cCellPointSize = 6;
} // namespace

ViewIODlg::ViewIODlg(QWidget* parent)
    : VexaDlgBase(eViewIOPage, parent)
    , ui(new Ui_ViewIODlg)
    , mRefresh(new RepeatingTimer(cRefreshMs, this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("ViewIODlg"));
    connect(mRefresh, &RepeatingTimer::Timeout, this, &ViewIODlg::OnRefresh);
    OnBtnUniversity1();
    connect(ui->btnUniverse1, SIGNAL(clicked()), this, SLOT(OnBtnUniversity1()));
    connect(ui->btnUniverse2, SIGNAL(clicked()), this, SLOT(OnBtnUniversity2()));
    connect(ui->btnUniverse3, SIGNAL(clicked()), this, SLOT(OnBtnUniversity3()));
}

ViewIODlg::~ViewIODlg()
{
    delete ui;
}

void ViewIODlg::SetRefreshTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mRefresh, timer, this, &ViewIODlg::OnRefresh);
}

void ViewIODlg::OnSoftBtn1()
{
    OnBtnUniversity1();
}

void ViewIODlg::OnSoftBtn2()
{
    OnBtnUniversity2();
}

void ViewIODlg::OnSoftBtn3()
{
    OnBtnUniversity3();
}

QMap<QString, QString> ViewIODlg::NarrowTouchTargets() const
{
    return {{QStringLiteral("table"),
             QStringLiteral("a view only: every slot of the universe shows at once, a tap there does nothing")}};
}

void ViewIODlg::OnBtnUniversity1()
{
    Choose(0);
}

void ViewIODlg::OnBtnUniversity2()
{
    Choose(1);
}

void ViewIODlg::OnBtnUniversity3()
{
    Choose(2);
}

// The table follows at the next refresh.
void ViewIODlg::Choose(int universe)
{
    mOffset = WORD(universe * cUniverseSlots);
    // setChecked emits no clicked signal, so marking the buttons here does not lead back into
    // Choose.
    ui->btnUniverse1->setChecked(universe == 0);
    ui->btnUniverse2->setChecked(universe == 1);
    ui->btnUniverse3->setChecked(universe == 2);
}

void ViewIODlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    QTableWidget* table = ui->table;
    QHeaderView* columns = table->horizontalHeader();
    QHeaderView* rows = table->verticalHeader();
    // The console's padding would leave no room for three digits in a header.
    const QString headerStyle = QStringLiteral("QHeaderView::section { font-size: 7pt; padding: 0px; }");
    columns->setStyleSheet(headerStyle);
    rows->setStyleSheet(headerStyle);
    columns->setFixedHeight(cColumnHeaderHeight);
    rows->setFixedWidth(cRowHeaderWidth);
    // Integer division: a table 1000 wide with 32 columns gives (1000 - 25) / 32 = 30 per column
    // and leaves 15 pixels over.
    columns->setDefaultSectionSize((table->width() - cRowHeaderWidth) / table->columnCount());
    rows->setDefaultSectionSize((table->height() - cColumnHeaderHeight) / table->rowCount());
    // The first cell stands for the whole grid: the items are made at the first show, owned by the
    // table and reused afterwards.
    if (!table->item(0, 0)) {
        QFont font = table->font();
        font.setPointSize(cCellPointSize);
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                auto* item = new QTableWidgetItem;
                item->setFont(font);
                item->setTextAlignment(Qt::AlignCenter);
                table->setItem(row, column, item);
            }
        }
    }
    // Fills the cells at once; the timer alone would leave old numbers up until its first timeout.
    OnRefresh();
    mRefresh->Start();
}

void ViewIODlg::hideEvent(QHideEvent* event)
{
    mRefresh->Stop();
    VexaDlgBase::hideEvent(event);
}

void ViewIODlg::OnRefresh()
{
    WingCtrl* wings = WingCtrl::GetInstance();
    ui->btnUniverse2->setEnabled(wings->IsConnected(WingCtrl::eWingSlot1));
    ui->btnUniverse3->setEnabled(wings->IsConnected(WingCtrl::eWingSlot2));
    // One snapshot for all cells: the engine writes the frame every tick.
    const QByteArray frame = FinalOutput::GetInstance()->GetDmx();
    // The index runs on from row to row: with 32 columns and offset 512, row 1, column 3 shows
    // frame byte 512 + 32 + 3 = 547.
    int index = mOffset;
    QTableWidget* table = ui->table;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem* cell = table->item(row, column);
            // Past the end of a short frame the index stands still, so this cell and those after
            // it lose their text.
            if (index >= frame.size()) {
                cell->setText(QString());
                continue;
            }
            // A plain char may be signed; without the cast a full level would read -1 instead of
            // 255.
            const int level = quint8(frame.at(index++));
            cell->setText(QString::number(level));
            cell->setBackground(QColor(0, 0, level, 255));
        }
    }
}
