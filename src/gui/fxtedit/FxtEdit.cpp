/*
 * Lets the operator build a custom fixture, try it live on the faders and store it in the library.
 * Data moves along the tabs: a library answer can fill the attribute table, the operator edits it,
 * and the last tab derives from it the channel table that the save checks and stores. Beside this,
 * fader moves change a test frame, which a timer hands to the merger while the page is shown. The
 * two tables are the only store of the edited attributes, so their cell texts and column order are
 * data, not just display.
 */
#include "FxtEdit.h"

#include "CustomFxt.h"
#include "ElidingItemDelegate.h"
#include "FixtureLibrary.h"
#include "FlickCharm.h"
#include "GuiNavigator.h"
#include "HwApi.h"
#include "Merger.h"
#include "RepeatingTimer.h"
#include "Selection.h"
#include "TouchRows.h"
#include "VirtKbdField.h"
#include "WingCtrl.h"
#include "ui_FxtEdit.h"

#include <QHeaderView>
#include <QMap>

#include <algorithm>

namespace
{
constexpr int cRowHeight = 17;
constexpr int cListRowHeight = 30;
// 40 ms between test frames makes 25 a second.
constexpr int cTestFrameMs = 40;
// Live channel 1 is read from fader position 2; the positions below it are not used here.
constexpr int cFirstLiveFader = 2;
constexpr int cNumLiveChannels = 48;
constexpr int cMaxAddress = 512;
// Marks a missing channel. In fine_chan it is stored through qint16, where it reads as -1, so it
// has to be cast back to quint16 before it is compared with this value.
constexpr quint16 cNoChannel = 65535;
// Must not be empty: UpdateHomeTbl leaves out entries without a name, and a free channel is to
// keep its row.
const QString cUnassigned = QStringLiteral("------");
const QString cYes = QStringLiteral("Yes");
const QString cNo = QStringLiteral("No");

// The order has to match the header labels set in the constructor; the same holds for the channel
// table's columns below.
enum E_AttributeColumn
{
    eAttrChannel = 0,
    eAttrFine = 1,
    eAttrName = 2
};

enum E_ChannelColumn
{
    eTblChannel = 0,
    eTblFine = 1,
    eTblDefault = 2,
    eTblName = 3
};

// A cell's number: an empty or non-numeric text is 0.
int CellNumber(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().toInt() : 0;
}

// A cell that was never filled has no item and reads as empty, the same as a blank one.
QString CellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// Entries without a channel carry 65535 and so sort behind the real ones. Both users sort stably,
// which keeps entries of equal channel in their former order.
bool CompareAttribChannel(const T_Attribute& a, const T_Attribute& b)
{
    return a.channel < b.channel;
}

// A channel of the footprint that no attribute uses.
T_Attribute Unassigned()
{
    T_Attribute entry;
    entry.name = cUnassigned;
    entry.channel = cNoChannel;
    entry.fine_chan = qint16(cNoChannel);
    entry.home = 0;
    return entry;
}

// A fader's 16-bit level as a DMX value.
int DmxValue(int level)
{
    // Keeps the high byte: a level of 0x8000 gives 128, and 0xFFFF gives 255.
    return (level >> 8) & 0xFF;
}

// Takes a channel counted from 1, unlike SetTestSlot and OnLiveFader, which count live channels
// from 0.
int FaderLevel(int channel)
{
    return gHwApi.GetFaderPos(channel - 1 + cFirstLiveFader);
}
} // namespace

FxtEdit::FxtEdit(QWidget* parent)
    : VexaDlgBase(eFxtEditPage, parent)
    , ui(new Ui_FxtEdit)
    , mTestTimer(new RepeatingTimer(cTestFrameMs, this))
{
    ui->setupUi(this);
    VirtKbdField::Attach({ui->spinDmxAddr, ui->edtVendor, ui->edtModel, ui->edtAttribute, ui->spinFootprint});
    // No more than a show keeps, the model with its custom mark: what the
    // patch of a show holds is never cut at the next load.
    ui->edtVendor->setMaxLength(cMaxCustomMakeLength);
    ui->edtModel->setMaxLength(cMaxCustomModelLength);
    ui->tblAttributes->setHorizontalHeaderLabels({tr("Ch"), tr("Fine"), tr("Name")});
    ui->tblAttributes->resizeColumnsToContents();
    ui->tblPatch->setHorizontalHeaderLabels({tr("Ch"), tr("Fine"), tr("Default"), tr("Name")});
    ui->tblPatch->resizeColumnsToContents();
    for (QTableWidget* table : {ui->tblAttributes, ui->tblPatch}) {
        table->verticalHeader()->setMinimumSectionSize(cRowHeight);
        // Both tables use the same row height; the minimum is lowered first, since a header does
        // not go below it.
        table->verticalHeader()->setDefaultSectionSize(cRowHeight);
        // A tap on a heading does nothing: it shows none.
        table->horizontalHeader()->setSectionsClickable(false);
        table->setItemDelegate(new ElidingItemDelegate(table));
    }
    EnableTouch();
    // Names, many and short, dragged through: dense rows, so that about as
    // many show as these lists always showed.
    for (QListWidget* list : {static_cast<QListWidget*>(ui->lstVendors), static_cast<QListWidget*>(ui->lstModels),
                              static_cast<QListWidget*>(ui->lstCommonAttr)})
        TouchRows::SetDense(list);

    // The names offered for a tap. Those known to GetHomePercent bring a fixed default with them;
    // the others take theirs from the fader.
    const QStringList names = FixtureLibrary::StandardNames() +
                              QStringList{QStringLiteral("White"),   QStringLiteral("Amber"),  QStringLiteral("Lime"),
                                          QStringLiteral("UV"),      QStringLiteral("Color Whl"),
                                          QStringLiteral("Gobo"),    QStringLiteral("Gobo<>"), QStringLiteral("Prism"),
                                          QStringLiteral("Prism<>"), QStringLiteral("Strobe"), QStringLiteral("Focus"),
                                          QStringLiteral("Zoom"),    QStringLiteral("Iris"),   QStringLiteral("Control"),
                                          QStringLiteral("Other")};
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name);
        item->setSizeHint(QSize(ui->lstCommonAttr->width(), cListRowHeight));
        ui->lstCommonAttr->addItem(item);
    }

    // These connections are made by name, so a renamed slot or a changed parameter still compiles
    // and only fails to connect at run time.
    connect(ui->btnSave, SIGNAL(clicked()), this, SLOT(OnSave()));
    connect(ui->btnInc1, SIGNAL(clicked()), this, SLOT(OnDmxInc1()));
    connect(ui->btnDec1, SIGNAL(clicked()), this, SLOT(OnDmxDec1()));
    connect(ui->btnInc10, SIGNAL(clicked()), this, SLOT(OnDmxInc10()));
    connect(ui->btnDec10, SIGNAL(clicked()), this, SLOT(OnDmxDec10()));
    connect(ui->btnChInc, SIGNAL(clicked()), this, SLOT(OnChInc()));
    connect(ui->btnChDec, SIGNAL(clicked()), this, SLOT(OnChDec()));
    connect(ui->btnFine, SIGNAL(clicked()), this, SLOT(OnFineBtn()));
    connect(ui->btnAddAttr, SIGNAL(clicked()), this, SLOT(OnAddAttrib()));
    connect(ui->btnRemove, SIGNAL(clicked()), this, SLOT(OnRemoveAttrib()));
    connect(ui->spinFootprint, SIGNAL(editingFinished()), this, SLOT(OnFootprintEdit()));
    connect(ui->lstCommonAttr, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(OnCommonAttrib(QListWidgetItem*)));
    connect(ui->edtAttribute, SIGNAL(textChanged(QString)), this, SLOT(OnNameChange(QString)));
    connect(ui->btnNext, SIGNAL(clicked()), this, SLOT(OnBtnNext()));
    connect(ui->btnPrev, SIGNAL(clicked()), this, SLOT(OnBtnPrev()));
    connect(ui->tabs, SIGNAL(currentChanged(int)), this, SLOT(OnTabChange()));
    // Choosing a make asks for its models, and filling a list sets its current row, so these two
    // slots also run without a tap by the operator.
    connect(ui->lstVendors, SIGNAL(currentTextChanged(QString)), this, SLOT(OnVendorChange(QString)));
    connect(ui->lstModels, SIGNAL(currentTextChanged(QString)), this, SLOT(OnModelChange(QString)));
    connect(ui->btnLoad, SIGNAL(clicked()), this, SLOT(OnBtnLoad()));
    connect(ui->btnDelete, SIGNAL(clicked()), this, SLOT(OnBtnDelete()));
    connect(ui->btnClear, SIGNAL(clicked()), this, SLOT(OnClearEditor()));
    connect(mTestTimer, &RepeatingTimer::Timeout, this, &FxtEdit::OnTestFrameTimer);
    gFlickCharm.Attach(ui->tblAttributes);

    // A long model name reads apart from the others of its make (ElideApart:
    // its start, its start and its end, a piece of its middle); the custom
    // mark stays while the row holds it. The mode shows only where such a
    // reading keeps it: a name that no reading tells apart is cut at its end.
    ui->lstModels->setItemDelegate(new ElidingItemDelegate(cCustomSuffix, ui->lstModels));
}

// Puts another timer in place of the one made by the constructor; it drives the same slot.
void FxtEdit::SetTestFrameTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mTestTimer, timer, this, &FxtEdit::OnTestFrameTimer);
}

FxtEdit::~FxtEdit()
{
    // Detached before the form goes, because the table is reached through ui.
    gFlickCharm.Detach(ui->tblAttributes);
    Disconnect();
    delete ui;
}

// Gives the fixed home position of an attribute in percent, or -1 for a name without one. As 0 is
// a real position, for Cyan for example, callers have to test for >= 0. The name must match
// exactly, including its case.
int FxtEdit::GetHomePercent(const QString& name)
{
    static const QMap<QString, int> percents = {
        {QStringLiteral("Intensity"), 100}, {QStringLiteral("Red"), 100},   {QStringLiteral("Blue"), 100},
        {QStringLiteral("Green"), 100},     {QStringLiteral("Cyan"), 0},    {QStringLiteral("Magenta"), 0},
        {QStringLiteral("Yellow"), 0},      {QStringLiteral("Pan"), 50},    {QStringLiteral("Tilt"), 50}};
    return percents.value(name, -1);
}

void FxtEdit::OnSoftBtn1()
{
    OnBtnPrev();
}

void FxtEdit::OnSoftBtn2()
{
    OnBtnNext();
}

// Calls the slot directly and not through the button, which is why OnSave checks for itself
// whether saving is enabled.
void FxtEdit::OnSoftBtn3()
{
    OnSave();
}

// --- Showing and hiding -----------------------------------------------------

void FxtEdit::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // Filled before the timer starts, so that the first frame already carries the present fader
    // levels.
    FillTestFrame();
    mTestTimer->Start();
    Connect();
    // Back from Help, the undo history or a box: the tab, the fields and
    // what is enabled stay as the operator left them.
    if (IsComingBack())
        return;
    clearFocus();
    // Set here as well as in OnTabChange, since setCurrentIndex reports no change when the
    // attributes tab is already the current one.
    ui->btnSave->setEnabled(false);
    ui->tabs->setCurrentIndex(eTabAttributes);
}

void FxtEdit::hideEvent(QHideEvent* event)
{
    // The timer stops first; then an empty frame replaces the last one, so that the tested levels
    // do not stay with the merger after the page is gone.
    mTestTimer->Stop();
    mTestFrame.clear();
    gMerger.SetTestFrame(mTestFrame);
    // The console's selection follows the faders by itself; what the editor
    // made of them is no selection.
    gSelection.Clear();
    Disconnect();
    VexaDlgBase::hideEvent(event);
}

// Starts by dropping the old connections, so that a repeated show does not make a slot run twice
// for one signal.
void FxtEdit::Connect()
{
    Disconnect();
    // The fader reports and the library's answers come from other threads:
    // queued into the GUI thread.
    mConnections << connect(&gHwApi, QOverload<BYTE, WORD>::of(&HwApi::LiveFaderMove), this, &FxtEdit::OnLiveFader)
                 << connect(&gFixtureLibrary, &FixtureLibrary::Vendors, this, &FxtEdit::OnVendors)
                 << connect(&gFixtureLibrary, &FixtureLibrary::Models, this, &FxtEdit::OnModels)
                 << connect(&gCustomFxt, &FixtureLibrary::Models, this, &FxtEdit::OnCustomModels)
                 << connect(&gFixtureLibrary, &FixtureLibrary::Attribs, this, &FxtEdit::OnAttribs);
}

void FxtEdit::Disconnect()
{
    for (const auto& connection : qAsConst(mConnections))
        disconnect(connection);
    mConnections.clear();
}

// Hands over the whole frame at each tick, changed or not. Fader moves only write into mTestFrame
// and reach the merger from here.
void FxtEdit::OnTestFrameTimer()
{
    gMerger.SetTestFrame(mTestFrame);
}

// --- Tabs -------------------------------------------------------------------

int FxtEdit::CurrentTab() const
{
    return ui->tabs->currentIndex();
}

void FxtEdit::OnBtnNext()
{
    if (CurrentTab() < eTabInfo)
        ui->tabs->setCurrentIndex(CurrentTab() + 1);
}

void FxtEdit::OnBtnPrev()
{
    if (CurrentTab() > eTabLoad)
        ui->tabs->setCurrentIndex(CurrentTab() - 1);
}

// Sets the buttons for the tab that is now shown and fetches what it needs. Saving is possible on
// the last tab only, where UpdateHomeTbl has just rebuilt the table that gets stored, and only
// with a footprint other than 0.
void FxtEdit::OnTabChange()
{
    switch (CurrentTab()) {
    case eTabLoad:
        ui->btnNext->setEnabled(true);
        ui->btnPrev->setEnabled(false);
        ui->btnSave->setEnabled(false);
        // The answer arrives in OnVendors, which fills the list anew at each visit to this tab.
        emit gFixtureLibrary.ReqVendors();
        break;
    case eTabAttributes:
        ui->btnNext->setEnabled(true);
        ui->btnPrev->setEnabled(true);
        ui->btnSave->setEnabled(false);
        break;
    default:
        ui->btnNext->setEnabled(false);
        ui->btnPrev->setEnabled(true);
        ui->btnSave->setEnabled(ui->spinFootprint->value() != 0);
        UpdateHomeTbl();
        break;
    }
}

// --- Load tab ---------------------------------------------------------------

QString FxtEdit::CurrentText(const QWidget* list) const
{
    const auto* items = qobject_cast<const QListWidget*>(list);
    return items && items->currentItem() ? items->currentItem()->text() : QString();
}

// Rebuilds the list of makes and selects the remembered one, or the first if it is gone. Selecting
// the row runs OnVendorChange, which then asks for the models.
void FxtEdit::OnVendors(QStringList vendors)
{
    if (!isVisible())
        return;
    // Clearing the lists can report an empty current text, upon which OnModelChange would forget
    // the model. Both choices are therefore kept aside and put back.
    const QString manufacturer = mManufacturer;
    const QString model = mModel;
    ui->lstVendors->Clear();
    ui->lstModels->Clear();
    mManufacturer = manufacturer;
    mModel = model;

    FixtureLibrary::PutGenericFirst(vendors);
    // Looked up only after the generic make has been moved, as that can shift the rows.
    int row = vendors.indexOf(mManufacturer);
    for (const QString& vendor : vendors) {
        auto* item = new QListWidgetItem(vendor);
        item->setSizeHint(QSize(ui->lstVendors->width(), cListRowHeight));
        ui->lstVendors->addItem(item);
    }
    if (row < 0 && !vendors.isEmpty()) {
        mManufacturer = vendors.first();
        row = 0;
    }
    if (row >= 0)
        ui->lstVendors->setCurrentRow(row);
}

void FxtEdit::OnVendorChange(QString vendor)
{
    if (!isVisible())
        return;
    ui->lstModels->Clear();
    if (vendor.isEmpty())
        return;
    // Set before the requests, because the answers are compared with it: models for a make the
    // operator has left meanwhile are dropped.
    mManufacturer = vendor;
    emit gFixtureLibrary.ReqModels(vendor);
    emit gCustomFxt.ReqModels(vendor);
}

void FxtEdit::AddModelItem(const QString& model)
{
    auto* item = new QListWidgetItem(model);
    item->setSizeHint(QSize(ui->lstModels->width(), cListRowHeight));
    ui->lstModels->addItem(item);
}

// Appends the library's models of the current make and selects the remembered model if it is among
// them, otherwise the first row. The list is not cleared here, since the custom models arrive in
// an answer of their own and share it.
void FxtEdit::OnModels(QString vendor, QStringList models)
{
    if (vendor != mManufacturer)
        return;
    for (const QString& model : models)
        AddModelItem(model);
    const QList<QListWidgetItem*> remembered = ui->lstModels->findItems(mModel, Qt::MatchExactly);
    if (!mModel.isEmpty() && models.contains(mModel) && !remembered.isEmpty()) {
        ui->lstModels->setCurrentItem(remembered.last());
        return;
    }
    if (!models.isEmpty()) {
        mModel = models.first();
        ui->lstModels->setCurrentRow(0);
    }
}

// Adds the custom models to the same list, passing over names it already shows.
void FxtEdit::OnCustomModels(QString vendor, QStringList models)
{
    if (vendor != mManufacturer)
        return;
    for (const QString& model : models) {
        if (!ui->lstModels->findItems(model, Qt::MatchExactly).isEmpty())
            continue;
        AddModelItem(model);
        if (model == mModel) {
            ui->lstModels->setCurrentItem(ui->lstModels->findItems(model, Qt::MatchExactly).first());
            return;
        }
    }
    // Only when nothing is selected yet, so that a choice already made in OnModels stays.
    if (!ui->lstModels->currentItem() && !models.isEmpty()) {
        mModel = models.first();
        ui->lstModels->setCurrentRow(0);
    }
}

// Remembers the model without its custom mark and offers the delete button only for names that
// carry the mark.
void FxtEdit::OnModelChange(QString model)
{
    if (!isVisible())
        return;
    const bool custom = !model.isEmpty() && model.contains(cCustomSuffix);
    mModel = FixtureLibrary::WithoutCustomSuffix(model);
    ui->btnDelete->setVisible(custom);
    ui->lblDelete->setVisible(custom);
}

// Only asks for the attributes; the table changes when OnAttribs gets the answer, and stays as it
// is when the library gives no id of 0 or more.
void FxtEdit::OnBtnLoad()
{
    const int id = FixtureLibrary::GetId(CurrentText(ui->lstVendors), CurrentText(ui->lstModels));
    if (id >= 0)
        emit gFixtureLibrary.ReqAttribs(id);
}

// Replaces the attribute table with the loaded type. An attribute with a fine channel becomes two
// rows of the same name: Pan on 1 with its fine on 2 gives "1, No, Pan" and "2, Yes, Pan", which
// UpdateHomeTbl later joins again.
void FxtEdit::OnAttribs(int id, QList<T_Attribute> attributes)
{
    // An answer for a type no longer chosen is dropped.
    if (FixtureLibrary::GetId(CurrentText(ui->lstVendors), CurrentText(ui->lstModels)) != id)
        return;
    ui->tblAttributes->clearContents();
    ui->tblAttributes->setRowCount(0);
    std::stable_sort(attributes.begin(), attributes.end(), CompareAttribChannel);
    for (const T_Attribute& attribute : qAsConst(attributes)) {
        AppendAttributeRow(attribute.channel, false, attribute.name);
        if (quint16(attribute.fine_chan) != cNoChannel)
            AppendAttributeRow(quint16(attribute.fine_chan), true, attribute.name);
    }
    ui->tblAttributes->resizeColumnToContents(eAttrChannel);
    ui->tblAttributes->resizeColumnToContents(eAttrFine);
    UpdateFootprint();
    // Goes on from the load tab to the attributes just filled in.
    OnBtnNext();
}

// Deletes the chosen custom fixture after a question; a model without the custom mark is left
// alone.
void FxtEdit::OnBtnDelete()
{
    const QString make = CurrentText(ui->lstVendors);
    const QString model = CurrentText(ui->lstModels);
    if (!model.contains(cCustomSuffix))
        return;
    const QString bare = FixtureLibrary::WithoutCustomSuffix(model);
    // Looked up with its mark, so that the custom fixture is found also
    // beside a library fixture of the same name (which no delete reaches).
    if (FixtureLibrary::GetId(make, model) < FixtureLibrary::cFirstCustomId)
        return;
    if (gGuiNavigator.Question(tr("Custom Fixture Delete"),
                               tr("Are you sure you wish to permanently delete custom fixture<br>%1:%2")
                                   .arg(make.toHtmlEscaped(), bare.toHtmlEscaped())) != eMsgYesOk)
        return;
    FixtureLibrary::DeleteCustom(make, bare);
    // Lets OnVendors select the same make again when the new list comes in, if it is still there.
    mManufacturer = make;
    emit gFixtureLibrary.ReqVendors();
}

// --- Attributes tab ---------------------------------------------------------

void FxtEdit::OnDmxInc1()
{
    const int address = ui->spinDmxAddr->value() + 1;
    ui->spinDmxAddr->setValue(address > cMaxAddress ? 1 : address);
    FillTestFrame();
}

void FxtEdit::OnDmxDec1()
{
    const int address = ui->spinDmxAddr->value();
    ui->spinDmxAddr->setValue(address == 1 ? cMaxAddress : address - 1);
    FillTestFrame();
}

void FxtEdit::OnDmxInc10()
{
    const int address = ui->spinDmxAddr->value() + 10;
    // Beyond the end it starts at 1 and does not carry the rest over: 505 goes to 1, not to 3. The
    // step down likewise goes from 5 to 512.
    ui->spinDmxAddr->setValue(address > cMaxAddress ? 1 : address);
    FillTestFrame();
}

void FxtEdit::OnDmxDec10()
{
    const int address = ui->spinDmxAddr->value() - 10;
    ui->spinDmxAddr->setValue(address < 1 ? cMaxAddress : address);
    FillTestFrame();
}

void FxtEdit::OnChInc()
{
    // Stops at the last live channel, while adding an attribute wraps round to 1.
    ui->edtChNum->setValue(qMin(ui->edtChNum->value() + 1, cNumLiveChannels));
}

void FxtEdit::OnChDec()
{
    ui->edtChNum->setValue(qMax(ui->edtChNum->value() - 1, 1));
}

void FxtEdit::OnFineBtn()
{
    ui->btnFine->setText(ui->btnFine->isChecked() ? tr("Fine Channel") : tr("No"));
}

void FxtEdit::OnCommonAttrib(QListWidgetItem* item)
{
    if (item)
        ui->edtAttribute->setText(item->text());
}

// Setting the text a line edit already has reports no further change, so the slot does not call
// itself again.
void FxtEdit::OnNameChange(QString name)
{
    // Keeps the insertion point at the end of the text.
    ui->edtAttribute->setText(name);
}

// Adds a row at the end without sorting; OnAddAttrib sorts afterwards, while OnAttribs hands its
// entries over in order.
void FxtEdit::AppendAttributeRow(int channel, bool fine, const QString& name)
{
    QTableWidget* table = ui->tblAttributes;
    const int row = table->rowCount();
    table->setRowCount(row + 1);
    auto* channelItem = new QTableWidgetItem;
    // Held as a number, so that the column sorts by value.
    channelItem->setData(Qt::DisplayRole, channel);
    table->setItem(row, eAttrChannel, channelItem);
    table->setItem(row, eAttrFine, new QTableWidgetItem(fine ? cYes : cNo));
    table->setItem(row, eAttrName, new QTableWidgetItem(name));
    table->setRowHeight(row, cRowHeight);
}

// Puts the named attribute on the current channel, in place of whatever row was there, and moves
// on to the next channel. A name may occur once as coarse and once as fine: with Pan on 1, a fine
// Pan on 2 is accepted, but a second coarse Pan on 3 is refused.
void FxtEdit::OnAddAttrib()
{
    const QString name = ui->edtAttribute->text();
    if (name.isEmpty())
        return;
    const int ch = ui->edtChNum->value();
    const bool fine = ui->btnFine->isChecked();
    QTableWidget* table = ui->tblAttributes;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (CellText(table, row, eAttrName) != name || (CellText(table, row, eAttrFine) == cYes) != fine)
            continue;
        // The same attribute on the same channel is no clash: its row is simply replaced below.
        if (CellNumber(table, row, eAttrChannel) != ch) {
            const QString escaped = name.toHtmlEscaped();
            const QString first = fine ? tr("A Fine Channel Attribute with the name %1 already exists.<br>").arg(escaped)
                                       : tr("An Attribute with the name %1 already exists.<br>").arg(escaped);
            gGuiNavigator.Error(tr("Add Attribute"),
                                first + tr("Each Attribute can only be used once.<br>Either delete the "
                                           "existing Attribute or use a different name"));
            return;
        }
        break;
    }
    // Removes by the channel number field, so it has to run while the field still shows ch, before
    // it is moved on at the end.
    OnRemoveAttrib();
    if (fine) {
        // setChecked does not send clicked, so OnFineBtn does not run and the button's text is set
        // by hand.
        ui->btnFine->setChecked(false);
        ui->btnFine->setText(tr("No"));
    }
    AppendAttributeRow(ch, fine, name);
    table->resizeColumnToContents(eAttrChannel);
    table->resizeColumnToContents(eAttrFine);
    table->sortItems(eAttrChannel, Qt::AscendingOrder);
    ui->edtAttribute->clear();
    UpdateFootprint();
    // After channel 48 the next one is 1.
    ui->edtChNum->setValue(ch >= cNumLiveChannels ? 1 : ch + 1);
    ui->lstCommonAttr->clearSelection();
}

// Removes the first row on the current channel and does nothing if there is none. It serves the
// Remove button as well as OnAddAttrib.
void FxtEdit::OnRemoveAttrib()
{
    const int ch = ui->edtChNum->value();
    QTableWidget* table = ui->tblAttributes;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (CellNumber(table, row, eAttrChannel) == ch) {
            // The loop has to end after this, since the rows below have moved up by one.
            table->removeRow(row);
            UpdateFootprint();
            return;
        }
    }
}

// Fine rows count as well, since they take up a channel too; an empty table gives 0.
int FxtEdit::HighestChannel() const
{
    int highest = 0;
    for (int row = 0; row < ui->tblAttributes->rowCount(); ++row)
        highest = qMax(highest, CellNumber(ui->tblAttributes, row, eAttrChannel));
    return highest;
}

// Sets the footprint to the highest channel in use, down as well as up. A larger value typed in
// lasts only until the next change to the attributes.
void FxtEdit::UpdateFootprint()
{
    ui->spinFootprint->setValue(HighestChannel());
}

void FxtEdit::OnFootprintEdit()
{
    // The operator may raise the footprint but not cut off used channels: with 12 as the highest,
    // 8 becomes 12 while 16 stays.
    ui->spinFootprint->setValue(qMax(ui->spinFootprint->value(), HighestChannel()));
}

void FxtEdit::OnClearEditor()
{
    if (gGuiNavigator.Question(
            tr("Clear Fixture Editor"),
            tr("Are you sure you want to clear the Fixture Editor?<br>All information will be lost.")) != eMsgYesOk)
        return;
    ui->spinDmxAddr->setValue(1);
    // Follows the address, because the position of each live channel in the frame depends on it.
    FillTestFrame();
    ui->tblAttributes->clearContents();
    ui->tblAttributes->setRowCount(0);
    ui->btnFine->setChecked(false);
    ui->btnFine->setText(tr("No"));
    ui->edtAttribute->clear();
    // With the rows gone this sets the footprint to 0.
    UpdateFootprint();
    ui->edtVendor->clear();
    ui->edtModel->clear();
    ui->edtChNum->setValue(1);
}

// --- Channel table ----------------------------------------------------------

void FxtEdit::UpdateHomeTbl()
{
    if (CurrentTab() == eTabAttributes)
        return;
    const int footprint = ui->spinFootprint->value();
    QList<T_Attribute> entries;
    for (int i = 0; i < footprint; ++i)
        entries.append(Unassigned());
    const QTableWidget* attributes = ui->tblAttributes;
    for (int row = 0; row < attributes->rowCount(); ++row) {
        const int ch = CellNumber(attributes, row, eAttrChannel);
        if (ch < 1)
            continue;
        // A row beyond the footprint gets an entry of its own, which the
        // save then refuses.
        int at = ch - 1;
        if (ch > footprint) {
            entries.append(Unassigned());
            at = entries.size() - 1;
        }
        const QString name = CellText(attributes, row, eAttrName);
        // Taken only after the append above, which may move the entries in memory and leave an
        // earlier reference dangling.
        T_Attribute& own = entries[at];
        if (CellText(attributes, row, eAttrFine) != cYes) {
            own.name = name;
            own.channel = quint16(ch);
            const int percent = GetHomePercent(name);
            // Keeps the full 16-bit fader level for names without a fixed home, as its high byte
            // is needed below if a fine channel turns up.
            own.home = quint16(percent < 0 ? FaderLevel(ch) : percent * 255 / 100);
            continue;
        }
        // A fine row looks for an entry that already has its name. With Pan on 1 and its fine on
        // 2, the first entry gets fine channel 2, and the second loses its name and so its row.
        // Without such an entry the fine channel stands alone, which SaveErrors reports.
        auto coarse = std::find_if(entries.begin(), entries.end(),
                                   [&name](const T_Attribute& entry) { return entry.name == name; });
        if (coarse != entries.end() && &*coarse != &own) {
            coarse->fine_chan = qint16(ch);
            own.channel = cNoChannel;
            own.name.clear();
        } else {
            own.name = name;
            own.fine_chan = qint16(ch);
        }
    }
    std::stable_sort(entries.begin(), entries.end(), CompareAttribChannel);

    QTableWidget* table = ui->tblPatch;
    table->clearContents();
    table->setRowCount(0);
    for (const T_Attribute& entry : qAsConst(entries)) {
        // The channel was taken over as the fine channel of another entry.
        if (entry.name.isEmpty())
            continue;
        const int row = table->rowCount();
        table->setRowCount(row + 1);
        table->setRowHeight(row, cRowHeight);
        const bool hasFine = quint16(entry.fine_chan) != cNoChannel;
        table->setItem(row, eTblChannel,
                       new QTableWidgetItem(entry.channel <= cMaxAddress ? QString::number(entry.channel) : QString()));
        table->setItem(row, eTblFine,
                       new QTableWidgetItem(hasFine ? QString::number(quint16(entry.fine_chan)) : QString()));
        auto* home = new QTableWidgetItem;
        if (FixtureLibrary::IsIntensityName(entry.name)) {
            home->setText(QStringLiteral("---"));
        } else {
            const int percent = GetHomePercent(entry.name);
            int value = 0;
            if (!hasFine)
                value = percent >= 0 ? percent * 255 / 100 : DmxValue(FaderLevel(entry.channel));
            else
                value = percent >= 0 ? percent * 65535 / 100
                                     : (entry.home & 0xFF00) + DmxValue(FaderLevel(quint16(entry.fine_chan)));
            home->setText(QString::number(value));
            if (percent >= 0)
                home->setForeground(QColor(128, 128, 128));
        }
        table->setItem(row, eTblDefault, home);
        table->setItem(row, eTblName, new QTableWidgetItem(entry.name));
    }
    table->resizeColumnToContents(eTblChannel);
    table->resizeColumnToContents(eTblFine);
    table->resizeColumnToContents(eTblDefault);
}

// --- Live test --------------------------------------------------------------

void FxtEdit::FillTestFrame()
{
    mTestFrame.fill(0, NumDmxSlots());
    for (int ch = 0; ch < cNumLiveChannels; ++ch)
        SetTestSlot(ch, WORD(gHwApi.GetFaderPos(ch + cFirstLiveFader)));
}

void FxtEdit::SetTestSlot(int liveCh, WORD level)
{
    // Without slots there is no frame to write to, and the remainder below would divide by 0.
    const int slotCount = NumDmxSlots();
    if (slotCount <= 0)
        return;
    // Channels past the last slot go on at the first: with 512 slots, address 510 and live channel
    // 5 give (509 + 5) % 512 = 2.
    const int slot = (ui->spinDmxAddr->value() - 1 + liveCh) % slotCount;
    // The frame may be shorter than the slot needs, so it is extended with zeros first.
    if (mTestFrame.size() <= slot)
        mTestFrame.append(QByteArray(slot + 1 - mTestFrame.size(), '\0'));
    mTestFrame[slot] = char(DmxValue(level));
}

// Takes a fader move into the test frame and, on the last tab, into the default of the attribute
// on that channel. The channel number field follows too, so that moving a fader picks the channel
// for the next attribute.
void FxtEdit::OnLiveFader(BYTE liveCh, WORD level)
{
    if (liveCh >= cNumLiveChannels)
        return;
    ui->edtChNum->setValue(liveCh + 1);
    SetTestSlot(liveCh, level);
    if (CurrentTab() == eTabInfo) {
        QTableWidget* table = ui->tblPatch;
        for (int row = 0; row < table->rowCount(); ++row) {
            // A name with a fixed home keeps its default whatever the fader does.
            if (GetHomePercent(CellText(table, row, eTblName)) >= 0)
                continue;
            const int current = CellNumber(table, row, eTblDefault);
            const bool hasFine = !CellText(table, row, eTblFine).isEmpty();
            // Stays -1 for a row that does not use this channel.
            int value = -1;
            if (!CellText(table, row, eTblChannel).isEmpty() && CellNumber(table, row, eTblChannel) == liveCh + 1)
                value = hasFine ? ((level & 0xFF00) | (current & 0xFF)) : DmxValue(level);
            else if (hasFine && CellNumber(table, row, eTblFine) == liveCh + 1)
                value = (current & 0xFF00) | DmxValue(level);
            if (value >= 0)
                table->item(row, eTblDefault)->setText(QString::number(value));
        }
    }
    gSelection.ClearLeds();
}

// --- Save -------------------------------------------------------------------

QString FxtEdit::SaveErrors() const
{
    QString errors;
    if (ui->edtVendor->text().isEmpty())
        errors = tr("No Manufacturer specified, please enter 'UNKNOWN' if not known.");
    if (ui->edtModel->text().isEmpty())
        errors += QStringLiteral("<br>") + tr("No Model specified.");
    const int footprint = ui->spinFootprint->value();
    const QTableWidget* table = ui->tblPatch;
    if (ui->tblAttributes->rowCount() == 0) {
        errors += QStringLiteral("<br>") + tr("No attributes specified.");
    } else if (footprint < ui->tblAttributes->rowCount()) {
        errors += QStringLiteral("<br>") + tr("DMX Footprint is incorrect");
    } else {
        for (int row = 0; row < table->rowCount(); ++row) {
            const bool hasChannel = !CellText(table, row, eTblChannel).isEmpty();
            const bool hasFine = !CellText(table, row, eTblFine).isEmpty();
            const int channel = CellNumber(table, row, eTblChannel);
            const int fine = CellNumber(table, row, eTblFine);
            if (channel > footprint || fine > footprint) {
                errors += QStringLiteral("<br>") + tr("DMX Footprint is incorrect");
                // One row outside is enough; the message is not repeated for the others.
                break;
            }
            // A fine channel needs a coarse one beside it, and a different one.
            if (hasFine && (!hasChannel || channel == fine))
                errors += QStringLiteral("<br>") + tr("Attribute %1 cannot have the fine channel only.")
                                                       .arg(CellText(table, row, eTblName).toHtmlEscaped());
        }
    }
    return errors;
}

// Turns the rows of the channel table into the records to be stored, so that what is saved is what
// the operator sees.
QList<T_Attribute> FxtEdit::ChannelTableRecords() const
{
    QList<T_Attribute> records;
    const QTableWidget* table = ui->tblPatch;
    for (int row = 0; row < table->rowCount(); ++row) {
        T_Attribute record;
        record.name = CellText(table, row, eTblName);
        record.channel = quint16(CellNumber(table, row, eTblChannel));
        record.fine_chan = CellText(table, row, eTblFine).isEmpty() ? qint16(cNoChannel)
                                                                     : qint16(CellNumber(table, row, eTblFine));
        // The "---" of an intensity is not a number and is stored as 0.
        record.home = quint16(CellNumber(table, row, eTblDefault));
        record.value = 0;
        record.minval = -1;
        record.maxval = -1;
        record.isSnap = true;
        records.append(record);
    }
    return records;
}

// Checks the entries, asks before replacing a custom fixture of the same name, stores the records
// and leaves the page. Every way out before the end leaves the page and its entries as they are,
// so the operator can correct them and try again.
void FxtEdit::OnSave()
{
    if (!ui->btnSave->isEnabled())
        return;
    const QString make = ui->edtVendor->text();
    const QString model = ui->edtModel->text();
    const QString errors = SaveErrors();
    if (!errors.isEmpty()) {
        gGuiNavigator.Error(tr("Fixture Editor"), tr("The following errors have been identified:<br><br>") + errors);
        return;
    }
    const QList<T_Attribute> records = ChannelTableRecords();
    bool stored = false;
    // Asked about whenever a custom fixture of that name is stored, also
    // beside a library fixture of the same name, which the plain id would
    // find first: storing replaces it.
    if (FixtureLibrary::GetId(make, model + cCustomSuffix) >= FixtureLibrary::cFirstCustomId) {
        if (gGuiNavigator.Question(
                tr("Fixture Editor"),
                tr("This fixture already exists in the library.<br>Would you like to overwrite it?")) != eMsgYesOk)
            return;
        // The old definition goes only with the new one stored in its place.
        stored = FixtureLibrary::ReplaceCustom(make, model, records);
    } else {
        // A failure is told in the library's own box, over this page.
        stored = FixtureLibrary::AddCustom(make, model, records);
    }
    // A failure has been reported by the library itself.
    if (!stored)
        return;
    gGuiNavigator.Info(tr("Fixture Editor"), tr("The custom fixture definition has been added to your library."));
    emit gGuiNavigator.GoBack();
}
