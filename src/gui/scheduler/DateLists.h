#pragma once

#include <QDate>
#include <QWidget>

class OrvListWidget;
class QListWidgetItem;

// A date picked with a finger: three touch lists side by side, the day, the
// month and the year, like the clock's hour, minute and second lists, each
// row a finger high. No date before the earliest one can be chosen: its
// earlier days and months are greyed, and a tap that would lead before it
// chooses the earliest date. A tap on a month that lacks the chosen day
// chooses the month's last day. The year list runs from the earliest year on
// for cYears years (further when a later date is set). GUI thread.
class DateLists : public QWidget
{
    Q_OBJECT

public:
    explicit DateLists(QWidget* parent = nullptr);

    // The earliest date that can be chosen; the chosen date moves up to it
    // when it lies before it. An invalid date is ignored.
    void SetMinimumDate(const QDate& date);
    QDate MinimumDate() const { return mMinimum; }
    // Chooses date (the earliest date when it lies before it); an invalid
    // date changes nothing.
    void SetSelectedDate(const QDate& date);
    QDate SelectedDate() const { return mSelected; }

    static constexpr int cYears = 10;

signals:
    // A tap chose another date.
    void SelectionChanged(const QDate& date);

protected:
    // Laid out now: the chosen rows scrolled into the lists' middle.
    void showEvent(QShowEvent* event) override;

private slots:
    void OnDayTap(QListWidgetItem* item);
    void OnMonthTap(QListWidgetItem* item);
    void OnYearTap(QListWidgetItem* item);

private:
    // date, or the earliest date when it lies before it.
    QDate Allowed(const QDate& date) const;
    // Takes a tap's date: chooses it and tells when it changed.
    void Pick(const QDate& date);
    // Fills the rows for the chosen date and selects its day, month and year.
    void ShowSelected();

    OrvListWidget* mDays;
    OrvListWidget* mMonths;
    OrvListWidget* mYears;
    QDate mMinimum;
    QDate mSelected;
};
