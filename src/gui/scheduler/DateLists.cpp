/*
 * Shows one date as three lists and turns a tap on a row into a new date. A tap handler joins the
 * tapped row with the other two parts of mSelected, Pick limits the result to mMinimum, and
 * ShowSelected refills and rechooses the rows of all three lists. The rows are derived from those
 * two dates, so a change of either has to end in ShowSelected. The setters stay silent; the signal
 * comes from Pick alone.
 */
#include "DateLists.h"

#include "OrvListWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>

#include <algorithm>
#include <functional>

namespace
{
constexpr int cDayWidth = 46;
constexpr int cMonthWidth = 62;
constexpr int cYearWidth = 72;
const QString cHeadingStyle = QStringLiteral("font-size: 13px;");

OrvListWidget* List(const QString& name, int width, QWidget* parent)
{
    auto* list = new OrvListWidget(parent);
    list->setObjectName(name);
    list->setFixedWidth(width);
    // The finger scrolls them, as the clock's lists: a scroll bar would
    // leave the numbers no room.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

QLabel* Heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(cHeadingStyle);
    return label;
}

// One row per text; a row that lies before the earliest date is greyed and
// cannot be chosen (a tap on it leads to the earliest date).
void Fill(OrvListWidget* list, const QStringList& texts, const std::function<bool(int row)>& allowed)
{
    // Rows are rebuilt only when their number changes: January to March keeps the 31 day rows,
    // January to April replaces them with 30. Otherwise just text and flags are rewritten.
    if (list->count() != texts.size()) {
        list->Clear();
        for (const QString& text : texts)
            new QListWidgetItem(text, list);
    }
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        item->setText(texts.at(row));
        item->setTextAlignment(Qt::AlignCenter);
        item->setFlags(allowed(row) ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags);
    }
}

void Choose(OrvListWidget* list, int row)
{
    list->SelectRow(row);
    // item() returns null for a row outside the list, which leaves nothing to scroll to.
    if (QListWidgetItem* item = list->item(row))
        list->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}
} // namespace

DateLists::DateLists(QWidget* parent)
    : QWidget(parent)
    , mDays(List(QStringLiteral("lstDay"), cDayWidth, this))
    , mMonths(List(QStringLiteral("lstMonth"), cMonthWidth, this))
    , mYears(List(QStringLiteral("lstYear"), cYearWidth, this))
    , mMinimum(QDate::currentDate())
    , mSelected(mMinimum)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(2);
    layout->setVerticalSpacing(2);
    layout->addWidget(Heading(tr("Day"), this), 0, 0);
    layout->addWidget(Heading(tr("Month"), this), 0, 1);
    layout->addWidget(Heading(tr("Year"), this), 0, 2);
    layout->addWidget(mDays, 1, 0);
    layout->addWidget(mMonths, 1, 1);
    layout->addWidget(mYears, 1, 2);
    connect(mDays, &QListWidget::itemClicked, this, &DateLists::OnDayTap);
    connect(mMonths, &QListWidget::itemClicked, this, &DateLists::OnMonthTap);
    connect(mYears, &QListWidget::itemClicked, this, &DateLists::OnYearTap);
    ShowSelected();
}

void DateLists::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShowSelected();
}

QDate DateLists::Allowed(const QDate& date) const
{
    return date < mMinimum ? mMinimum : date;
}

void DateLists::SetMinimumDate(const QDate& date)
{
    if (!date.isValid())
        return;
    mMinimum = date;
    mSelected = Allowed(mSelected);
    ShowSelected();
}

void DateLists::SetSelectedDate(const QDate& date)
{
    if (!date.isValid())
        return;
    mSelected = Allowed(date);
    ShowSelected();
}

void DateLists::Pick(const QDate& date)
{
    // The comparison uses the limited date. With 10 March both earliest and chosen, a tap on day 5
    // comes back as 10 March and emits nothing, but ShowSelected still puts the highlight back on
    // 10.
    const QDate before = mSelected;
    mSelected = Allowed(date);
    ShowSelected();
    if (mSelected != before)
        emit SelectionChanged(mSelected);
}

void DateLists::OnDayTap(QListWidgetItem* item)
{
    // The list holds only the chosen month's days, so row + 1 is a day that exists.
    Pick(QDate(mSelected.year(), mSelected.month(), mDays->row(item) + 1));
}

void DateLists::OnMonthTap(QListWidgetItem* item)
{
    const int month = mMonths->row(item) + 1;
    // Keeps the date valid: from 31 January a tap on April gives 30 April.
    const int last = QDate(mSelected.year(), month, 1).daysInMonth();
    Pick(QDate(mSelected.year(), month, std::min(mSelected.day(), last)));
}

void DateLists::OnYearTap(QListWidgetItem* item)
{
    // Year rows count up from the first row's year: with 2030 on top, row 3 is 2033. The day is
    // cut to the month's length here too, so 29 February 2028 moved to 2029 becomes the 28th.
    const int year = mYears->item(0) ? mYears->item(0)->text().toInt() + mYears->row(item) : mSelected.year();
    const int last = QDate(year, mSelected.month(), 1).daysInMonth();
    Pick(QDate(year, mSelected.month(), std::min(mSelected.day(), last)));
}

void DateLists::ShowSelected()
{
    const QLocale english = QLocale::c();
    // An earliest date in 2025 gives the rows 2025 to 2034; a chosen date in 2040 stretches them
    // to 2040, so that the chosen year has a row.
    const int firstYear = std::min(mMinimum.year(), mSelected.year());
    const int lastYear = std::max(mMinimum.year() + cYears - 1, mSelected.year());
    QStringList years;
    for (int year = firstYear; year <= lastYear; ++year)
        years << QString::number(year);
    Fill(mYears, years, [&](int row) { return firstYear + row >= mMinimum.year(); });

    QStringList months;
    for (int month = 1; month <= 12; ++month)
        months << english.monthName(month, QLocale::ShortFormat);
    // Months are greyed only in the earliest year, and days only in its earliest month. With 15
    // June 2025 as the earliest date, January to May are grey in 2025 and days 1 to 14 in June
    // 2025, but nothing is grey in July.
    const bool firstYearShown = mSelected.year() == mMinimum.year();
    Fill(mMonths, months, [&](int row) { return !firstYearShown || row + 1 >= mMinimum.month(); });

    QStringList days;
    for (int day = 1; day <= mSelected.daysInMonth(); ++day)
        days << QString::number(day);
    const bool firstMonthShown = firstYearShown && mSelected.month() == mMinimum.month();
    Fill(mDays, days, [&](int row) { return !firstMonthShown || row + 1 >= mMinimum.day(); });

    // Choosing comes after all the filling, because a rebuilt list has lost its current row.
    Choose(mDays, mSelected.day() - 1);
    Choose(mMonths, mSelected.month() - 1);
    Choose(mYears, mSelected.year() - firstYear);
}
