/*
 * Drives the triggers page through its buttons and soft-button slots and checks the outcome in the
 * table, in the engine's own trigger list and on the undo stack. A test first puts its triggers
 * into the engine, then opens the page so that the table is filled from them, and only then
 * selects a row or clicks. Where a question will come up, an OperatorAnswers gets its key before
 * the click and Answered() is checked straight after it. Table rows and engine indexes are
 * separate numberings here, because a hidden trigger takes up an index but no row.
 */
#include "FormGeometry.h"
#include "TestMain.h"
#include "TextUtils.h"
#include "TriggerPagesRig.h"

#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>

// The remote triggers page: which triggers it lists and how, removing
// through the question and the undo stack, and a trigger added on the
// pages firing when an outside sender sends its message.
class TriggerListTest : public TriggerPagesTest
{
    Q_OBJECT

    static QPushButton* Button(const char* name) { return Child<QPushButton>(List(), name); }

    // UDP, Contact and Evac triggers, the UDP one last.
    void AddHiddenAndUdp()
    {
        // A full 512-byte panic picture is in place before the Evac trigger is stored.
        Triggers::GetInstance()->StorePanicDmx(QByteArray(512, char(200)));
        // The order matters: Band gets engine index 2 but table row 0, so code that takes a row
        // number for an index would hit Door instead.
        AddTriggers({TriggerTestUtil::Contact(QStringLiteral("Door"), eActionAllCuesOff, 0, eGpiLatch),
                     TriggerTestUtil::Contact(QStringLiteral("Evac"), eActionEvac, 1, eGpiLatch),
                     Udp(QStringLiteral("Band"))});
        // Makes sure all three were accepted; the tests rely on index 2 being the UDP trigger.
        QCOMPARE(Triggers::GetInstance()->Count(), 3);
    }

private slots:
    // Contact and Evac triggers stay in the show but are not listed.
    void listsNetworkTriggersOnly()
    {
        AddHiddenAndUdp();
        QVERIFY(Open(eTriggerPage));
        QCOMPARE(Table()->rowCount(), 1);
        QCOMPARE(Row(0).first(), QStringLiteral("Band"));
        // No row has been selected by the test, so opening a page with a listed trigger is enough
        // to enable both buttons.
        QVERIFY(Button("btnEdit")->isEnabled());
        QVERIFY(Button("btnRemove")->isEnabled());
    }

    // Edit opens the editor on the UDP trigger, at its index in the show.
    void editActsOnListedTrigger()
    {
        AddHiddenAndUdp();
        // Index 2 is the UDP trigger; its Id is kept to recognise the record once the editor has
        // it.
        const T_Trigger udp = Triggers::GetInstance()->GetTrigger(2);
        QVERIFY(Open(eTriggerPage));
        SelectRow(0);
        Button("btnEdit")->click();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerEditPage);
        // The Id shows which record was opened, the name field below that its values reached the
        // form.
        QCOMPARE(Editor()->WorkingRecord().Id, udp.Id);
        QCOMPARE(Ed<QLineEdit>("edtName")->text(), QStringLiteral("Band"));
    }

    // Remove acts on the UDP trigger: Yes removes it as one undo step and
    // leaves an empty list with Remove and Edit disabled.
    void removeYesRemovesListedTrigger()
    {
        AddHiddenAndUdp();
        QVERIFY(Open(eTriggerPage));
        SelectRow(0);
        // The answer is lined up before the call that raises the question.
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        // Removal goes through the soft-button slot here and through btnRemove in the other tests,
        // so both ways in are covered.
        List()->OnSoftBtn2();
        QVERIFY(Answered(answers));
        QCOMPARE(answers.Asked(), QStringList{QStringLiteral("Scheduler Event Remove")});
        QCOMPARE(LastBoxText(), QStringLiteral("Are you sure you want to remove event 'Band'?"));
        Triggers* triggers = Triggers::GetInstance();
        // The two hidden triggers remain in their old order and keep indexes 0 and 1.
        QCOMPARE(triggers->Count(), 2);
        QCOMPARE(triggers->GetTrigger(0).Name, QStringLiteral("Door"));
        QCOMPARE(triggers->GetTrigger(1).Name, QStringLiteral("Evac"));
        // Only the removal counts: the three triggers added at the start have left no steps of
        // their own on the stack.
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Remove trigger 'Band'"));
        QCOMPARE(Table()->rowCount(), 0);
        QVERIFY(!Button("btnEdit")->isEnabled());
        QVERIFY(!Button("btnRemove")->isEnabled());
    }

    // No removes nothing; the next showing selects the row above.
    void removeNoKeepsEverything()
    {
        AddTriggers({Udp(QStringLiteral("One"), 9401), Udp(QStringLiteral("Two"), 9402)});
        QVERIFY(Open(eTriggerPage));
        SelectRow(1);
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eNo);
        Button("btnRemove")->click();
        QVERIFY(Answered(answers));
        QCOMPARE(Triggers::GetInstance()->Count(), 2);
        // A refused removal must not leave an empty undo step behind.
        QCOMPARE(gUndoStack.count(), 0);
        QCOMPARE(Table()->rowCount(), 2);
        // Leaves the page so that the next Open() is a new showing, which moves the selection from
        // row 1 to row 0.
        emit gGuiNavigator.GoHome();
        QVERIFY(Open(eTriggerPage));
        QCOMPARE(Table()->currentRow(), 0);
    }

    // A double UNDO while the page is shown brings the removed row back.
    void doubleUndoBringsRowBack()
    {
        AddTriggers({Udp(QStringLiteral("One"))});
        QVERIFY(Open(eTriggerPage));
        SelectRow(0);
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        Button("btnRemove")->click();
        QVERIFY(Answered(answers));
        // The row has to be gone first, or the count after the undo would prove nothing.
        QCOMPARE(Table()->rowCount(), 0);
        // The page is not opened again after this, so the table itself must follow the undo.
        DoubleUndo();
        QCOMPARE(Triggers::GetInstance()->Count(), 1);
        QCOMPARE(Table()->rowCount(), 1);
        QCOMPARE(Row(0).first(), QStringLiteral("One"));
    }

    // Qt Test calls this before rowTexts() and runs that once per row. The texts stand in column
    // order: name, type, format, action, details, state.
    void rowTexts_data()
    {
        // Selects the case of the switch in rowTexts() that builds the record.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("texts");
        // An OSC trigger has no format text, and its details name no memory because the message
        // itself carries memory and level.
        QTest::newRow("OSC Play Memory")
            << 0
            << QStringList{QStringLiteral("Osc"), QStringLiteral("OSC"), QString(), QStringLiteral("Play Memory"),
                           QStringLiteral("Any Memory to any level"), QStringLiteral("Active")};
        // The time goes through FormatTime(), so the expected text follows the program's own time
        // format.
        QTest::newRow("TCP Play Memory")
            << 1
            << QStringList{QStringLiteral("Tcp"), QStringLiteral("TCP"), QStringLiteral("ASCII"),
                           QStringLiteral("Play Memory"),
                           QStringLiteral("P1-M2 : Cue 1 to 80% over %1").arg(FormatTime(2500)),
                           QStringLiteral("Active")};
        QTest::newRow("Live Override off")
            << 2
            << QStringList{QStringLiteral("Ovr"), QStringLiteral("UDP"), QStringLiteral("HEX"),
                           QStringLiteral("Live Override"), QStringLiteral("Disable"), QStringLiteral("Inactive")};
        // The record for this row has a memory number set, yet the details must not show it.
        QTest::newRow("Next Cue, decimal")
            << 3
            << QStringList{QStringLiteral("Next"), QStringLiteral("UDP"), QStringLiteral("DEC"),
                           QStringLiteral("Next Cue"), QStringLiteral("Acts"), QStringLiteral("Active")};
        QTest::newRow("Cue Change")
            << 4
            << QStringList{QStringLiteral("Info"), QStringLiteral("UDP"), QStringLiteral("ASCII"),
                           QStringLiteral("Cue Change"), QString(), QStringLiteral("Active")};
    }

    // Each column of a listed trigger.
    void rowTexts()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, texts);
        T_Trigger t;
        switch (kind) {
        case 0:
            t = TriggerTestUtil::Record(QStringLiteral("Osc"), eTriggerOsc, eActionPlayMemory, QStringLiteral("/x"), 9460);
            break;
        case 1:
            t = TriggerTestUtil::Record(QStringLiteral("Tcp"), eTriggerTcp, eActionPlayMemory, QStringLiteral("GO"), 9402);
            // Memory and Scene count from 0 while the table counts from 1, ten memories to a page:
            // memory 1 is page 1 / 10 + 1 = 1 and memory 1 % 10 + 1 = 2, and scene 0 is cue 1,
            // which gives "P1-M2 : Cue 1".
            t.Memory = 1;
            t.Scene = 0;
            t.Level = 80;
            t.FadeTime = 2500;
            break;
        case 2:
            t = TriggerTestUtil::Record(QStringLiteral("Ovr"), eTriggerUdp, eActionLiveOverride, QStringLiteral("AB"), 9403);
            t.Format = eFormatHex;
            // For Live Override this flag carries the direction: false is listed as "Disable".
            t.PanicOn = false;
            t.Active = false;
            break;
        case 3:
            t = TriggerTestUtil::Record(QStringLiteral("Next"), eTriggerUdp, eActionNextCue, QStringLiteral("12"), 9404);
            t.Format = eFormatDec;
            t.Memory = 3;
            break;
        default:
            t = TriggerTestUtil::Record(QStringLiteral("Info"), eTriggerUdp, eActionCueChange, QStringLiteral("x"), 9405);
            // A Cue Change trigger sends messages instead of waiting for them, so it needs an
            // address to send to.
            t.IpAddress = QStringLiteral("127.0.0.1");
            break;
        }
        AddTriggers({t});
        QVERIFY(Open(eTriggerPage));
        QCOMPARE(Table()->rowCount(), 1);
        QCOMPARE(Row(0), texts);
    }

    // A name with markup stays text, in the table and in the question.
    void markupShownLiterally()
    {
        // Holds tags as well as a bare ampersand, so both kinds of escaping show up in the
        // question.
        const QString name = QStringLiteral("<b>Big</b> & <i>bold</i>");
        AddTriggers({Udp(name)});
        QVERIFY(Open(eTriggerPage));
        QCOMPARE(Row(0).first(), name);
        QCOMPARE(Table()->item(0, 0)->data(Qt::DisplayRole).toString(), name);
        SelectRow(0);
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eNo);
        Button("btnRemove")->click();
        QVERIFY(Answered(answers));
        // The question's text must hold the escaped name, for instance "&lt;b&gt;" for the first
        // tag, so that a rich-text box shows the characters instead of bold type.
        QCOMPARE(LastBoxText(), QStringLiteral("Are you sure you want to remove event '%1'?").arg(name.toHtmlEscaped()));
    }

    // The list with three triggers, as the operator first sees it.
    void formWithThreeTriggers()
    {
        T_Trigger osc = TriggerTestUtil::Record(QStringLiteral("Desk OSC"), eTriggerOsc, eActionPlayMemory, QStringLiteral("/x"), 9460);
        T_Trigger info = TriggerTestUtil::Record(QStringLiteral("Cue report"), eTriggerUdp, eActionCueChange, QStringLiteral("x"), 9405);
        info.IpAddress = QStringLiteral("127.0.0.1");
        AddTriggers({Udp(QStringLiteral("Band")), info, osc});
        QVERIFY(Open(eTriggerPage));
        QCOMPARE(Table()->rowCount(), 3);
        FormGeometry::Verify(List(), QRect(0, 0, 800, 480));
    }

    // Add opens the editor on a new trigger; its save lists the trigger
    // in the row after the last one, selected.
    void addSelectsNewRow()
    {
        AddTriggers({Udp(QStringLiteral("One"))});
        QVERIFY(Open(eTriggerPage));
        List()->OnSoftBtn1();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerEditPage);
        // An Id of -1 marks a record that the engine has not stored yet.
        QCOMPARE(Editor()->WorkingRecord().Id, -1);
        Ed<QLineEdit>("edtName")->setText(QStringLiteral("Two"));
        Ed<QLineEdit>("edtPort")->setText(QStringLiteral("9402"));
        Ed<QLineEdit>("edtMessage")->setText(QStringLiteral("GO"));
        // The same slot name means Add on the list page and Save on the editor page.
        Editor()->OnSoftBtn1();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerPage);
        QCOMPARE(Table()->rowCount(), 2);
        // One trigger was there before, so the new one is row 1.
        QCOMPARE(Table()->currentRow(), 1);
        QCOMPARE(Row(1).first(), QStringLiteral("Two"));
    }

    // End to end: a UDP trigger entered on the pages fires when nc sends
    // its message to its port.
    void addedTriggerFiresOnDatagram()
    {
        if (qEnvironmentVariableIsEmpty("TESSRA_PRIVATE_NETNS"))
            QSKIP("needs the suite's private network namespace");
        const QString nc = QStandardPaths::findExecutable(QStringLiteral("nc"));
        if (nc.isEmpty())
            QSKIP("nc is not installed");
        QVERIFY(Open(eTriggerPage));
        // No type is chosen in this test: a new record starts as a UDP trigger, which the datagram
        // below depends on.
        Button("btnAdd")->click();
        QVERIFY(WaitIdle());
        Ed<QLineEdit>("edtName")->setText(QStringLiteral("Stage door"));
        Ed<QLineEdit>("edtPort")->setText(QStringLiteral("9431"));
        Ed<QLineEdit>("edtMessage")->setText(QStringLiteral("DOOR"));
        Ed<QPushButton>("btnSave")->click();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerPage);
        // As the only trigger it has index 0, the value expected from the signal below.
        QCOMPARE(Triggers::GetInstance()->Count(), 1);

        // The spy must exist before nc starts, so that no execution goes unseen.
        QSignalSpy executed(Triggers::GetInstance(), &Triggers::Executed);
        QProcess sender;
        // -u makes nc send UDP, and -w1 limits its idle time to a second so that it ends by
        // itself.
        sender.start(nc, {QStringLiteral("-u"), QStringLiteral("-w1"), QStringLiteral("127.0.0.1"), QStringLiteral("9431")});
        QVERIFY(sender.waitForStarted());
        // No line end is added, because the engine compares the whole text and "DOOR\n" would not
        // match.
        sender.write("DOOR");
        sender.closeWriteChannel();
        // The event loop runs in here, which both passes the written bytes on to nc and lets the
        // engine read the datagram.
        QVERIFY(executed.wait(TestWaits::cHangMs));
        QCOMPARE(executed.first().at(0).toInt(), 0);
        // Lets nc finish, since destroying a QProcess that is still running kills it with a
        // warning.
        sender.waitForFinished(TestWaits::cHangMs);
    }
};

// The .moc file has to be included below because the Q_OBJECT class is declared in a .cpp file.
TESSRA_TEST_MAIN(TriggerListTest)
#include "tst_triggerlist.moc"
