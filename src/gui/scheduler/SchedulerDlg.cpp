/*
 * Fills a table with the scheduler's events, one row per event in the scheduler's own order, so a
 * row number doubles as the event's index when a button edits or removes it. Showing the page, a
 * navigator signal and a removal all lead to Populate, which rebuilds the rows, selects the first
 * and restarts the clock. The selection decides whether Edit and Remove are enabled. Each tick
 * rewrites the clock label, and the soft buttons call the same handlers as the buttons beside the
 * table.
 */
#include "SchedulerDlg.h"

#include "GuiNavigator.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "RemoteNode.h"
#include "RepeatingTimer.h"
#include "Scene.h"
#include "SchedEditDlg.h"
#include "Scheduler.h"
#include "SchedulerClock.h"
#include "Types.h"
#include "ui_SchedulerDlg.h"

namespace
{
constexpr int cRowHeight = VexaDlgBase::cFingerSize;
constexpr int cClockMs = 1000;
// Pixels, in E_Column order. A new column needs its width here, since a missing value would become
// 0.
const int cColumnWidths[SchedulerDlg::eColumnCount] = {180, 80, 80, 120, 175, 60};
const char* const cDayNames[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const QString cClockFormat = QStringLiteral("d-MMM-yyyy hh:mm:ss");
// Shared by every showing: the clock keeps blinking in step.
bool sBlink = false;

// The sign is part of the text, so a negative offset is negated before it is printed: -30 gives "
// - 30 min", 15 gives " + 15 min", and 0 adds nothing.
QString OffsetText(int offset)
{
    if (offset > 0)
        return QStringLiteral(" + %1 min").arg(offset);
    if (offset < 0)
        return QStringLiteral(" - %1 min").arg(-offset);
    return QString();
}

// The show is another console's while its node is held.
bool IsRemoteShow()
{
    return !gRemoteShowNode.isEmpty();
}
} // namespace

SchedulerDlg::SchedulerDlg(QWidget* parent)
    : VexaDlgBase(eSchedulerPage, parent)
    , ui(new Ui_SchedulerDlg)
    , mClock(new RepeatingTimer(cClockMs, this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("SchedulerDlg"));
    EnableTouch();
    for (int column = 0; column < eColumnCount; ++column)
        ui->tblEvents->setColumnWidth(column, cColumnWidths[column]);
    // A tap on a heading does nothing: it shows none.
    ui->tblEvents->horizontalHeader()->setSectionsClickable(false);
    // These slots are matched by name at run time: after a rename the code still compiles, but the
    // button does nothing.
    connect(ui->btnAdd, SIGNAL(clicked()), this, SLOT(OnBtnAdd()));
    connect(ui->btnRemove, SIGNAL(clicked()), this, SLOT(OnBtnRemove()));
    connect(ui->btnEdit, SIGNAL(clicked()), this, SLOT(OnBtnEdit()));
    connect(ui->tblEvents, SIGNAL(itemSelectionChanged()), this, SLOT(OnRowChange()));
    connect(&gGuiNavigator, SIGNAL(UndoDblClick()), this, SLOT(Populate()));
    connect(mClock, &InjectableTimer::Timeout, this, &SchedulerDlg::OnClockTick);
}

SchedulerDlg::~SchedulerDlg()
{
    // The Ui object stands outside Qt's parent tree, so it is deleted here; the widgets it points
    // to go with the page.
    delete ui;
}

void SchedulerDlg::SetClockTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mClock, timer, this, &SchedulerDlg::OnClockTick);
}

QString SchedulerDlg::DaysText(const bool days[7])
{
    int selected = 0;
    QString text;
    int run = 0;
    for (int day = 0; day < 7; ++day) {
        if (!days[day]) {
            run = 0;
            continue;
        }
        ++selected;
        ++run;
        const QString name = QString::fromLatin1(cDayNames[day]);
        if (run <= 2) {
            if (!text.isEmpty())
                text += QLatin1Char(',');
            text += name;
        } else {
            // From the third day of a run on, the last four characters, a separator and a
            // three-letter name, give way to a dash and the new day: "Mon,Tue" becomes "Mon-Wed",
            // then "Mon-Thu". This relies on each name in cDayNames having three letters.
            text.chop(4);
            text += QLatin1Char('-') + name;
        }
    }
    return selected == 7 ? QStringLiteral("Everyday") : text;
}

QStringList SchedulerDlg::RowTexts(const T_SchedEvent& e)
{
    // GetMemory is asked only for a memory that exists; otherwise the pointer stays null, and both
    // the memory's name and the cue's are left out below.
    const Memory* memory = gMemoryStore.Exists(e.Memory) ? gMemoryStore.GetMemory(e.Memory) : nullptr;
    QString time;
    QString day;
    // The first case that fits wins: show load, then sunrise or sunset, then a date, then
    // weekdays. A dated event therefore shows its date even if weekdays are set as well.
    if (e.StartOnLoad) {
        day = QStringLiteral("Start on Show Load");
    } else if (e.Sunrise || e.Sunset) {
        time = (e.Sunrise ? QStringLiteral("Sunrise") : QStringLiteral("Sunset")) + OffsetText(e.Offset);
        day = DaysText(e.Days);
    } else if (!e.Date.isEmpty()) {
        day = e.Date;
        time = e.Time;
    } else {
        day = DaysText(e.Days);
        time = e.Time;
    }
    QString action;
    if (e.AllCuesOff) {
        action = QStringLiteral("All Cues Off");
    } else {
        // A cue the memory no longer holds leaves the name out.
        const Scene* cue = memory && e.Scene != T_SchedEvent::cNoScene ? memory->GetScene(e.Scene) : nullptr;
        action = (cue ? cue->Name() : QString()) + QLatin1Char(' ') +
                 (e.Level ? QStringLiteral("On") : QStringLiteral("Off"));
    }
    // The order must match E_Column, because Populate uses the column number as the index into
    // this list.
    return {e.Name, memory ? memory->DisplayName(false) : QString(), action, time, day,
            e.Active ? QStringLiteral("Active") : QStringLiteral("Inactive")};
}

QString SchedulerDlg::ClockText(const QDateTime& local, const QDateTime& console, bool remote, bool* blink)
{
    const QString localText = local.toString(cClockFormat);
    QString text = QStringLiteral("Local Time: ") + localText;
    if (!remote)
        return text;
    QString consoleText = console.toString(cClockFormat);
    text += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;RemoteTime: ");
    // The formatted texts are compared, not the times, so clocks that differ by less than the
    // shown second can still count as equal. blink is touched only here, when a remote clock
    // differs.
    if (consoleText != localText) {
        *blink = !*blink;
        if (*blink)
            consoleText = QStringLiteral("<span style='color:tomato'>%1</span>").arg(consoleText);
    }
    return text + consoleText;
}

void SchedulerDlg::OnClockTick()
{
    const QDateTime local = mLocalClock ? mLocalClock->NowUtc().toLocalTime() : QDateTime::currentDateTime();
    ui->lblDateTime->setText(ClockText(local, Scheduler::GetInstance()->CurrentDateTime(), IsRemoteShow(), &sBlink));
}

void SchedulerDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    Populate();
}

void SchedulerDlg::hideEvent(QHideEvent* event)
{
    mClock->Stop();
    VexaDlgBase::hideEvent(event);
}

void SchedulerDlg::Populate()
{
    // Disabled until a row is selected: setCurrentCell below brings OnRowChange, which enables
    // them again. With no events there is no row to select, and they stay disabled.
    ui->btnRemove->setEnabled(false);
    ui->btnEdit->setEnabled(false);
    const Scheduler* scheduler = Scheduler::GetInstance();
    const int n = scheduler->NumEvents();
    QTableWidget* table = ui->tblEvents;
    table->clearContents();
    table->setRowCount(n);
    for (int row = 0; row < n; ++row) {
        const QStringList texts = RowTexts(scheduler->GetEvent(row));
        for (int column = 0; column < eColumnCount; ++column) {
            if (column == eColMemory && texts.at(column).isEmpty())
                continue;
            // Names come from show files: plain text items, never markup.
            table->setItem(row, column, new QTableWidgetItem(texts.at(column)));
        }
        table->setRowHeight(row, cRowHeight);
    }
    table->setCurrentCell(0, 0);
    // Only the page on screen takes the focus from the field being typed in.
    if (isVisible())
        table->setFocus();
    // Draws the time at once instead of leaving the label stale for the first second; the
    // restarted timer then counts a full interval from here.
    OnClockTick();
    mClock->Stop();
    mClock->Start();
}

void SchedulerDlg::OnRowChange()
{
    const bool current = ui->tblEvents->currentRow() >= 0;
    ui->btnRemove->setEnabled(current);
    ui->btnEdit->setEnabled(current);
}

void SchedulerDlg::OnBtnAdd()
{
    SchedEditDlg::NewEvent();
}

void SchedulerDlg::OnBtnEdit()
{
    const int row = ui->tblEvents->currentRow();
    if (row >= 0)
        SchedEditDlg::EditEvent(row);
}

void SchedulerDlg::OnBtnRemove()
{
    const int row = ui->tblEvents->currentRow();
    if (row < 0)
        return;
    // The name is copied out of the cell before the question opens. It is escaped there so that a
    // name such as "<b>" appears as typed where the text is read as markup.
    const QTableWidgetItem* item = ui->tblEvents->item(row, eColDescription);
    const QString name = item ? item->text() : QString();
    if (gGuiNavigator.Question(tr("Scheduler Event Remove"),
                               tr("Are you sure you want to remove event '%1'?").arg(name.toHtmlEscaped())) !=
        eMsgYesOk)
        return;
    Scheduler::GetInstance()->RemoveEvent(row);
    mClock->Stop();
    Populate();
}

void SchedulerDlg::OnSoftBtn1()
{
    OnBtnAdd();
}

void SchedulerDlg::OnSoftBtn2()
{
    OnBtnRemove();
}

void SchedulerDlg::OnSoftBtn3()
{
    OnBtnEdit();
}
