/*
 * Edits one trigger through a working record, mRecord, that moves between the trigger store and
 * the form. NewTrigger or EditTrigger fills it and opens the page, showEvent loads it into the
 * form, and hideEvent collects the form again. Saving collects, validates and stores; leaving
 * compares the record with mOpened, the copy taken at opening. The handlers for type, action,
 * format and contact keep the controls consistent with each other, and for OSC triggers
 * UpdateOscMessage writes the message from the chosen controls. The static entry points reach the
 * dialog through sInstance.
 */
#include "TriggerEditDlg.h"

#include "FadeTimeValidator.h"
#include "FinalOutput.h"
#include "GuiNavigator.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MessageTokens.h"
#include "Paths.h"
#include "Scene.h"
#include "Triggers.h"
#include "Validators.h"
#include "VirtKbdField.h"
#include "ui_TriggerEditDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPainter>
#include <QRadioButton>
#include <QRegExpValidator>

#include <cmath>

namespace
{
// Name of the property in which the message field keeps its last text, the "before" side when
// OnMessageChanged examines an edit.
const char* const cOldText = "oldText";
// Holds the memory number in the rows of lstMemories and the cue index in the rows of lstCues.
constexpr int cMemoryRole = Qt::UserRole;
// FillMemories offers the memory numbers 0 to 299.
constexpr int cPlayableMemories = 300;
constexpr int cMsPerMinute = 60000;
// The seconds field holds at most its validator's top, 59.99 s.
constexpr DWORD cLargestSecondsMs = 59990;

// Pages of the parameter stack, in the order of the form.
enum E_ParamPage
{
    ePgBlank,
    ePgPanic,
    ePgOverride,
    ePgMemory,
    ePgSceneChange,
    ePgOscPlay
};

// Gives -1 for no item, so callers can pass on a missing row and test the result.
int RowData(const QListWidgetItem* item)
{
    return item ? item->data(cMemoryRole).toInt() : -1;
}
} // namespace

TriggerEditDlg* TriggerEditDlg::sInstance = nullptr;
const QString TriggerEditDlg::cCueInfoTemplate = QStringLiteral("Tessra::CueInfo::$n::$p:$m:$c::l=$l%::t=$tms");

TriggerEditDlg::TriggerEditDlg(QWidget* parent)
    : VexaDlgBase(eTriggerEditPage, parent)
    , ui(new Ui_TriggerEditDlg)
{
    Q_ASSERT_X(sInstance == nullptr, "src/gui/triggers/TriggerEditDlg.cpp", "second trigger editor");
    // NewTrigger and EditTrigger do nothing while this is null, which is the case before
    // construction and again after the destructor.
    sInstance = this;
    ui->setupUi(this);
    setObjectName(QStringLiteral("TriggerEditDlg"));
    EnableTouch();
    // The contact groups keep compact rows so that both fit their column
    // (NarrowTouchTargets says why that is no dead end).
    for (QGroupBox* group : {ui->grpContacts, ui->grpGpiModes}) {
        for (QRadioButton* button : group->findChildren<QRadioButton*>())
            button->setStyleSheet(QStringLiteral("min-height: 20px;"));
    }

    // Hidden, but still a member of mActions: LoadRecord can check it for an Evac record, and the
    // ids of the buttons behind it stay as they are.
    ui->btnPanic->hide();
    ui->stkParameters->setCurrentWidget(ui->pgBlank);
    mGraph = QPixmap(cGraphWidth, cGraphHeight);
    mGraph.fill(Qt::transparent);

    for (QLineEdit* field : std::initializer_list<QLineEdit*>{ui->edtName, ui->edtAddress, ui->edtPort, ui->edtLevel,
                                                              ui->edtFadeTimeSec, ui->edtFadeTimeMin, ui->edtMessage}) {
        VirtKbdField::Attach(field);
        // The keyboard comes up for the field the operator touches, not for
        // the one that would take the focus as the page opens.
        field->setFocusPolicy(Qt::ClickFocus);
    }
    // No more than a show keeps: a name is never cut at the next load.
    ui->edtName->setMaxLength(T_Trigger::cMaxNameLength);
    ui->lstMemories->setStyleSheet(ui->lstMemories->styleSheet() + QStringLiteral("QListWidget {border:none}"));
    ui->lstCues->setStyleSheet(ui->lstCues->styleSheet() + QStringLiteral("QListWidget {border:none}"));
    ui->edtMessage->setStyleSheet(QStringLiteral("QLineEdit:read-only {color:rgb(53,167,223)}"));

    mFadeValidator = new FadeTimeValidator(this);
    ui->edtLevel->setValidator(gRange100Validator);
    ui->edtFadeTimeSec->setValidator(mFadeValidator);
    ui->edtFadeTimeMin->setValidator(gRange60Validator);
    ui->edtAddress->setValidator(gIpValidator);
    ui->edtPort->setValidator(gPortValidator);

    // The groups must exist before Connect, which attaches signals to them.
    BuildGroups();
    Connect();
    ui->btnContact->hide();
}

TriggerEditDlg::~TriggerEditDlg()
{
    sInstance = nullptr;
    delete ui;
}

// Makes the exclusive button groups. Ids count from 0 in the order listed, and CollectRecord
// stores the checked id directly as type, format, action, contact or mode. The order of the
// buttons therefore has to match the record's values: moving one, or leaving out a hidden one,
// would change what a saved trigger means.
void TriggerEditDlg::BuildGroups()
{
    const auto group = [this](const char* name, std::initializer_list<QAbstractButton*> buttons) {
        auto* g = new QButtonGroup(this);
        g->setObjectName(QString::fromLatin1(name));
        g->setExclusive(true);
        int id = 0;
        for (QAbstractButton* button : buttons)
            g->addButton(button, id++);
        return g;
    };
    mTypes = group("btnGrpTriggerType", {ui->btnOsc, ui->btnUdp, ui->btnTcp, ui->btnContact});
    mFormats = group("btnGrpFormat", {ui->btnAscii, ui->btnHex, ui->btnDec});
    mContacts = group("btnGrpContacts", {ui->btnContact1, ui->btnContact2, ui->btnContact3});
    mGpiModes = group("btnGrpGpiModes", {ui->btnGpiToggle, ui->btnGpiLatch, ui->btnGpiOn});
    mActions = group("btnGrpActions", {ui->btnPlayMem, ui->btnNextScene, ui->btnOverride, ui->btnPanic,
                                       ui->btnSceneChange, ui->btnAllCuesOff});
    mPanicEnable = group("btnGrpPanicEnable", {ui->btnPanicEnable, ui->btnPanicDisable});
    mAltContacts = group("btnGrpAltContacts", {ui->btnAltContact1, ui->btnAltContact2, ui->btnAltContact3});
    mEnable = group("btnGrpEnable", {ui->btnEnable, ui->btnDisable});
}

// Qt calls the slots of one signal in the order they were connected. UpdateOscMessage is connected
// after OnMemoryChange, OnFormatChange and OnActionChange, so it builds the message from lists and
// buttons that have already settled.
void TriggerEditDlg::Connect()
{
    connect(ui->btnSave, SIGNAL(clicked()), this, SLOT(OnBtnSave()));
    connect(ui->btnClear, SIGNAL(clicked()), this, SLOT(OnBtnClear()));
    connect(ui->btnCancel, SIGNAL(clicked()), this, SLOT(OnBtnCancel()));
    connect(ui->btnActivate, SIGNAL(clicked()), this, SLOT(OnBtnActivate()));
    connect(ui->btnCR, SIGNAL(clicked()), this, SLOT(OnBtnCR()));
    connect(ui->btnLF, SIGNAL(clicked()), this, SLOT(OnBtnLF()));
    connect(ui->btnSnapDmx, SIGNAL(clicked()), this, SLOT(OnSnapDmx()));
    connect(ui->btnSetCueInfo, SIGNAL(clicked()), this, SLOT(OnBtnSetCueInfo()));
    connect(ui->edtMessage, SIGNAL(cursorPositionChanged(int, int)), this, SLOT(OnMessageCaretMove(int, int)));
    // textEdited comes from the operator's edits and not from setText, so OnMessageChanged can
    // call SetMessage without being called again.
    connect(ui->edtMessage, SIGNAL(textEdited(QString)), this, SLOT(OnMessageChanged(QString)));
    connect(ui->lstMemories, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(OnMemoryChange(QListWidgetItem*)));
    connect(ui->lstMemories, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(UpdateOscMessage()));
    connect(ui->lstCues, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(UpdateOscMessage()));
    connect(mFormats, SIGNAL(buttonClicked(int)), this, SLOT(OnFormatChange(int)));
    connect(mFormats, SIGNAL(buttonClicked(int)), this, SLOT(UpdateOscMessage()));
    connect(mActions, SIGNAL(buttonClicked(int)), this, SLOT(OnActionChange(int)));
    connect(mActions, SIGNAL(buttonClicked(int)), this, SLOT(UpdateOscMessage()));
    connect(mPanicEnable, SIGNAL(buttonClicked(int)), this, SLOT(DrawDmxSnapshot()));
    connect(mPanicEnable, SIGNAL(buttonClicked(int)), this, SLOT(UpdateOscMessage()));
    // buttonClicked is not emitted when code checks a button, which is why LoadRecord calls
    // OnTypeChange itself.
    connect(mTypes, SIGNAL(buttonClicked(int)), this, SLOT(OnTypeChange()));
    connect(mEnable, SIGNAL(buttonClicked(int)), this, SLOT(UpdateOscMessage()));
    connect(ui->chkAllOtherOff, SIGNAL(stateChanged(int)), this, SLOT(UpdateOscMessage()));
    connect(mContacts, SIGNAL(buttonClicked(int)), this, SLOT(OnContactChange()));
    connect(mGpiModes, SIGNAL(buttonClicked(int)), this, SLOT(OnContactChange()));
}

const QPixmap& TriggerEditDlg::SnapshotGraph() const
{
    return mGraph;
}

// --- Opening, saving and leaving ------------------------------------------------

void TriggerEditDlg::NewTrigger()
{
    if (!sInstance)
        return;
    Triggers* triggers = Triggers::GetInstance();
    sInstance->mRecord = triggers->GetTrigger(-1);
    // No stored trigger is being edited: CanGoBack then lets the operator leave without a
    // question, and OnBtnSave compares the record with all the stored ones.
    sInstance->mEditIndex = -1;
    sInstance->mUsedContacts = triggers->GpiInputsInUse();
    // Set before the page change, because showEvent reads it to decide whether mOpened has to be
    // taken anew.
    sInstance->mOpening = true;
    gGuiNavigator.GotoPage(eTriggerEditPage);
}

void TriggerEditDlg::EditTrigger(int index)
{
    if (!sInstance)
        return;
    Triggers* triggers = Triggers::GetInstance();
    sInstance->mRecord = triggers->GetTrigger(index);
    sInstance->mEditIndex = index;
    sInstance->mUsedContacts = triggers->GpiInputsInUse();
    // The trigger's own contact must not count as taken, or its button would be disabled in its
    // own editor. With contacts 0 and 2 in use the mask is 5; editing the trigger on contact 2
    // clears bit 4 and leaves 1. The range check keeps the shift within the contacts there are.
    if (sInstance->mRecord.IsContact() && sInstance->mRecord.Contact >= 0 &&
        sInstance->mRecord.Contact < T_Trigger::cNumContacts)
        sInstance->mUsedContacts &= BYTE(~(1u << sInstance->mRecord.Contact));
    sInstance->mOpening = true;
    gGuiNavigator.GotoPage(eTriggerEditPage);
}

void TriggerEditDlg::ForgetShow()
{
    // A save would store the old show's trigger over the next show's one of
    // that index.
    mRecord = Triggers::GetInstance()->GetTrigger(-1);
    mEditIndex = -1;
    // Also stops hideEvent from collecting the form, which still shows the old trigger, over the
    // default record set here.
    mOpening = true;
}

void TriggerEditDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // The Evac-off contact the record holds, before the form offers its own.
    const int panicOffInput = mRecord.PanicOffInput;
    // Opened, the working record is the trigger or, for a new one, the
    // default record; shown again (after a refused save, a question, Help or
    // the undo history) it holds what the operator had entered.
    LoadRecord();
    // Copied after LoadRecord, so mOpened holds the values as the form gives them back. A later
    // show of the same trigger leaves mOpened alone, and CanGoBack still finds what was changed
    // before the detour.
    if (mOpening) {
        mOpened = mRecord;
        mOpening = false;
    }
    // An Evac trigger in mode On holds a second contact, the one that ends it; this one is given
    // free for its own editor as well.
    if (mRecord.IsContact() && mRecord.Action == eActionEvac && mRecord.GpiMode == eGpiOn && panicOffInput >= 0 &&
        panicOffInput < T_Trigger::cNumContacts)
        mUsedContacts &= BYTE(~(1u << panicOffInput));
    for (int n = 0; n < T_Trigger::cNumContacts; ++n) {
        const bool free = (mUsedContacts & (1u << n)) == 0;
        mContacts->button(n)->setEnabled(free);
        mAltContacts->button(n)->setEnabled(free);
    }
    // 7 is 1 + 2 + 4, the bits of all three contacts: with none free, the contact type cannot be
    // chosen.
    ui->btnContact->setEnabled(mUsedContacts != 7);
    if (mRecord.Action == eActionEvac)
        DrawDmxSnapshot();
}

void TriggerEditDlg::hideEvent(QHideEvent* event)
{
    // Whatever takes the page away (a box, Help, the undo history) finds
    // the operator's input in the working record when the page comes back.
    // A show loaded meanwhile has left the default record there instead.
    if (!mOpening)
        CollectRecord();
    VexaDlgBase::hideEvent(event);
}

void TriggerEditDlg::OnBtnClear()
{
    // Clearing resets the settings but not the identity: the default record takes over the Id of
    // the trigger being edited.
    const int id = mRecord.Id;
    mRecord = Triggers::GetInstance()->GetTrigger(-1);
    mRecord.Id = id;
    LoadRecord();
}

// Collects the form and stores the record if it passes. The search for a second OSC Play Memory
// trigger comes first, and a hit skips Validate, so the operator sees that one message alone.
// After a successful store the page goes back; a refusal or a failed store ends in the error box,
// with the record left as entered.
void TriggerEditDlg::OnBtnSave()
{
    CollectRecord();
    QString errors;
    Triggers* triggers = Triggers::GetInstance();
    bool refused = false;
    if (mRecord.Type == eTriggerOsc && mRecord.Action == eActionPlayMemory) {
        for (int i = 0; i < triggers->Count() && !refused; ++i) {
            const T_Trigger other = triggers->GetTrigger(i);
            // The trigger being edited is no duplicate of itself. For a new one mEditIndex is -1,
            // which equals no index of the loop, so each stored trigger counts.
            if (i != mEditIndex && other.Type == eTriggerOsc && other.Action == eActionPlayMemory) {
                errors = ProductName() + tr(" Vexa is already listening for all OSC Play Memory messages.\n"
                                            "Creating two OSC Play Memory triggers is not allowed.");
                refused = true;
            }
        }
    }
    if (!refused && !triggers->Validate(mRecord, &errors))
        refused = true;
    if (!refused) {
        if (triggers->StoreTrigger(mRecord)) {
            emit gGuiNavigator.GoBack();
            return;
        }
        errors += tr("Internal Error! Unable to save the trigger.<br/>");
    }
    // The texts mix line feeds and break tags; in the box's markup a bare line feed would not
    // start a new line.
    errors.replace(QLatin1Char('\n'), QStringLiteral("<br/>\n"));
    gGuiNavigator.Error(tr("Remote Trigger Error"), errors);
}

QMap<QString, QString> TriggerEditDlg::NarrowTouchTargets() const
{
    const QString onlyContacts =
        QStringLiteral("shown only for a contact trigger, which the page is never opened on (its type is hidden)");
    return {{QStringLiteral("grpContacts"), onlyContacts}, {QStringLiteral("grpGpiModes"), onlyContacts}};
}

// Collects the form first, since edits reach mRecord only then, and compares it with the copy
// taken at opening. The question comes up only for an existing trigger whose settings differ, and
// Yes is the one answer that leaves.
bool TriggerEditDlg::CanGoBack()
{
    if (mEditIndex < 0)
        return true;
    CollectRecord();
    if (SameTriggerSettings(mRecord, mOpened))
        return true;
    return gGuiNavigator.Question(tr("Remote Trigger Editor"),
                                  tr("Changes were made<br/>Are you sure you want to close the editor<br/>"
                                     "without saving changes?")) == eMsgYesOk;
}

void TriggerEditDlg::OnBtnCancel()
{
    if (CanGoBack())
        emit gGuiNavigator.GoBack();
}

void TriggerEditDlg::OnSoftBtn1()
{
    OnBtnSave();
}

void TriggerEditDlg::OnSoftBtn2() {}

void TriggerEditDlg::OnSoftBtn3()
{
    OnBtnClear();
}

// --- The form and the record -----------------------------------------------------

void TriggerEditDlg::CheckId(QButtonGroup* group, int id, int count)
{
    // An id outside the range leaves the group as it was; button() would return null for it.
    if (id >= 0 && id < count)
        group->button(id)->setChecked(true);
}

void TriggerEditDlg::UncheckAll(QButtonGroup* group)
{
    // An exclusive group keeps one button checked; lift that for the step.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

int TriggerEditDlg::CheckedType() const
{
    return mTypes->checkedId();
}

void TriggerEditDlg::SetActivateText()
{
    // The text names what the next press will do, not the present state.
    ui->btnActivate->setText(ui->btnActivate->isChecked() ? tr("De&activate") : tr("&Activate"));
}

void TriggerEditDlg::OnBtnActivate()
{
    SetActivateText();
}

// Sets the message from code. The stored old text has to equal what the field shows, or the next
// key would be compared with a wrong text and a token could be cut in two.
void TriggerEditDlg::SetMessage(const QString& text)
{
    ui->edtMessage->setProperty(cOldText, text);
    ui->edtMessage->setText(text);
}

// Writes the record into the form, lets OnTypeChange apply the rules between the controls and
// reads the result back. The type is checked before the format and the message, because
// OnFormatChange and UpdateOscMessage ask for the checked type. The memory is selected before the
// cue, because choosing a memory refills the cue list.
void TriggerEditDlg::LoadRecord()
{
    // The parameter page follows the loaded action; starting from the blank
    // page keeps a loaded message from being emptied as the Cue Change
    // page of the previous record is left.
    ui->stkParameters->setCurrentWidget(ui->pgBlank);
    ui->edtName->setText(mRecord.Name);
    ui->btnActivate->setChecked(mRecord.Active);
    SetActivateText();

    CheckId(mTypes, mRecord.Type, eTriggerTypeCount);
    ui->edtAddress->setText(mRecord.IpAddress);
    // Port 0 shows as an empty field, and CollectRecord reads an empty field back as 0.
    ui->edtPort->setText(mRecord.Port ? QString::number(mRecord.Port) : QString());

    if (mRecord.IsContact()) {
        CheckId(mContacts, mRecord.Contact, T_Trigger::cNumContacts);
        CheckId(mGpiModes, mRecord.GpiMode, eGpiModeCount);
        ui->btnAscii->setChecked(true);
    } else {
        CheckId(mFormats, mRecord.Format, eFormatCount);
        ui->btnGpiOn->setChecked(true);
        ui->btnContact1->setChecked(true);
        OnFormatChange(mRecord.Format);
    }

    if (mRecord.Action >= 0 && mRecord.Action < eActionCount)
        mActions->button(mRecord.Action)->setChecked(true);

    if (mRecord.Action == eActionPlayMemory) {
        ui->chkAllOtherOff->setChecked(mRecord.AllCuesOff);
    } else {
        // The option belongs to Play Memory alone, so a record with another action loses it here.
        mRecord.AllCuesOff = false;
        ui->chkAllOtherOff->setChecked(false);
    }

    ui->lstMemories->clearSelection();
    ui->lstCues->clearSelection();
    FillMemories(mRecord.Action != eActionPlayMemory);
    if (gMemoryStore.Exists(mRecord.Memory)) {
        for (int row = 0; row < ui->lstMemories->count(); ++row) {
            QListWidgetItem* item = ui->lstMemories->item(row);
            if (RowData(item) == mRecord.Memory) {
                ui->lstMemories->setCurrentItem(item);
                OnMemoryChange(item);
                // OnMemoryChange has just selected the first cue; the record's own cue replaces it
                // if the list has it, otherwise the first stays selected.
                for (int cue = 0; cue < ui->lstCues->count(); ++cue) {
                    if (RowData(ui->lstCues->item(cue)) == mRecord.Scene)
                        ui->lstCues->setCurrentRow(cue);
                }
                break;
            }
        }
    }

    // A level above 100 does not fit the field and leaves it empty.
    ui->edtLevel->setText(mRecord.Level <= 100 ? QString::number(mRecord.Level) : QString());
    ui->chkInvert->setChecked(mRecord.Invert);

    (mRecord.PanicOn ? ui->btnEnable : ui->btnDisable)->setChecked(true);
    (mRecord.PanicOn ? ui->btnPanicEnable : ui->btnPanicDisable)->setChecked(true);

    // Splits the milliseconds over two fields: 125500 ms is 2 minutes with a rest of 5500 ms,
    // shown as "2" and "5.50". CollectRecord adds them up again.
    const DWORD minutes = mRecord.FadeTime / cMsPerMinute;
    const DWORD rest = mRecord.FadeTime % cMsPerMinute;
    ui->edtFadeTimeSec->setText(rest > cLargestSecondsMs ? QStringLiteral("0")
                                                         : QString::number(rest / 1000.0, 'f', 2));
    ui->edtFadeTimeMin->setText(minutes ? QString::number(minutes) : QString());

    // Only ASCII messages show control characters as tokens; other formats go into the field as
    // stored.
    const QString message = mRecord.Format == eFormatAscii ? MessageTokens::ToTokens(mRecord.Message) : mRecord.Message;
    if (mRecord.Type == eTriggerOsc)
        UpdateOscMessage();
    else
        SetMessage(message);

    OnTypeChange();
    // The type and the action settle the form (a network Play Memory
    // trigger's contact mode, the memory the list offers): the record is
    // what the form shows now, so that an untouched form reads as unchanged.
    CollectRecord();
}

// Reads the form into mRecord and changes no control. Memory and Scene are emptied first, so an
// old choice does not outlive a cleared list. Level, FadeTime, PanicOn and PanicOffInput are
// written only under the actions that use them and otherwise keep their earlier values. The Id is
// not touched.
void TriggerEditDlg::CollectRecord()
{
    mRecord.Active = ui->btnActivate->isChecked();
    mRecord.Name = ui->edtName->text();
    mRecord.Type = mTypes->checkedId();
    mRecord.Port = WORD(ui->edtPort->text().toUInt());
    mRecord.IpAddress = ui->edtAddress->text();
    mRecord.Format = mFormats->checkedId();
    mRecord.Action = mActions->checkedId();
    mRecord.Contact = mContacts->checkedId();
    mRecord.GpiMode = mGpiModes->checkedId();
    mRecord.Memory = T_Trigger::cNone;
    mRecord.Scene = T_Trigger::cNone;
    mRecord.AllCuesOff = ui->chkAllOtherOff->isChecked();
    mRecord.Invert = ui->chkInvert->isChecked();
    if (const QListWidgetItem* memory = ui->lstMemories->currentItem())
        mRecord.Memory = WORD(RowData(memory));

    const bool contact = mRecord.Type == eTriggerContact;
    switch (mRecord.Action) {
    case eActionPlayMemory: {
        mRecord.Level = BYTE(ui->edtLevel->text().toUInt());
        // Rounded to the millisecond: 2.01 s is 2010 ms, not the 2009 that
        // the binary fraction truncates to.
        DWORD fade = DWORD(std::llround(ui->edtFadeTimeSec->text().toDouble() * 1000.0));
        // With 2 minutes and 5.50 seconds this adds 120000 to 5500 and gives 125500 ms. An empty
        // minutes field reads as 0 and adds nothing.
        const double minutes = ui->edtFadeTimeMin->text().toDouble();
        if (minutes != 0.0)
            fade += DWORD(minutes * cMsPerMinute);
        mRecord.FadeTime = fade;
        // The row serves as the cue index: OnMemoryChange adds the cues in index order, and a
        // chase has the single row 0.
        mRecord.Scene = WORD(BYTE(ui->lstCues->currentRow()));
        break;
    }
    case eActionNextCue:
        if (const QListWidgetItem* cue = ui->lstCues->currentItem())
            mRecord.Scene = WORD(RowData(cue));
        break;
    case eActionEvac:
        // A contact trigger has no Enable and Disable choice: closing the contact turns Evac on,
        // and in mode On a second contact is recorded to turn it off.
        if (contact) {
            mRecord.PanicOn = true;
            if (mRecord.GpiMode == eGpiOn) {
                const int alt = mAltContacts->checkedId();
                mRecord.PanicOffInput = alt >= 0 ? alt : T_Trigger::cNoContact;
            }
        } else {
            mRecord.PanicOn = ui->btnPanicEnable->isChecked();
        }
        break;
    case eActionLiveOverride:
        mRecord.PanicOn = contact ? false : ui->btnEnable->isChecked();
        break;
    default:
        break;
    }
    mRecord.Message = MessageTokens::FromTokens(ui->edtMessage->text());
}

// --- Rules between the controls ---------------------------------------------------

void TriggerEditDlg::OnTypeChange()
{
    // Kept before CollectRecord overwrites the type. Changing from OSC to UDP or TCP empties the
    // generated message further down; when LoadRecord calls, the record already has the checked
    // type, so a loaded message stays.
    const int before = mRecord.Type;
    // OnActionChange below may refill the memory list, and FillMemories reselects mRecord.Memory;
    // collecting now keeps the operator's current choice.
    CollectRecord();
    const int type = CheckedType();
    const bool contact = type == eTriggerContact;
    for (QWidget* widget : {static_cast<QWidget*>(ui->grpContacts), static_cast<QWidget*>(ui->grpGpiModes),
                            static_cast<QWidget*>(ui->lineYellow)})
        widget->setVisible(contact);
    for (QWidget* widget :
         {static_cast<QWidget*>(ui->grpFormat), static_cast<QWidget*>(ui->lblMessage),
          static_cast<QWidget*>(ui->edtMessage), static_cast<QWidget*>(ui->btnCR), static_cast<QWidget*>(ui->btnLF)})
        widget->setVisible(!contact);
    ui->lblPort->setEnabled(!contact);
    ui->edtPort->setEnabled(!contact);

    if (type == eTriggerOsc || type == eTriggerUdp) {
        ui->btnSceneChange->setEnabled(true);
        ui->btnOverride->setText(tr("Override"));
    } else {
        if (ui->btnSceneChange->isChecked()) {
            // An exclusive group does not let its checked button be unchecked, so the rule is
            // lifted while Cue Change, which is offered for OSC and UDP only, is taken back.
            mActions->setExclusive(false);
            ui->btnSceneChange->setChecked(false);
            mActions->setExclusive(true);
        }
        ui->btnSceneChange->setEnabled(false);
        ui->btnOverride->setText(contact ? tr("Disable Override") : tr("Override"));
    }

    // The action is applied again even if it did not change, because its page and the contact
    // modes it allows depend on the type.
    OnActionChange(mActions->checkedId());

    if (contact)
        return;
    for (QWidget* widget : {ui->btnPlayMem, ui->btnNextScene, ui->btnPanic, ui->btnOverride})
        widget->setEnabled(true);
    if (type == eTriggerOsc) {
        ui->grpFormat->setEnabled(false);
        ui->edtMessage->setReadOnly(true);
        UpdateOscMessage();
    } else if (type == eTriggerUdp || type == eTriggerTcp) {
        ui->grpFormat->setEnabled(true);
        if (before == eTriggerOsc) {
            mRecord.Message.clear();
            ui->edtMessage->clear();
        }
        ui->edtMessage->setReadOnly(false);
    }
    // Runs last, with the type and message settled: it shows or hides the CR and LF buttons for
    // the new type and, through SetMessage, brings the stored old text in line after a clear.
    OnFormatChange(mFormats->checkedId());
}

// Gives the message field the validator of the chosen format and removes what that validator
// refuses. A validator acts on typing and does not clean text already in the field, so the text is
// filtered here. A negative id, no format checked, changes nothing.
void TriggerEditDlg::OnFormatChange(int id)
{
    if (id < 0)
        return;
    QLineEdit* field = ui->edtMessage;
    const bool ascii = id == eFormatAscii;
    if (ascii)
        field->setValidator(gAsciiValidator);
    else if (id == eFormatHex)
        field->setValidator(gHexValidator);
    else if (id == eFormatDec)
        field->setValidator(gDigitsValidator);
    const bool tokens = ascii && CheckedType() != eTriggerOsc && CheckedType() != eTriggerContact;
    ui->btnCR->setVisible(tokens);
    ui->btnLF->setVisible(tokens);

    QString text = field->text();
    if (const QValidator* validator = field->validator()) {
        // Each character is tested alone, and i moves on only when one is kept, because a removal
        // brings the next one to the same position. Under a validator that takes digits only,
        // "A1B2" loses A at 0, keeps 1, loses B at 1 and ends as "12".
        for (int i = 0; i < text.size();) {
            QString one(text.at(i));
            int pos = 0;
            if (validator->validate(one, pos) == QValidator::Acceptable)
                ++i;
            else
                text.remove(i, 1);
        }
    }
    SetMessage(text);
}

// Offers Toggle and Latch and takes On away. If On was checked it moves to Latch, so that the
// checked mode is one the operator can still choose.
void TriggerEditDlg::ToggleOrLatch()
{
    ui->grpGpiModes->setEnabled(true);
    ui->btnGpiToggle->setEnabled(true);
    ui->btnGpiLatch->setEnabled(true);
    ui->btnGpiOn->setEnabled(false);
    if (ui->btnGpiOn->isChecked())
        ui->btnGpiLatch->setChecked(true);
}

// Chooses the parameter page for an action and sets which contact modes it allows. It runs on a
// click and from OnTypeChange, since the same action can need another page for another type. An id
// without a case, such as All Cues Off or -1 for none, gets the blank page.
void TriggerEditDlg::OnActionChange(int id)
{
    ui->chkAllOtherOff->setEnabled(id == eActionPlayMemory);
    const int type = CheckedType();
    const bool contact = type == eTriggerContact;
    QWidget* page = ui->pgBlank;
    switch (id) {
    case eActionPlayMemory:
        // For OSC the memory, cue, level and fade are placeholders in the message, so the page for
        // choosing them is not used and the lists stay untouched.
        if (type == eTriggerOsc) {
            page = ui->pgOscPlay;
            break;
        }
        FillMemories(false);
        ui->grpMemory->show();
        ui->grpFade->show();
        ui->grpScene->show();
        page = ui->pgMemory;
        ToggleOrLatch();
        break;
    case eActionNextCue:
        // Next Cue needs a memory with cues to step through, so single-cue memories and chases are
        // left out, and the cue and fade boxes are hidden.
        FillMemories(true);
        ui->grpMemory->show();
        ui->grpFade->hide();
        ui->grpScene->hide();
        page = ui->pgMemory;
        ui->btnGpiToggle->setEnabled(false);
        ui->btnGpiLatch->setEnabled(false);
        ui->grpGpiModes->setEnabled(false);
        // On is the one mode for Next Cue: it is checked here while the group as a whole is
        // disabled.
        ui->btnGpiOn->setEnabled(true);
        ui->btnGpiOn->setChecked(true);
        break;
    case eActionLiveOverride:
        if (contact) {
            ToggleOrLatch();
        } else {
            page = ui->pgOverride;
        }
        break;
    case eActionEvac:
        page = ui->pgPanic;
        ui->grpGpiModes->setEnabled(true);
        ui->btnGpiLatch->setEnabled(true);
        ui->btnGpiOn->setEnabled(true);
        ui->btnGpiToggle->setEnabled(false);
        // Evac does not offer Toggle, so a checked Toggle becomes On. This has to come before
        // OnContactChange, which reads the mode to decide whether to offer an Evac-off contact.
        if (ui->btnGpiToggle->isChecked())
            ui->btnGpiOn->setChecked(true);
        OnContactChange();
        break;
    case eActionCueChange:
        page = ui->pgSceneChange;
        // An OSC message is built by UpdateOscMessage, so there is no template to fill in for that
        // type.
        ui->btnSetCueInfo->setEnabled(type != eTriggerOsc);
        break;
    default:
        break;
    }
    // A Cue Change template is no message to listen for.
    if (ui->stkParameters->currentWidget() == ui->pgSceneChange && page != ui->pgSceneChange && type != eTriggerOsc)
        SetMessage(QString());
    // Switched last: the test above needs the page of the previous action to be still in place.
    ui->stkParameters->setCurrentWidget(page);
}

// Offers the contact that ends an Evac. It appears for a contact trigger in mode On, shows the
// contacts other than the trigger's own and checks the first enabled one. With the trigger on
// contact 0 and contact 1 in use elsewhere, 1 and 2 are shown and 2 is checked. Network types get
// the Enable and Disable buttons instead.
void TriggerEditDlg::OnContactChange()
{
    ui->lblEvacOffContact->hide();
    for (QAbstractButton* button : mAltContacts->buttons())
        button->hide();
    UncheckAll(mAltContacts);
    if (CheckedType() != eTriggerContact) {
        ui->btnPanicEnable->show();
        ui->btnPanicDisable->show();
        return;
    }
    ui->btnPanicEnable->hide();
    ui->btnPanicDisable->hide();
    if (mGpiModes->checkedId() == eGpiOn) {
        ui->lblEvacOffContact->show();
        const int own = mContacts->checkedId();
        bool chosen = false;
        for (int n = 0; n < T_Trigger::cNumContacts; ++n) {
            if (n == own)
                continue;
            QAbstractButton* button = mAltContacts->button(n);
            button->show();
            if (!chosen && button->isEnabled()) {
                button->setChecked(true);
                chosen = true;
            }
        }
    }
    DrawDmxSnapshot();
}

// --- The message ---------------------------------------------------------------------

void TriggerEditDlg::InsertToken(const QString& token)
{
    QLineEdit* field = ui->edtMessage;
    {
        // Without the blocker the insertion would reach OnMessageChanged and OnMessageCaretMove as
        // if it had been typed.
        const QSignalBlocker blocker(field);
        field->insert(token);
        // Read back from the field, not put together from the token: insert replaces a selection,
        // and the validator can refuse the result.
        field->setProperty(cOldText, field->text());
    }
    field->setFocus();
}

void TriggerEditDlg::OnBtnCR()
{
    InsertToken(MessageTokens::cCr);
}

void TriggerEditDlg::OnBtnLF()
{
    InsertToken(MessageTokens::cLf);
}

void TriggerEditDlg::OnMessageCaretMove(int oldPos, int newPos)
{
    const int outside = MessageTokens::CaretOutsideTokens(ui->edtMessage->text(), oldPos, newPos);
    // Setting the position emits the signal again; that second call finds the caret at a token's
    // edge and moves nothing, so it ends there.
    if (outside != newPos)
        ui->edtMessage->setCursorPosition(outside);
}

// Turns the loss of one character of a token into the loss of the whole token. For "A<CR>" with
// Backspace at the end, the field reports "A<CR" with the caret at 4, and the result is "A" with
// the caret at 1. It applies to ASCII messages the operator types; an OSC message is generated.
void TriggerEditDlg::OnMessageChanged(QString newText)
{
    if (mFormats->checkedId() != eFormatAscii || CheckedType() == eTriggerOsc)
        return;
    QLineEdit* field = ui->edtMessage;
    const MessageTokens::T_Edit edit =
        MessageTokens::WholeTokenEdit(field->property(cOldText).toString(), newText, field->cursorPosition());
    SetMessage(edit.text);
    // setText in SetMessage leaves the caret at the end, so it is put back after the text and not
    // before.
    field->setCursorPosition(edit.caret);
}

void TriggerEditDlg::OnBtnSetCueInfo()
{
    SetMessage(cCueInfoTemplate);
    // A name the operator has already given stays.
    if (ui->edtName->text().isEmpty())
        ui->edtName->setText(QStringLiteral("CueInfo"));
}

// Rebuilds the whole OSC message from the checked action and its options. Many controls are
// connected to it whatever the type is, so the first test protects a message typed for UDP or TCP
// from being overwritten. With no action checked the message becomes empty.
void TriggerEditDlg::UpdateOscMessage()
{
    if (CheckedType() != eTriggerOsc)
        return;
    const QAbstractButton* action = mActions->checkedButton();
    QString message;
    if (action) {
        // The address starts with the button's own label, without spaces and shortcut marks: "Play
        // &Memory" would give "/PlayMemory". A changed or translated label therefore changes the
        // message.
        message = QLatin1Char('/') + action->text().remove(QLatin1Char(' ')).remove(QLatin1Char('&'));
        switch (mActions->checkedId()) {
        case eActionPlayMemory:
            message += QStringLiteral("/Page=$p/Memory=$m/Cue=$c/Level=$l/Fade=$t");
            if (ui->chkAllOtherOff->isChecked())
                message += QStringLiteral("/AllOtherCuesOff");
            break;
        case eActionNextCue:
            if (const QListWidgetItem* row = ui->lstMemories->currentItem()) {
                const int n = RowData(row);
                // Memories are numbered from 0 in pages of ten, while the message counts both from
                // 1: number 23 becomes page 3, memory 4.
                message += QStringLiteral("/Page=%1/Memory=%2").arg(n / 10 + 1).arg(n % 10 + 1);
            }
            break;
        case eActionLiveOverride:
            if (const QAbstractButton* on = mEnable->checkedButton())
                message += QLatin1Char('/') + on->text();
            break;
        case eActionEvac:
            if (const QAbstractButton* on = mPanicEnable->checkedButton())
                message += QLatin1Char('/') + on->text();
            break;
        case eActionCueChange:
            message += QStringLiteral("/Page=$p/Memory=$m/Cue=$c/Level=$l/Fade=$t");
            break;
        default:
            break;
        }
    }
    SetMessage(message);
}

// --- Memories and cues -------------------------------------------------------------

void TriggerEditDlg::FillMemories(bool multiCueListsOnly)
{
    OrvListWidget* list = ui->lstMemories;
    list->Clear();
    for (int number = 0; number < cPlayableMemories; ++number) {
        if (!gMemoryStore.Exists(WORD(number)))
            continue;
        const Memory* memory = gMemoryStore.GetMemory(WORD(number));
        const bool cueList = memory->CueCount() >= 2;
        // A memory with two or more cues is listed unless only cue lists are wanted and it is a
        // chase; one with fewer cues is listed only when the flag is off.
        const bool listed = cueList ? !(multiCueListsOnly && memory->IsChase()) : !multiCueListsOnly;
        if (!listed)
            continue;
        auto* item = new QListWidgetItem(memory->DisplayName(false), list);
        item->setData(cMemoryRole, number);
        // If the record's memory is listed it becomes current again and the cue list is left
        // alone, so the chosen cue survives the refill. The first row is taken below only when
        // nothing is current, and then its cues are loaded too.
        if (number == mRecord.Memory) {
            list->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    if (!list->currentItem() && list->count() > 0) {
        list->SelectRow(0);
        OnMemoryChange(list->item(0));
    }
}

// Fills the cue list for a memory and selects the first row. A chase gets one row with index 0,
// however many cues it has. A null item, or a memory the store no longer holds, leaves the list as
// it is.
void TriggerEditDlg::OnMemoryChange(QListWidgetItem* item)
{
    const int number = RowData(item);
    if (number < 0 || !gMemoryStore.Exists(WORD(number)))
        return;
    const Memory* memory = gMemoryStore.GetMemory(WORD(number));
    OrvListWidget* cues = ui->lstCues;
    cues->Clear();
    if (memory->IsChase()) {
        auto* chase = new QListWidgetItem(tr("Chase"), cues);
        chase->setData(cMemoryRole, 0);
        cues->setCurrentItem(chase);
        chase->setSelected(true);
    } else {
        for (int index = 0; index < memory->CueCount(); ++index) {
            const Scene* cue = memory->GetScene(index);
            // A missing cue still gets a row, with an empty name, so that row numbers and cue
            // indexes stay equal; CollectRecord relies on that.
            auto* row = new QListWidgetItem(cue ? cue->Name() : QString(), cues);
            row->setData(cMemoryRole, index);
        }
    }
    cues->SelectRow(0);
}

// --- The Evac snapshot -------------------------------------------------------------

void TriggerEditDlg::OnSnapDmx()
{
    // The snapshot is kept by Triggers and is not part of mRecord, so it is stored at once and
    // does not wait for Save.
    Triggers::GetInstance()->StorePanicDmx(FinalOutput::GetInstance()->GetDmx());
    DrawDmxSnapshot();
}

// Redraws the Evac snapshot as one vertical line for each slot, rising from the lower edge, for as
// many slots as the graph is wide. A network trigger set to Disable has no use for a snapshot, so
// it gets an empty graph and no snapshot button.
void TriggerEditDlg::DrawDmxSnapshot()
{
    mGraph = QPixmap(cGraphWidth, cGraphHeight);
    mGraph.fill(Qt::transparent);
    if (CheckedType() != eTriggerContact && !ui->btnPanicEnable->isChecked()) {
        ui->lblSnapshot->hide();
        ui->btnSnapDmx->hide();
        ui->lblDmx->setPixmap(mGraph);
        return;
    }
    const QByteArray snapshot = Triggers::GetInstance()->PanicDmx();
    ui->lblSnapshot->setVisible(!snapshot.isEmpty());
    {
        // The painter lives in its own block: it has to finish with the pixmap before the label
        // takes it below.
        QPainter painter(&mGraph);
        painter.setPen(QPen(QColor(53, 167, 223), 1));
        const int h = cGraphHeight;
        for (int i = 0; i < cGraphWidth && i < snapshot.size(); ++i) {
            // Scales a level of 0 to 255 to the height: at a height of 100, level 128 gives 12800
            // / 255 = 50. A result of 0 is raised to 1, so that dark slots still draw a base line.
            BYTE v = BYTE(BYTE(snapshot.at(i)) * h / 255);
            if (v == 0)
                v = 1;
            painter.drawLine(i, h, i, h - v);
        }
    }
    ui->btnSnapDmx->show();
    ui->lblDmx->setPixmap(mGraph);
}
