#include "BoundedRoundTrip.h"
#include "DateLists.h"
#include "ListRowsRead.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "NameFieldsRead.h"
#include "SchedPagesRig.h"
#include "SysSettings.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QScopeGuard>
#include <QTableView>

// The event editor: a new event's form, what each mode stores and loads,
// the refusal of an incomplete event, Clear and the soft keys.
class SchedEditPageTest : public SchedPagesTest
{
    Q_OBJECT

    static QListWidget* List(const char* name) { return Ed<QListWidget>(name); }
    static void Click(const char* name) { Ed<QAbstractButton>(name)->click(); }
    static bool Checked(const char* name) { return Ed<QAbstractButton>(name)->isChecked(); }

    static void OpenNew()
    {
        SchedEditDlg::NewEvent();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSchedEditPage);
    }

    static void OpenEdit(int row)
    {
        SchedEditDlg::EditEvent(row);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSchedEditPage);
    }

    // Taps a memory row by its name.
    static void ChooseMemory(const QString& name)
    {
        QListWidgetItem* item = List("lstMemories")->findItems(name, Qt::MatchExactly).value(0);
        QVERIFY(item);
        List("lstMemories")->setCurrentItem(item);
        emit List("lstMemories")->itemClicked(item);
    }

    static bool Saved()
    {
        Click("btnSave");
        return WaitIdle() && gGuiNavigator.CurrentPageId() != eSchedEditPage;
    }

    static T_SchedEvent Stored(int row = 0) { return Scheduler::GetInstance()->GetEvent(row); }

private slots:
    void cleanup()
    {
        SysSettings::GetInstance()->SaveLocation(qQNaN(), qQNaN());
    }

    // A new event's form, and its refusal: the page and the form stay.
    void newEventRefused()
    {
        OpenNew();
        QCOMPARE(Ed<QLineEdit>("edtName")->text(), QString());
        QVERIFY(Checked("btnActivate"));
        QCOMPARE(Ed<QPushButton>("btnActivate")->text(), QStringLiteral("De&activate"));
        QVERIFY(Checked("btnMemoryOn"));
        QCOMPARE(List("lstMemories")->currentRow(), -1);
        QVERIFY(Checked("btnDay"));
        QVERIFY(!Checked("chkMon"));
        QCOMPARE(List("lstHour")->currentRow(), 20);
        QCOMPARE(List("lstMinute")->currentRow(), 0);
        QCOMPARE(List("lstSecond")->currentRow(), 0);
        FormGeometry::Verify(Editor(), Screen());

        Ed<QLineEdit>("edtName")->setText(QStringLiteral("Kept"));
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        Editor()->OnSoftBtn1();
        QVERIFY(Answered(answers));
        QCOMPARE(answers.Asked(), QStringList{QStringLiteral("Scheduler Event")});
        QCOMPARE(LastBoxText(),
                 QStringLiteral("A date or at least one day must be selected.<p>A valid memory must also be selected."));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSchedEditPage);
        QCOMPARE(Ed<QLineEdit>("edtName")->text(), QStringLiteral("Kept"));
        QCOMPARE(Scheduler::GetInstance()->NumEvents(), 0);
    }

    // All Cues Off needs no memory and stores level 0.
    void allCuesOff()
    {
        OpenNew();
        Click("btnAllCuesOff");
        QVERIFY(!List("lstMemories")->isEnabled());
        Click("chkMon");
        QVERIFY(Saved());
        QVERIFY(Stored().AllCuesOff);
        QCOMPARE(int(Stored().Level), 0);
        QVERIFY(Stored().Days[0]);
        QCOMPARE(gUndoStack.count(), 1);
    }

    // The name field takes no more than a show keeps: typing beyond it is
    // refused, and the longest name goes through a save and the load's
    // bounded reading whole.
    void longestNameKeptWhole()
    {
        OpenNew();
        const QString typed = LongName(T_SchedEvent::cMaxNameLength + 45);
        QTest::keyClicks(Ed<QLineEdit>("edtName"), typed);
        const QString kept = typed.left(T_SchedEvent::cMaxNameLength);
        QCOMPARE(Ed<QLineEdit>("edtName")->text(), kept);
        Click("btnAllCuesOff");
        Click("chkMon");
        QVERIFY(Saved());
        QCOMPARE(Stored().Name, kept);

        Scheduler* scheduler = Scheduler::GetInstance();
        // A show load clears what the show before it had.
        const QStringList cuts = BoundedRoundTrip([scheduler](ShowWriter& show) { scheduler->Save(show); },
                                                  [scheduler](QSettings& show) {
                                                      scheduler->Clear();
                                                      scheduler->Load(show);
                                                  });
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(QLatin1Char('\n'))));
        QCOMPARE(scheduler->NumEvents(), 1);
        QCOMPARE(Stored().Name, kept);
    }

    void longNameShowsItsStart_data()
    {
        QTest::addColumn<bool>("reopened");
        QTest::newRow("typed, the field left") << false;
        QTest::newRow("saved and opened again") << true;
    }

    // An event's name wider than its field shows its start, cut after a
    // whole letter, once the field is left and when the event is opened
    // again; the name itself stays whole.
    void longNameShowsItsStart()
    {
        QFETCH(bool, reopened);
        OpenNew();
        auto* field = Ed<QLineEdit>("edtName");
        const QString typed = LongName(T_SchedEvent::cMaxNameLength);
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(field, typed);
        field->clearFocus();
        if (reopened) {
            Click("btnAllCuesOff");
            Click("chkMon");
            QVERIFY(Saved());
            OpenEdit(0);
        }
        QCOMPARE(field->text(), typed);
        const QString fault = ShownNameFault(field);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Sunset, Before, 15 stores offset -15 and loads back; offset 0 loads
    // as Before 0.
    void sunsetOffset()
    {
        SysSettings::GetInstance()->SaveLocation(48.2f, 16.4f);
        OpenNew();
        QVERIFY(Ed("btnSunrise")->isEnabled());
        Click("btnSunrise");
        QCOMPARE(Ed<QStackedWidget>("stkTime")->currentWidget()->objectName(), QStringLiteral("pageSunrise"));
        Click("radioSunset");
        Click("radioBefore");
        Ed<QSpinBox>("spinOffset")->setValue(15);
        Click("chkSat");
        ChooseMemory(QStringLiteral("Intro"));
        QVERIFY(Ed<QLabel>("lblSuntime")->text().startsWith(QStringLiteral("Sunset today: ")));
        FormGeometry::Verify(Editor(), Screen());
        QVERIFY(Saved());
        QVERIFY(Stored().Sunset);
        QVERIFY(!Stored().Sunrise);
        QCOMPARE(Stored().Offset, -15);

        OpenEdit(0);
        QVERIFY(Checked("btnSunrise"));
        QVERIFY(Checked("radioSunset"));
        QVERIFY(Checked("radioBefore"));
        QCOMPARE(Ed<QSpinBox>("spinOffset")->value(), 15);

        T_SchedEvent zero = Stored();
        zero.Offset = 0;
        zero.Sunrise = true;
        zero.Sunset = false;
        GoHome();
        AddEvents({zero});
        OpenEdit(0);
        QVERIFY(Checked("radioSunrise"));
        QVERIFY(Checked("radioBefore"));
        QCOMPARE(Ed<QSpinBox>("spinOffset")->value(), 0);
    }

    // The time lists and the stored time text, both ways.
    void timeRows()
    {
        OpenNew();
        ChooseMemory(QStringLiteral("Wash"));
        Click("chkTue");
        List("lstHour")->setCurrentRow(7);
        List("lstMinute")->setCurrentRow(5);
        List("lstSecond")->setCurrentRow(0);
        QVERIFY(Saved());
        QCOMPARE(Stored().Time, QStringLiteral("07:05:00"));
        QCOMPARE(int(Stored().Memory), 2);
        QCOMPARE(Stored().Scene, 0);

        List("lstHour")->setCurrentRow(1);
        OpenEdit(0);
        QCOMPARE(List("lstHour")->currentRow(), 7);
        QCOMPARE(List("lstMinute")->currentRow(), 5);
        QCOMPARE(List("lstSecond")->currentRow(), 0);
    }

    // Every value of the Hour, Min and Sec lists can be read on the clock
    // page: its text fits the room its row shows, whichever row is scrolled
    // into sight.
    void timeValuesReadable()
    {
        OpenNew();
        for (const char* name : {"lstHour", "lstMinute", "lstSecond"}) {
            QListWidget* list = List(name);
            QVERIFY2(list->isVisible(), name);
            QCOMPARE(CutListRow(list), QString());
        }
    }

    // Memory names as long as a show's usual ones ("Running lights",
    // "Blackout wash") read whole in the Memory list, whichever row is
    // scrolled into sight: the list scrolls by the finger and gives its
    // names its whole width.
    void memoryNamesReadable()
    {
        const QStringList names = {QStringLiteral("Running lights"), QStringLiteral("Blackout wash")};
        QStringList before;
        for (int number = 1; number <= names.size(); ++number) {
            before << gMemoryStore.GetMemory(WORD(number))->Name();
            gMemoryStore.GetMemory(WORD(number))->SetName(names.at(number - 1));
        }
        const auto restore = qScopeGuard([&before] {
            for (int number = 1; number <= before.size(); ++number)
                gMemoryStore.GetMemory(WORD(number))->SetName(before.at(number - 1));
        });
        OpenNew();
        QListWidget* list = List("lstMemories");
        QVERIFY(list->isVisible());
        QCOMPARE(list->count(), 3);
        QCOMPARE(CutListRow(list), QString());
    }

    // A date event is complete without a day; its date is "yyyy-MMM-dd".
    void dateEvent()
    {
        OpenNew();
        ChooseMemory(QStringLiteral("Intro"));
        Click("btnDate");
        const QDate date = QDate::currentDate().addDays(3);
        Ed<DateLists>("calendar")->SetSelectedDate(date);
        FormGeometry::Verify(Editor(), Screen());
        QVERIFY(Saved());
        QCOMPARE(Stored().Date, SchedEditDlg::DateText(date));
        QCOMPARE(SchedEditDlg::DateText(QDate(2025, 1, 7)), QStringLiteral("2025-Jan-07"));
        QCOMPARE(SchedEditDlg::ParseDate(QStringLiteral("2025-Jan-07")), QDate(2025, 1, 7));
        OpenEdit(0);
        QVERIFY(Checked("btnDate"));
        QCOMPARE(Ed<DateLists>("calendar")->SelectedDate(), date);
    }

    // The date is picked from three finger lists, as the time is: every day
    // of the month, every month and the years ahead can be reached, each
    // row a finger high and read whole; days and months before today are
    // greyed, and a tap that would lead before today picks today.
    void datePickedByFinger()
    {
        OpenNew();
        Click("btnDate");
        auto* date = Ed<DateLists>("calendar");
        QVERIFY(date->isVisible());
        const QDate today = QDate::currentDate();
        QCOMPARE(date->MinimumDate(), today);
        date->SetSelectedDate(today);
        auto* days = date->findChild<QListWidget*>(QStringLiteral("lstDay"));
        auto* months = date->findChild<QListWidget*>(QStringLiteral("lstMonth"));
        auto* years = date->findChild<QListWidget*>(QStringLiteral("lstYear"));
        QVERIFY(days && months && years);
        QCOMPARE(days->count(), today.daysInMonth());
        QCOMPARE(months->count(), 12);
        QCOMPARE(years->count(), int(DateLists::cYears));
        for (QListWidget* list : {days, months, years}) {
            QVERIFY(list->isVisible());
            QCOMPARE(CutListRow(list), QString());
            QVERIFY(list->visualItemRect(list->item(0)).height() >= VexaDlgBase::cFingerSize);
            QVERIFY(list->width() >= VexaDlgBase::cFingerSize);
            QVERIFY(list->viewport()->height() / list->visualItemRect(list->item(0)).height() >= 4);
        }
        for (int day = 1; day < today.day(); ++day)
            QVERIFY(!(days->item(day - 1)->flags() & Qt::ItemIsEnabled));

        // The 31st of a month that has one, then a month without it: its
        // last day; a year later, then back to this year's earlier month:
        // today again.
        const QDate next(today.year() + 1, 1, 31);
        date->SetSelectedDate(next);
        QCOMPARE(date->SelectedDate(), next);
        emit months->itemClicked(months->item(1));
        QCOMPARE(date->SelectedDate(), QDate(today.year() + 1, 2, QDate(today.year() + 1, 2, 1).daysInMonth()));
        if (today.month() > 1) {
            emit months->itemClicked(months->item(0));
            emit years->itemClicked(years->item(0));
            QCOMPARE(date->SelectedDate(), today);
        }
        date->SetSelectedDate(today.addDays(-40));
        QCOMPARE(date->SelectedDate(), today);
    }

    // The memories and their cues share one column, each list showing four
    // whole rows at least, dragged by the finger.
    void memoryListsShowFourRows()
    {
        OpenNew();
        ChooseMemory(QStringLiteral("Intro"));
        for (const char* name : {"lstMemories", "lstScenes"}) {
            QListWidget* list = List(name);
            QVERIFY2(list->isVisible() && list->count() > 0, name);
            const int row = list->visualItemRect(list->item(0)).height();
            QVERIFY2(
                list->viewport()->height() / row >= 4,
                qPrintable(
                    QStringLiteral("%1 shows %2 px of %3 px rows").arg(name).arg(list->viewport()->height()).arg(row)));
        }
    }

    // A chase offers the single row "Chase", stored as cue -1.
    void chaseScene()
    {
        OpenNew();
        ChooseMemory(QStringLiteral("Chaser"));
        QCOMPARE(Rows(List("lstScenes")), QStringList{QStringLiteral("Chase")});
        Click("chkWed");
        QVERIFY(Saved());
        QCOMPARE(Stored().Scene, -1);
    }

    // A level other than 0 and 100 shows Memory Off.
    void levelBetween()
    {
        T_SchedEvent half = Event(QStringLiteral("Half"));
        half.Level = 50;
        AddEvents({half});
        OpenEdit(0);
        QVERIFY(Checked("btnMemoryOff"));
        QVERIFY(Saved());
        QCOMPARE(int(Stored().Level), 0);
    }

    // All/None follows the days at a showing and flips them.
    void allNone()
    {
        AddEvents({Event(QStringLiteral("Daily"), {0, 1, 2, 3, 4, 5, 6})});
        OpenEdit(0);
        QCOMPARE(Ed<QPushButton>("btnAll")->text(), QStringLiteral("None"));
        Click("btnAll");
        QVERIFY(!Checked("chkSun"));
        QCOMPARE(Ed<QPushButton>("btnAll")->text(), QStringLiteral("All"));
        Click("btnAll");
        QVERIFY(Checked("chkMon"));
        QCOMPARE(Ed<QPushButton>("btnAll")->text(), QStringLiteral("None"));
    }

    // Start on show load keeps the event's time; Clear keeps the Id.
    void onLoadAndClear()
    {
        T_SchedEvent e = Event(QStringLiteral("Load"));
        e.Time = QStringLiteral("06:15:00");
        AddEvents({e});
        const int id = Stored().Id;
        OpenEdit(0);
        Click("btnOnLoad");
        QVERIFY(!Ed("lblTime")->isVisible());
        FormGeometry::Verify(Editor(), Screen());
        QVERIFY(Saved());
        QVERIFY(Stored().StartOnLoad);
        QCOMPARE(Stored().Time, QStringLiteral("06:15:00"));

        OpenEdit(0);
        Editor()->OnSoftBtn3();
        QCOMPARE(Ed<QLineEdit>("edtName")->text(), QString());
        QVERIFY(Checked("btnDay"));
        QCOMPARE(Editor()->Record().Id, id);
        Editor()->OnSoftBtn2(); // nothing
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSchedEditPage);
        Ed<QLineEdit>("edtName")->setText(QStringLiteral("Again"));
        Click("chkFri");
        QVERIFY(Saved());
        QCOMPARE(Scheduler::GetInstance()->NumEvents(), 1);
        QCOMPARE(Stored().Name, QStringLiteral("Again"));
        QCOMPARE(Stored().Id, id);
    }

    // Local show: the console clock alone, on two lines.
    void clockLabel()
    {
        OpenNew();
        mEditClock->Fire();
        QCOMPARE(Ed<QLabel>("lblDateTime")->text(),
                 Scheduler::GetInstance()->CurrentDateTime().toString(QStringLiteral("d-MMM-yyyy\nhh:mm:ss")));
    }
};

TESSRA_TEST_MAIN(SchedEditPageTest)
#include "tst_schededitpage.moc"
