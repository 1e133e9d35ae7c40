/*
 * Opens the scheduler's event list page on a stepped clock and checks what an operator sees and
 * does there. Tests store events straight into the Scheduler singleton, open the page through the
 * navigator, then read table cells, buttons and label text back from its widgets. Questions are
 * answered through OperatorAnswers, and the page's timer is fired by hand, so nothing waits for
 * real time. The page fills its table on being shown, so events go in before Open() unless a test
 * is about that very rule.
 */
#include "SchedPagesRig.h"
#include "TestMain.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>

// The scheduler page: its rows, the day texts, removing through the
// question, and the clock label for a local and a remote show.
class SchedulerPageTest : public SchedPagesTest
{
    Q_OBJECT

    static QTableWidget* Table() { return Child<QTableWidget>(List(), "tblEvents"); }
    static QPushButton* Button(const char* name) { return Child<QPushButton>(List(), name); }
    // A missing item and an empty one both read as an empty text here. A test that must tell them
    // apart asks the table for the item itself, as rows() does for the memory column.
    static QString Cell(int row, int column)
    {
        const QTableWidgetItem* item = Table()->item(row, column);
        return item ? item->text() : QString();
    }

private slots:
    // An empty list: nothing to remove or edit, the clock runs.
    void emptyList()
    {
        QVERIFY(Open(eSchedulerPage));
        QCOMPARE(Table()->rowCount(), 0);
        QVERIFY(!Button("btnRemove")->isEnabled());
        QVERIFY(!Button("btnEdit")->isEnabled());
        QVERIFY(mListClock->IsActive());
        auto* label = Child<QLabel>(List(), "lblDateTime");
        const QString before = label->text();
        // The clock moves only when told to, so it is advanced before the tick; without that the
        // label would repeat the same second and the comparison with the old text would fail.
        mLocalClock.Advance(1);
        mListClock->Fire();
        QVERIFY(label->text().startsWith(QStringLiteral("Local Time: ")));
        QVERIFY(label->text() != before);
        FormGeometry::Verify(List(), Screen());
    }

    void daysText_data()
    {
        QTest::addColumn<QString>("days"); // Monday first, "1" for a chosen day
        QTest::addColumn<QString>("text");
        QTest::newRow("all seven") << "1111111" << "Everyday";
        QTest::newRow("Sat, Sun") << "0000011" << "Sat,Sun";
        QTest::newRow("Fri-Sun") << "0000111" << "Fri-Sun";
        QTest::newRow("Mon-Wed") << "1110000" << "Mon-Wed";
        QTest::newRow("Mon, Tue") << "1100000" << "Mon,Tue";
        QTest::newRow("none") << "0000000" << "";
        // Three or more neighbouring days join into a range, while two stay a list: 1011101 is Mon
        // alone, the run Wed, Thu, Fri, then Sun alone.
        QTest::newRow("Mon,Wed-Fri,Sun") << "1011101" << "Mon,Wed-Fri,Sun";
        // Sunday and Monday are not neighbours: 1000011 starts with Mon and ends with the pair
        // Sat,Sun instead of becoming one run of three.
        QTest::newRow("no wrap") << "1000011" << "Mon,Sat,Sun";
    }

    void daysText()
    {
        QFETCH(QString, days);
        QFETCH(QString, text);
        // Index 0 is Monday and 6 is Sunday, the same numbering that the day lists given to
        // Event() use, where {5, 6} shows as "Sat,Sun".
        bool flags[7];
        for (int day = 0; day < 7; ++day)
            flags[day] = days.at(day) == QLatin1Char('1');
        QCOMPARE(SchedulerDlg::DaysText(flags), text);
    }

    // The time, day and action columns of each kind of event.
    void rows()
    {
        T_SchedEvent sunset = Event(QStringLiteral("Dusk"), {5, 6});
        sunset.Sunset = true;
        sunset.Offset = -30;
        T_SchedEvent sunrise = Event(QStringLiteral("Dawn"), {0, 1, 2, 3, 4, 5, 6});
        sunrise.Sunrise = true;
        // With both sun flags set, the time column names the sunrise.
        sunrise.Sunset = true;
        T_SchedEvent onLoad = Event(QStringLiteral("Preset"), {0});
        onLoad.StartOnLoad = true;
        // The date and the chosen Monday must both give way to "Start on Show Load", and the time
        // cell must stay empty. Level 0 is what turns the action into "Off".
        onLoad.Date = QStringLiteral("2026-Mar-11");
        onLoad.Level = 0;
        // The tags in the name must reach the cell as typed, not be taken as formatting or
        // stripped.
        T_SchedEvent off = Event(QStringLiteral("Night <b>off</b>"), {4});
        off.AllCuesOff = true;
        off.Memory = 5; // gone
        off.Time = QStringLiteral("23:30:00");
        AddEvents({sunset, sunrise, onLoad, off});
        QVERIFY(Open(eSchedulerPage));
        QCOMPARE(Table()->rowCount(), 4);
        QCOMPARE(Cell(0, SchedulerDlg::eColTime), QStringLiteral("Sunset - 30 min"));
        QCOMPARE(Cell(0, SchedulerDlg::eColDayDate), QStringLiteral("Sat,Sun"));
        QCOMPARE(Cell(0, SchedulerDlg::eColMemory), QStringLiteral("Intro"));
        QCOMPARE(Cell(0, SchedulerDlg::eColAction), QStringLiteral("Cue 1 On"));
        QCOMPARE(Cell(1, SchedulerDlg::eColTime), QStringLiteral("Sunrise"));
        QCOMPARE(Cell(1, SchedulerDlg::eColDayDate), QStringLiteral("Everyday"));
        QCOMPARE(Cell(2, SchedulerDlg::eColTime), QString());
        QCOMPARE(Cell(2, SchedulerDlg::eColDayDate), QStringLiteral("Start on Show Load"));
        QCOMPARE(Cell(2, SchedulerDlg::eColAction), QStringLiteral("Cue 1 Off"));
        QCOMPARE(Cell(3, SchedulerDlg::eColDescription), QStringLiteral("Night <b>off</b>"));
        // Looks at the item, not through Cell(), since the row of an All Cues Off event must have
        // no memory item at all, even though the event still carries a memory number.
        QCOMPARE(Table()->item(3, SchedulerDlg::eColMemory), nullptr);
        QCOMPARE(Cell(3, SchedulerDlg::eColAction), QStringLiteral("All Cues Off"));
        QCOMPARE(Cell(3, SchedulerDlg::eColTime), QStringLiteral("23:30:00"));
        QCOMPARE(Table()->currentRow(), 0);
        QVERIFY(Button("btnEdit")->isEnabled());
        FormGeometry::Verify(List(), Screen());
    }

    // No keeps everything; Yes removes the row's event as one step.
    void remove()
    {
        AddEvents({Event(QStringLiteral("One")), Event(QStringLiteral("Two"))});
        QVERIFY(Open(eSchedulerPage));
        Table()->setCurrentCell(1, 0);
        OperatorAnswers answers;
        // The answer is lined up before the key that raises the question; Answered() then confirms
        // that it was used. This round goes through the soft key, the next one through the button,
        // so both ways to remove are covered.
        answers.Key(OperatorAnswers::eNo);
        List()->OnSoftBtn2();
        QVERIFY(Answered(answers));
        QCOMPARE(answers.Asked(), QStringList{QStringLiteral("Scheduler Event Remove")});
        QCOMPARE(LastBoxText(), QStringLiteral("Are you sure you want to remove event 'Two'?"));
        QCOMPARE(Scheduler::GetInstance()->NumEvents(), 2);
        QCOMPARE(gUndoStack.count(), 0);
        QCOMPARE(Table()->rowCount(), 2);

        // Row 1 is chosen again so that the Yes meets 'Two' whatever row the refused removal left
        // current.
        Table()->setCurrentCell(1, 0);
        answers.Key(OperatorAnswers::eYes);
        Button("btnRemove")->click();
        QVERIFY(Answered(answers));
        QCOMPARE(Scheduler::GetInstance()->NumEvents(), 1);
        QCOMPARE(Scheduler::GetInstance()->GetEvent(0).Name, QStringLiteral("One"));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(Table()->rowCount(), 1);
    }

    // Local show: the local time alone. Remote show: the console clock
    // beside it, tomato on every other tick while they differ, plain while
    // they agree.
    void clockLabel()
    {
        const auto label = [] { return Child<QLabel>(List(), "lblDateTime")->text(); };
        const QString format = QStringLiteral("d-MMM-yyyy hh:mm:ss");
        // Sets the local clock apart from the console's, which the coloured text below depends on;
        // the later call without an argument brings the two together.
        AlignLocalClock(3600);
        QVERIFY(Open(eSchedulerPage));
        mListClock->Fire();
        const QString local = mLocalClock.NowUtc().toLocalTime().toString(format);
        QCOMPARE(label(), QStringLiteral("Local Time: ") + local);

        // The page stays open while the show turns remote, so the next tick alone must switch the
        // label to its two-clock form.
        gRemoteShowNode = QStringLiteral("10.0.0.7");
        const QString console = Scheduler::GetInstance()->CurrentDateTime().toString(format);
        const QString remote = QStringLiteral("Local Time: ") + local +
                               QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;RemoteTime: ");
        const QString red = remote + QStringLiteral("<span style='color:tomato'>%1</span>").arg(console);
        mListClock->Fire();
        const QString first = label();
        mListClock->Fire();
        const QString second = label();
        // Which of the two forms comes first is left open. Comparing sets only demands that two
        // ticks in a row show both: the same text twice would give a set of one and fail.
        QCOMPARE(QSet<QString>({first, second}), QSet<QString>({red, remote + console}));
        mListClock->Fire();
        QCOMPARE(label(), first);

        AlignLocalClock();
        QCOMPARE(mLocalClock.NowUtc().toLocalTime().toString(format), console);
        const QString plain = QStringLiteral("Local Time: ") + console +
                              QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;RemoteTime: ") + console;
        // Three ticks cover more than one full blink, so a colour on either phase would show up.
        for (int tick = 0; tick < 3; ++tick) {
            mListClock->Fire();
            QCOMPARE(label(), plain);
        }
        FormGeometry::Verify(List(), Screen());
    }

    // Add and Edit open the editor; a double UNDO refills the table.
    void addEditAndUndo()
    {
        AddEvents({Event(QStringLiteral("One"))});
        QVERIFY(Open(eSchedulerPage));
        List()->OnSoftBtn3();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSchedEditPage);
        QCOMPARE(Editor()->Record().Name, QStringLiteral("One"));
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        List()->OnSoftBtn1();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSchedEditPage);
        // A new event's record carries the Id -1, which tells it from the stored one opened just
        // before.
        QCOMPARE(Editor()->Record().Id, -1);
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());

        // The table is filled only when the page is shown, or after a
        // double UNDO, which may have changed the list.
        Scheduler::GetInstance()->StoreEvent(Event(QStringLiteral("Two")));
        Scheduler::GetInstance()->StoreEvent(Event(QStringLiteral("Three")));
        QCOMPARE(Table()->rowCount(), 1);
        // Two OnUndo() calls make one undo: of the three events now stored only 'Three' goes,
        // leaving two, and the table grows from its stale single row to match.
        gGuiNavigator.OnUndo();
        gGuiNavigator.OnUndo();
        QCOMPARE(Scheduler::GetInstance()->NumEvents(), 2);
        QCOMPARE(Table()->rowCount(), 2);
        QCOMPARE(Cell(1, SchedulerDlg::eColDescription), QStringLiteral("Two"));
        QCOMPARE(Cell(0, SchedulerDlg::eColDescription), QStringLiteral("One"));
    }
};

// Q_OBJECT stands in a .cpp here, so the generated .moc has to be included at the end of the same
// file or the class would not link.
TESSRA_TEST_MAIN(SchedulerPageTest)
#include "tst_schedulerpage.moc"
