/*
 * Lists the triggers as table rows and leads from a row to the editor or to a removal. Populate
 * rebuilds the table from the trigger store, puts the store index into the Name cell and then
 * selects mRowToSelect; it runs when the page is shown, after a removal and on a double undo.
 * Skipped triggers take no row, so a row number can differ from the store index, and editing and
 * removing go through TriggerIndex. The button handlers set mRowToSelect before the next rebuild
 * reads it.
 */
#include "TriggerDlg.h"

#include "ElidingItemDelegate.h"
#include "GuiNavigator.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "Scene.h"
#include "TextUtils.h"
#include "TriggerEditDlg.h"
#include "Triggers.h"
#include "Types.h"
#include "ui_TriggerDlg.h"

namespace
{
constexpr int cRowHeight = VexaDlgBase::cFingerSize;
// What the table shows beside its scroll bar: the parameters take the rest.
const int cColumnWidths[TriggerDlg::eColumnCount] = {140, 80, 60, 120, 295, 60};

QString TypeText(int type)
{
    switch (type) {
    case eTriggerUdp:
        return QStringLiteral("UDP");
    case eTriggerTcp:
        return QStringLiteral("TCP");
    // A contact trigger would also end up here, but Listed keeps it out of the table.
    default:
        return QStringLiteral("OSC");
    }
}

QString FormatText(const T_Trigger& t)
{
    if (t.Type == eTriggerOsc)
        return QString();
    switch (t.Format) {
    case eFormatHex:
        return QStringLiteral("HEX");
    case eFormatDec:
        return QStringLiteral("DEC");
    default:
        return QStringLiteral("ASCII");
    }
}

QString ActionText(int action)
{
    switch (action) {
    case eActionPlayMemory:
        return QStringLiteral("Play Memory");
    case eActionNextCue:
        return QStringLiteral("Next Cue");
    case eActionLiveOverride:
        return QStringLiteral("Live Override");
    case eActionCueChange:
        return QStringLiteral("Cue Change");
    case eActionAllCuesOff:
        return QStringLiteral("All Cues Off");
    default:
        return QString();
    }
}

// The name of cue index of a memory; null when there is no such cue.
const Scene* Cue(const Memory* memory, int index)
{
    return memory ? memory->GetScene(index) : nullptr;
}

QString ParametersText(const T_Trigger& t)
{
    // Exists is asked before GetMemory; a memory the store does not hold becomes null, which the
    // cases below turn into an empty text.
    const Memory* memory = gMemoryStore.Exists(t.Memory) ? gMemoryStore.GetMemory(t.Memory) : nullptr;
    switch (t.Action) {
    case eActionPlayMemory: {
        // Tested before the memory, because this text is the same whatever memory the record
        // names.
        if (t.Type == eTriggerOsc)
            return QStringLiteral("Any Memory to any level");
        if (!memory)
            return QString();
        const Scene* cue = Cue(memory, t.Scene);
        return QStringLiteral("%1 : %2 to %3% over %4")
            .arg(memory->DisplayName(false), cue ? cue->Name() : QString())
            .arg(t.Level)
            .arg(FormatTime(t.FadeTime));
    }
    case eActionNextCue:
        return memory ? memory->DisplayName(false) : QString();
    case eActionLiveOverride:
        return t.PanicOn ? QStringLiteral("Enable") : QStringLiteral("Disable");
    case eActionCueChange: {
        const Scene* cue = Cue(memory, t.Scene);
        // Cue returns null for a null memory, so a cue found here also proves that memory can be
        // used.
        return cue ? QStringLiteral("%1 : %2").arg(memory->DisplayName(false), cue->Name()) : QString();
    }
    default:
        return QString();
    }
}

bool Listed(const T_Trigger& t)
{
    return t.Type != eTriggerContact && t.Action != eActionEvac;
}
} // namespace

TriggerDlg::TriggerDlg(QWidget* parent)
    : VexaDlgBase(eTriggerPage, parent)
    , ui(new Ui_TriggerDlg)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TriggerDlg"));
    EnableTouch();
    for (int column = 0; column < eColumnCount; ++column)
        ui->tblTriggers->setColumnWidth(column, cColumnWidths[column]);
    // A tap on a heading does nothing: it shows none.
    ui->tblTriggers->horizontalHeader()->setSectionsClickable(false);
    // Trigger names cut so that they still read apart.
    ui->tblTriggers->setItemDelegate(new ElidingItemDelegate(ui->tblTriggers));
    connect(ui->btnAdd, SIGNAL(clicked()), this, SLOT(OnBtnAdd()));
    connect(ui->btnRemove, SIGNAL(clicked()), this, SLOT(OnBtnRemove()));
    connect(ui->btnEdit, SIGNAL(clicked()), this, SLOT(OnBtnEdit()));
    connect(ui->tblTriggers, SIGNAL(itemSelectionChanged()), this, SLOT(OnRowChange()));
    connect(&gGuiNavigator, SIGNAL(UndoDblClick()), this, SLOT(Populate()));
}

TriggerDlg::~TriggerDlg()
{
    delete ui;
}

QStringList TriggerDlg::RowTexts(const T_Trigger& t)
{
    return {t.Name,          TypeText(t.Type),   FormatText(t),
            ActionText(t.Action), ParametersText(t), t.Active ? QStringLiteral("Active") : QStringLiteral("Inactive")};
}

void TriggerDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    Populate();
}

void TriggerDlg::hideEvent(QHideEvent* event)
{
    VexaDlgBase::hideEvent(event);
}

void TriggerDlg::Populate()
{
    // Both buttons start disabled; if a row is selected at the end, the selection signal brings
    // OnRowChange, which enables them again.
    ui->btnRemove->setEnabled(false);
    ui->btnEdit->setEnabled(false);
    QTableWidget* table = ui->tblTriggers;
    table->clearContents();
    table->setRowCount(0);

    const Triggers* triggers = Triggers::GetInstance();
    for (int index = 0; index < triggers->Count(); ++index) {
        const T_Trigger trigger = triggers->GetTrigger(index);
        if (!Listed(trigger))
            continue;
        const int row = table->rowCount();
        table->insertRow(row);
        table->setRowHeight(row, cRowHeight);
        const QStringList texts = RowTexts(trigger);
        for (int column = 0; column < eColumnCount; ++column) {
            // Names and messages come from show files and other equipment:
            // plain text items, never markup.
            auto* item = new QTableWidgetItem(texts.at(column));
            // The index counts the skipped triggers too: if trigger 1 is not listed, row 1 carries
            // index 2.
            if (column == eColName)
                item->setData(Qt::UserRole, index);
            table->setItem(row, column, item);
        }
    }
    // A row outside the table selects nothing. Add on a list of 5 sets row 5; if no trigger was
    // stored, the rows still end at 4 and none is selected.
    if (mRowToSelect >= 0 && mRowToSelect < table->rowCount())
        table->setCurrentCell(mRowToSelect, eColName);
    // A double UNDO refreshes the page also while another is on screen:
    // the field being typed in there keeps the focus.
    if (isVisible())
        table->setFocus();
}

void TriggerDlg::OnRowChange()
{
    // A table can have a current cell without a selection, so both are asked.
    const bool current = ui->tblTriggers->currentRow() >= 0 && !ui->tblTriggers->selectedItems().isEmpty();
    ui->btnRemove->setEnabled(current);
    ui->btnEdit->setEnabled(current);
}

int TriggerDlg::TriggerIndex(int row) const
{
    const QTableWidgetItem* name = row >= 0 ? ui->tblTriggers->item(row, eColName) : nullptr;
    return name ? name->data(Qt::UserRole).toInt() : -1;
}

void TriggerDlg::OnBtnAdd()
{
    // The row count is the row that a trigger added at the end of the list will take.
    mRowToSelect = ui->tblTriggers->rowCount();
    TriggerEditDlg::NewTrigger();
}

void TriggerDlg::OnBtnEdit()
{
    const int row = ui->tblTriggers->currentRow();
    const int index = TriggerIndex(row);
    if (index < 0)
        return;
    mRowToSelect = row;
    TriggerEditDlg::EditTrigger(index);
}

void TriggerDlg::OnBtnRemove()
{
    const int row = ui->tblTriggers->currentRow();
    const int index = TriggerIndex(row);
    if (index < 0)
        return;
    // The name is read from the cell before the question and escaped for it, so a name such as
    // "<b>" appears as typed and not as markup.
    const QString name = ui->tblTriggers->item(row, eColName)->text();
    const int answer =
        gGuiNavigator.Question(tr("Scheduler Event Remove"),
                               tr("Are you sure you want to remove event '%1'?").arg(name.toHtmlEscaped()));
    // Removing row 3 selects row 2 next; removing row 0 gives -1, which Populate takes as no
    // selection.
    mRowToSelect = row - 1;
    if (answer != eMsgYesOk)
        return;
    Triggers::GetInstance()->RemoveTrigger(index);
    // The indexes kept in the remaining rows may no longer match the store after a removal, so the
    // table is rebuilt at once.
    Populate();
}

void TriggerDlg::OnSoftBtn1()
{
    OnBtnAdd();
}

void TriggerDlg::OnSoftBtn2()
{
    OnBtnRemove();
}

void TriggerDlg::OnSoftBtn3()
{
    OnBtnEdit();
}
