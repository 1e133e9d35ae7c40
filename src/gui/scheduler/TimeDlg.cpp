/*
 * Moves the clock settings between three places: the stored values, the form, and the text lines
 * another console sends. A showing loads the stored values into the form unless the operator is
 * coming back to it or an Apply was just refused. Apply reads the form, runs its checks, and only
 * then stores, activates and forwards the result. Daylight-saving rules are text outside the page
 * and list rows inside it; ShowRule and RuleText convert between the two and must stay each
 * other's inverse.
 */
#include "TimeDlg.h"

#include "GuiNavigator.h"
#include "RemoteNode.h"
#include "RepeatingTimer.h"
#include "Scheduler.h"
#include "SysSettings.h"
#include "VexaProtocol.h"
#include "VirtKbdField.h"
#include "ui_TimeDlg.h"

#include <cmath>

namespace
{
constexpr int cClockMs = 1000;
constexpr float cMaxLatitude = 90.0f;
constexpr float cMaxLongitude = 180.0f;
const QString cClockFormat = QStringLiteral("d-MMM-yyyy hh:mm:ss");
const QString cLineSeparator = QStringLiteral(" = ");

// A rule's numbers as the page's lists hold them: month 1 is row 0, week 1
// row 0 (week 5 "Last" row 4), weekday 0 (Monday) row 0.
enum E_RuleByte
{
    eRuleMonth,
    eRuleWeek,
    eRuleWeekday,
    eRuleHour,
    eRuleMinute
};

// Rejects NaN and infinities too: neither lies inside any range.
bool InRange(float value, float limit)
{
    return value >= -limit && value <= limit;
}

// row, or no row at all for one outside the list.
void ChooseRow(OrvListWidget* list, int row)
{
    // A row outside the list clears both the current row and the highlight. RuleText then finds no
    // row and returns an empty rule, so Apply asks for the missing field instead of storing a
    // wrong one.
    if (row >= 0 && row < list->count()) {
        list->SelectRow(row);
        list->scrollToItem(list->currentItem());
    } else {
        list->setCurrentRow(-1);
        list->clearSelection();
    }
}

// NaN stands for "no location" and shows as an empty field, the same meaning OnBtnApply gives to
// an empty one. Other values get six significant digits: 151.2093 shows as "151.209".
QString LocationText(float value)
{
    return std::isnan(value) ? QString() : QString::number(double(value), 'g', 6);
}
} // namespace

TimeDlg::TimeDlg(QWidget* parent)
    : VexaDlgBase(eTimePage, parent)
    , ui(new Ui_TimeDlg)
    , mClock(new RepeatingTimer(cClockMs, this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TimeDlg"));
    ui->btnEnableDst->setChecked(false);
    ui->edtTimeZone->setText(QStringLiteral("10:00"));
    VirtKbdField::Attach({ui->edtNtpServer, ui->edtStartTime, ui->edtEndTime, ui->edtTimeZone, ui->edtLat, ui->edtLon});
    connect(ui->btnApply, SIGNAL(clicked()), this, SLOT(OnBtnApply()));
    connect(ui->btnEnableDst, SIGNAL(clicked()), this, SLOT(OnBtnEnableDst()));
    connect(mClock, &InjectableTimer::Timeout, this, &TimeDlg::OnClockTick);
}

TimeDlg::~TimeDlg()
{
    delete ui;
}

void TimeDlg::SetClockTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mClock, timer, this, &TimeDlg::OnClockTick);
}

void TimeDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // Connected at each showing and dropped in hideEvent, so the two must stay paired: a second
    // connection would run the slot twice per signal. Being queued, the slot runs later from the
    // event loop, not inside the sender's call.
    mRemote = connect(SysSettings::GetInstance(), &SysSettings::RemoteTimeSettings, this, &TimeDlg::OnRemoteSettings,
                      Qt::QueuedConnection);
    if (mRefreshOnShow && !IsComingBack())
        LoadStoredSettings();
    // The refusal flag holds for one showing only; the next one loads the stored settings again.
    mRefreshOnShow = true;
    OnClockTick();
    mClock->Stop();
    mClock->Start();
}

void TimeDlg::hideEvent(QHideEvent* event)
{
    disconnect(mRemote);
    mClock->Stop();
    VexaDlgBase::hideEvent(event);
}

void TimeDlg::LoadStoredSettings()
{
    const T_TimeSettings time = Scheduler::GetInstance()->TimeSettings();
    ui->edtTimeZone->setText(time.TimeZone);
    ui->edtNtpServer->setText(time.NtpAddress);
    // No separate on/off value is read: one rule that is not empty means daylight saving is on.
    // OnBtnApply keeps to this by leaving both rules empty when the switch is off.
    const bool dst = !time.DstStart.isEmpty() || !time.DstEnd.isEmpty();
    ui->btnEnableDst->setChecked(dst);
    if (dst) {
        ShowRule(eRuleStart, time.DstStart);
        ShowRule(eRuleEnd, time.DstEnd);
    }
    // setChecked does not emit clicked, so the caption and the enabled state of the two groups are
    // brought into line by hand.
    OnBtnEnableDst();
    const SysSettings* settings = SysSettings::GetInstance();
    ui->edtLat->setText(LocationText(settings->Latitude()));
    ui->edtLon->setText(LocationText(settings->Longitude()));
}

// Month and week count from 1 and lose one to become rows, while the weekday already counts from
// 0. The numbers 10, 1, 6, 2, 0 choose rows 9, 0 and 6 and show "02:00". All five E_RuleByte
// positions are read, so ParseDstRule has to return at least five bytes.
void TimeDlg::ShowRule(E_RuleGroup group, const QString& rule)
{
    const bool start = group == eRuleStart;
    const QByteArray numbers = Scheduler::ParseDstRule(rule);
    ChooseRow(start ? ui->lstStartMonth : ui->lstEndMonth, numbers.at(eRuleMonth) - 1);
    ChooseRow(start ? ui->lstStartWeek : ui->lstEndWeek, numbers.at(eRuleWeek) - 1);
    ChooseRow(start ? ui->lstStartDay : ui->lstEndDay, numbers.at(eRuleWeekday));
    (start ? ui->edtStartTime : ui->edtEndTime)
        ->setText(QStringLiteral("%1:%2")
                      .arg(int(numbers.at(eRuleHour)), 2, 10, QLatin1Char('0'))
                      .arg(int(numbers.at(eRuleMinute)), 2, 10, QLatin1Char('0')));
}

void TimeDlg::OnClockTick()
{
    ui->lblDateTime->setText(Scheduler::GetInstance()->CurrentDateTime().toString(cClockFormat));
}

void TimeDlg::OnBtnEnableDst()
{
    const bool on = ui->btnEnableDst->isChecked();
    // The caption names what the next press does, not the present state. Switching off only
    // disables the groups; their choices stay in the form.
    ui->btnEnableDst->setText(on ? tr("Disable") : tr("Enable"));
    ui->grpDstStart->setEnabled(on);
    ui->grpDstEnd->setEnabled(on);
}

QString TimeDlg::RuleText(const OrvListWidget* month, const OrvListWidget* week, const OrvListWidget* day,
                          const QLineEdit* time)
{
    if (month->currentRow() < 0 || week->currentRow() < 0 || day->currentRow() < 0)
        return QString();
    // Rows 9, 0 and 6 with "02:00" give "10.1.6/02:00:00". The time goes in as typed, and last, so
    // that a percent sign in it cannot be taken for a placeholder.
    return QStringLiteral("%1.%2.%3/%4:00")
        .arg(month->currentRow() + 1)
        .arg(week->currentRow() + 1)
        .arg(day->currentRow())
        .arg(time->text());
}

void TimeDlg::Refuse(const QString& title, const QString& text)
{
    // Set before the box opens, so that it already holds if the page is shown again because of the
    // box.
    mRefreshOnShow = false;
    gGuiNavigator.Error(title, text);
}

void TimeDlg::OnBtnApply()
{
    // Everything is checked before anything changes: a refused Apply leaves
    // the clock, the settings file and the stored location as they were.
    float latitude = NAN;
    // Both stay NaN unless both fields are filled, so clearing just one forgets the whole
    // location.
    float longitude = NAN;
    const QString latText = ui->edtLat->text().trimmed();
    const QString lonText = ui->edtLon->text().trimmed();
    // An empty field forgets the location.
    if (!latText.isEmpty() && !lonText.isEmpty()) {
        bool latOk = false;
        bool lonOk = false;
        // toFloat expects a decimal point whatever the language, so "33,8" is refused. It does
        // accept "nan" and "inf", which InRange then turns away; the limits themselves, such as
        // 90, pass.
        latitude = latText.toFloat(&latOk);
        longitude = lonText.toFloat(&lonOk);
        if (!latOk || !lonOk || !InRange(latitude, cMaxLatitude) || !InRange(longitude, cMaxLongitude)) {
            Refuse(tr("Location error"), tr("Latitude/Longitude values are incorrect."));
            return;
        }
    }

    T_TimeSettings time;
    time.TimeZone = ui->edtTimeZone->text();
    time.NtpAddress = ui->edtNtpServer->text();
    // Faults in these fields are collected and shown in one box, unlike a location error, which is
    // reported alone before them.
    QString errors;
    if (!Scheduler::IsValidTimeZone(time.TimeZone))
        errors += tr("Time Zone format is incorrect. It must be given as time difference from UTC<br>"
                     "in hours and (optionally) minutes ( [-]hh[:mm] ).<br>"
                     "Positive numbers for eastern hemisphere.<p>");
    if (!Scheduler::IsValidNtpAddress(time.NtpAddress))
        errors += tr("NTP Server address is invalid.<p>");
    if (ui->btnEnableDst->isChecked()) {
        const QString start = RuleText(ui->lstStartMonth, ui->lstStartWeek, ui->lstStartDay, ui->edtStartTime);
        const QString end = RuleText(ui->lstEndMonth, ui->lstEndWeek, ui->lstEndDay, ui->edtEndTime);
        if (start.isEmpty() || end.isEmpty()) {
            errors += tr("Please select all six Daylight Saving fields.<p>");
        } else {
            time.DstStart = start;
            time.DstEnd = end;
        }
    }
    if (!errors.isEmpty()) {
        Refuse(tr("Data error"), errors);
        return;
    }
    Scheduler* scheduler = Scheduler::GetInstance();
    // The last check sees the settings as a whole, including the rules built from the form, which
    // were only tested for being empty so far.
    if (!scheduler->IsValidTimeSettings(time)) {
        Refuse(tr("Data error"), tr("Unknown error.<p>Settings were not applied."));
        return;
    }

    SysSettings* settings = SysSettings::GetInstance();
    // The order matters: SaveTime and SendTimeSettings are given no settings, so they come after
    // the calls that hand over the new location and time settings.
    settings->NoteOperatorChange(SysSettings::eTimeSettings);
    settings->SaveLocation(latitude, longitude);
    scheduler->SetTimeSettings(time);
    settings->SaveTime();
    // The other console checks what it receives before it applies it.
    if (!gRemoteShowNode.isEmpty())
        VexaProtocol::GetInstance()->SendTimeSettings(gRemoteShowNode);
}

// Each line reads "key = value", such as "TimeZone = 10:00". A line that does not split into
// exactly two parts is skipped, as is an unknown key, and a key that is not sent leaves its field
// alone. Only the form changes; the values take effect here when Apply is pressed.
void TimeDlg::OnRemoteSettings(QStringList settings)
{
    for (const QString& line : qAsConst(settings)) {
        const QStringList parts = line.split(cLineSeparator);
        if (parts.size() != 2)
            continue;
        const QString& key = parts.at(0);
        const QString& value = parts.at(1);
        if (key == QLatin1String("TimeZone"))
            ui->edtTimeZone->setText(value);
        else if (key == QLatin1String("NtpAddress"))
            ui->edtNtpServer->setText(value);
        else if (key == QLatin1String("DstStart"))
            ShowRule(eRuleStart, value);
        else if (key == QLatin1String("DstEnd"))
            ShowRule(eRuleEnd, value);
    }
}

// Empty overrides: the base class's handling of these two buttons does not run on this page.
void TimeDlg::OnSoftBtn1() {}

void TimeDlg::OnSoftBtn2() {}

void TimeDlg::OnSoftBtn3()
{
    OnBtnApply();
}
