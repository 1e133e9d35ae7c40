/*
 * Edits one scheduler event, kept in mRecord while the widgets show it. LoadForm writes the record
 * to the widgets, CollectForm reads them back, and Store passes a complete record to the
 * Scheduler. NewEvent and EditEvent set the record of the single instance and then open the page,
 * whose showEvent loads or clears the form; hideEvent collects it again, so input outlives a
 * hidden page. SetMode switches between days, date, sun time and show load, and CollectForm reads
 * the mode back from the buttons it checked. A timer that runs only while the page shows refreshes
 * the clock and the location warning.
 */
#include "SchedEditDlg.h"

#include "GuiNavigator.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "RemoteNode.h"
#include "RepeatingTimer.h"
#include "Scene.h"
#include "Scheduler.h"
#include "SchedulerClock.h"
#include "SunTimes.h"
#include "SysSettings.h"
#include "TouchRows.h"
#include "VirtKbdField.h"
#include "ui_SchedEditDlg.h"

#include <QButtonGroup>
#include <QCheckBox>

#include <cmath>

namespace
{
constexpr int cClockMs = 1000;
// Numbers 0 to 299 are looked up for the memory list.
constexpr int cPlayableMemories = 300;
constexpr int cLevelOn = 100;
constexpr int cDefaultHour = 19;
// Part of the stored date text, written by DateText and matched by ParseDate. The names stay
// untranslated, so that a date saved in one language can be read in another.
const char* const cMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const QString cClockFormat = QStringLiteral("d-MMM-yyyy\nhh:mm:ss");
// Shared by every showing: the warnings keep blinking in step.
bool sBlink = false;

// Used as page indexes of stkDayDate, so the order must match the pages in the form. E_TimePage
// does the same for stkTime.
enum E_DayDatePage
{
    eDayDateEmpty,
    eDayDateDays,
    eDayDateCalendar
};
enum E_TimePage
{
    eTimeEmpty,
    eTimeLists,
    eTimeSun
};

// Escaping has to come first: done after the replacement, it would turn the line break tag into
// visible text.
QString Tomato(const QString& text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return QStringLiteral("<span style='color:tomato'>%1</span>").arg(html);
}

// A list without a current row counts as 0, so the time text always gets a number.
int RowText(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item ? item->text().toInt() : 0;
}
} // namespace

// Set by the constructor and cleared by the destructor; NewEvent and EditEvent do nothing while it
// is null.
SchedEditDlg* SchedEditDlg::sInstance = nullptr;
const QString SchedEditDlg::cLocationMismatch = QStringLiteral("Location mismatch !\nCheck Time Settings");

SchedEditDlg::SchedEditDlg(QWidget* parent)
    : VexaDlgBase(eSchedEditPage, parent)
    , ui(new Ui_SchedEditDlg)
    , mClock(new RepeatingTimer(cClockMs, this))
{
    Q_ASSERT_X(sInstance == nullptr, "src/gui/scheduler/SchedEditDlg.cpp", "second event editor");
    sInstance = this;
    mRecord = Scheduler::GetInstance()->GetEvent(-1);
    ui->setupUi(this);
    setObjectName(QStringLiteral("SchedEditDlg"));
    EnableTouch();
    VirtKbdField::Attach({ui->edtName, ui->spinOffset});
    // The keyboard comes up for the field the operator touches.
    ui->edtName->setFocusPolicy(Qt::ClickFocus);
    // No more than a show keeps: a name is never cut at the next load.
    ui->edtName->setMaxLength(T_SchedEvent::cMaxNameLength);
    ui->spinOffset->setFocusPolicy(Qt::ClickFocus);
    for (int i = 0; i < 24; ++i)
        ui->lstHour->addItem(QString::number(i));
    for (int i = 0; i < 60; ++i) {
        ui->lstMinute->addItem(QString::number(i));
        ui->lstSecond->addItem(QString::number(i));
    }
    // The finger scrolls these narrow lists: a scroll bar would leave two
    // digits no room, and they would be drawn as blank rows; a memory's or
    // cue's name would lose its end.
    for (QListWidget* list : {static_cast<QListWidget*>(ui->lstHour), static_cast<QListWidget*>(ui->lstMinute),
                              static_cast<QListWidget*>(ui->lstSecond), static_cast<QListWidget*>(ui->lstMemories),
                              static_cast<QListWidget*>(ui->lstScenes)}) {
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // The memories and their cues share one column: dense rows, so that
    // each shows four whole rows and more.
    TouchRows::SetDense(ui->lstMemories);
    TouchRows::SetDense(ui->lstScenes);
    for (QListWidget* list : {static_cast<QListWidget*>(ui->lstHour), static_cast<QListWidget*>(ui->lstMinute),
                              static_cast<QListWidget*>(ui->lstSecond)}) {
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setTextAlignment(Qt::AlignCenter);
    }

    // Button groups are exclusive by default, so checking one button unchecks the others. LoadForm
    // relies on this when All Cues Off overrides Memory On or Off.
    auto* memOps = new QButtonGroup(this);
    memOps->setObjectName(QStringLiteral("btnGrpMemOp"));
    memOps->addButton(ui->btnAllCuesOff, 0);
    memOps->addButton(ui->btnMemoryOn, 1);
    memOps->addButton(ui->btnMemoryOff, 2);
    auto* beforeAfter = new QButtonGroup(this);
    beforeAfter->setObjectName(QStringLiteral("btnGrpBeforeAfter"));
    beforeAfter->addButton(ui->radioBefore);
    beforeAfter->addButton(ui->radioAfter);
    auto* sun = new QButtonGroup(this);
    sun->setObjectName(QStringLiteral("btnGrpSun"));
    sun->addButton(ui->radioSunrise);
    sun->addButton(ui->radioSunset);

    connect(ui->btnSave, SIGNAL(clicked()), this, SLOT(OnBtnSave()));
    connect(ui->btnActivate, SIGNAL(clicked()), this, SLOT(OnBtnActivate()));
    connect(ui->btnAll, SIGNAL(clicked()), this, SLOT(OnBtnAll()));
    connect(ui->btnClear, SIGNAL(clicked()), this, SLOT(OnBtnClear()));
    connect(ui->btnCancel, SIGNAL(clicked()), this, SLOT(OnBtnCancel()));
    connect(ui->btnDay, SIGNAL(clicked()), this, SLOT(OnBtnDay()));
    connect(ui->btnDate, SIGNAL(clicked()), this, SLOT(OnBtnDate()));
    connect(ui->btnOnLoad, SIGNAL(clicked()), this, SLOT(OnBtnOnLoad()));
    connect(ui->btnSunrise, SIGNAL(clicked()), this, SLOT(OnBtnSunrise()));
    // One connection serves both radios: they exclude each other, so choosing either one toggles
    // Sunset, and the text is refreshed once per change.
    connect(ui->radioSunset, SIGNAL(toggled(bool)), this, SLOT(OnRadioSunrise()));
    connect(memOps, SIGNAL(buttonClicked(int)), this, SLOT(OnMemoryOpBtn()));
    connect(ui->lstMemories, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(OnMemoryChange(QListWidgetItem*)));
    connect(mClock, &InjectableTimer::Timeout, this, &SchedEditDlg::OnClockTick);
}

SchedEditDlg::~SchedEditDlg()
{
    sInstance = nullptr;
    delete ui;
}

void SchedEditDlg::SetClockTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mClock, timer, this, &SchedEditDlg::OnClockTick);
}

// 5 March 2026 becomes 2026-Mar-05. An invalid date gives an empty text, which CollectForm counts
// as no date.
QString SchedEditDlg::DateText(const QDate& date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(cMonths[date.month() - 1]))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// The reverse of DateText. An unknown month name leaves month at 0, and a part that is no number
// reads as 0; QDate treats both as invalid, so callers need only check isValid().
QDate SchedEditDlg::ParseDate(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return QDate();
    int month = 0;
    for (int m = 0; m < 12; ++m) {
        if (parts.at(1) == QLatin1String(cMonths[m]))
            month = m + 1;
    }
    return QDate(parts.at(0).toInt(), month, parts.at(2).toInt());
}

// --- Opening, storing and leaving -------------------------------------------------

void SchedEditDlg::NewEvent()
{
    if (!sInstance)
        return;
    // The record has to be set before GotoPage, since showEvent decides by its Id whether the form
    // is loaded or cleared.
    sInstance->mRecord = Scheduler::GetInstance()->GetEvent(-1);
    sInstance->OnBtnDay();
    gGuiNavigator.GotoPage(eSchedEditPage);
}

void SchedEditDlg::EditEvent(int row)
{
    if (!sInstance)
        return;
    sInstance->SetRecord(Scheduler::GetInstance()->GetEvent(row));
    gGuiNavigator.GotoPage(eSchedEditPage);
}

void SchedEditDlg::ForgetShow()
{
    // A save would store the old show's event under its id in the next one.
    mRecord = Scheduler::GetInstance()->GetEvent(-1);
    mKeepForm = false;
}

void SchedEditDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // Filled afresh at each showing, and before LoadForm, which looks for the event's memory among
    // these rows.
    OrvListWidget* memories = ui->lstMemories;
    memories->Clear();
    for (int number = 0; number < cPlayableMemories; ++number) {
        if (!gMemoryStore.Exists(WORD(number)))
            continue;
        auto* item = new QListWidgetItem(gMemoryStore.GetMemory(WORD(number))->DisplayName(false), memories);
        // Missing numbers are skipped, so a row is not a memory number: memories 1, 5 and 7 sit in
        // rows 0, 1 and 2. The number travels with the item instead.
        item->setData(Qt::UserRole, number);
    }
    // Set before the form is loaded, so that a stored date is limited to today: an event dated
    // yesterday opens on today.
    ui->calendar->SetMinimumDate(QDate::currentDate());
    // The form is loaded for a stored event, after a refused save and on coming back to the page.
    // Only a fresh new event starts cleared.
    if (mRecord.Id >= 0 || mKeepForm || IsComingBack())
        LoadForm();
    else
        OnBtnClear();
    ui->btnAll->setText(AllDays() ? tr("None") : tr("All"));
    const SysSettings* settings = SysSettings::GetInstance();
    ui->btnSunrise->setEnabled(!std::isnan(settings->Latitude()) && !std::isnan(settings->Longitude()));
    // Fills the labels at once instead of leaving them stale until the first tick a second later.
    OnClockTick();
    mKeepForm = false;
    mClock->Stop();
    mClock->Start();
}

// The result of CollectForm is not needed here: it writes the fields before it judges them, so
// unfinished input is kept as well.
void SchedEditDlg::hideEvent(QHideEvent* event)
{
    // Whatever takes the page away (a box, Help, the undo history) finds
    // the operator's input in the record when the page comes back; a new
    // opening sets the record first.
    CollectForm();
    mClock->Stop();
    VexaDlgBase::hideEvent(event);
}

void SchedEditDlg::OnBtnClear()
{
    // The id survives the clearing, so that a save afterwards still goes to the event being
    // edited.
    const int id = mRecord.Id;
    mRecord = Scheduler::GetInstance()->GetEvent(-1);
    mRecord.Id = id;
    LoadForm();
}

void SchedEditDlg::OnBtnSave()
{
    if (Store())
        emit gGuiNavigator.GoBack();
}

void SchedEditDlg::OnBtnCancel()
{
    emit gGuiNavigator.GoBack();
}

void SchedEditDlg::OnSoftBtn1()
{
    OnBtnSave();
}

void SchedEditDlg::OnSoftBtn2() {}

void SchedEditDlg::OnSoftBtn3()
{
    OnBtnClear();
}

bool SchedEditDlg::Store()
{
    if (!CollectForm()) {
        // Set before the error box, which can hide the page. Without it the next showEvent would
        // clear a new event, although CollectForm has just put the input in mRecord.
        mKeepForm = true;
        gGuiNavigator.Error(tr("Scheduler Event"), tr("A date or at least one day must be selected.<p>"
                                                      "A valid memory must also be selected."));
        return false;
    }
    Scheduler::GetInstance()->StoreEvent(mRecord);
    return true;
}

// Reads the whole form into mRecord, complete or not, and returns true only when the event has
// both something that starts it and something to do.
bool SchedEditDlg::CollectForm()
{
    T_SchedEvent& e = mRecord;
    e.Active = ui->btnActivate->isChecked();
    e.Name = ui->edtName->text();
    e.Level = ui->btnMemoryOn->isChecked() ? cLevelOn : 0;
    // With no memory chosen, Memory and Scene keep their earlier values.
    if (const QListWidgetItem* memory = ui->lstMemories->currentItem()) {
        e.Memory = WORD(memory->data(Qt::UserRole).toInt());
        const QListWidgetItem* cue = ui->lstScenes->currentItem();
        e.Scene = cue ? cue->data(Qt::UserRole).toInt() : T_SchedEvent::cNoScene;
    }
    // These fields depend on the mode: they are reset here and set again only by the branch of the
    // current mode, so a change from date to days leaves no old date behind. Time is not reset,
    // and a sun or load event keeps its last one.
    e.Offset = 0;
    e.Sunrise = false;
    e.Sunset = false;
    e.Date.clear();
    e.AllCuesOff = ui->btnAllCuesOff->isChecked();
    e.OtherCuesOff = ui->chkOtherCuesOff->isChecked();
    // Days[0] is Monday and Days[6] Sunday; LoadForm lists the boxes in the same order, and the
    // two must stay alike.
    const QCheckBox* days[7] = {ui->chkMon, ui->chkTue, ui->chkWed, ui->chkThu, ui->chkFri, ui->chkSat, ui->chkSun};
    bool anyDay = false;
    for (int day = 0; day < 7; ++day) {
        e.Days[day] = days[day]->isChecked();
        anyDay = anyDay || e.Days[day];
    }
    e.StartOnLoad = ui->btnOnLoad->isChecked();
    if (!e.StartOnLoad) {
        if (ui->btnSunrise->isChecked()) {
            e.Sunrise = ui->radioSunrise->isChecked();
            e.Sunset = !e.Sunrise;
            // The sign holds the direction: 30 with Before is stored as -30, with After as 30.
            e.Offset = ui->radioBefore->isChecked() ? -ui->spinOffset->value() : ui->spinOffset->value();
        } else {
            // Padded to two digits each, as in 07:05:00, and split at the colons again by
            // LoadForm.
            e.Time = QStringLiteral("%1:%2:%3")
                         .arg(RowText(ui->lstHour), 2, 10, QLatin1Char('0'))
                         .arg(RowText(ui->lstMinute), 2, 10, QLatin1Char('0'))
                         .arg(RowText(ui->lstSecond), 2, 10, QLatin1Char('0'));
            if (ui->btnDate->isChecked())
                e.Date = DateText(ui->calendar->SelectedDate());
        }
    }
    // A time alone is not enough: unless the event starts on load, it needs a day or a date. All
    // Cues Off needs no memory.
    const bool when = e.StartOnLoad || anyDay || !e.Date.isEmpty();
    const bool what = e.AllCuesOff || ui->lstMemories->currentItem();
    return when && what;
}

void SchedEditDlg::LoadForm()
{
    const T_SchedEvent& e = mRecord;
    ui->edtName->setText(e.Name);
    (e.Level == cLevelOn ? ui->btnMemoryOn : ui->btnMemoryOff)->setChecked(true);
    ui->chkOtherCuesOff->setChecked(e.OtherCuesOff);
    // Comes after Memory On or Off was checked, because the last button checked in the group wins.
    if (e.AllCuesOff)
        ui->btnAllCuesOff->setChecked(true);
    // setChecked does not emit the click signals these slots are connected to, so they are called
    // by hand, here and for Activate below.
    OnMemoryOpBtn();
    ui->btnActivate->setChecked(e.Active);
    OnBtnActivate();
    if (gMemoryStore.Exists(e.Memory)) {
        for (int row = 0; row < ui->lstMemories->count(); ++row) {
            QListWidgetItem* item = ui->lstMemories->item(row);
            if (item->data(Qt::UserRole).toInt() == e.Memory) {
                ui->lstMemories->setCurrentItem(item);
                // setCurrentItem emits no itemClicked either. The call fills the cue list and
                // selects the record's cue in it.
                OnMemoryChange(item);
                break;
            }
        }
    }
    QCheckBox* days[7] = {ui->chkMon, ui->chkTue, ui->chkWed, ui->chkThu, ui->chkFri, ui->chkSat, ui->chkSun};
    for (int day = 0; day < 7; ++day)
        days[day]->setChecked(e.Days[day]);
    if (e.StartOnLoad) {
        OnBtnOnLoad();
        return;
    }
    if (e.Sunrise || e.Sunset) {
        OnBtnSunrise();
        ui->radioSunrise->setChecked(e.Sunrise);
        ui->radioSunset->setChecked(!e.Sunrise);
        (e.Offset <= 0 ? ui->radioBefore : ui->radioAfter)->setChecked(true);
        // The direction is already in the radios, with 0 counting as Before, so the field shows
        // the bare amount: -30 appears as 30 with Before chosen.
        ui->spinOffset->setValue(std::abs(e.Offset));
        return;
    }
    // Row and number are the same in the clock lists, so 19:05:00 selects rows 19, 5 and 0. This
    // happens before the mode is set, so that DefaultTime finds an hour and leaves the time alone.
    const QStringList parts = e.Time.split(QLatin1Char(':'));
    if (parts.size() == 3) {
        ui->lstHour->setCurrentRow(parts.at(0).toInt());
        ui->lstMinute->setCurrentRow(parts.at(1).toInt());
        ui->lstSecond->setCurrentRow(parts.at(2).toInt());
    }
    if (e.Date.isEmpty()) {
        OnBtnDay();
        return;
    }
    OnBtnDate();
    const QDate date = ParseDate(e.Date);
    // A date text that cannot be read leaves the calendar's own date standing.
    if (date.isValid())
        ui->calendar->SetSelectedDate(date);
}

// --- Modes ---------------------------------------------------------------------------

void SchedEditDlg::SetMode(E_Mode mode)
{
    // All mode buttons are set, not just the tapped one, because CollectForm reads the mode from
    // them and exactly one must end up checked. setChecked emits no clicked, so this does not call
    // itself again.
    ui->btnDay->setChecked(mode == eModeDay);
    ui->btnDate->setChecked(mode == eModeDate);
    ui->btnSunrise->setChecked(mode == eModeSunrise);
    ui->btnOnLoad->setChecked(mode == eModeOnLoad);
    const bool timed = mode != eModeOnLoad;
    ui->lblTime->setVisible(timed);
    ui->lineRed->setVisible(timed);
    ui->lblDays->setVisible(timed);
    switch (mode) {
    case eModeDay:
        ui->stkDayDate->setCurrentIndex(eDayDateDays);
        ui->stkTime->setCurrentIndex(eTimeLists);
        ui->lblDays->setText(tr("Days"));
        DefaultTime();
        break;
    case eModeDate:
        ui->stkDayDate->setCurrentIndex(eDayDateCalendar);
        ui->stkTime->setCurrentIndex(eTimeLists);
        ui->lblDays->setText(tr("Date"));
        DefaultTime();
        break;
    case eModeSunrise:
        ui->stkDayDate->setCurrentIndex(eDayDateDays);
        ui->stkTime->setCurrentIndex(eTimeSun);
        ui->lblDays->setText(tr("Days"));
        // Switching to this mode need not toggle a radio, so the text is refreshed directly.
        OnRadioSunrise();
        break;
    case eModeOnLoad:
        ui->stkDayDate->setCurrentIndex(eDayDateEmpty);
        ui->stkTime->setCurrentIndex(eTimeEmpty);
        break;
    }
}

void SchedEditDlg::DefaultTime()
{
    // An hour row means a time has been chosen or loaded, and changing the mode must not overwrite
    // it. Only untouched lists get 19:00:00.
    if (ui->lstHour->currentRow() >= 0)
        return;
    ui->lstHour->setCurrentRow(cDefaultHour);
    ui->lstMinute->setCurrentRow(0);
    ui->lstSecond->setCurrentRow(0);
}

void SchedEditDlg::OnBtnDay()
{
    SetMode(eModeDay);
}

void SchedEditDlg::OnBtnDate()
{
    SetMode(eModeDate);
}

void SchedEditDlg::OnBtnSunrise()
{
    SetMode(eModeSunrise);
}

void SchedEditDlg::OnBtnOnLoad()
{
    SetMode(eModeOnLoad);
}

// --- The other controls -------------------------------------------------------------

void SchedEditDlg::OnBtnActivate()
{
    ui->btnActivate->setText(ui->btnActivate->isChecked() ? tr("De&activate") : tr("&Activate"));
}

bool SchedEditDlg::AllDays() const
{
    for (const QCheckBox* day : {ui->chkMon, ui->chkTue, ui->chkWed, ui->chkThu, ui->chkFri, ui->chkSat, ui->chkSun}) {
        if (!day->isChecked())
            return false;
    }
    return true;
}

void SchedEditDlg::OnBtnAll()
{
    // The button's label is the state: All checks every day and becomes None, None does the
    // reverse. The comparison goes through tr() like the places that set the label, or it would
    // fail in a translated interface.
    const bool all = ui->btnAll->text() == tr("All");
    for (QCheckBox* day : {ui->chkMon, ui->chkTue, ui->chkWed, ui->chkThu, ui->chkFri, ui->chkSat, ui->chkSun})
        day->setChecked(all);
    ui->btnAll->setText(all ? tr("None") : tr("All"));
}

void SchedEditDlg::OnMemoryOpBtn()
{
    const bool memory = !ui->btnAllCuesOff->isChecked();
    ui->lstMemories->setEnabled(memory);
    ui->lstScenes->setEnabled(memory);
    ui->chkOtherCuesOff->setEnabled(memory);
}

void SchedEditDlg::OnMemoryChange(QListWidgetItem* item)
{
    if (!item)
        return;
    const WORD number = WORD(item->data(Qt::UserRole).toInt());
    if (!gMemoryStore.Exists(number))
        return;
    const Memory* memory = gMemoryStore.GetMemory(number);
    OrvListWidget* cues = ui->lstScenes;
    cues->Clear();
    if (memory->IsChase()) {
        auto* chase = new QListWidgetItem(tr("Chase"), cues);
        // A chase offers one row instead of its cues, and CollectForm stores it as cNoScene.
        chase->setData(Qt::UserRole, T_SchedEvent::cNoScene);
    } else {
        for (int index = 0; index < memory->CueCount(); ++index) {
            const Scene* cue = memory->GetScene(index);
            // A missing cue still gets a row, with an empty name, so that rows and cue indexes
            // stay equal.
            auto* row = new QListWidgetItem(cue ? cue->Name() : QString(), cues);
            row->setData(Qt::UserRole, index);
            // The index comes from the record, whichever memory was tapped. With Scene at 4 and a
            // memory of three cues nothing matches, and the first row is chosen below.
            if (index == mRecord.Scene)
                cues->SelectRow(index);
        }
    }
    if (!cues->currentItem())
        cues->SelectRow(0);
}

void SchedEditDlg::OnRadioSunrise()
{
    // The warning stands unless the sun time applies: either no remote show node is set or the
    // locations match.
    QString text = cLocationMismatch;
    if (gRemoteShowNode.isEmpty() || SysSettings::GetInstance()->LocationMatch()) {
        text = ui->radioSunrise->isChecked() ? tr("Sunrise today: ") + SunriseToday().toString(QStringLiteral("hh:mm"))
                                             : tr("Sunset today: ") + SunsetToday().toString(QStringLiteral("hh:mm"));
    }
    ui->lblSuntime->setText(text);
}

void SchedEditDlg::OnClockTick()
{
    const QString console = Scheduler::GetInstance()->CurrentDateTime().toString(cClockFormat);
    if (gRemoteShowNode.isEmpty()) {
        ui->lblDateTime->setText(console);
        return;
    }
    // Flipped once per tick, so a warning is coloured for one second and plain for the next.
    sBlink = !sBlink;
    const QDateTime now = mLocalClock ? mLocalClock->NowUtc().toLocalTime() : QDateTime::currentDateTime();
    const QString local = now.toString(cClockFormat);
    // The times are compared as shown, to the whole second: 10:00:00.1 and 10:00:00.8 count as
    // equal.
    ui->lblDateTime->setText(console != local && sBlink ? Tomato(console) : console);
    // Replaces the sun time text at each tick while the locations differ, in step with the clock's
    // blinking.
    if (!SysSettings::GetInstance()->LocationMatch())
        ui->lblSuntime->setText(sBlink ? Tomato(cLocationMismatch) : cLocationMismatch);
}
