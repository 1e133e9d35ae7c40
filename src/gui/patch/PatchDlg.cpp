/*
 * Patches the selected faders with a fixture type picked from the make and model lists or from a
 * text search. Choices are sent as request signals to the fixture library and the custom library;
 * the answers come back to slots that drop those no longer matching the present choice. Whether
 * the result list is hidden decides which of the two sources ChosenType reads. Patching first
 * checks a block for every selected channel and then hands all blocks to the patch store in one
 * undo step. While a message box of the page is open, mInBox keeps the show and hide handling from
 * disturbing the selection.
 */
#include "PatchDlg.h"

#include "AttributeTable.h"
#include "ChannelList.h"
#include "CustomFxt.h"
#include "ElidingItemDelegate.h"
#include "FixtureLibrary.h"
#include "GuiNavigator.h"
#include "PatchStore.h"
#include "Selection.h"
#include "ShowSeam.h"
#include "TouchRows.h"
#include "UndoMacroScope.h"
#include "VirtKbd.h"
#include "VirtKbdField.h"
#include "WingCtrl.h"
#include "ui_PatchDlg.h"

#include <QAction>
#include <QEvent>
#include <QMutexLocker>

namespace
{
constexpr int cUniverseSlots = PatchStore::cUniverseSlots;
constexpr int cListRowHeight = 30;

// The universe field's colour: universe 2 green, universe 3 blue.
const QString cUniverse2Style = QStringLiteral("color:rgb(%1,%2,%3)").arg(0).arg(153).arg(0);
const QString cUniverse3Style = QStringLiteral("color:rgb(%1,%2,%3)").arg(5).arg(119).arg(250);
const QString cUniverse1Style = QStringLiteral("color:white");

// A number field takes a value past its ends as its other end.
void SetWrapped(QSpinBox* field, int value)
{
    // The field jumps to its opposite end however far the value overshoots: with a range of 1 to
    // 3, both 4 and 9 become 1, and 0 becomes 3.
    if (value > field->maximum())
        value = field->minimum();
    else if (value < field->minimum())
        value = field->maximum();
    field->setValue(value);
}

// A search result "make ::: model" split at its first separator.
void SplitResult(const QString& result, QString* make, QString* model)
{
    // Without a separator the whole text is the make and the model stays empty. A later separator
    // remains part of the model.
    const int at = result.indexOf(cMakeModelSeparator);
    *make = at < 0 ? result : result.left(at);
    *model = at < 0 ? QString() : result.mid(at + cMakeModelSeparator.size());
}

// The messages are rich text, so a make or model holding "<" or "&" would otherwise be read as
// markup.
QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}
} // namespace

PatchDlg::PatchDlg(QWidget* parent)
    : VexaDlgBase(ePatchPage, parent)
    , ui(new Ui_PatchDlg)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("PatchDlg"));
    VirtKbdField::Attach({ui->spinDmxAddr, ui->spinDmxUniverse, ui->edtSearch});
    // Installed after the keyboard's follower, so that it runs first: the
    // search mode is in place when the keyboard comes up for the field.
    ui->edtSearch->installEventFilter(this);

    // The table owns this object from here on, so the destructor does not delete it.
    mInfo = new AttributeTable(ui->tblInfo);
    ui->tblInfo->resizeColumnsToContents();

    // Models of one make often differ only at the end of their names (their
    // mode), and the custom mark tells the operator's own types apart: a long
    // name shows a reading that tells it from the others (ElideApart), the
    // mark kept while the row holds it.
    for (QListWidget* list : {static_cast<QListWidget*>(ui->lstModels), static_cast<QListWidget*>(ui->lstResults)})
        list->setItemDelegate(new ElidingItemDelegate(cCustomSuffix, list));
    // Makes and models are many short names, dragged through: dense rows,
    // so that about as many show as the library's lists always showed.
    for (QListWidget* list : {static_cast<QListWidget*>(ui->lstVendor), static_cast<QListWidget*>(ui->lstModels),
                              static_cast<QListWidget*>(ui->lstResults)})
        TouchRows::SetDense(list);

    ui->lstResults->hide();
    ui->edtSearch->setClearButtonEnabled(true);
    ui->edtSearch->addAction(QIcon(QStringLiteral(":/images/search")), QLineEdit::LeadingPosition);
    EnableTouch();

    connect(this, SIGNAL(ShowUnpatchDlg()), this, SLOT(OnShowUnpatch()));
    connect(ui->lstVendor, SIGNAL(currentTextChanged(QString)), this, SLOT(OnVendorChange(QString)));
    connect(ui->btnPatch, SIGNAL(clicked()), this, SLOT(OnBtnPatch()));
    connect(ui->btnUnpatch, SIGNAL(clicked()), this, SLOT(OnBtnUnpatch()));
    connect(ui->btnInc1, SIGNAL(clicked()), this, SLOT(OnDmxInc()));
    connect(ui->btnDec1, SIGNAL(clicked()), this, SLOT(OnDmxDec()));
    connect(ui->btnInc10, SIGNAL(clicked()), this, SLOT(OnDmxInc10()));
    connect(ui->btnDec10, SIGNAL(clicked()), this, SLOT(OnDmxDec10()));
    connect(ui->btnView, SIGNAL(clicked()), this, SLOT(OnViewPatch()));
    connect(ui->btnEdit, SIGNAL(clicked()), this, SLOT(OnBtnEdit()));
    connect(ui->edtSearch, SIGNAL(textChanged(QString)), this, SLOT(OnSearchText(QString)));
    connect(ui->edtSearch, SIGNAL(editingFinished()), this, SLOT(OnSearchEnd()));
    // These connections last as long as the page, so answers can also arrive while it is hidden;
    // the slots that fill the lists test isVisible for that reason.
    connect(&gFixtureLibrary, SIGNAL(Attribs(int, QList<T_Attribute>)), this,
            SLOT(OnAttribs(int, QList<T_Attribute>)));
    connect(&gFixtureLibrary, SIGNAL(Vendors(QStringList)), this, SLOT(OnVendors(QStringList)));
    connect(&gFixtureLibrary, SIGNAL(Models(QString, QStringList)), this, SLOT(OnModels(QString, QStringList)));
    connect(&gCustomFxt, SIGNAL(Models(QString, QStringList)), this, SLOT(OnCustomModels(QString, QStringList)));
    // Both libraries answer into one slot, which tells them apart by the sender.
    connect(&gFixtureLibrary, SIGNAL(SearchResults(QString, QStringList)), this,
            SLOT(OnSearchResult(QString, QStringList)));
    connect(&gCustomFxt, SIGNAL(SearchResults(QString, QStringList)), this,
            SLOT(OnSearchResult(QString, QStringList)));
    connect(ui->lstModels, SIGNAL(currentItemChanged(QListWidgetItem*, QListWidgetItem*)), this,
            SLOT(OnModelChange(QListWidgetItem*, QListWidgetItem*)));
    connect(ui->lstResults, SIGNAL(currentItemChanged(QListWidgetItem*, QListWidgetItem*)), this,
            SLOT(OnSearchChange(QListWidgetItem*, QListWidgetItem*)));
    ResetDmxValues();
}

PatchDlg::~PatchDlg()
{
    disconnect(mShowLoaded);
    delete ui;
}

// --- Address fields ---------------------------------------------------------

int PatchDlg::GetDmxAddress() const
{
    // The fields count from 1 and the store from 0: universe 1, address 1 gives 0, and universe 2,
    // address 1 gives cUniverseSlots.
    return (ui->spinDmxUniverse->value() - 1) * cUniverseSlots + ui->spinDmxAddr->value() - 1;
}

void PatchDlg::SetDmxAddress(int address)
{
    // The reverse of GetDmxAddress. A universe past the field's present maximum wraps to universe
    // 1, so the maximum has to be right before this is called.
    SetWrapped(ui->spinDmxUniverse, address / cUniverseSlots + 1);
    SetWrapped(ui->spinDmxAddr, address % cUniverseSlots + 1);
}

void PatchDlg::ResetDmxValues()
{
    // Also the slot for ShowLoaded, so an address chosen for the previous show does not carry over
    // to the new one.
    ui->spinDmxUniverse->setValue(1);
    ui->spinDmxAddr->setValue(1);
}

void PatchDlg::OnDmxInc()
{
    // Stepping past the last slot goes to address 1 of the next universe, or of universe 1 from
    // the last one on offer.
    const int address = ui->spinDmxAddr->value() + 1;
    if (address > cUniverseSlots) {
        OnUniverseInc();
        ui->spinDmxAddr->setValue(1);
    } else {
        ui->spinDmxAddr->setValue(address);
    }
}

void PatchDlg::OnDmxDec()
{
    // Stepping back from address 1 goes to the last slot of the universe before, which from
    // universe 1 is the last universe on offer.
    const int address = ui->spinDmxAddr->value() - 1;
    if (address < 1) {
        OnUniverseDec();
        ui->spinDmxAddr->setValue(cUniverseSlots);
    } else {
        ui->spinDmxAddr->setValue(address);
    }
}

void PatchDlg::OnDmxInc10()
{
    // The overshoot is carried into the next universe: from five below the last slot, ten steps on
    // end at address 5.
    const int address = ui->spinDmxAddr->value() + 10;
    if (address > cUniverseSlots) {
        OnUniverseInc();
        ui->spinDmxAddr->setValue(address - cUniverseSlots);
    } else {
        ui->spinDmxAddr->setValue(address);
    }
}

void PatchDlg::OnDmxDec10()
{
    // The shortfall is carried back: from address 3 the sum is -7, which becomes the slot seven
    // below the last of the previous universe.
    const int address = ui->spinDmxAddr->value() - 10;
    if (address < 1) {
        OnUniverseDec();
        ui->spinDmxAddr->setValue(address + cUniverseSlots);
    } else {
        ui->spinDmxAddr->setValue(address);
    }
}

void PatchDlg::OnUniverseInc()
{
    // The colour is taken from the field, so it is updated after the new value is set.
    SetWrapped(ui->spinDmxUniverse, ui->spinDmxUniverse->value() + 1);
    UpdateUniverseColour();
}

void PatchDlg::OnUniverseDec()
{
    SetWrapped(ui->spinDmxUniverse, ui->spinDmxUniverse->value() - 1);
    UpdateUniverseColour();
}

void PatchDlg::UpdateUniverseColour()
{
    switch (ui->spinDmxUniverse->value()) {
    case 2:
        ui->spinDmxUniverse->setStyleSheet(cUniverse2Style);
        break;
    case 3:
        ui->spinDmxUniverse->setStyleSheet(cUniverse3Style);
        break;
    default:
        ui->spinDmxUniverse->setStyleSheet(cUniverse1Style);
        break;
    }
}

// --- Navigation and keys ----------------------------------------------------

void PatchDlg::OnViewPatch()
{
    gGuiNavigator.GotoPage(ePatchViewPage);
}

void PatchDlg::OnBtnEdit()
{
    gGuiNavigator.GotoPage(eFxtEditPage);
}

void PatchDlg::OnShowUnpatch()
{
    // Reached through the page's own ShowUnpatchDlg signal, which OnBtnUnpatch emits for a single
    // multi-patched fixture.
    gGuiNavigator.GotoPage(eUnpatchPage);
}

void PatchDlg::OnSoftBtn1()
{
    OnBtnPatch();
}

void PatchDlg::OnSoftBtn2()
{
    OnBtnUnpatch();
}

void PatchDlg::OnSoftBtn3()
{
    OnViewPatch();
}

QMap<QString, QString> PatchDlg::NarrowTouchTargets() const
{
    return {{QStringLiteral("tblInfo"), AttributeTable::NarrowReason()},
            {QStringLiteral("edtSearch/QLineEditIconButton"),
             QStringLiteral("the keyboard's backspace empties the search as well")}};
}

bool PatchDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The keyboard put away (its hide key) over an empty search ends it, as
    // Enter does.
    if (watched == ui->edtSearch && event->type() == QEvent::FocusOut && ui->edtSearch->text().isEmpty())
        OnSearchEnd();
    if (watched == ui->edtSearch && event->type() == QEvent::FocusIn) {
        // This empties the result list, which is why a field still holding text has to search
        // again below.
        EnterSearchMode();
        // Back in a field that still holds a search: its results again.
        if (!ui->edtSearch->text().isEmpty())
            OnSearchText(ui->edtSearch->text());
    }
    // Nothing is swallowed here; the base class sees every event and decides whether it goes on.
    return VexaDlgBase::eventFilter(watched, event);
}

// --- Showing and hiding -----------------------------------------------------

void PatchDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // The page is shown many times, and without this each showing would add another connection to
    // the same slot.
    disconnect(mShowLoaded);
    mShowLoaded = connect(ShowSeam::GetInstance(), SIGNAL(ShowLoaded()), this, SLOT(ResetDmxValues()));
    // A message box can hide the page and show it again. The steps below would then clear the
    // selection that OnBtnPatch reads once the box is closed.
    if (mInBox)
        return;
    if (!IsComingBack()) {
        // Opened anew: no search of an earlier visit. Back from Help, the
        // undo history or the patch view, the search typed goes on with its
        // results and the one chosen.
        ui->edtSearch->setText(QString());
        // Called outright, because emptying a field that is already empty emits no textChanged.
        OnSearchEnd();
    }

    WingCtrl* wings = WingCtrl::GetInstance();
    const bool wing1 = wings->IsConnected(WingCtrl::eWingSlot1);
    const bool wing2 = wings->IsConnected(WingCtrl::eWingSlot2);
    // The second wing alone decides for three universes, even when the first is not connected.
    const int universes = wing2 ? 3 : (wing1 ? 2 : 1);
    // Done before the maximum is lowered, which would otherwise clamp the value: universe 3 with
    // one wing left becomes 1, not 2.
    if (ui->spinDmxUniverse->value() > universes)
        ui->spinDmxUniverse->setValue(1);
    ui->spinDmxUniverse->setMaximum(universes);
    ui->spinDmxUniverse->setEnabled(wing1 || wing2);

    emit gFixtureLibrary.ReqVendors();
    // The search starts at the address the fields hold. It has to follow the new universe maximum,
    // since SetDmxAddress wraps against it.
    SetDmxAddress(gPatchStore.FindFreeAddress(WORD(GetDmxAddress()), 0, false));
    gSelection.Clear();
    gSelection.SetMode(Selection::eModePatch);
}

void PatchDlg::hideEvent(QHideEvent* event)
{
    // During a box the selection lights stay as they are, because the operator may be asked to
    // select faders.
    if (!mInBox) {
        gSelection.ClearLeds();
        // The search stays for the page's return; a new opening ends it.
        ui->edtSearch->clearFocus();
    }
    VexaDlgBase::hideEvent(event);
}

void PatchDlg::ShowError(const QString& text)
{
    // The flag is set just for the length of the call; showEvent and hideEvent read it to tell a
    // box from a real change of page.
    mInBox = true;
    gGuiNavigator.Error(tr("Patch Error"), text);
    mInBox = false;
}

int PatchDlg::AskQuestion(const QString& title, const QString& text)
{
    mInBox = true;
    const int answer = gGuiNavigator.Question(title, text);
    mInBox = false;
    return answer;
}

// --- Makes and models -------------------------------------------------------

QListWidgetItem* PatchDlg::NewItem(const QString& text, const QWidget* list) const
{
    auto* item = new QListWidgetItem(text);
    item->setSizeHint(QSize(list->width(), cListRowHeight));
    return item;
}

void PatchDlg::OnVendors(QStringList vendors)
{
    if (!isVisible())
        return;
    // Clearing the lists can report a changed current text, and OnVendorChange would then
    // overwrite the remembered make. Both names are kept aside and put back.
    const QString manufacturer = mManufacturer;
    const QString model = mModel;
    ui->lstVendor->Clear();
    ui->lstModels->Clear();
    mManufacturer = manufacturer;
    mModel = model;

    // The reordering comes before the lookup, because the row must be the make's place in the list
    // as shown.
    FixtureLibrary::PutGenericFirst(vendors);
    const int row = vendors.indexOf(manufacturer);
    for (const QString& vendor : vendors)
        ui->lstVendor->addItem(NewItem(vendor, ui->lstVendor));
    // Selecting the row is what asks for the models, by way of OnVendorChange. A make that is no
    // longer listed leaves no row selected.
    if (row >= 0)
        ui->lstVendor->setCurrentRow(row);
}

void PatchDlg::OnVendorChange(QString vendor)
{
    if (!isVisible())
        return;
    ui->lstModels->Clear();
    // In search mode the table is the chosen result's; the lists are
    // refilled behind the results for the search's end.
    if (!InSearchMode())
        mInfo->Clear();
    // Set before the requests go out, because OnModels and OnCustomModels compare the make in each
    // answer with it.
    mManufacturer = vendor;
    // Held over both requests, so that no other request made under this mutex falls between them.
    QMutexLocker lock(&mRequestMutex);
    emit gFixtureLibrary.ReqModels(vendor);
    emit gCustomFxt.ReqModels(vendor);
}

void PatchDlg::OnModels(QString vendor, QStringList models)
{
    // An answer for a make the operator has already left is dropped; its models would otherwise
    // mix with those of the present make.
    if (!isVisible() || vendor != mManufacturer)
        return;
    int current = -1;
    for (const QString& model : models) {
        QListWidgetItem* item = NewItem(model, ui->lstModels);
        item->setData(Qt::UserRole, model);
        ui->lstModels->addItem(item);
        if (current < 0 && model == mModel)
            current = ui->lstModels->count() - 1;
    }
    // The remembered model is selected again if it is listed, otherwise the first. The change of
    // row makes OnModelChange ask for the attributes.
    ui->lstModels->setCurrentRow(current < 0 ? 0 : current);
}

void PatchDlg::OnCustomModels(QString vendor, QStringList models)
{
    if (!isVisible() || vendor != mManufacturer)
        return;
    int current = -1;
    for (const QString& model : models) {
        // A name already in the list is not added a second time, so a model known to both
        // libraries takes one row.
        if (!ui->lstModels->findItems(model, Qt::MatchExactly).isEmpty())
            continue;
        QListWidgetItem* item = NewItem(model, ui->lstModels);
        item->setData(Qt::UserRole, model);
        ui->lstModels->addItem(item);
        if (current < 0 && model == mModel)
            current = ui->lstModels->count() - 1;
    }
    // Without a match the first row is taken just when nothing is current, so this answer does not
    // disturb a choice already made.
    if (current >= 0)
        ui->lstModels->setCurrentRow(current);
    else if (!ui->lstModels->currentItem())
        ui->lstModels->setCurrentRow(0);
}

void PatchDlg::OnModelChange(QListWidgetItem* curr, QListWidgetItem*)
{
    if (!curr || !isVisible())
        return;
    // The model is remembered in search mode too, but its attributes are not requested, since the
    // table then belongs to the search result.
    mModel = curr->text();
    if (InSearchMode())
        return;
    // The old values go at once, so they are not shown beside the new model while the answer is
    // awaited.
    mInfo->ClearCells();
    QMutexLocker lock(&mRequestMutex);
    emit gFixtureLibrary.ReqAttribs(FixtureLibrary::GetId(mManufacturer, mModel));
}

// --- Attributes -------------------------------------------------------------

bool PatchDlg::ChosenType(QString* make, QString* model) const
{
    // Outside a search this succeeds even when both names are empty; OnBtnPatch catches such a
    // type by its footprint.
    if (!InSearchMode()) {
        *make = mManufacturer;
        *model = mModel;
        return true;
    }
    const QListWidgetItem* result = ui->lstResults->currentItem();
    if (!result)
        return false;
    // For a custom type the model keeps the suffix that OnSearchResult added, so the id is looked
    // up with it.
    SplitResult(result->text(), make, model);
    return true;
}

void PatchDlg::OnAttribs(int id, QList<T_Attribute> attributes)
{
    // Only the chosen type's: never a fixture the search did not find.
    QString make;
    QString model;
    // The id is worked out afresh from the present choice, so an answer to an earlier request does
    // not fill the table.
    if (!ChosenType(&make, &model) || FixtureLibrary::GetId(make, model) != id)
        return;
    mInfo->Fill(attributes);
}

// --- Search -----------------------------------------------------------------

bool PatchDlg::InSearchMode() const
{
    // Asks whether the list was hidden explicitly, not whether it can be seen: the search mode
    // stays readable while the whole page is hidden.
    return !ui->lstResults->isHidden();
}

void PatchDlg::EnterSearchMode()
{
    // OnSearchEnd reverses these steps one for one, so a widget hidden or moved here needs its
    // counterpart there.
    ui->lstVendor->hide();
    ui->lstModels->hide();
    ui->lstResults->Clear();
    // Nothing found yet: no attributes of the type the lists show.
    mInfo->ClearCells();
    ui->lstResults->show();
    ui->lstResults->raise();
    ui->tblInfo->move(540, 164);
    ui->btnEdit->hide();
}

QString PatchDlg::CustomSearchText(const QString& text)
{
    // Each custom result shows the mark, so a text that is a piece of it asks for all custom
    // types.
    if (cCustomSuffix.contains(text))
        return QStringLiteral("%");
    QString custom = text;
    // Several endings can come off in one pass: "Spot (custom" loses the bracket, then "custom",
    // then the space left over, and goes out as "Spot%".
    custom.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    // What an operator types of the custom mark itself selects nothing.
    for (const char* ending : {"custom", "custo", "cust", "cus", "cu", "c", " "}) {
        if (custom.endsWith(QLatin1String(ending)))
            custom.chop(int(qstrlen(ending)));
    }
    // A name that merely ends like the mark is shortened as well: "disc" becomes "dis", and the
    // wildcard added here lets the rest still match.
    if (custom != text)
        custom += QLatin1Char('%');
    return custom;
}

void PatchDlg::OnSearchText(QString text)
{
    if (text.isEmpty()) {
        // Emptied while typing (backspace, the clear button), the search
        // waits for the next letters with the keyboard up; only the end of
        // editing over an empty field ends it.
        if (!ui->edtSearch->hasFocus()) {
            OnSearchEnd();
            return;
        }
        ui->lstResults->Clear();
        mInfo->ClearCells();
        // With the stored terms gone, a late answer to the previous text no longer matches in
        // OnSearchResult and cannot refill the list.
        mMainSearch.clear();
        mCustomSearch.clear();
        return;
    }
    // Typing is searching, even where the field kept the focus from before.
    if (!InSearchMode())
        EnterSearchMode();
    ui->lstResults->Clear();
    mInfo->ClearCells();
    // The operator's wildcards are turned into those of the search: "Spot*2?" becomes "Spot%2_".
    text.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
    // Both terms are stored before the requests, as the answers are checked against them. They are
    // kept apart because the custom term may have been shortened.
    mMainSearch = text;
    mCustomSearch = CustomSearchText(text);
    emit gFixtureLibrary.ReqSearch(mMainSearch);
    emit gCustomFxt.ReqSearch(mCustomSearch);
}

void PatchDlg::OnSearchResult(QString searchTxt, QStringList results)
{
    // The sender is known only when a signal calls this slot; a direct call would be treated as a
    // library answer.
    const bool custom = sender() == &gCustomFxt;
    if (!isVisible() || !InSearchMode() || searchTxt != (custom ? mCustomSearch : mMainSearch))
        return;
    for (const QString& result : results)
        ui->lstResults->addItem(NewItem(custom ? result + cCustomSuffix : result, ui->lstVendor));
    // Each answer adds to the list, so the results stand in order of arrival. Making the first row
    // current leads to the request for its attributes.
    ui->lstResults->setCurrentRow(0);
}

void PatchDlg::OnSearchChange(QListWidgetItem* curr, QListWidgetItem*)
{
    if (!curr || !isVisible())
        return;
    // The remembered make and model are left alone here, so the choice in the lists survives a
    // look through the results.
    mInfo->ClearCells();
    QString make;
    QString model;
    SplitResult(curr->text(), &make, &model);
    QMutexLocker lock(&mRequestMutex);
    emit gFixtureLibrary.ReqAttribs(FixtureLibrary::GetId(make, model));
}

void PatchDlg::OnSearchEnd()
{
    // Enter over a typed text therefore leaves the results standing, and a second call after the
    // search has ended does nothing.
    if (!ui->edtSearch->text().isEmpty() || !InSearchMode())
        return;
    // Hiding the results is what leaves search mode. It comes first so that the refill below
    // clears the table and asks for attributes again.
    ui->lstResults->hide();
    ui->lstVendor->show();
    ui->lstModels->show();
    ui->tblInfo->move(540, 120);
    ui->btnEdit->show();
    mMainSearch.clear();
    mCustomSearch.clear();
    // Back to the make and model the lists show, also while the page goes.
    if (QListWidgetItem* model = ui->lstModels->currentItem())
        mModel = model->text();
    // The list's current row has not changed and sends no signal, so the handler is called
    // directly. It clears the model list, which is why the model was read before.
    if (QListWidgetItem* vendor = ui->lstVendor->currentItem()) {
        // Set here as well, because OnVendorChange returns early when the page is not visible.
        mManufacturer = vendor->text();
        OnVendorChange(vendor->text());
    }
    if (VirtKbd::IsVisible())
        VirtKbd::Hide();
}

// --- Patch and unpatch ------------------------------------------------------

void PatchDlg::OnBtnPatch()
{
    QString make;
    QString model;
    if (!ChosenType(&make, &model)) {
        ShowError(tr("<br/>The search has found no fixture type to patch.<br/>Type another search, or clear it to "
                     "choose from the lists."));
        return;
    }
    QByteArray channels = gSelection.GetSelected();
    if (channels.isEmpty()) {
        ShowError(tr("Please tap the Flash buttons of the yellow faders<br>to select where you want to patch "
                     "fixtures to."));
        // Faders selected while the box was open count, so patching goes on without a second tap
        // on the button.
        channels = gSelection.GetSelected();
        if (channels.isEmpty())
            return;
    }

    // A box above may have ended the search: the type is the one chosen now.
    if (!ChosenType(&make, &model))
        return;
    const int first = GetDmxAddress();
    const int id = FixtureLibrary::GetId(make, model);
    const int footprint = FixtureLibrary::GetFootprint(id);
    if (footprint <= 0) {
        // No library knows the type, or it has no attributes: there is no
        // block to patch, and no step may be left on the history.
        ShowError(tr("<br/>The fixture type '%1:%2' has no DMX channels<br/>and cannot be patched.")
                      .arg(Escaped(make), Escaped(model)));
        return;
    }

    // This loop only checks and collects. Nothing reaches the store until every channel has
    // passed, so an error halfway leaves no partial patch.
    QList<PatchItem> items;
    for (int i = 0; i < channels.size(); ++i) {
        const BYTE ch = BYTE(channels.at(i));
        // The blocks follow one another in the order of the selection: from address 100 with a
        // footprint of 8, the third channel starts at 116 and ends at 123.
        const int start = first + i * footprint;
        // The store is asked for a free block from this start on; any answer but the start itself
        // means the block does not fit there.
        if (gPatchStore.FindFreeAddress(WORD(start), WORD(footprint), false) != start) {
            gSelection.Clear();
            ShowError(QStringLiteral("<br/>%1<br/>%2%3:%4!<p><p>%5")
                          .arg(tr("Incorrect DMX address selected."), tr("Cannot patch at DMX address U"))
                          .arg(start / cUniverseSlots + 1)
                          .arg(start % cUniverseSlots + 1)
                          .arg(tr("NOTE: Selection has been cleared.")));
            gGuiNavigator.ClearBusy();
            return;
        }
        // A channel already patched with the same type is let through and gets a further block,
        // which makes it multi-patched.
        if (gPatchStore.IsPatched(ch) && (gPatchStore.GetMake(ch) != make || gPatchStore.GetModel(ch) != model)) {
            // Both names go in with one arg call, so a "%3" inside a make is not taken for the
            // model's place.
            ShowError(tr("<br/>Fixture %1 is already patched with<br/><br/>'%2:%3'.")
                          .arg(ch + 1)
                          .arg(Escaped(gPatchStore.GetMake(ch)), Escaped(gPatchStore.GetModel(ch))));
            gGuiNavigator.ClearBusy();
            return;
        }
        PatchItem item;
        item.fixtureId = id;
        item.channel = ch;
        item.make = make;
        item.model = model;
        item.startDmx = start;
        item.endDmx = start + footprint - 1;
        items.append(item);
    }

    bool patched = false;
    {
        // The inner braces close the undo step as soon as the patch is added, before an error box
        // can open.
        UndoMacroScope macro(QStringLiteral("Patch:") + FormatChannelList(channels));
        patched = gPatchStore.AddPatch(items, true);
    }
    gGuiNavigator.ClearBusy();
    if (!patched) {
        ShowError(tr("<br/>The patch was refused:<br/>%1").arg(Escaped(gPatchStore.mLastError)));
        return;
    }
    gSelection.PushHistory();
    // The end address is inclusive, so the search goes on one past it: after a last block of 116
    // to 123 it starts at 124.
    SetDmxAddress(gPatchStore.FindFreeAddress(WORD(items.last().endDmx + 1), WORD(footprint), false));
}

void PatchDlg::OnBtnUnpatch()
{
    const QByteArray selected = gSelection.GetSelected();
    // A single fixture with several blocks goes to the page where one of them can be picked,
    // instead of losing all.
    if (selected.size() == 1 && gPatchStore.GetStartList(BYTE(selected.at(0))).size() >= 2) {
        emit ShowUnpatchDlg();
        return;
    }

    QByteArray channels;
    bool multi = false;
    int lowest = -1;
    for (const char ch : selected) {
        // Unpatched channels in the selection are passed over; if no others remain, the error
        // further down tells the operator.
        if (!gPatchStore.IsPatched(BYTE(ch)))
            continue;
        channels.append(ch);
        multi = multi || gPatchStore.GetStartList(BYTE(ch)).size() > 1;
        const int start = gPatchStore.GetStartDmx(BYTE(ch));
        if (lowest < 0 || start < lowest)
            lowest = start;
    }

    if (multi) {
        const QString text = tr("Some fixtures in this selection are multi-patched.<br/>") +
                             tr("If you select 'Yes', all patches will be removed.<br/>") +
                             tr("If this is not what you want, please select 'No' to go back<br/>") +
                             QStringLiteral("<br/>") + tr("If you wish to remove specific multi-patch, go back,<br/>") +
                             tr("select a single multi-patched fixture, and then tap Unpatch<br/>") +
                             tr("for more options.");
        if (AskQuestion(tr("Multi-unpatch"), text) == eMsgNo)
            return;
    }
    if (channels.isEmpty()) {
        ShowError(tr("Please tap the Flash buttons of the yellow faders<br>to select fixtures you want to unpatch."));
        return;
    }
    gPatchStore.Unpatch(channels);
    // The list is not empty here, so lowest comes from a patched channel: for starts 40, 12 and 30
    // the fields go to 12, ready to patch again.
    SetDmxAddress(lowest);
}
