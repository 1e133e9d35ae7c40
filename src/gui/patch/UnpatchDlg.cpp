/*
 * Each showing builds one grid row per fixture of the single selected channel, and each hiding
 * tears the rows down again. The toggle buttons hold the whole choice: each carries its fixture's
 * start address as a property, and Apply collects the addresses of the checked ones and hands them
 * to the patch store in one call. mChannel, set on showing, ties that call to the channel listed.
 * The soft keys run the same handlers as the Apply and Cancel buttons.
 */
#include "UnpatchDlg.h"

#include "DmxRangeText.h"
#include "GuiNavigator.h"
#include "PatchStore.h"
#include "Selection.h"
#include "ui_UnpatchDlg.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace
{
const char* const cStartProperty = "startDmx";
constexpr int cStretch = 10;
} // namespace

UnpatchDlg::UnpatchDlg(QWidget* parent)
    : VexaDlgBase(eUnpatchPage, parent)
    , ui(new Ui_UnpatchDlg)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("UnpatchDlg"));
    // Blank above a soft key that does nothing.
    ui->btnSpare->setEnabled(false);
    EnableTouch();
    connect(ui->btnApply, SIGNAL(clicked(bool)), this, SLOT(OnBtnApply()));
    connect(ui->btnCancel, SIGNAL(clicked(bool)), this, SLOT(OnBtnCancel()));
    connect(ui->btnSelectAll, SIGNAL(clicked(bool)), this, SLOT(OnBtnSelectAll()));
    connect(ui->btnUnselectAll, SIGNAL(clicked(bool)), this, SLOT(OnBtnClearAll()));
}

UnpatchDlg::~UnpatchDlg()
{
    delete ui;
}

void UnpatchDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    const QByteArray channels = gSelection.GetSelected();
    // With none or several selected, mChannel keeps its earlier value, but without rows there is
    // no button to check, so Apply only goes back.
    if (channels.size() != 1) {
        // Nothing is listed: the title names no channel, neither an
        // earlier one nor the form's sample.
        ui->lblTitle->setText(tr("Unpatch fixture"));
        return;
    }
    mChannel = BYTE(channels.at(0));
    ui->lblTitle->setText(tr("Unpatch fixture ") + QString::number(mChannel + 1));

    QList<WORD> starts = gPatchStore.GetStartList(mChannel);
    // Rows, and so the list SelectButtons returns, run by rising start address.
    std::sort(starts.begin(), starts.end());
    const int footprint = gPatchStore.GetFootprint(mChannel);
    int row = 0;
    for (const WORD start : starts) {
        auto* range = new QLabel(DmxRangeText(start, footprint), ui->scrollAreaWidgetContents);
        auto* select = new QPushButton(tr("Select"), ui->scrollAreaWidgetContents);
        select->setCheckable(true);
        select->setFixedSize(80, 40);
        select->setFocusPolicy(Qt::NoFocus);
        select->setAutoDefault(false);
        select->setProperty(cStartProperty, int(start));
        // Set per button, because EnableTouch ran in the constructor, before these buttons
        // existed.
        select->setAttribute(Qt::WA_AcceptTouchEvents);
        ui->gridLayout->addWidget(range, row, 0);
        ui->gridLayout->addWidget(select, row, 1);
        ++row;
    }
    // The first row below the fixtures: three fixtures fill rows 0 to 2, and row 3 takes the spare
    // height.
    mStretchRow = row;
    ui->gridLayout->setRowStretch(mStretchRow, cStretch);
}

void UnpatchDlg::hideEvent(QHideEvent* event)
{
    RemoveRows();
    VexaDlgBase::hideEvent(event);
}

void UnpatchDlg::RemoveRows()
{
    while (QLayoutItem* item = ui->gridLayout->takeAt(0)) {
        // The layout item does not own its widget, so the label or button is deleted separately.
        delete item->widget();
        delete item;
    }
    // QGridLayout keeps a row's stretch after its items are gone. Left on row 3, it would pull the
    // fourth row apart when a later showing lists five fixtures.
    if (mStretchRow >= 0)
        ui->gridLayout->setRowStretch(mStretchRow, 0);
    mStretchRow = -1;
}

QList<QPushButton*> UnpatchDlg::SelectButtons() const
{
    // In grid order: the rows as they were built.
    QList<QPushButton*> buttons;
    // rowCount() can exceed the rows in use, as the grid never shrinks; empty cells give null and
    // are skipped.
    for (int row = 0; row < ui->gridLayout->rowCount(); ++row) {
        QLayoutItem* item = ui->gridLayout->itemAtPosition(row, 1);
        if (auto* button = item ? qobject_cast<QPushButton*>(item->widget()) : nullptr)
            buttons.append(button);
    }
    return buttons;
}

void UnpatchDlg::OnBtnApply()
{
    QList<WORD> starts;
    for (const QPushButton* button : SelectButtons()) {
        if (button->isChecked())
            starts.append(WORD(button->property(cStartProperty).toInt()));
    }
    if (!starts.isEmpty()) {
        gPatchStore.PushPartialUnpatch(mChannel, starts);
        // A second press while the page slides away removes nothing more.
        OnBtnClearAll();
    }
    emit gGuiNavigator.GoBack();
}

void UnpatchDlg::OnBtnCancel()
{
    emit gGuiNavigator.GoBack();
}

void UnpatchDlg::OnBtnSelectAll()
{
    for (QPushButton* button : SelectButtons())
        button->setChecked(true);
}

void UnpatchDlg::OnBtnClearAll()
{
    for (QPushButton* button : SelectButtons())
        button->setChecked(false);
}

void UnpatchDlg::OnSoftBtn1()
{
    OnBtnApply();
}

void UnpatchDlg::OnSoftBtn3()
{
    OnBtnCancel();
}
