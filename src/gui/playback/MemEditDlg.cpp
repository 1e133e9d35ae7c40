/*
 * Edits one memory, found afresh by its number in gGuiState: name, filters, chase settings and cue
 * list. Tempo, cross-fade and cue time steps are written to the memory at once without undo, while
 * the start values taken by Show are kept beside them. When the selection changes after an edit,
 * or the page is hidden, a commit sets a changed value back to its start and then sets it again
 * with undo, so a run of steps becomes one command. The list rows, the memory's cues and the four
 * start lists share one index and have to be changed together.
 */
#include "MemEditDlg.h"

#include "CueTimeSteps.h"
#include "GuiNavigator.h"
#include "GuiState.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "Scene.h"
#include "TextUtils.h"
#include "UndoMacroScope.h"
#include "VirtKbdField.h"
#include "ui_MemEditDlg.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>

namespace
{
const int cRowHeight = 48;
// The list's frame and the room its scroll bar may take.
const int cRowMargin = 12;
const int cFadePage = 0;
const int cChasePage = 1;
const QString cMixedTimes = QStringLiteral("...");
// What the name fields take when typing.
const int cNameLength = 10;

// A name into its field whole: a longer one from a show file is shown and
// kept as it is, not cut to what typing takes (leaving would store the cut).
void ShowName(QLineEdit* field, const QString& name)
{
    // setText cuts a text to the field's maximum length, so the limit has to be raised first: a 14
    // character name sets it to 14, a 6 character name leaves it at 10.
    field->setMaxLength(std::max(cNameLength, int(name.size())));
    field->setText(name);
    // A name wider than the field shows from its start, as it is read (the
    // field ends it in an ellipsis while nobody types in it).
    field->setCursorPosition(0);
}

// The name of a memory inside rich text: its own name as the operator typed
// it, or the program's label with the coloured "WING" prefix of a wing.
QString RichName(const Memory* memory)
{
    // Escaping keeps an angle bracket or ampersand in a typed name from being read as markup. The
    // program's label goes in unescaped because its coloured prefix is markup itself.
    return memory->Name().isEmpty() ? memory->DisplayName(true) : memory->Name().toHtmlEscaped();
}
} // namespace

// Connects the controls that stay connected for the page's whole life. The list's selection signal
// and the navigator's undo signal are left to Show and hideEvent, so that they reach the page just
// while it is up.
MemEditDlg::MemEditDlg(QWidget* parent)
    : VexaDlgBase(eMemEditPage, parent)
    , ui(new Ui_MemEditDlg)
{
    ui->setupUi(this);
    EnableTouch();
    ui->btnDelScene->setEnabled(false);
    // With this mode a plain tap toggles a row without a modifier key, which is how several cues
    // get chosen on a touch screen.
    ui->lstCues->setSelectionMode(QAbstractItemView::MultiSelection);
    VirtKbdField::Attach({ui->edtMemName, ui->edtSceneName});
    ui->lblCuelistChase->setStyleSheet(QStringLiteral("background-color:rgb(35, 31, 32);"));
    // The caption sits on the tabs' frame, in front of it.
    ui->lblCuelistChase->raise();

    // These connections are matched by name at run time: a slot renamed without its line here
    // still compiles, and the control then does nothing but log a warning.
    connect(ui->btnDeleteMem, SIGNAL(clicked()), this, SLOT(OnBtnDelMemory()));
    connect(ui->btnChase, SIGNAL(clicked()), this, SLOT(OnBtnChase()));
    connect(ui->btnCopy, SIGNAL(clicked()), this, SLOT(OnBtnCopy()));
    connect(ui->edtSceneName, SIGNAL(textChanged(QString)), this, SLOT(OnTextChange()));
    // Return in the field and the Rename button run the same slot.
    connect(ui->edtSceneName, SIGNAL(returnPressed()), this, SLOT(OnSceneRename()));
    connect(ui->btnRename, SIGNAL(clicked()), this, SLOT(OnSceneRename()));
    connect(ui->btnDecFadeIn, SIGNAL(clicked()), this, SLOT(OnBtnDecFadeIn()));
    connect(ui->btnIncFadeIn, SIGNAL(clicked()), this, SLOT(OnBtnIncFadeIn()));
    connect(ui->btnDecFadeOut, SIGNAL(clicked()), this, SLOT(OnBtnDecFadeOut()));
    connect(ui->btnIncFadeOut, SIGNAL(clicked()), this, SLOT(OnBtnIncFadeOut()));
    connect(ui->btnDecLinkTime, SIGNAL(clicked()), this, SLOT(OnBtnDecLinkTime()));
    connect(ui->btnIncLinkTime, SIGNAL(clicked()), this, SLOT(OnBtnIncLinkTime()));
    connect(ui->btnDelScene, SIGNAL(clicked()), this, SLOT(OnBtnDelScene()));
    connect(ui->btnMoveUp, SIGNAL(clicked()), this, SLOT(OnBtnMoveUp()));
    connect(ui->btnMoveDown, SIGNAL(clicked()), this, SLOT(OnBtnMoveDown()));
    connect(ui->btnJumpTo, SIGNAL(clicked()), this, SLOT(OnBtnJumpTo()));
    connect(ui->btnDuplicate, SIGNAL(clicked()), this, SLOT(OnBtnDuplicate()));
    connect(ui->btnFilterI, SIGNAL(clicked()), this, SLOT(OnBtnFilterI()));
    connect(ui->btnFilterC, SIGNAL(clicked()), this, SLOT(OnBtnFilterC()));
    connect(ui->btnFilterB, SIGNAL(clicked()), this, SLOT(OnBtnFilterB()));
    connect(ui->btnFilterP, SIGNAL(clicked()), this, SLOT(OnBtnFilterP()));
    connect(ui->slideBpm, SIGNAL(valueChanged(int)), this, SLOT(OnBpmChange(int)));
    connect(ui->slideBpm, SIGNAL(sliderPressed()), this, SLOT(OnBpmPress()));
    connect(ui->slideBpm, SIGNAL(sliderReleased()), this, SLOT(OnBpmRelease()));
    connect(ui->slideBpm, SIGNAL(sliderMoved(int)), this, SLOT(OnBpmMove(int)));
    connect(ui->btnBpmInc, SIGNAL(clicked()), this, SLOT(OnBpmInc()));
    connect(ui->btnBpmDec, SIGNAL(clicked()), this, SLOT(OnBpmDec()));
    connect(ui->slideXFade, SIGNAL(valueChanged(int)), this, SLOT(OnXfadeChange(int)));
    connect(ui->slideXFade, SIGNAL(sliderPressed()), this, SLOT(OnXfadePress()));
    connect(ui->slideXFade, SIGNAL(sliderReleased()), this, SLOT(OnXfadeRelease()));
    connect(ui->slideXFade, SIGNAL(sliderMoved(int)), this, SLOT(OnXfadeMove(int)));
    connect(ui->btnXfadeInc, SIGNAL(clicked()), this, SLOT(OnXfadeInc()));
    connect(ui->btnXfadeDec, SIGNAL(clicked()), this, SLOT(OnXfadeDec()));
    connect(ui->btnForward, SIGNAL(clicked()), this, SLOT(OnBtnForward()));
    connect(ui->btnBackward, SIGNAL(clicked()), this, SLOT(OnBtnBackward()));
    connect(ui->btnRandom, SIGNAL(clicked()), this, SLOT(OnBtnRandom()));
}

MemEditDlg::~MemEditDlg()
{
    delete ui;
}

// Stores just the number. The controls follow when the page is next shown, since Show builds them
// from it.
void MemEditDlg::SetMemory(WORD memNum)
{
    gGuiState.EditMemory = memNum;
}

// Numbers from cNoMemory up mean that nothing is chosen. A valid number is no promise that the
// memory exists: EditedMemory can still return null, and callers check for it.
bool MemEditDlg::CanShow()
{
    return gGuiState.EditMemory < T_GuiState::cNoMemory;
}

void MemEditDlg::ForgetShow()
{
    // The number and the start values belong to the show that goes: the
    // memory of that number in the next show is another memory, which
    // leaving must neither rename nor set back.
    SetMemory(T_GuiState::cNoMemory);
    QObject::disconnect(mSceneChange);
    mChanged = false;
    mStartFadeIn.clear();
    mStartFadeOut.clear();
    mStartLinkTime.clear();
    mStartName.clear();
    // With the number gone, Show takes its early way out and disables the page.
    if (isVisible())
        Show();
}

Memory* MemEditDlg::EditedMemory()
{
    return gGuiState.EditMemory < T_GuiState::cNoMemory ? gMemoryStore.GetMemory(gGuiState.EditMemory) : nullptr;
}

void MemEditDlg::OnSoftBtn1()
{
    OnBtnDelMemory();
}

void MemEditDlg::OnSoftBtn2()
{
    OnBtnChase();
}

void MemEditDlg::OnSoftBtn3()
{
    OnBtnCopy();
}

// --- Showing and leaving -------------------------------------------------------

void MemEditDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // Back from Help, the undo history or a box, the page is as the
    // operator left it, built again from the memory (the undo history may
    // have changed it); opened anew, it starts from the memory alone.
    if (IsComingBack())
        ShowKeepingPlace(false);
    else
        Show();
}

void MemEditDlg::Show()
{
    if (!CanShow()) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    // Cleared before the list is touched. When Show runs on a page that is already up, the
    // selection signal is still connected, and a change of selection during the rebuild must not
    // start a commit against half-filled start lists.
    mChanged = false;
    ui->lstCues->Clear();
    mStartFadeIn.clear();
    mStartFadeOut.clear();
    mStartLinkTime.clear();
    mStartName.clear();
    QObject::disconnect(mSceneChange);

    if (Memory* memory = EditedMemory()) {
        // mShownName is what TakePlace compares the field with to tell whether the operator has
        // typed a name.
        mShownName = memory->DisplayName(false);
        ShowName(ui->edtMemName, mShownName);
        // The buttons show the opposite of the filter flag: a filtered category has its button
        // unchecked.
        ui->btnFilterI->setChecked(!memory->GetFilter(Memory::eFilterIntensity));
        ui->btnFilterC->setChecked(!memory->GetFilter(Memory::eFilterColour));
        ui->btnFilterP->setChecked(!memory->GetFilter(Memory::eFilterPosition));
        ui->btnFilterB->setChecked(!memory->GetFilter(Memory::eFilterAttributes));
        // The chase start values are read before UpdateChaseView below moves the sliders, because
        // the sliders' signals write to the memory.
        mStartBpm = memory->ChaseBpm();
        mStartXfade = memory->Xfade();
        const int count = memory->CueCount();
        for (int index = 0; index < count; ++index) {
            const Scene* cue = memory->GetScene(index);
            if (!cue)
                continue;
            // One entry goes to each start list together with the row, so that a row number finds
            // the start values of its cue.
            mStartFadeIn.append(cue->FadeIn());
            mStartFadeOut.append(cue->FadeOut());
            mStartLinkTime.append(cue->LinkTime());
            mStartName.append(cue->Name());
            AppendRow(cue);
        }
        ui->lstCues->SelectRow(memory->GetCurrentCue());
        // The connection is kept in mSceneChange so that it can be cut without knowing the memory
        // it came from, which may no longer be the edited one.
        mSceneChange = connect(memory, &Memory::SceneChange, this, &MemEditDlg::OnSceneChange);
    } else {
        // Nothing of an earlier memory may be taken for this one's on leaving.
        ui->edtMemName->clear();
        mShownName.clear();
    }
    UpdateChaseView();
    // Show can run again without a hide in between, as after an undo or ForgetShow. The unique
    // connections here and below keep a slot from running twice for one signal.
    connect(&gGuiNavigator, &GuiNavigator::UndoDblClick, this, &MemEditDlg::OnUndo, Qt::UniqueConnection);
    // Run by hand because the selection may have been made before the signal was connected.
    // mChanged is false here, so it just updates the controls.
    OnSelChange();
    connect(ui->lstCues, &QListWidget::itemSelectionChanged, this, &MemEditDlg::OnSelChange, Qt::UniqueConnection);
}

void MemEditDlg::hideEvent(QHideEvent* event)
{
    // Both signals are cut before the commit, so that nothing it causes can come back into
    // OnSelChange or rebuild the page while it is being left.
    disconnect(&gGuiNavigator, &GuiNavigator::UndoDblClick, this, &MemEditDlg::OnUndo);
    disconnect(ui->lstCues, &QListWidget::itemSelectionChanged, this, &MemEditDlg::OnSelChange);
    CommitCueChanges();
    QObject::disconnect(mSceneChange);
    if (Memory* memory = EditedMemory()) {
        // An unnamed memory takes the label its field shows.
        memory->Rename(ui->edtMemName->text());
        // Applied: shown again, the page shows what the memory holds then.
        mShownName = memory->DisplayName(false);
        if (memory->IsChase())
            CommitChaseSettings(memory);
    }
    VexaDlgBase::hideEvent(event);
}

// Turns the slider moves made since Show into undo commands. A tempo taken from 120 to 140 is set
// back to 120 without undo and then to 140 with undo, so the undoable call starts from 120 and not
// from the last slider step.
void MemEditDlg::CommitChaseSettings(Memory* memory)
{
    // Both current values are read before commit runs, because it overwrites them in the memory
    // with the start values.
    const WORD bpm = memory->ChaseBpm();
    const BYTE xfade = memory->Xfade();
    const bool bpmChanged = bpm != mStartBpm;
    const bool xfadeChanged = xfade != mStartXfade;
    const auto commit = [&] {
        if (bpmChanged) {
            memory->SetChaseBpm(mStartBpm, false);
            memory->SetChaseBpm(bpm, true);
        }
        if (xfadeChanged) {
            memory->SetXfade(mStartXfade, false);
            memory->SetXfade(xfade, true);
        }
    };
    // A macro is opened just when both settings changed, to make the two commands one undo step. A
    // single change needs no wrapper, and no change adds nothing.
    if (bpmChanged && xfadeChanged) {
        const UndoMacroScope macro(tr("Chase configuration"));
        commit();
    } else {
        commit();
    }
}

void MemEditDlg::OnUndo()
{
    // Show connects the signal again, so the page goes on following later undos.
    disconnect(&gGuiNavigator, &GuiNavigator::UndoDblClick, this, &MemEditDlg::OnUndo);
    ShowKeepingPlace(true);
}

void MemEditDlg::ShowKeepingPlace(bool keepTyping)
{
    // The place has to be taken first: Show clears the list and fills the name fields from the
    // memory.
    const T_Place place = TakePlace();
    Show();
    RestorePlace(place, keepTyping);
}

// Records what a rebuild would lose: typed but unapplied names, the selected rows with their cues,
// the typing field and the scroll position. The cue pointers are kept for comparison; RestorePlace
// never reads through them, so a cue that has since been deleted does no harm.
MemEditDlg::T_Place MemEditDlg::TakePlace() const
{
    T_Place place;
    place.memoryName = ui->edtMemName->text();
    place.memoryNameTyped = place.memoryName != mShownName;
    const Memory* memory = EditedMemory();
    place.rows = SelectedRows();
    for (const int row : qAsConst(place.rows))
        place.cues << (memory ? memory->GetScene(row) : nullptr);
    place.cueName = ui->edtSceneName->text();
    // A typed cue name counts just when one row is selected, as the field belongs to no single cue
    // otherwise.
    const Scene* cue = place.cues.size() == 1 ? place.cues.first() : nullptr;
    place.cueNameTyped = cue && place.cueName != cue->Name();
    for (QLineEdit* field : {ui->edtMemName, ui->edtSceneName}) {
        if (field == focusWidget())
            place.typing = field;
    }
    // The item at the viewport's top left corner is the first visible row; an empty list has none
    // and gives -1.
    const QListWidgetItem* top = ui->lstCues->itemAt(0, 0);
    place.topRow = top ? ui->lstCues->row(top) : -1;
    return place;
}

void MemEditDlg::RestorePlace(const T_Place& place, bool keepTyping)
{
    const Memory* memory = EditedMemory();
    if (!memory)
        return;
    if (place.memoryNameTyped)
        ui->edtMemName->setText(place.memoryName);
    // The cues chosen stay chosen while each row still shows its cue; an
    // undo that moved or took one away leaves the running cue chosen.
    bool same = !place.rows.isEmpty();
    // Stops at the first row that is out of range or now shows another cue. One mismatch drops the
    // whole old selection rather than restoring part of it.
    for (int i = 0; same && i < place.rows.size(); ++i)
        same = place.cues.at(i) && place.rows.at(i) < ui->lstCues->count() &&
               memory->GetScene(place.rows.at(i)) == place.cues.at(i);
    if (same && SelectedRows() != place.rows) {
        ui->lstCues->clearSelection();
        for (const int row : place.rows)
            ui->lstCues->item(row)->setSelected(true);
        // NoUpdate moves the current item without touching the selection just rebuilt.
        ui->lstCues->setCurrentItem(ui->lstCues->item(place.rows.first()), QItemSelectionModel::NoUpdate);
    }
    // Scrolling follows the selection, because making an item current can scroll the list by
    // itself.
    if (place.topRow >= 0 && place.topRow < ui->lstCues->count())
        ui->lstCues->scrollToItem(ui->lstCues->item(place.topRow), QAbstractItemView::PositionAtTop);
    const QList<int> rows = SelectedRows();
    // This has to follow the selection, which refills the name field from the chosen cue. The
    // typed text goes back just if the one selected row still holds the cue it was typed for.
    if (place.cueNameTyped && ui->edtSceneName->isEnabled() && rows.size() == 1 &&
        memory->GetScene(rows.first()) == place.cues.value(0)) {
        ui->edtSceneName->setText(place.cueName);
    }
    // Only a page that stayed up hands the focus back (with it the
    // keyboard); one shown again waits for a touch on the field.
    if (keepTyping && place.typing && place.typing->isEnabled() && !place.typing->hasFocus())
        place.typing->setFocus();
}

void MemEditDlg::OnSceneChange()
{
    Memory* memory = EditedMemory();
    // The selection follows the running cue in a cue list. A chase is left out, so its steps do
    // not move the selection while the operator works on it.
    if (!memory || memory->IsChase())
        return;
    ui->lstCues->SelectRow(memory->GetCurrentCue());
}

// --- Memory settings -------------------------------------------------------------

void MemEditDlg::UpdateChaseView()
{
    const Memory* memory = EditedMemory();
    if (!memory)
        return;
    // Two cues are needed to turn a list into a chase, but an existing chase can be turned back
    // however few it has.
    ui->btnChase->setEnabled(memory->IsChase() || memory->CueCount() >= 2);
    if (!memory->IsChase()) {
        ui->stkParams->setCurrentIndex(cFadePage);
        ui->btnChase->setText(tr("Use as &Chase"));
        ui->lblCuelistChase->setText(tr(" Cue List "));
        return;
    }
    ui->stkParams->setCurrentIndex(cChasePage);
    ui->btnChase->setText(tr("Use as &List"));
    ui->lblCuelistChase->setText(tr(" Chase "));
    const WORD bpm = memory->ChaseBpm();
    const BYTE xfade = memory->Xfade();
    // Moving the slider runs OnBpmChange, which writes the value to the memory without undo. The
    // label is set separately below because a slider that already stands at the value sends no
    // signal.
    ui->slideBpm->setValue(bpm);
    ui->lblSpeedVal->setText(QString::number(bpm));
    ui->slideXFade->setValue(xfade);
    ui->lblXFadeVal->setText(QStringLiteral("%1%").arg(xfade));
    const int direction = memory->Direction();
    ui->btnForward->setChecked(direction == Memory::eForward);
    ui->btnBackward->setChecked(direction == Memory::eBackward);
    ui->btnRandom->setChecked(direction == Memory::eRandom);
}

void MemEditDlg::OnBtnChase()
{
    Memory* memory = EditedMemory();
    if (!memory)
        return;
    memory->SetIsChase(!memory->IsChase());
    UpdateChaseView();
}

// The clicked signal arrives after the button has toggled, so isChecked is the state the operator
// has just chosen.
void MemEditDlg::ToggleFilter(int category, const QAbstractButton* button)
{
    Memory* memory = EditedMemory();
    if (!memory)
        return;
    // A lit button lets the category through.
    memory->SetFilter(category, !button->isChecked());
    // The filters are not among the values CueEditsDiffer compares, so by itself this adds no undo
    // command. It makes the next change of selection start a new one.
    mChanged = true;
}

void MemEditDlg::OnBtnFilterI()
{
    ToggleFilter(Memory::eFilterIntensity, ui->btnFilterI);
}

void MemEditDlg::OnBtnFilterC()
{
    ToggleFilter(Memory::eFilterColour, ui->btnFilterC);
}

void MemEditDlg::OnBtnFilterB()
{
    ToggleFilter(Memory::eFilterAttributes, ui->btnFilterB);
}

void MemEditDlg::OnBtnFilterP()
{
    ToggleFilter(Memory::eFilterPosition, ui->btnFilterP);
}

void MemEditDlg::OnBpmChange(int bpm)
{
    ui->lblSpeedVal->setText(QString::number(bpm));
    // Written without undo at each step, so the output follows the slider; CommitChaseSettings
    // adds the undo command when the page is left.
    if (Memory* memory = EditedMemory())
        memory->SetChaseBpm(WORD(bpm), false);
}

void MemEditDlg::OnBpmPress() {}

// A slider reports a drag here even when it holds back valueChanged until release. When both
// signals come, the same value is written twice.
void MemEditDlg::OnBpmMove(int bpm)
{
    OnBpmChange(bpm);
}

void MemEditDlg::OnBpmRelease() {}

void MemEditDlg::OnBpmInc()
{
    // Going through the slider keeps the value in its range and lets valueChanged do the rest; at
    // the end of the range nothing changes and no signal is sent.
    ui->slideBpm->setValue(ui->slideBpm->value() + 1);
}

void MemEditDlg::OnBpmDec()
{
    ui->slideBpm->setValue(ui->slideBpm->value() - 1);
}

void MemEditDlg::OnXfadeChange(int percent)
{
    // The range is checked before the cast below: as a BYTE, 300 would wrap to 44 and pass for a
    // valid percentage.
    if (percent < 0 || percent > Memory::cMaxXfade)
        return;
    ui->lblXFadeVal->setText(QStringLiteral("%1%").arg(percent));
    if (Memory* memory = EditedMemory())
        memory->SetXfade(BYTE(percent), false);
}

void MemEditDlg::OnXfadePress() {}

void MemEditDlg::OnXfadeMove(int percent)
{
    OnXfadeChange(percent);
}

void MemEditDlg::OnXfadeRelease() {}

void MemEditDlg::OnXfadeInc()
{
    ui->slideXFade->setValue(ui->slideXFade->value() + 1);
}

void MemEditDlg::OnXfadeDec()
{
    ui->slideXFade->setValue(ui->slideXFade->value() - 1);
}

// Makes three independent check buttons act as one choice. setChecked does not send clicked, so
// changing the buttons here does not run this again.
void MemEditDlg::ChooseDirection(int direction, QAbstractButton* button)
{
    if (!button->isChecked()) {
        // The active direction tapped again stays the direction.
        button->setChecked(true);
        return;
    }
    for (QAbstractButton* other : {static_cast<QAbstractButton*>(ui->btnForward),
                                   static_cast<QAbstractButton*>(ui->btnBackward),
                                   static_cast<QAbstractButton*>(ui->btnRandom)}) {
        if (other != button)
            other->setChecked(false);
    }
    if (Memory* memory = EditedMemory())
        memory->SetDirection(direction);
}

void MemEditDlg::OnBtnForward()
{
    ChooseDirection(Memory::eForward, ui->btnForward);
}

void MemEditDlg::OnBtnBackward()
{
    ChooseDirection(Memory::eBackward, ui->btnBackward);
}

void MemEditDlg::OnBtnRandom()
{
    ChooseDirection(Memory::eRandom, ui->btnRandom);
}

void MemEditDlg::OnBtnDelMemory()
{
    const Memory* memory = EditedMemory();
    if (!memory)
        return;
    // The message is rich text with a line break tag, which is why the name goes through RichName.
    const int answer = gGuiNavigator.Question(tr("Delete Memory"),
                                              tr("Are you sure you want to delete memory<br>") + RichName(memory));
    if (answer != eMsgYesOk)
        return;
    gMemoryStore.DeleteMemory(gGuiState.EditMemory);
    emit gGuiNavigator.GoBack();
}

// Nothing is copied here: the memory is made the selected one in the store and the page gives way
// to Home.
void MemEditDlg::OnBtnCopy()
{
    if (!EditedMemory())
        return;
    gMemoryStore.SelectMemory(gGuiState.EditMemory);
    emit gGuiNavigator.GoHome();
}

// --- The cue list ------------------------------------------------------------------

QList<int> MemEditDlg::SelectedRows() const
{
    QList<int> rows;
    for (const QListWidgetItem* item : ui->lstCues->selectedItems())
        rows.append(ui->lstCues->row(item));
    // Qt does not promise an order for selectedItems. Callers rely on ascending rows: MoveRows for
    // the order of its moves, RestorePlace for comparing two selections.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The row holds a copy of the name and no link to its cue; its position alone tells which cue it
// is, so rows have to be appended in cue order.
void MemEditDlg::AppendRow(const Scene* cue)
{
    auto* item = new QListWidgetItem(cue->Name());
    item->setSizeHint(QSize(ui->lstCues->width() - cRowMargin, cRowHeight));
    ui->lstCues->addItem(item);
}

DWORD MemEditDlg::CueTime(const Scene* cue, E_CueTime time)
{
    switch (time) {
    case eFadeIn:
        return cue->FadeIn();
    case eFadeOut:
        return cue->FadeOut();
    case eLinkTime:
        break;
    }
    return cue->LinkTime();
}

void MemEditDlg::SetCueTime(Scene* cue, E_CueTime time, DWORD ms, bool undo)
{
    switch (time) {
    case eFadeIn:
        cue->SetFadeIn(ms, undo);
        break;
    case eFadeOut:
        cue->SetFadeOut(ms, undo);
        break;
    case eLinkTime:
        cue->SetLinkTime(ms, undo);
        break;
    }
}

QLineEdit* MemEditDlg::TimeField(E_CueTime time) const
{
    switch (time) {
    case eFadeIn:
        return ui->edtFadeIn;
    case eFadeOut:
        return ui->edtFadeOut;
    case eLinkTime:
        break;
    }
    return ui->edtLinkTime;
}

// The time of the selected cues, or "..." when they differ; nothing selected
// leaves the field as it is.
void MemEditDlg::ShowTime(E_CueTime time)
{
    const Memory* memory = EditedMemory();
    if (!memory)
        return;
    bool first = true;
    DWORD shared = 0;
    bool mixed = false;
    for (int row : SelectedRows()) {
        const Scene* cue = memory->GetScene(row);
        if (!cue)
            continue;
        const DWORD ms = CueTime(cue, time);
        // Once set, mixed stays set: for 2000, 3000 and 3000 the second time differs from the
        // first, and the third, equal to the second, must not clear it.
        mixed = mixed || (!first && ms != shared);
        shared = ms;
        first = false;
    }
    if (!first)
        TimeField(time)->setText(mixed ? cMixedTimes : FormatTime(shared));
}

void MemEditDlg::UpdateCueControls()
{
    const Memory* memory = EditedMemory();
    const QList<int> rows = SelectedRows();
    const int selected = rows.size();
    const int cues = memory ? memory->CueCount() : 0;
    // Null unless exactly one row is selected and its cue exists. Renaming and duplicating are
    // offered on this alone.
    const Scene* single = memory && selected == 1 ? memory->GetScene(rows.first()) : nullptr;

    const bool any = selected >= 1;
    for (QWidget* widget :
         {static_cast<QWidget*>(ui->pgFade), static_cast<QWidget*>(ui->lblFadeIn), static_cast<QWidget*>(ui->lblFadeOut),
          static_cast<QWidget*>(ui->btnIncFadeIn), static_cast<QWidget*>(ui->btnDecFadeIn),
          static_cast<QWidget*>(ui->btnIncFadeOut), static_cast<QWidget*>(ui->btnDecFadeOut),
          static_cast<QWidget*>(ui->lblDelete)})
        widget->setEnabled(any);
    ui->btnDuplicate->setEnabled(single != nullptr);
    ui->lblDuplicate->setEnabled(single != nullptr);
    ui->edtSceneName->setEnabled(single != nullptr);
    ui->btnJumpTo->setEnabled(ui->lstCues->count() >= 2);

    if (single)
        ShowName(ui->edtSceneName, single->Name());
    const int row = rows.value(0, -1);
    const bool renamed = single && row < mStartName.size() && single->Name() != mStartName.at(row);
    ui->btnRename->setEnabled(renamed);
    ui->lblRename->setEnabled(renamed);

    // A selection touching the first row cannot move up as a block, nor one touching the last row
    // down, so the button is disabled for the whole selection.
    ui->btnMoveUp->setEnabled(any && !rows.contains(0));
    ui->btnMoveDown->setEnabled(any && !rows.contains(ui->lstCues->count() - 1));
    if (any) {
        ShowTime(eFadeIn);
        ShowTime(eFadeOut);
        ShowTime(eLinkTime);
    }
    // At least one cue always stays.
    ui->btnDelScene->setEnabled(memory && selected > 0 && selected < cues);
    ui->btnChase->setEnabled(memory && (memory->IsChase() || cues >= 2));
}

void MemEditDlg::OnSelChange()
{
    UpdateCueControls();
    if (!mChanged)
        return;
    // After an edit, the tap that changed the selection starts a new one
    // holding just the tapped row.
    CommitCueChanges();
    // Clearing the selection sends the signal again and re-enters this slot. CommitCueChanges has
    // already lowered mChanged, so the nested call updates the controls and returns.
    ui->lstCues->clearSelection();
    ui->lstCues->SelectRow(ui->lstCues->LastRow());
}

// Also runs when the program fills the field. Rename is offered for a text that is not empty and
// differs from the cue's present name.
void MemEditDlg::OnTextChange()
{
    const QList<int> rows = SelectedRows();
    const Memory* memory = EditedMemory();
    if (rows.size() != 1 || !memory)
        return;
    const Scene* cue = memory->GetScene(rows.first());
    const QString text = ui->edtSceneName->text();
    const bool differs = cue && !text.isEmpty() && text != cue->Name();
    ui->btnRename->setEnabled(differs);
    ui->lblRename->setEnabled(differs);
}

void MemEditDlg::OnSceneRename()
{
    Memory* memory = EditedMemory();
    const QList<QListWidgetItem*> items = ui->lstCues->selectedItems();
    if (!memory || items.isEmpty())
        return;
    QListWidgetItem* item = items.first();
    // The keyboard slides away with the field's focus.
    ui->lstCues->setFocus();
    const QString text = ui->edtSceneName->text();
    Scene* cue = memory->GetScene(ui->lstCues->row(item));
    // An empty or unchanged text renames nothing. The row is set along with the cue because it
    // keeps its own copy of the name.
    if (cue && !text.isEmpty() && text != item->text()) {
        item->setText(text);
        cue->Rename(text, true);
    }
    mChanged = true;
}

// Gives the selected cues one common time. Equal times step up or down from their shared value;
// differing ones all go to cMixedStartMs, whichever button was pressed, and step together from
// there.
void MemEditDlg::StepTime(E_CueTime time, bool up)
{
    Memory* memory = EditedMemory();
    const QList<int> rows = SelectedRows();
    if (!memory || rows.isEmpty())
        return;
    QList<Scene*> cues;
    for (int row : rows) {
        if (Scene* cue = memory->GetScene(row))
            cues.append(cue);
    }
    if (cues.isEmpty())
        return;
    DWORD from = CueTime(cues.first(), time);
    bool mixed = false;
    for (const Scene* cue : cues)
        mixed = mixed || CueTime(cue, time) != from;
    const DWORD ms =
        mixed ? CueTimeSteps::cMixedStartMs : (up ? CueTimeSteps::Up(from) : CueTimeSteps::Down(from));
    // Set without undo: repeated presses are gathered into one command by CommitCueChanges.
    for (Scene* cue : cues)
        SetCueTime(cue, time, ms, false);
    ShowTime(time);
    mChanged = true;
}

void MemEditDlg::OnBtnIncFadeIn()
{
    StepTime(eFadeIn, true);
}

void MemEditDlg::OnBtnDecFadeIn()
{
    StepTime(eFadeIn, false);
}

void MemEditDlg::OnBtnIncFadeOut()
{
    StepTime(eFadeOut, true);
}

void MemEditDlg::OnBtnDecFadeOut()
{
    StepTime(eFadeOut, false);
}

void MemEditDlg::OnBtnIncLinkTime()
{
    StepTime(eLinkTime, true);
}

void MemEditDlg::OnBtnDecLinkTime()
{
    StepTime(eLinkTime, false);
}

void MemEditDlg::OnBtnDuplicate()
{
    Memory* memory = EditedMemory();
    const QList<QListWidgetItem*> items = ui->lstCues->selectedItems();
    if (!memory || items.isEmpty())
        return;
    const int count = memory->CueCount();
    memory->CloneScene(ui->lstCues->row(items.first()));
    // A count that did not grow by one means that no copy was made, so no row or start values may
    // be added. Otherwise the copy is read at the old count: with 4 cues before, it is index 4.
    if (memory->CueCount() != count + 1)
        return;
    const Scene* copy = memory->GetScene(count);
    // The copy's own values become its start values, so a later commit does not take it for an
    // edited cue.
    mStartFadeIn.append(copy->FadeIn());
    mStartFadeOut.append(copy->FadeOut());
    mStartLinkTime.append(copy->LinkTime());
    mStartName.append(copy->Name());
    AppendRow(copy);
    // Makes the new row current without selecting it; the selection stays on the cue that was
    // copied.
    ui->lstCues->setCurrentRow(ui->lstCues->count() - 1, QItemSelectionModel::NoUpdate);
    UpdateCueControls();
    mChanged = true;
}

void MemEditDlg::OnBtnDelScene()
{
    Memory* memory = EditedMemory();
    const QList<QListWidgetItem*> items = ui->lstCues->selectedItems();
    if (!memory || items.isEmpty())
        return;
    {
        // The pointer lets the macro exist just for two or more cues, while still closing at the
        // end of this block.
        std::unique_ptr<UndoMacroScope> macro;
        if (items.size() >= 2)
            macro.reset(new UndoMacroScope(tr("Memory %1 Multiple Cues - delete").arg(memory->DisplayName(false))));
        // The rows change under the list's own selection signal only once
        // the deletions are done, so that no commit lands in their macro.
        const QSignalBlocker quiet(ui->lstCues);
        // The items to delete were collected above, so clearing the selection does not lose them.
        ui->lstCues->clearSelection();
        for (QListWidgetItem* item : items) {
            // Earlier deletions have moved the rows below them up.
            const int row = ui->lstCues->row(item);
            if (row < 0 || memory->CueCount() < 2)
                continue;
            mStartFadeIn.removeAt(row);
            mStartFadeOut.removeAt(row);
            mStartLinkTime.removeAt(row);
            mStartName.removeAt(row);
            // takeItem hands the item over to the caller, which has to delete it.
            delete ui->lstCues->takeItem(row);
            memory->DeleteScene(row);
        }
    }
    if (memory->IsChase())
        ui->lstCues->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // Called by hand because the list's signals were blocked. Pending time edits of the remaining
    // cues are committed here, after the deletion macro has closed.
    OnSelChange();
}

// Moves the selected cues by one row, up for -1 and down for 1, keeping them selected. The cue,
// its row and its four start values move together, so a later commit still compares a cue with its
// own start values.
void MemEditDlg::MoveRows(int delta)
{
    Memory* memory = EditedMemory();
    QList<int> rows = SelectedRows();
    if (!memory || rows.isEmpty())
        return;
    const int last = ui->lstCues->count() - 1;
    // Moving down starts from the lowest row. With rows 1 and 2 selected, 2 goes to 3 and then 1
    // to 2. In ascending order 1 would go to 2, pushing the other cue to 1, and the next move
    // would take the same cue on to 3.
    if (delta > 0)
        std::reverse(rows.begin(), rows.end());
    QList<int> moved;
    {
        std::unique_ptr<UndoMacroScope> macro;
        if (rows.size() >= 2) {
            const QString text =
                delta < 0 ? tr("Memory %1 Multiple Cues - move up") : tr("Memory %1 Multiple Cues - move down");
            macro.reset(new UndoMacroScope(text.arg(memory->DisplayName(false))));
        }
        // Taking and selecting rows changes the selection; with the signal live, OnSelChange could
        // commit in the middle of the move and reduce the selection to one row.
        const QSignalBlocker quiet(ui->lstCues);
        for (int row : rows) {
            const int to = row + delta;
            if (to < 0 || to > last || row >= mStartName.size() || to >= mStartName.size()) {
                // A row that cannot move is still noted, so that it is selected again below.
                moved.append(row);
                continue;
            }
            memory->MoveScene(row, to);
            mStartFadeIn.move(row, to);
            mStartFadeOut.move(row, to);
            mStartLinkTime.move(row, to);
            mStartName.move(row, to);
            QListWidgetItem* item = ui->lstCues->takeItem(row);
            // Inserting at to after the removal leaves the item at exactly that row in both
            // directions, which matches what QList::move does to the start lists.
            ui->lstCues->insertItem(to, item);
            moved.append(to);
        }
        ui->lstCues->clearSelection();
        for (int row : moved)
            ui->lstCues->item(row)->setSelected(true);
    }
    UpdateCueControls();
    mChanged = true;
}

void MemEditDlg::OnBtnMoveUp()
{
    MoveRows(-1);
}

void MemEditDlg::OnBtnMoveDown()
{
    MoveRows(1);
}

void MemEditDlg::OnBtnJumpTo()
{
    Memory* memory = EditedMemory();
    const QList<int> rows = SelectedRows();
    // The button is enabled by the length of the list, not by the selection, so with no row or
    // several selected a tap does nothing.
    if (memory && rows.size() == 1)
        memory->GoToCue(WORD(rows.first()));
}

bool MemEditDlg::CueEditsDiffer(const Memory* memory) const
{
    // The smaller count is the limit, so neither the start lists nor the cues are read past their
    // end if the two have come apart.
    const int rows = std::min(int(mStartName.size()), memory->CueCount());
    for (int row = 0; row < rows; ++row) {
        const Scene* cue = memory->GetScene(row);
        if (cue && (cue->FadeIn() != mStartFadeIn.at(row) || cue->FadeOut() != mStartFadeOut.at(row) ||
                    cue->LinkTime() != mStartLinkTime.at(row) || cue->Name() != mStartName.at(row)))
            return true;
    }
    return false;
}

void MemEditDlg::CommitCueChanges()
{
    if (!mChanged)
        return;
    // Lowered before anything is committed, so that a call coming back in during the commit
    // returns at once.
    mChanged = false;
    Memory* memory = EditedMemory();
    // Edits whose commands went on the stack at once leave nothing to add.
    if (!memory || !CueEditsDiffer(memory))
        return;
    // Opened after the check above, so that no empty macro lands on the undo stack.
    const UndoMacroScope macro(tr("Memory %1: Cue configuration").arg(memory->DisplayName(false)));
    const int rows = std::min(int(mStartName.size()), memory->CueCount());
    for (int row = 0; row < rows; ++row) {
        Scene* cue = memory->GetScene(row);
        if (!cue)
            continue;
        // The array is indexed by E_CueTime below, so its order has to match the values of
        // eFadeIn, eFadeOut and eLinkTime.
        const DWORD starts[] = {mStartFadeIn.at(row), mStartFadeOut.at(row), mStartLinkTime.at(row)};
        for (E_CueTime time : {eFadeIn, eFadeOut, eLinkTime}) {
            const DWORD now = CueTime(cue, time);
            if (now == starts[time])
                continue;
            // A fade taken from 2000 to 3000 ms is first put back to 2000 without undo, so that
            // the undoable call on the next line goes from 2000 to 3000.
            SetCueTime(cue, time, starts[time], false);
            SetCueTime(cue, time, now, true);
        }
        const QString name = cue->Name();
        if (name != mStartName.at(row)) {
            cue->Rename(mStartName.at(row), false);
            cue->Rename(name, true);
        }
    }
}
