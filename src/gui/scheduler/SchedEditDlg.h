#pragma once

#include "SchedEvent.h"
#include "VexaDlgBase.h"

class QDate;
class QListWidgetItem;
class RepeatingTimer;
class SchedulerClock;
class Ui_SchedEditDlg;

// The editor of one timed event: its name and active flag, its action (all
// cues off, or a memory on or off at a chosen cue), and when it happens: on
// weekdays at a time, on a date at a time, at sunrise or sunset with an
// offset, or on show load. It works on its own copy of the event, kept
// between showings so that the operator's input outlives the box that
// refused it. One page in the program; the scheduler page opens it through
// NewEvent and EditEvent.
class SchedEditDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit SchedEditDlg(QWidget* parent = nullptr);
    ~SchedEditDlg() override;

    // Open the page on a new event, or on event row of the list; nothing
    // while the page does not exist.
    static void NewEvent();
    static void EditEvent(int row);

    // Form to record; stores it as one undo step when it is complete, else
    // says why and keeps the form. True when stored.
    bool Store();
    // Record to form.
    void LoadForm();

    const T_SchedEvent& Record() const { return mRecord; }
    // The event the next showing loads (what EditEvent does before it opens
    // the page).
    void SetRecord(const T_SchedEvent& event) { mRecord = event; }

    // Puts timer in place of the page's one-second clock; the page owns it.
    void SetClockTimer(RepeatingTimer* timer);
    // Reads the system's local time from clock instead of the system's
    // (tests); nullptr goes back to the system. The caller keeps it.
    void SetLocalClock(const SchedulerClock* clock) { mLocalClock = clock; }

    void ForgetShow() override;

    // "yyyy-MMM-dd" with English month names, whatever the language; and
    // back (an invalid date for a text that is none).
    static QString DateText(const QDate& date);
    static QDate ParseDate(const QString& text);

    static const QString cLocationMismatch;

public slots:
    void OnBtnSave();
    void OnBtnClear();
    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;
    void OnMemoryOpBtn();
    void OnBtnDay();
    void OnBtnDate();
    void OnBtnOnLoad();
    void OnBtnSunrise();
    void OnBtnActivate();
    void OnBtnCancel();
    void OnBtnAll();
    void OnRadioSunrise();
    void OnMemoryChange(QListWidgetItem* item);
    void OnClockTick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum E_Mode
    {
        eModeDay,
        eModeDate,
        eModeSunrise,
        eModeOnLoad
    };
    void SetMode(E_Mode mode);
    void DefaultTime();
    // Form to record, nothing stored; true when the record says when and
    // what.
    bool CollectForm();
    bool AllDays() const;

    Ui_SchedEditDlg* ui;
    T_SchedEvent mRecord;
    bool mKeepForm = false;
    RepeatingTimer* mClock;
    const SchedulerClock* mLocalClock = nullptr;

    static SchedEditDlg* sInstance;
};
