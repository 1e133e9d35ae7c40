#pragma once

#include "VexaDlgBase.h"

#include <QDateTime>

class RepeatingTimer;
class SchedulerClock;
class Ui_SchedulerDlg;
struct T_SchedEvent;

// The show's timed events in a table: add, remove and edit them. Adding and
// editing go to the event editor, which stores the event and comes back
// here; a removal asks first and is one undo step. A clock above the table
// shows the system's local time and, while the show is another console's,
// that console's clock beside it, blinking while the two differ.
class SchedulerDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit SchedulerDlg(QWidget* parent = nullptr);
    ~SchedulerDlg() override;

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

    // Puts timer in place of the page's one-second clock; the page owns it.
    void SetClockTimer(RepeatingTimer* timer);
    // Reads the system's local time from clock instead of the system's
    // (tests); nullptr goes back to the system. The caller keeps it.
    void SetLocalClock(const SchedulerClock* clock) { mLocalClock = clock; }

    enum E_Column
    {
        eColDescription,
        eColMemory,
        eColAction,
        eColTime,
        eColDayDate,
        eColActive,
        eColumnCount
    };

    // "Everyday", runs of three or more days as "Mon-Wed", others listed:
    // days[0] is Monday.
    static QString DaysText(const bool days[7]);
    // The texts of an event's cells, in column order.
    static QStringList RowTexts(const T_SchedEvent& event);
    // The clock label's text: local time, and for a remote show the console
    // clock, tomato on every other tick (blink flips) while the two differ.
    static QString ClockText(const QDateTime& local, const QDateTime& console, bool remote, bool* blink);

public slots:
    void Populate();
    void OnBtnAdd();
    void OnBtnRemove();
    void OnBtnEdit();
    void OnRowChange();
    void OnClockTick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Ui_SchedulerDlg* ui;
    RepeatingTimer* mClock;
    const SchedulerClock* mLocalClock = nullptr;
};
