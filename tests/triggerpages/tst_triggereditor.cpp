/*
 * Drives the trigger editor through its widgets and checks three things against each other: what
 * the form shows, the working record it collects, and the stored triggers with their undo steps. A
 * test usually puts triggers into the store, opens the page with OpenNew() or OpenEdit(), changes
 * fields or clicks buttons, then reads the result back. Store, undo stack and navigator are
 * global, so what a test needs in them must be there before the page opens. Setting a field does
 * not by itself prove anything about the record; Collected() forces that step. Answers to message
 * boxes are given before the action that raises them.
 */
#include "BoundedRoundTrip.h"
#include "FadeTimeValidator.h"
#include "FormGeometry.h"
#include "ListRowsRead.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "NameField.h"
#include "NameFieldsRead.h"
#include "Paths.h"
#include "TestMain.h"
#include "TriggerPagesRig.h"
#include "UnexpectedPrompts.h"
#include "VirtKbd.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>

// Lets a T_Trigger travel through QVariant, which the data table of untouchedLoadedTriggerLeaves
// needs for its record column and for QFETCH.
Q_DECLARE_METATYPE(T_Trigger)

// The trigger editor: the form of a new trigger, loading and collecting
// records, the message tokens, the rules between type, format and action,
// the generated OSC messages, the Evac snapshot graph, the fade validator,
// and saving and leaving with the operator's answers.
class TriggerEditorTest : public TriggerPagesTest
{
    Q_OBJECT

    static const QRect& Screen()
    {
        // The area FormGeometry::Verify gets as the screen the form is checked against.
        static const QRect screen(0, 0, 800, 480);
        return screen;
    }

    static QLineEdit* Field(const char* name) { return Ed<QLineEdit>(name); }
    static QLineEdit* Message() { return Field("edtMessage"); }
    static void Click(const char* name) { Ed<QAbstractButton>(name)->click(); }
    static bool Checked(const char* name) { return Ed<QAbstractButton>(name)->isChecked(); }
    // The stack's current page by object name, so a test can tell which parameter page the chosen
    // type and action brought up.
    static QString ShownPage() { return Ed<QStackedWidget>("stkParameters")->currentWidget()->objectName(); }
    static QListWidget* Memories() { return Ed<QListWidget>("lstMemories"); }
    static QListWidget* Cues() { return Ed<QListWidget>("lstCues"); }

    // The form collected into the working record.
    static T_Trigger Collected()
    {
        // OnTypeChange() is used here for its side effect of reading the fields into the working
        // record. It also applies the rules between type and action again, so a test that wants
        // the widgets exactly as the operator left them checks them before calling this.
        Editor()->OnTypeChange();
        return Editor()->WorkingRecord();
    }

    static void OpenNew()
    {
        // Opens the trigger page first and the editor from there, so leaving the editor has the
        // trigger page to go back to. QVERIFY and QCOMPARE return only from this helper: after a
        // failure here the calling test still runs on, and its later failures may be mere
        // consequences.
        QVERIFY(Open(eTriggerPage));
        TriggerEditDlg::NewTrigger();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerEditPage);
    }

    static void OpenEdit(int index)
    {
        // The index is the trigger's position in the store, so the trigger has to be added or
        // loaded before this call.
        QVERIFY(Open(eTriggerPage));
        TriggerEditDlg::EditTrigger(index);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerEditPage);
    }

    // One trigger as a show file holds it: "Key=value" lines of its entry.
    static void LoadOne(const QStringList& fields)
    {
        // Writes a show with exactly one entry; each field gets the entry's prefix, so "Level=150"
        // becomes the line "Event0_Level=150". Going through show text lets a test bring in values
        // the form itself would not produce, such as a level above 100.
        QString text = QStringLiteral("[Triggers]\nNumItems=1\n");
        for (const QString& field : fields)
            text += QStringLiteral("Event0_") + field + QLatin1Char('\n');
        TriggerTestUtil::LoadShowText(text);
        QCOMPARE(Triggers::GetInstance()->Count(), 1);
    }

    // Height of the graph's line in column x.
    static int GraphColumn(int x)
    {
        // Counts the pixels of the column that are not fully transparent, whatever their colour. A
        // null image has height 0 and gives 0, so an absent graph and an empty column read the
        // same.
        const QImage image = Editor()->SnapshotGraph().toImage();
        int height = 0;
        for (int y = 0; y < image.height(); ++y)
            height += qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
        return height;
    }

    // Moves the caret from code, which emits the field's cursor signal just as a key or a tap does
    // when the position changes.
    static void SetCaret(int pos) { Message()->setCursorPosition(pos); }

private slots:
    // --- Form and tokens --------------------------------------------------------------

    void newTriggerDefaults()
    {
        // Nothing is entered here, so each check is on what opening alone sets up. The first
        // memory and its first cue are already chosen, which is why a new trigger can later be
        // saved without touching the lists. The minutes field stays empty for a zero fade while
        // the seconds show 0.00. The Activate button is checked and its text names the opposite
        // action, what the next click would do.
        OpenNew();
        QVERIFY(Checked("btnUdp"));
        QVERIFY(Checked("btnAscii"));
        QVERIFY(Checked("btnPlayMem"));
        QCOMPARE(ShownPage(), QStringLiteral("pgMemory"));
        QCOMPARE(Memories()->currentRow(), 0);
        QCOMPARE(Memories()->currentItem()->text(), QStringLiteral("Intro"));
        QCOMPARE(Rows(Cues()), (QStringList{QStringLiteral("Cue 1"), QStringLiteral("Cue 2")}));
        QCOMPARE(Cues()->currentRow(), 0);
        QCOMPARE(Field("edtLevel")->text(), QStringLiteral("100"));
        QCOMPARE(Field("edtFadeTimeSec")->text(), QStringLiteral("0.00"));
        QCOMPARE(Field("edtFadeTimeMin")->text(), QString());
        QCOMPARE(Message()->text(), QString());
        QVERIFY(Checked("btnEnable"));
        QVERIFY(Checked("btnPanicEnable"));
        QVERIFY(Checked("btnActivate"));
        QCOMPARE(Ed<QPushButton>("btnActivate")->text(), QStringLiteral("De&activate"));
        QVERIFY(!Ed("btnContact")->isVisible());
        QVERIFY(!Ed("btnPanic")->isVisible());
        FormGeometry::Verify(Editor(), Screen());
    }

    // Seconds and minutes add up to milliseconds: 2.5 s and 1 min give 2500 + 60000 = 62500, and
    // 59.99 s with 60 min give 59990 + 3600000 = 3659990. The 2.01 row guards the rounding: 2.01 *
    // 1000 comes out just below 2010 in double arithmetic, so cutting off the fraction would give
    // 2009. Two empty fields count as zero, not as an error.
    void fadeCollected_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<uint>("ms");
        QTest::newRow("2.5 s + 1 min") << "2.5" << "1" << 62500u;
        QTest::newRow("2.01 s, rounded") << "2.01" << "" << 2010u;
        QTest::newRow("59.99 s + 60 min") << "59.99" << "60" << 3659990u;
        QTest::newRow("both empty") << "" << "" << 0u;
    }

    // Only the two fade fields are set; the rest of the form keeps its defaults, and Collected()
    // does the conversion under test.
    void fadeCollected()
    {
        QFETCH(QString, seconds);
        QFETCH(QString, minutes);
        QFETCH(uint, ms);
        OpenNew();
        Field("edtFadeTimeSec")->setText(seconds);
        Field("edtFadeTimeMin")->setText(minutes);
        QCOMPARE(uint(Collected().FadeTime), ms);
    }

    // The reverse of fadeCollected: 62500 ms splits into 1 min and 2500 ms, shown as 2.50. Zero
    // minutes are shown as an empty field, not as 0. In 119999 ms the part beyond the minute is
    // 59.999 s, which two decimals would turn into 60.00; the row expects seconds 0 beside minute
    // 1, and no 60 in a field whose validator refuses it.
    void fadeLoaded_data()
    {
        QTest::addColumn<uint>("ms");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("62500 ms") << 62500u << "2.50" << "1";
        QTest::newRow("0 ms") << 0u << "0.00" << "";
        QTest::newRow("119999 ms") << 119999u << "0" << "1";
    }

    // The fade time is put into the stored record, so only the loading side is tested; nothing is
    // collected by the test before the fields are read.
    void fadeLoaded()
    {
        QFETCH(uint, ms);
        QFETCH(QString, seconds);
        QFETCH(QString, minutes);
        T_Trigger t = Udp(QStringLiteral("Fade"));
        t.FadeTime = ms;
        AddTriggers({t});
        OpenEdit(0);
        QCOMPARE(Field("edtFadeTimeSec")->text(), seconds);
        QCOMPARE(Field("edtFadeTimeMin")->text(), minutes);
    }

    // An empty level collects as 0; a level above 100 loads as an empty field.
    void levelField()
    {
        // Runs both directions in one test. The first half clears the default 100 and collects;
        // the second brings in 150 by show text and opens that trigger. The record is then read
        // directly and not through Collected(), so the 0 is what opening the page left there.
        OpenNew();
        Field("edtLevel")->clear();
        QCOMPARE(int(Collected().Level), 0);
        LoadOne({"Name=High", "Type=1", "Action=0", "Memory=0", "Scene=0", "Level=150", "Port=9401", "Message=GO",
                 "Active=true"});
        OpenEdit(0);
        QCOMPARE(Field("edtLevel")->text(), QString());
        QCOMPARE(int(Editor()->WorkingRecord().Level), 0);
    }

    // Carriage return and line feed show as tokens and collect back.
    void tokensRoundTrip()
    {
        // The stored message holds the two control characters and the field their eight visible
        // ones, so "GO\r\n" of length 4 shows as "GO<CR><LF>" of length 10. Collecting has to give
        // the stored form again, or the tokens would be sent as plain letters. The token button
        // shows because the record is in ASCII format.
        AddTriggers({Udp(QStringLiteral("Go"), 9401, QStringLiteral("GO\r\n"))});
        OpenEdit(0);
        QCOMPARE(Message()->text(), QStringLiteral("GO<CR><LF>"));
        QCOMPARE(Collected().Message, QStringLiteral("GO\r\n"));
        QVERIFY(Ed("btnCR")->isVisible());
    }

    // The filter looks at the field's visible characters, not at the control character a token
    // stands for. Of G, O, <, C, R and > only C is a hexadecimal digit, so HEX leaves "C", and
    // with no decimal digit among them DEC leaves nothing.
    void formatFiltersMessage_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("left");
        QTest::newRow("HEX") << "btnHex" << "C";
        QTest::newRow("DEC") << "btnDec" << "";
    }

    // Switching away from ASCII keeps only what the new format admits.
    void formatFiltersMessage()
    {
        // A new trigger starts in ASCII, so the text is set while tokens are still allowed and the
        // click makes the switch. The two token buttons go with ASCII, since < and > could not
        // stay in the other formats.
        QFETCH(QString, format);
        QFETCH(QString, left);
        OpenNew();
        Message()->setText(QStringLiteral("GO<CR>"));
        Click(qPrintable(format));
        QCOMPARE(Message()->text(), left);
        QVERIFY(!Ed("btnCR")->isVisible());
        QVERIFY(!Ed("btnLF")->isVisible());
    }

    // Carets count visible characters: in "AB<CR>CD" the token covers 2 to 5, so 6 is right behind
    // it and 2 right in front. A plain Backspace at 6 would take only the > and leave "AB<CRCD";
    // the editor has to remove the whole token and put the caret at 2. The last three rows touch
    // no token: the c goes alone, a letter typed at 0 goes in as usual, and Delete at 5 in
    // "A<LF>B" takes only the B.
    void wholeTokenEdits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caretAfter");
        QTest::newRow("Backspace behind <CR>") << "AB<CR>CD" << 6 << int(Qt::Key_Backspace) << "ABCD" << 2;
        QTest::newRow("Delete in front of <CR>") << "AB<CR>CD" << 2 << int(Qt::Key_Delete) << "ABCD" << 2;
        QTest::newRow("Backspace behind c") << "abc<LF>" << 3 << int(Qt::Key_Backspace) << "ab<LF>" << 2;
        QTest::newRow("typing in front of a token") << "A<CR>" << 0 << int(Qt::Key_Z) << "zA<CR>" << 1;
        QTest::newRow("Delete behind the last token") << "A<LF>B" << 5 << int(Qt::Key_Delete) << "A<LF>" << 5;
    }

    // One key takes a whole token; other edits stand as made.
    void wholeTokenEdits()
    {
        // The field's oldText property carries the message from one edit to the next. The test
        // seeds it with the same text as the field, and after the key it has to equal the result;
        // left behind, it would give the following edit a wrong text to compare with.
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, key);
        QFETCH(QString, result);
        QFETCH(int, caretAfter);
        OpenNew();
        Message()->setFocus();
        Message()->setText(QString());
        // The text as the page would have set it, then the operator's key.
        Message()->setProperty("oldText", text);
        Message()->setText(text);
        SetCaret(caret);
        QTest::keyClick(Message(), Qt::Key(key));
        QCOMPARE(Message()->text(), result);
        QCOMPARE(Message()->cursorPosition(), caretAfter);
        QCOMPARE(Message()->property("oldText").toString(), result);
    }

    // The caret jumps over a token, towards the side it moved to.
    void caretNeverInsideToken()
    {
        // In "<LF>X" the positions 1, 2 and 3 lie inside the token, 0 is in front, 4 behind it and
        // 5 the end. Each position is approached from both sides, because the target depends on
        // where the caret came from: from 0 it goes on to 4, from 5 back to 0. The reset to 0 or 5
        // before each try makes that origin certain.
        OpenNew();
        Message()->setText(QStringLiteral("<LF>X"));
        for (int inside : {1, 2, 3}) {
            SetCaret(0);
            SetCaret(inside);
            QCOMPARE(Message()->cursorPosition(), 4);
            SetCaret(5);
            SetCaret(inside);
            QCOMPARE(Message()->cursorPosition(), 0);
        }
        // The same rule with a real key: Right from 0 would stop at 1 in a plain field and has to
        // reach 4 here.
        SetCaret(0);
        QTest::keyClick(Message(), Qt::Key_Right);
        QCOMPARE(Message()->cursorPosition(), 4);
    }

    // Insert <CR> puts the token at the caret as one edit.
    void insertTokenButtons()
    {
        // The caret is set once only, between A and B. That the second click puts <LF> behind <CR>
        // shows the first insertion left the caret behind its token; at its old place 1 the result
        // would be "A<LF><CR>B". The oldText check keeps insertion by button in step with the
        // handling of keys.
        OpenNew();
        Message()->setText(QStringLiteral("AB"));
        SetCaret(1);
        Click("btnCR");
        QCOMPARE(Message()->text(), QStringLiteral("A<CR>B"));
        Click("btnLF");
        QCOMPARE(Message()->text(), QStringLiteral("A<CR><LF>B"));
        QCOMPARE(Message()->property("oldText").toString(), Message()->text());
    }

    // Use Default names the trigger "CueInfo" only when it has no name.
    void useDefault()
    {
        // The button is pressed twice with a different name in between. The first press finds the
        // name empty and fills it, the second finds "Report" and leaves it alone.
        OpenNew();
        Click("btnSceneChange");
        QCOMPARE(ShownPage(), QStringLiteral("pgSceneChange"));
        Click("btnSetCueInfo");
        QCOMPARE(Message()->text(), TriggerEditDlg::cCueInfoTemplate);
        QCOMPARE(Field("edtName")->text(), QStringLiteral("CueInfo"));
        Field("edtName")->setText(QStringLiteral("Report"));
        Click("btnSetCueInfo");
        QCOMPARE(Field("edtName")->text(), QStringLiteral("Report"));
        FormGeometry::Verify(Editor(), Screen());
    }

    // --- Switching ------------------------------------------------------------------------

    void oscMessages()
    {
        // Loaded before the page opens, so that the list offers "Wing list"; nextCueMemories,
        // which does without this call, does not see it among its rows.
        LoadMemories(true);
        OpenNew();
        Click("btnOsc");
        QVERIFY(Message()->isReadOnly());
        QVERIFY(!Ed("grpFormat")->isEnabled());
        QCOMPARE(ShownPage(), QStringLiteral("pgOscPlay"));
        Click("chkAllOtherOff");
        // For Play Memory the values stay as $ placeholders, so one trigger serves whatever
        // memory, cue, level and fade arrive. The check box adds a last part to the path, and the
        // message follows at once without a collect.
        QCOMPARE(Message()->text(),
                 QStringLiteral("/PlayMemory/Page=$p/Memory=$m/Cue=$c/Level=$l/Fade=$t/AllOtherCuesOff"));
        FormGeometry::Verify(Editor(), Screen());

        Click("btnNextScene");
        // value(0) gives a null pointer when no row matches, so a missing memory fails the QVERIFY
        // below instead of crashing.
        QListWidgetItem* wing = Memories()->findItems(QStringLiteral("Wing list"), Qt::MatchExactly).value(0);
        QVERIFY(wing);
        Memories()->setCurrentItem(wing);
        // setCurrentItem() does not emit itemClicked, which only a mouse click does. The test
        // emits it by hand so that the page reacts as it would to a tap.
        emit Memories()->itemClicked(wing);
        // Unlike Play Memory, Next Cue writes the chosen memory's page and number into the message
        // as fixed numbers.
        QCOMPARE(Message()->text(), QStringLiteral("/NextCue/Page=11/Memory=6"));

        // These actions depend on no memory, and switching between them has to leave nothing of
        // the earlier message, neither page nor memory part.
        Click("btnOverride");
        Click("btnDisable");
        QCOMPARE(Message()->text(), QStringLiteral("/Override/Disable"));
        Click("btnAllCuesOff");
        QCOMPARE(Message()->text(), QStringLiteral("/AllCuesOff"));
    }

    // TCP has no Cue Change: choosing it leaves no action and no message.
    void tcpDropsCueChange()
    {
        // Starts with UDP, where Cue Change can be chosen, and gives it a message to lose. TCP
        // otherwise keeps a UDP message, as typeChangesAndMessage shows; here it goes because the
        // action went. Action -1 stands for no choice, and since Collected() runs the type rules
        // once more, the checks also show that this state is stable.
        OpenNew();
        Click("btnSceneChange");
        Message()->setText(QStringLiteral("report"));
        Click("btnTcp");
        const T_Trigger t = Collected();
        QCOMPARE(t.Action, -1);
        QCOMPARE(ShownPage(), QStringLiteral("pgBlank"));
        QCOMPARE(Message()->text(), QString());
        QVERIFY(!Ed("btnSceneChange")->isEnabled());
        FormGeometry::Verify(Editor(), Screen());
    }

    // Leaving OSC empties the generated message; UDP to TCP keeps a message.
    void typeChangesAndMessage()
    {
        // One message goes through three types in turn. TCP keeps "GO", OSC replaces it with its
        // generated text, and the return to UDP has to clear that text and make the field editable
        // again, or an OSC path would be left as the UDP message.
        OpenNew();
        Message()->setText(QStringLiteral("GO"));
        Click("btnTcp");
        QCOMPARE(Message()->text(), QStringLiteral("GO"));
        Click("btnOsc");
        QVERIFY(Message()->text().startsWith(QStringLiteral("/PlayMemory")));
        Click("btnUdp");
        QCOMPARE(Message()->text(), QString());
        QVERIFY(!Message()->isReadOnly());
    }

    // Next Cue offers cue lists of two or more cues only, in mode On.
    void nextCueMemories()
    {
        // The two lists are compared row by row: Play Memory offers four memories, Next Cue only
        // Intro and Acts. Row numbers therefore differ between the actions, Acts being row 3 in
        // one and row 1 in the other, which the steps given to Enter() rely on.
        OpenNew();
        Click("btnNextScene");
        QCOMPARE(Rows(Memories()), (QStringList{QStringLiteral("Intro"), QStringLiteral("Acts")}));
        QVERIFY(Checked("btnGpiOn"));
        QVERIFY(!Ed("grpGpiModes")->isEnabled());
        // isVisibleTo() asks whether the group would show if the editor did, so the result does
        // not hang on the state of the windows around it.
        QVERIFY(!Ed("grpFade")->isVisibleTo(Editor()));
        Click("btnPlayMem");
        QCOMPARE(Rows(Memories()),
                 (QStringList{QStringLiteral("Intro"), QStringLiteral("P1-M2"), QStringLiteral("Chaser"),
                              QStringLiteral("Acts")}));
        // Row 2 is Chaser, which has a single cue row. Choosing it has to fill the cue list anew,
        // replacing the two cues of Intro; the click signal is emitted by hand as in oscMessages.
        QListWidgetItem* chase = Memories()->item(2);
        Memories()->setCurrentItem(chase);
        emit Memories()->itemClicked(chase);
        QCOMPARE(Rows(Cues()), QStringList{QStringLiteral("Chase")});
    }

    // A show's usual memory names ("Running lights", "Blackout wash") read
    // whole in the Play Memory list, whichever row is scrolled into sight.
    void memoryNamesReadable()
    {
        // The names go into the memory store before the page opens, because the list takes its row
        // texts from there when it is filled.
        const QStringList names = {QStringLiteral("Running lights"), QStringLiteral("Blackout wash")};
        QStringList before;
        for (int number = 0; number < names.size(); ++number) {
            before << gMemoryStore.GetMemory(WORD(number))->Name();
            gMemoryStore.GetMemory(WORD(number))->SetName(names.at(number));
        }
        // Each failing check returns from the test at once, so the guard, not a line at the end,
        // puts the old names back. The store is global, and the tests that look for "Intro" would
        // otherwise depend on this one passing.
        const auto restore = qScopeGuard([&before] {
            for (int number = 0; number < before.size(); ++number)
                gMemoryStore.GetMemory(WORD(number))->SetName(before.at(number));
        });
        OpenNew();
        Click("btnPlayMem");
        QVERIFY(Memories()->isVisible());
        QCOMPARE(Rows(Memories()).mid(0, 2), names);
        QCOMPARE(CutListRow(Memories()), QString());
    }

    // A memory that is not listed is replaced by the first listed one.
    void unlistedMemoryLoadsFirst()
    {
        // Memory 50 is not among the rows, and cue 3 belongs to it, so both fall back to the first
        // row. The working record has to follow the lists: if it kept 50 while the form showed row
        // 0, a save would store a memory the operator never saw.
        LoadOne({"Name=Gone", "Type=1", "Action=0", "Memory=50", "Scene=3", "Level=50", "Port=9401", "Message=GO",
                 "Active=true"});
        OpenEdit(0);
        QCOMPARE(Memories()->currentRow(), 0);
        QCOMPARE(Cues()->currentRow(), 0);
        QCOMPARE(int(Editor()->WorkingRecord().Memory), 0);
        QCOMPARE(int(Editor()->WorkingRecord().Scene), 0);
    }

    // A loaded message survives the Cue Change page of the record before.
    void messageKeptAfterCueChangeRecord()
    {
        // Two records of different actions are opened one after the other in the same editor. The
        // second one's message must survive the change of page from Cue Change to Play Memory,
        // which would empty it if that change were treated as the operator's own choice.
        T_Trigger info = TriggerTestUtil::Record(QStringLiteral("Info"), eTriggerUdp, eActionCueChange,
                                                 QStringLiteral("report"), 9405);
        info.IpAddress = QStringLiteral("127.0.0.1");
        AddTriggers({info, Udp(QStringLiteral("Go"))});
        OpenEdit(0);
        QCOMPARE(ShownPage(), QStringLiteral("pgSceneChange"));
        QCOMPARE(Message()->text(), QStringLiteral("report"));
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        // GoBack has already led to the trigger page, so EditTrigger() is called directly and not
        // through OpenEdit(), which would open that page anew.
        TriggerEditDlg::EditTrigger(1);
        QVERIFY(WaitIdle());
        QCOMPARE(ShownPage(), QStringLiteral("pgMemory"));
        QCOMPARE(Message()->text(), QStringLiteral("GO"));
    }

    // A network Live Override record that is off checks Disable.
    void liveOverrideOffLoadsDisable()
    {
        // PanicOn also holds the on or off state of a Live Override record, so false has to come
        // up as the Disable button.
        T_Trigger t = TriggerTestUtil::Record(QStringLiteral("Ovr"), eTriggerUdp, eActionLiveOverride,
                                              QStringLiteral("X"), 9403);
        t.PanicOn = false;
        AddTriggers({t});
        OpenEdit(0);
        QCOMPARE(ShownPage(), QStringLiteral("pgOverride"));
        QVERIFY(Checked("btnDisable"));
        QCOMPARE(Ed<QRadioButton>("btnOverride")->text(), QStringLiteral("Override"));
    }

    // --- Snapshot and validators --------------------------------------------------------

    void snapshotGraph()
    {
        // The snapshot has 1536 bytes, three times 512, while the graph has 512 columns, one for
        // each of the first 512 bytes. Byte 511 is the last one drawn and byte 512 the first
        // beyond it. Over a height of 90, level 255 fills the column, 128 gives 128 * 90 / 255,
        // about 45, and level 0 still shows a line of one pixel.
        QByteArray snapshot(1536, char(0));
        snapshot[0] = char(255);
        snapshot[1] = char(128);
        snapshot[511] = char(255);
        snapshot[512] = char(255);
        LoadOne({"Name=Evac", "Type=1", "Action=3", "PanicOn=true", "Port=9406", "Message=EVAC", "Active=true"});
        // Stored before the editor opens, so the graph is already built from it when the page is
        // shown.
        Triggers::GetInstance()->StorePanicDmx(snapshot);
        OpenEdit(0);
        QCOMPARE(ShownPage(), QStringLiteral("pgPanic"));
        QCOMPARE(Editor()->SnapshotGraph().size(), QSize(512, 90));
        QCOMPARE(GraphColumn(0), 90);
        QCOMPARE(GraphColumn(1), 45);
        QCOMPARE(GraphColumn(2), 1);
        QCOMPARE(GraphColumn(511), 90);
        QVERIFY(Ed("lblSnapshot")->isVisible());
        QVERIFY(Ed("btnSnapDmx")->isVisible());
        FormGeometry::Verify(Editor(), Screen());

        // With the Evac action set to Disable there is no snapshot to show. Column 0 must then
        // count 0 pixels, not even the single one a zero level has.
        Click("btnPanicDisable");
        QVERIFY(!Ed("btnSnapDmx")->isVisible());
        QCOMPARE(GraphColumn(0), 0);
    }

    // The accepted range is 0 to 59.99 with at most two decimals; whole minutes belong in the
    // other field. An empty input is Intermediate so that the operator can clear the field and
    // type anew. "5." is accepted, being a step on the way to "5.5", but a point with no digit
    // before it is refused.
    void fadeValidator_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("state");
        QTest::newRow("empty") << "" << int(QValidator::Intermediate);
        QTest::newRow("5") << "5" << int(QValidator::Acceptable);
        QTest::newRow("5.") << "5." << int(QValidator::Acceptable);
        QTest::newRow("59.99") << "59.99" << int(QValidator::Acceptable);
        QTest::newRow("0.5") << "0.5" << int(QValidator::Acceptable);
        QTest::newRow("59.991") << "59.991" << int(QValidator::Invalid);
        QTest::newRow("60") << "60" << int(QValidator::Invalid);
        QTest::newRow("-1") << "-1" << int(QValidator::Invalid);
        QTest::newRow("lone point") << "." << int(QValidator::Invalid);
        QTest::newRow("letters") << "1a" << int(QValidator::Invalid);
    }

    // The validator is called directly, without a field. validate() takes text and position by
    // non-const reference, hence the local pos, set to the end as if the text had just been typed.
    void fadeValidator()
    {
        QFETCH(QString, input);
        QFETCH(int, state);
        FadeTimeValidator validator;
        int pos = input.size();
        QCOMPARE(int(validator.validate(input, pos)), state);
    }

    // --- Saving and leaving -------------------------------------------------------------

    void untouchedFormRefused_data()
    {
        QTest::addColumn<bool>("memories");
        QTest::addColumn<QString>("text");
        const QString three = QStringLiteral("Trigger Name must not be empty.<br/>\nMessage must not be empty.<br/>\n"
                                             "Invalid Port number.<br/>\n");
        QTest::newRow("with memories") << true << three;
        QTest::newRow("without memories") << false << three + QStringLiteral("A Memory must be selected.<br/>\n");
    }

    // The box lists every fault; the form keeps what was entered.
    void untouchedFormRefused()
    {
        QFETCH(bool, memories);
        QFETCH(QString, text);
        // Empties the rig before the page opens, so the memory list has no row to choose by
        // default and the fourth fault appears.
        if (!memories)
            mRig->Reset();
        OpenNew();
        // A value other than the default 100, so that the last checks can tell a form kept as it
        // was from one that was reset.
        Field("edtLevel")->setText(QStringLiteral("42"));
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        Editor()->OnSoftBtn1();
        QVERIFY(Answered(answers));
        QCOMPARE(answers.Asked(), QStringList{QStringLiteral("Remote Trigger Error")});
        QCOMPARE(LastBoxText(), text);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerEditPage);
        QCOMPARE(Field("edtLevel")->text(), QStringLiteral("42"));
        QCOMPARE(Triggers::GetInstance()->Count(), 0);
        QCOMPARE(gUndoStack.count(), 0);
    }

    // Only one OSC Play Memory trigger, active or not; it may be saved again.
    void secondOscPlayMemoryRefused()
    {
        // The stored trigger is inactive and uses another port than the new one, so neither
        // activity nor a port clash can be the reason for the refusal: the pair of type and action
        // alone decides.
        T_Trigger osc = TriggerTestUtil::Record(QStringLiteral("Desk"), eTriggerOsc, eActionPlayMemory,
                                                QStringLiteral("/x"), 9460);
        osc.Active = false;
        AddTriggers({osc});
        OpenNew();
        Field("edtName")->setText(QStringLiteral("Second"));
        Field("edtPort")->setText(QStringLiteral("9461"));
        Click("btnOsc");
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        Click("btnSave");
        QVERIFY(Answered(answers));
        QCOMPARE(LastBoxText(), ProductName() + QStringLiteral(" Vexa is already listening for all OSC Play Memory "
                                                               "messages.<br/>\nCreating two OSC Play Memory "
                                                               "triggers is not allowed."));
        QCOMPARE(Triggers::GetInstance()->Count(), 1);

        // The second half edits the existing trigger itself. The search for another OSC Play
        // Memory trigger has to leave out the one being saved, or it could never be changed again.
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        TriggerEditDlg::EditTrigger(0);
        QVERIFY(WaitIdle());
        Field("edtPort")->setText(QStringLiteral("9462"));
        Click("btnSave");
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerPage);
        QCOMPARE(Triggers::GetInstance()->GetTrigger(0).Port, WORD(9462));
    }

    // The name field takes no more than a show keeps: typing beyond it is
    // refused, and the longest name goes through a save and the load's
    // bounded reading whole.
    void longestNameKeptWhole()
    {
        // Types 45 characters more than the limit, key by key, and expects the first
        // cMaxNameLength of them to remain. The stored name is checked before and after the round
        // trip, so a cut can be placed: in the field, in the save or in the reading.
        OpenNew();
        const QString typed = LongName(T_Trigger::cMaxNameLength + 45);
        QTest::keyClicks(Field("edtName"), typed);
        const QString kept = typed.left(T_Trigger::cMaxNameLength);
        QCOMPARE(Field("edtName")->text(), kept);
        Field("edtPort")->setText(QStringLiteral("9401"));
        Message()->setText(QStringLiteral("GO"));
        Click("btnSave");
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerPage);
        QCOMPARE(Triggers::GetInstance()->GetTrigger(0).Name, kept);

        Triggers* triggers = Triggers::GetInstance();
        // Saves the triggers and loads them back into the same object. The list names what was cut
        // on the way and has to be empty; the count of 1 afterwards shows that loading replaced
        // the stored triggers instead of adding to them.
        const QStringList cuts = BoundedRoundTrip([triggers](ShowWriter& show) { triggers->Save(show); },
                                                  [triggers](QSettings& show) { triggers->Load(show); });
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(QLatin1Char('\n'))));
        QCOMPARE(triggers->Count(), 1);
        QCOMPARE(triggers->GetTrigger(0).Name, kept);
    }

    // A new trigger is one step "Add ..."; an edited one "Modify ...".
    void saveSteps()
    {
        // Only name, port and message are filled in. Memory 0 and level 100 come from the defaults
        // of a new trigger and must reach the store as well.
        OpenNew();
        Field("edtName")->setText(QStringLiteral("Go"));
        Field("edtPort")->setText(QStringLiteral("9401"));
        Message()->setText(QStringLiteral("GO"));
        Click("btnSave");
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerPage);
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Add Remote Trigger 'Go'"));
        const T_Trigger stored = Triggers::GetInstance()->GetTrigger(0);
        QCOMPARE(stored.Message, QStringLiteral("GO"));
        QCOMPARE(int(stored.Memory), 0);
        QCOMPARE(int(stored.Level), 100);

        TriggerEditDlg::EditTrigger(0);
        QVERIFY(WaitIdle());
        Field("edtLevel")->setText(QStringLiteral("60"));
        // The first save used the form's button, this one uses the soft key, so both ways have to
        // store the trigger and push a single undo step.
        Editor()->OnSoftBtn1();
        QVERIFY(WaitIdle());
        QCOMPARE(gUndoStack.count(), 2);
        QCOMPARE(gUndoStack.text(1), QStringLiteral("Modify Remote Trigger 'Go'"));
        QCOMPARE(int(Triggers::GetInstance()->GetTrigger(0).Level), 60);
    }

    // Cancel and NAV leave a new trigger at once, whatever was entered.
    void newTriggerLeavesAtOnce()
    {
        // Both ways out are tried in one run; no answer is prepared, since a new trigger may not
        // ask. The count of 0 holds on the second pass only if the first stored nothing.
        for (bool nav : {false, true}) {
            OpenNew();
            Field("edtName")->setText(QStringLiteral("Unsaved"));
            if (nav) {
                gGuiNavigator.OnNavBtn();
                // A NAV press first waits for a possible second one. Expiring that wait makes the
                // single press take effect without real time passing.
                mDblPress->Expire();
            } else {
                Click("btnCancel");
            }
            QVERIFY(WaitIdle());
            QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerPage);
            QCOMPARE(Triggers::GetInstance()->Count(), 0);
        }
    }

    // Each row changes a single field of the stored trigger, so a comparison that left out the
    // level, the message or the port would fail its own row. The two ways of leaving are spread
    // over the rows.
    void changedTriggerAsks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("nav");
        QTest::newRow("level, Cancel") << "edtLevel" << "55" << false;
        QTest::newRow("level, NAV") << "edtLevel" << "55" << true;
        QTest::newRow("message only") << "edtMessage" << "STOP" << false;
        QTest::newRow("port only") << "edtPort" << "9200" << true;
    }

    // An existing trigger with changes asks: No keeps the page and the
    // input, Yes leaves and stores nothing.
    void changedTriggerAsks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, nav);
        AddTriggers({Udp(QStringLiteral("Go"))});
        const T_Trigger before = Triggers::GetInstance()->GetTrigger(0);
        OpenEdit(0);
        Field(qPrintable(field))->setText(value);
        // Kept as a lambda because the same way out is taken twice, first answered with No and
        // then with Yes. The order matters: Yes ends the visit, so the check that No keeps page
        // and input has to come first.
        const auto leave = [this, nav] {
            if (nav) {
                gGuiNavigator.OnNavBtn();
                mDblPress->Expire();
            } else {
                Click("btnCancel");
            }
        };
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eNo);
        leave();
        QVERIFY(Answered(answers));
        QCOMPARE(answers.Asked(), QStringList{QStringLiteral("Remote Trigger Editor")});
        QCOMPARE(LastBoxText(), QStringLiteral("Changes were made<br/>Are you sure you want to close the editor<br/>"
                                               "without saving changes?"));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerEditPage);
        QCOMPARE(Field(qPrintable(field))->text(), value);

        answers.Key(OperatorAnswers::eYes);
        leave();
        QVERIFY(Answered(answers));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerPage);
        // The whole record is compared, not just the changed field, since collecting the form for
        // the comparison must not reach the store.
        QVERIFY(SameTriggerSettings(Triggers::GetInstance()->GetTrigger(0), before));
        QCOMPARE(gUndoStack.count(), 0);
    }

    // Fills the form as the operator does: "btnX" taps a button or radio,
    // "edtX=text" types a field's text, "lstX:n" taps row n of a list.
    void Enter(const QStringList& steps)
    {
        for (const QString& step : steps) {
            if (step.contains(QLatin1Char('='))) {
                Field(qPrintable(step.section(QLatin1Char('='), 0, 0)))->setText(step.section(QLatin1Char('='), 1));
            } else if (step.contains(QLatin1Char(':'))) {
                auto* list = Ed<QListWidget>(qPrintable(step.section(QLatin1Char(':'), 0, 0)));
                const int row = step.section(QLatin1Char(':'), 1).toInt();
                // A tap on the row's centre selects it and emits itemClicked by itself, so unlike
                // the tests that call setCurrentItem() nothing has to be emitted here.
                Tap(list->viewport(), list->visualItemRect(list->item(row)).center());
            } else {
                Click(qPrintable(step));
            }
        }
    }

    // Leaves the editor with Cancel or with NAV.
    void Leave(bool nav)
    {
        // NAV needs its double press wait expired before it acts, the button does not.
        if (nav) {
            gGuiNavigator.OnNavBtn();
            mDblPress->Expire();
        } else {
            Click("btnCancel");
        }
    }

    // Opens trigger 0 and leaves it untouched: no question, no step, the
    // trigger as it was.
    void LeaveUntouched(bool nav)
    {
        // Takes the trigger, the undo count and the prompt count before opening, and compares
        // afterwards. The counts are compared with their earlier values and not with 0, because
        // the save that made the trigger has already added a step. No answer is prepared, so a
        // question would show up as an unexpected prompt.
        const T_Trigger stored = Triggers::GetInstance()->GetTrigger(0);
        const int steps = gUndoStack.count();
        const int prompts = UnexpectedPrompts::Count();
        OpenEdit(0);
        Leave(nav);
        QVERIFY(WaitIdle());
        QCOMPARE(UnexpectedPrompts::Count(), prompts);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerPage);
        QCOMPARE(gUndoStack.count(), steps);
        QVERIFY(SameTriggerSettings(Triggers::GetInstance()->GetTrigger(0), stored));
    }

    void untouchedTriggerLeaves_data()
    {
        QTest::addColumn<QStringList>("form"); // how the operator made the trigger
        QTest::addColumn<bool>("nav");
        // Name and port are common to all kinds; the rest is applied in the order written, and
        // that order counts. The format comes before the message, because switching it filters the
        // text, and the memory before the cue, because choosing a memory fills the cue list.
        // "lstMemories:1" under Next Cue is Acts, the same memory as row 3 under Play Memory.
        const QStringList named = {"edtName=Go", "edtPort=9401"};
        const QList<QPair<const char*, QStringList>> kinds = {
            {"UDP Play Memory", named + QStringList{"edtMessage=GO"}},
            {"TCP Play Memory, level and fade",
             named + QStringList{"btnTcp", "edtMessage=GO", "lstMemories:3", "lstCues:2", "edtLevel=60",
                                 "edtFadeTimeSec=2.5", "edtFadeTimeMin=1", "chkAllOtherOff"}},
            {"UDP Play Memory, message with tokens", named + QStringList{"edtMessage=GO", "btnCR", "btnLF"}},
            {"UDP Next Cue", named + QStringList{"btnNextScene", "lstMemories:1", "edtMessage=NEXT"}},
            {"OSC Play Memory", named + QStringList{"btnOsc"}},
            {"OSC Next Cue", named + QStringList{"btnOsc", "btnNextScene"}},
            {"UDP Live Override off", named + QStringList{"btnOverride", "btnDisable", "edtMessage=OVR"}},
            {"UDP Cue Change", named + QStringList{"btnSceneChange", "btnSetCueInfo", "edtAddress=127.0.0.1"}},
            {"TCP All Cues Off", named + QStringList{"btnTcp", "btnAllCuesOff", "edtMessage=OFF"}},
            {"inactive DEC", named + QStringList{"btnDec", "edtMessage=13", "btnActivate"}},
            {"HEX Play Memory", named + QStringList{"btnHex", "edtMessage=0D0A"}},
        };
        // Each kind gives two rows, one for each way out, so the eleven kinds make 22 rows.
        for (const auto& kind : kinds) {
            QTest::addRow("%s, Cancel", kind.first) << kind.second << false;
            QTest::addRow("%s, NAV", kind.first) << kind.second << true;
        }
    }

    // A trigger the editor saved, edited again and left untouched, leaves
    // without a question and stores nothing.
    void untouchedTriggerLeaves()
    {
        // The trigger is made through the form itself and then saved, so the stored record is one
        // the editor can produce. Loading it into the form and collecting it again has to give the
        // same record; a value lost or rounded on that way would count as a change and raise the
        // question.
        QFETCH(QStringList, form);
        QFETCH(bool, nav);
        OpenNew();
        Enter(form);
        Click("btnSave");
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerPage);
        QCOMPARE(Triggers::GetInstance()->Count(), 1);
        LeaveUntouched(nav);
    }

    // Records built in code may hold values the form does not show for their type, such as a
    // contact mode on a UDP trigger. These must be carried through unchanged too. Each << copies
    // the record as it is at that moment, so udp and evac can be altered and used again for the
    // next row.
    void untouchedLoadedTriggerLeaves_data()
    {
        QTest::addColumn<T_Trigger>("record");
        using namespace TriggerTestUtil;
        T_Trigger udp = Udp(QStringLiteral("Go"));
        udp.GpiMode = eGpiOn;
        QTest::newRow("UDP Play Memory, contact mode On") << udp;
        udp.GpiMode = eGpiToggle;
        QTest::newRow("UDP Play Memory, contact mode Toggle") << udp;
        QTest::newRow("TCP All Cues Off")
            << Record(QStringLiteral("Plain"), eTriggerTcp, eActionAllCuesOff, QStringLiteral("OFF"), 9407);
        T_Trigger memory = Contact(QStringLiteral("Door"), eActionPlayMemory, 1, eGpiToggle);
        memory.Memory = 3;
        memory.Scene = 1;
        QTest::newRow("contact Play Memory") << memory;
        T_Trigger next = Contact(QStringLiteral("Step"), eActionNextCue, 0, eGpiOn);
        next.Memory = 3;
        QTest::newRow("contact Next Cue") << next;
        QTest::newRow("contact All Cues Off") << Contact(QStringLiteral("Off"), eActionAllCuesOff, 2, eGpiLatch, true);
        QTest::newRow("contact Override") << Contact(QStringLiteral("Hold"), eActionLiveOverride, 0, eGpiLatch);
        T_Trigger evac = Contact(QStringLiteral("Evac"), eActionEvac, 0, eGpiOn);
        evac.PanicOn = true;
        evac.PanicOffInput = 1;
        QTest::newRow("contact Evac, On") << evac;
        evac.GpiMode = eGpiLatch;
        evac.PanicOffInput = T_Trigger::cNoContact;
        QTest::newRow("contact Evac, Latch") << evac;
    }

    // A trigger as a show file holds it, edited and left untouched, with
    // Cancel and with NAV.
    void untouchedLoadedTriggerLeaves()
    {
        QFETCH(T_Trigger, record);
        // The snapshot exists before the records are added, so the Evac rows open with something
        // to show.
        Triggers::GetInstance()->StorePanicDmx(QByteArray(512, char(200)));
        AddTriggers({record});
        QCOMPARE(Triggers::GetInstance()->Count(), 1);
        for (const bool nav : {false, true})
            LeaveUntouched(nav);
    }

    // Crosses new and existing triggers with the two pages, four rows in all.
    void formKeptOverAVisit_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("visit");
        for (const bool existing : {false, true}) {
            const char* which = existing ? "existing trigger" : "new trigger";
            QTest::addRow("%s, Help", which) << existing << "help";
            QTest::addRow("%s, undo history", which) << existing << "undo";
        }
    }

    // The operator goes to Help (or the undo history) and back with NAV:
    // the form shows what was typed and chosen; left and opened again, a
    // new trigger starts from the default record and an existing one from
    // the stored trigger.
    void formKeptOverAVisit()
    {
        // The entered values all differ from the defaults and from the stored trigger, so a field
        // that was reset or loaded again on the way back cannot pass by chance.
        QFETCH(bool, existing);
        QFETCH(QString, visit);
        if (existing) {
            AddTriggers({Udp(QStringLiteral("Go"))});
            OpenEdit(0);
        } else {
            OpenNew();
        }
        // Nothing here collects the form before the visit, as the operator
        // would not.
        Enter({"btnTcp", "edtName=Typed", "edtPort=9555", "edtMessage=HELLO", "lstMemories:3", "lstCues:1",
               "edtLevel=42", "edtFadeTimeSec=1.5", "chkAllOtherOff", "btnActivate"});
        if (visit == QLatin1String("help")) {
            gGuiNavigator.OnHelp();
            QVERIFY(WaitIdle());
            QCOMPARE(gGuiNavigator.CurrentPageId(), eHelpPage);
        } else {
            // Like NAV, the undo key waits for a second press, so its wait is expired before the
            // history page opens; Help opens without that.
            gGuiNavigator.OnUndo();
            mDblPress->Expire();
            QVERIFY(WaitIdle());
            QCOMPARE(gGuiNavigator.CurrentPageId(), eUndoPage);
        }
        gGuiNavigator.OnNavBtn();
        mDblPress->Expire();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerEditPage);
        // The widgets are read before Collected() runs, since collecting applies the type rules
        // and could change what is shown. The record then has to agree: row 3 is Acts with memory
        // number 3, row 1 its cue B, and 1.5 s are 1500 ms.
        QCOMPARE(Field("edtName")->text(), QStringLiteral("Typed"));
        QCOMPARE(Field("edtPort")->text(), QStringLiteral("9555"));
        QCOMPARE(Message()->text(), QStringLiteral("HELLO"));
        QCOMPARE(Field("edtLevel")->text(), QStringLiteral("42"));
        QVERIFY(Checked("btnTcp"));
        QVERIFY(Checked("chkAllOtherOff"));
        QVERIFY(!Checked("btnActivate"));
        QCOMPARE(Memories()->currentItem()->text(), QStringLiteral("Acts"));
        QCOMPARE(Cues()->currentItem()->text(), QStringLiteral("B"));
        const T_Trigger entered = Collected();
        QCOMPARE(entered.Name, QStringLiteral("Typed"));
        QCOMPARE(int(entered.Port), 9555);
        QCOMPARE(int(entered.Level), 42);
        QCOMPARE(uint(entered.FadeTime), 1500u);
        QCOMPARE(int(entered.Memory), 3);
        QCOMPARE(int(entered.Scene), 1);
        QVERIFY(entered.AllCuesOff);
        QVERIFY(!entered.Active);

        // Left without saving, opened again: the record it was opened for.
        OperatorAnswers answers;
        // Only the existing trigger asks on leaving, so only then an answer is prepared. For the
        // new one Answered() runs with none.
        if (existing)
            answers.Key(OperatorAnswers::eYes);
        Click("btnCancel");
        QVERIFY(Answered(answers));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerPage);
        if (existing) {
            const T_Trigger stored = Triggers::GetInstance()->GetTrigger(0);
            OpenEdit(0);
            QCOMPARE(Field("edtName")->text(), QStringLiteral("Go"));
            QVERIFY(Checked("btnUdp"));
            QCOMPARE(Field("edtPort")->text(), QStringLiteral("9401"));
            // Collected right after opening, the form has to equal the stored trigger, so nothing
            // of the abandoned input is left even in fields the lines above do not look at.
            QVERIFY(SameTriggerSettings(Collected(), stored));
        } else {
            OpenNew();
            QCOMPARE(Field("edtName")->text(), QString());
            QVERIFY(Checked("btnUdp"));
            QCOMPARE(Field("edtPort")->text(), QString());
            QCOMPARE(Field("edtLevel")->text(), QStringLiteral("100"));
            QVERIFY(Checked("btnActivate"));
        }
    }

    // An empty entry means the keyboard is not closed by a key of its own but goes when the
    // trigger is saved, which the test then opens again.
    void longNameShowsItsStart_data()
    {
        QTest::addColumn<QString>("away"); // how the keyboard goes
        QTest::newRow("hide key") << "btnHide";
        QTest::newRow("Enter") << "btnEnter";
        QTest::newRow("saved and opened again") << "";
    }

    // A name wider than its field, typed on the keyboard: once the keyboard
    // has gone, and when the trigger is opened again, the field shows the
    // name's start cut after a whole letter; its text stays whole.
    void longNameShowsItsStart()
    {
        QFETCH(QString, away);
        VirtKbd keyboard;
        OpenNew();
        // Fields take the focus only in the active window; the keyboard's
        // own window, made before, may have been handed the activation.
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(mFrame);
        QTRY_VERIFY(mFrame->isActiveWindow());
        auto* name = Ed<NameField>("edtName");
        QVERIFY(name);
        // Moves the test's animation clock past the keyboard's slide, with two frames more so that
        // the end of the animation is handled too. No real time is waited for.
        const auto settle = [this] { mClock.Advance(VirtKbd::cSlideMs + 2 * TestAnimationClock::cFrameMs); };
        Tap(name, name->rect().center());
        settle();
        QVERIFY(name->hasFocus());
        QVERIFY(VirtKbd::IsVisible());
        QString typed;
        // Adds "wash mi" until the text is at least twice as wide as the field in its own font, so
        // the name is cut whatever the font or field width. The name has to stay within
        // T_Trigger::cMaxNameLength, or the field would refuse keys and the comparison below would
        // fail.
        while (name->fontMetrics().horizontalAdvance(typed) < 2 * name->width()) {
            for (const char* key : {"btnW", "btnA", "btnS", "btnH", "btnSpace", "btnM", "btnI"})
                keyboard.findChild<QPushButton*>(QLatin1String(key))->click();
            typed += QStringLiteral("wash mi");
        }
        QCOMPARE(name->text(), typed);
        // While it is typed in, the field is the plain field.
        QCOMPARE(name->ShownText(), typed);
        if (away.isEmpty()) {
            Field("edtPort")->setText(QStringLiteral("9401"));
            Message()->setText(QStringLiteral("GO"));
            Click("btnSave");
            QVERIFY(WaitIdle());
            settle();
            QCOMPARE(Triggers::GetInstance()->GetTrigger(0).Name, typed);
            // The pointer name is used again after this, so the editor and its field have to live
            // on between two visits to the page.
            OpenEdit(0);
        } else {
            keyboard.findChild<QPushButton*>(away)->click();
            settle();
        }
        QVERIFY(!VirtKbd::IsVisible());
        QVERIFY(!name->hasFocus());
        // The full text and the shown text are checked apart: text() must still hold the whole
        // name, since that is what a save stores, while ShownNameFault() looks at how the field
        // paints it.
        QCOMPARE(name->text(), typed);
        const QString fault = ShownNameFault(name);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Clear keeps the trigger's Id: a save modifies it.
    void clearThenSaveModifies()
    {
        // The Id is noted before clearing, because after the save it is the proof that the same
        // trigger was changed. If Clear dropped it, the save would add a second trigger, and the
        // count and the undo text "Modify" would both fail.
        AddTriggers({Udp(QStringLiteral("Go"))});
        const int id = Triggers::GetInstance()->GetTrigger(0).Id;
        OpenEdit(0);
        Editor()->OnSoftBtn3();
        QCOMPARE(Field("edtName")->text(), QString());
        QCOMPARE(Editor()->WorkingRecord().Id, id);
        Field("edtName")->setText(QStringLiteral("Again"));
        Field("edtPort")->setText(QStringLiteral("9408"));
        Message()->setText(QStringLiteral("AGAIN"));
        Editor()->OnSoftBtn2(); // nothing
        QCOMPARE(gGuiNavigator.CurrentPageId(), eTriggerEditPage);
        Click("btnSave");
        QVERIFY(WaitIdle());
        QCOMPARE(Triggers::GetInstance()->Count(), 1);
        QCOMPARE(Triggers::GetInstance()->GetTrigger(0).Name, QStringLiteral("Again"));
        QCOMPARE(Triggers::GetInstance()->GetTrigger(0).Id, id);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Modify Remote Trigger 'Again'"));
    }

    // The contacts taken by other triggers are not offered.
    void contactRadiosFollowUsedMask()
    {
        // Contacts count from 0 in the record and from 1 in the button names. The second trigger,
        // on contact 1, is opened: button 1 is closed to it because the first trigger holds
        // contact 0, while button 2 stays enabled and checked, a trigger's own contact not
        // counting as taken.
        AddTriggers({TriggerTestUtil::Contact(QStringLiteral("One"), eActionAllCuesOff, 0, eGpiLatch),
                     TriggerTestUtil::Contact(QStringLiteral("Two"), eActionAllCuesOff, 1, eGpiLatch)});
        OpenEdit(1);
        QVERIFY(!Ed("btnContact1")->isEnabled());
        QVERIFY(Ed("btnContact2")->isEnabled());
        QVERIFY(Ed("btnContact3")->isEnabled());
        QVERIFY(Checked("btnContact2"));
        QVERIFY(Ed("grpContacts")->isVisible());
        QVERIFY(!Message()->isVisible());
        FormGeometry::Verify(Editor(), Screen());
    }

    void formPerType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("OSC") << "btnOsc";
        QTest::newRow("UDP") << "btnUdp";
        QTest::newRow("TCP") << "btnTcp";
    }

    // The form of each network type with its Play Memory parameters.
    void formPerType()
    {
        // The geometry is checked twice for each type, with the Play Memory page a new trigger
        // starts on and with the Override page, as a changed page can overlap or leave the screen
        // where the first did not.
        QFETCH(QString, type);
        OpenNew();
        Click(qPrintable(type));
        FormGeometry::Verify(Editor(), Screen());
        Click("btnOverride");
        FormGeometry::Verify(Editor(), Screen());
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the moc file has to be included at the end,
// after the full class definition.
TESSRA_TEST_MAIN(TriggerEditorTest)
#include "tst_triggereditor.moc"
