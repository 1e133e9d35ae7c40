/*
 * Checks the universe settings page through its own widgets: a case fills fields and clicks
 * buttons, then reads the Streaming behind the page, the undo stack and the labels. One window
 * with its pages serves the whole run, while init makes a new Streaming for each case and cleanup
 * takes it from the page before destroying it. Streaming's reports reach the page through the
 * event queue, so cases call UniverseScreen::Deliver before they look at the result. Populate and
 * the double undo signal refresh the page at once, without the queue.
 */
#include "FakeStreamIo.h"
#include "FakeStreamingHost.h"
#include "OperatorAnswers.h"
#include "Streaming.h"
#include "StreamingDlg.h"
#include "TestMain.h"
#include "UndoStack.h"
#include "UniverseRig.h"

#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

// The universe settings page among the program's pages, on a Streaming over
// fake sockets: how it encodes and links universes, which columns the wings
// bring, Apply and Start/Stop with their refusals, the status labels and its
// soft keys.
class StreamingDlgTest : public QObject
{
    Q_OBJECT

    TestAnimationClock mClock;
    UniverseScreen mScreen;
    FakeStreamIo mIo;
    FakeStreamingHost mHost;
    // Declared after mIo and mHost because it holds pointers to both: members are destroyed in
    // reverse order, so Streaming would go first.
    std::unique_ptr<Streaming> mStreaming;

    // Null if the page is of another class; initTestCase checks this once, and the cases then use
    // the pointer unchecked.
    static StreamingDlg* Page() { return qobject_cast<StreamingDlg*>(gGuiNavigator.GetPage(eStreamingPage)); }
    // Finds the field by its object name, also while the page or the field is hidden. A misspelt
    // name gives null, which the callers do not test for.
    static QLineEdit* Field(const char* name) { return UniverseScreen::Named<QLineEdit>(eStreamingPage, name); }
    static QPushButton* Button(const char* name) { return UniverseScreen::Named<QPushButton>(eStreamingPage, name); }
    static QLabel* Label(const char* name) { return UniverseScreen::Named<QLabel>(eStreamingPage, name); }
    static QString Text(const char* name) { return Field(name)->text(); }

    // Sets the wing fake and the host that Streaming asks to the same answer. Set alone, one of
    // them could leave the page showing other columns than Streaming checks.
    void SetWings(bool wing1, bool wing2)
    {
        UniverseScreen::SetWings(wing1, wing2);
        mHost.wing1 = wing1;
        mHost.wing2 = wing2;
    }

    // The page as the operator opens it from Home.
    static bool Open() { return UniverseScreen::Open(eStreamingPage); }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(mScreen.Start(&why), qPrintable(why));
        QVERIFY(Page());
    }

    void cleanupTestCase() { mScreen.Stop(); }

    // A fresh Streaming for every case, handed to the page while it is hidden.
    void init()
    {
        // A slide left over from the case before has to end before GoHome is sent, and the slide
        // home has to end before the page counts as hidden.
        QVERIFY(WaitIdle());
        emit gGuiNavigator.GoHome();
        QVERIFY(WaitIdle());
        // Every case starts without wings; those that need the second and third universe connect
        // them before opening the page.
        SetWings(false, false);
        mStreaming = std::make_unique<Streaming>(&mHost, &mIo);
        Page()->SetStreaming(mStreaming.get());
    }

    // The order matters: the page is hidden and loses its pointer, then the undo steps made on
    // this Streaming are dropped, and only then is Streaming destroyed.
    void cleanup()
    {
        emit gGuiNavigator.GoHome();
        QVERIFY(WaitIdle());
        Page()->SetStreaming(nullptr);
        gUndoStack.clear();
        mStreaming.reset();
    }

    void firstShown()
    {
        QVERIFY(Open());
        QCOMPARE(Label("label")->text(), QStringLiteral("Input/Output Universe Mapping"));
        auto* tabs = UniverseScreen::Named<QTabWidget>(eStreamingPage, "tabWidget");
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(1), QStringLiteral("sACN"));
        QCOMPARE(Button("btnViewIO")->text(), QStringLiteral("&View DMX"));
        QVERIFY(!Button("btnSpare1")->isEnabled() && !Button("btnSpare2")->isEnabled());
        // The defaults of a new show.
        QCOMPARE(Text("edtArtOutNet"), QStringLiteral("0"));
        // The first input universe lies ten above the first output universe in both protocols, 10
        // over 0 and 11 over 1, so a new show does not receive what it sends there.
        QCOMPARE(Text("edtArtInUni1"), QStringLiteral("10"));
        QCOMPARE(Text("edtSacnPriority"), QStringLiteral("100"));
        QCOMPARE(Text("edtSacnOutUni1"), QStringLiteral("1"));
        QCOMPARE(Text("edtSacnInUni1"), QStringLiteral("11"));
        QCOMPARE(Button("btnArtOutStart")->text(), QStringLiteral("Activate"));
    }

    void artNetWord_data()
    {
        QTest::addColumn<uint>("net");
        QTest::addColumn<uint>("subnet");
        QTest::addColumn<uint>("universe");
        QTest::addColumn<int>("word");
        QTest::newRow("zero") << 0u << 0u << 0u << 0;
        // 3 << 8 is 0x300, 5 << 4 is 0x50, and 7 fills the low four bits: 0x357.
        QTest::newRow("net 3, subnet 5, universe 7") << 3u << 5u << 7u << 0x357;
        // The largest value of each part fills 15 bits: 0x7F00 | 0xF0 | 0x0F.
        QTest::newRow("highest") << 127u << 15u << 15u << 0x7FFF;
    }

    // Apply builds net << 8 | subnet << 4 | universe for all three
    // universes of the row, and the refresh takes them apart again.
    void artNetWord()
    {
        QFETCH(uint, net);
        QFETCH(uint, subnet);
        QFETCH(uint, universe);
        QFETCH(int, word);
        QCOMPARE(int(StreamingDlg::ArtNetWord(net, subnet, universe)), word);
        SetWings(true, true);
        QVERIFY(Open());
        Field("edtArtOutNet")->setText(QString::number(net));
        Field("edtArtOutSubnet")->setText(QString::number(subnet));
        // U1 is set before U2 and U3: a new show has the row linked, so a change of U1 rewrites
        // the other two and would undo values set earlier.
        Field("edtArtOutUni1")->setText(QString::number(universe));
        // 14 and 13 differ from each other and from 0, 7 and 15, the rows' own universes. With
        // wings connected, equal universes in one row are not valid and Apply would be refused.
        Field("edtArtOutUni2")->setText(QStringLiteral("14"));
        Field("edtArtOutUni3")->setText(QStringLiteral("13"));
        Button("btnArtOutApply")->click();
        QCOMPARE(int(mStreaming->GetArtNetOutUni(0)), word);
        // The mask keeps net and subnet and clears the universe's four bits: 0x357 becomes 0x350,
        // then 0x35E with 14 and 0x35D with 13.
        QCOMPARE(int(mStreaming->GetArtNetOutUni(1)), int((word & 0x7FF0) | 14));
        QCOMPARE(int(mStreaming->GetArtNetOutUni(2)), int((word & 0x7FF0) | 13));
        // Populate writes the stored words back into the fields, so the compares below test the
        // decoding and not just the text typed above.
        Page()->Populate();
        QCOMPARE(Text("edtArtOutNet"), QString::number(net));
        QCOMPARE(Text("edtArtOutSubnet"), QString::number(subnet));
        QCOMPARE(Text("edtArtOutUni1"), QString::number(universe));
    }

    void sacnPriority_data()
    {
        QTest::addColumn<QString>("priority");
        QTest::addColumn<uint>("sent");
        QTest::newRow("0") << "0" << 0u;
        QTest::newRow("100") << "100" << 100u;
        QTest::newRow("200") << "200" << 200u;
        // QLineEdit applies its validator to typing but not to setText, so 250 does get into the
        // field and Apply itself has to bring it down to 200.
        QTest::newRow("250 set from code") << "250" << 200u;
        // An empty field counts as priority 0 and does not stop the Apply.
        QTest::newRow("empty") << "" << 0u;
    }

    // prio << 24 | universe, the priority never above 200.
    void sacnPriority()
    {
        QFETCH(QString, priority);
        QFETCH(uint, sent);
        SetWings(true, true);
        QVERIFY(Open());
        Field("edtSacnPriority")->setText(priority);
        Field("edtSacnOutUni1")->setText(QStringLiteral("7"));
        Field("edtSacnOutUni2")->setText(QStringLiteral("9"));
        Field("edtSacnOutUni3")->setText(QStringLiteral("300"));
        Button("btnSacnOutApply")->click();
        // The priority takes the top byte: 100 with universe 7 is 0x64000007, and 200 with
        // universe 300 is 0xC800012C. From 128 on the shift reaches bit 31, so the value has to
        // stay unsigned.
        QCOMPARE(mStreaming->GetSacnOutUni(0), DWORD(sent << 24 | 7));
        QCOMPARE(mStreaming->GetSacnOutUni(1), DWORD(sent << 24 | 9));
        QCOMPARE(mStreaming->GetSacnOutUni(2), DWORD(sent << 24 | 300));
    }

    // The field takes no priority above 200 from the keyboard.
    void priorityNotTypedAbove200()
    {
        QVERIFY(Open());
        QLineEdit* field = Field("edtSacnPriority");
        field->clear();
        // The keys come one at a time: "2" and "25" are accepted, the last "0" would make 250 and
        // is refused, which leaves 25.
        QTest::keyClicks(field, QStringLiteral("250"));
        QCOMPARE(field->text(), QStringLiteral("25"));
    }

    void link_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("uni1");
        QTest::addColumn<QString>("uni2");
        QTest::addColumn<QString>("uni3");
        // Art-Net universes have four bits, so the count goes from 15 back to 0: 14 gives 15 and
        // 0.
        QTest::newRow("Art-Net 14") << "ArtOut" << "14" << "15" << "0";
        QTest::newRow("Art-Net 15") << "ArtOut" << "15" << "0" << "1";
        QTest::newRow("Art-Net input 3") << "ArtIn" << "3" << "4" << "5";
        // sACN counts up to 65535 and goes on at 1, since 0 is no valid universe: 65534 gives
        // 65535 and 1.
        QTest::newRow("sACN 65534") << "SacnOut" << "65534" << "65535" << "1";
        QTest::newRow("sACN 100") << "SacnOut" << "100" << "101" << "102";
        QTest::newRow("sACN input 65535") << "SacnIn" << "65535" << "1" << "2";
    }

    // The link button sets U2 and U3 from U1 and locks them; unlinking
    // frees them and keeps their values; nothing reaches Streaming.
    void link()
    {
        QFETCH(QString, row);
        QFETCH(QString, uni1);
        QFETCH(QString, uni2);
        QFETCH(QString, uni3);
        SetWings(true, true);
        QVERIFY(Open());
        // The object names are put together from the row: "ArtOut" gives edtArtOutUni1 to
        // edtArtOutUni3 and btnArtOutLink.
        const QByteArray prefix = "edt" + row.toLatin1() + "Uni";
        QPushButton* link = Button(QByteArray("btn" + row.toLatin1() + "Link").constData());
        QLineEdit* u1 = Field(QByteArray(prefix + "1").constData());
        QLineEdit* u2 = Field(QByteArray(prefix + "2").constData());
        QLineEdit* u3 = Field(QByteArray(prefix + "3").constData());
        // The row must be unlinked before U1 is set. Otherwise U2 and U3 would follow the new text
        // at once, and the click on the link button would have nothing left to prove.
        if (link->isChecked())
            link->click();
        QVERIFY(!link->isChecked() && u2->isEnabled());
        u1->setText(uni1);
        // Linking only changes the fields, so the undo count has to be the same after both clicks.
        const int steps = gUndoStack.count();
        link->click();
        QVERIFY(link->isChecked());
        QCOMPARE(u2->text(), uni2);
        QCOMPARE(u3->text(), uni3);
        QVERIFY(!u2->isEnabled() && !u3->isEnabled());
        link->click();
        QVERIFY(u2->isEnabled() && u3->isEnabled());
        QCOMPARE(u2->text(), uni2);
        QCOMPARE(gUndoStack.count(), steps);
    }

    // A wrapped row is stored as typed but shown unlinked: the refresh's
    // test does not wrap.
    void wrappedLinkShownUnlinked()
    {
        SetWings(true, true);
        QVERIFY(Open());
        QPushButton* link = Button("btnArtOutLink");
        // The link has to be on here, so that setting U1 to 15 fills U2 with 0 and U3 with 1
        // before Apply stores them.
        if (!link->isChecked())
            link->click();
        Field("edtArtOutUni1")->setText(QStringLiteral("15"));
        Button("btnArtOutApply")->click();
        QCOMPARE(mStreaming->GetArtNetOutUni(1), WORD(0));
        QCOMPARE(mStreaming->GetArtNetOutUni(2), WORD(1));
        emit gGuiNavigator.UndoDblClick(); // any refresh
        // The stored row is now 15, 0, 1. Without wrapping, the successor of 15 is 16 and not 0,
        // so the refresh takes the row for unlinked and frees U2.
        QVERIFY(!link->isChecked());
        QVERIFY(Field("edtArtOutUni2")->isEnabled());
    }

    void typingFollows()
    {
        SetWings(true, true);
        QVERIFY(Open());
        QPushButton* link = Button("btnArtOutLink");
        QVERIFY(link->isChecked()); // 0, 1, 2 of a new show
        QLineEdit* u1 = Field("edtArtOutUni1");
        u1->clear();
        // Each key press updates the row by itself: after "1" the others show 2 and 3, and after
        // "2" the field reads 12 and they show 13 and 14.
        QTest::keyClicks(u1, QStringLiteral("1"));
        QCOMPARE(Text("edtArtOutUni2") + "/" + Text("edtArtOutUni3"), QStringLiteral("2/3"));
        QTest::keyClicks(u1, QStringLiteral("2"));
        QCOMPARE(Text("edtArtOutUni2") + "/" + Text("edtArtOutUni3"), QStringLiteral("13/14"));
    }

    // A stored sACN input universe 0 shows as 1 and counts as 1 for the link.
    void sacnInputZeroShowsOne()
    {
        SetWings(true, true);
        // Stored before the page opens, so that showing it does the conversion. Taken as it is, 0
        // would not be followed by 2; only when read as 1 does the row 1, 2, 3 count as linked.
        mStreaming->SetSacnInUni(0, 2, 3);
        QVERIFY(Open());
        QCOMPARE(Text("edtSacnInUni1"), QStringLiteral("1"));
        QVERIFY(Button("btnSacnInLink")->isChecked());
    }

    void visibility_data()
    {
        QTest::addColumn<bool>("wing1");
        QTest::addColumn<bool>("wing2");
        QTest::newRow("no wing") << false << false;
        QTest::newRow("wing 1") << true << false;
        QTest::newRow("both wings") << true << true;
    }

    void visibility()
    {
        QFETCH(bool, wing1);
        QFETCH(bool, wing2);
        SetWings(wing1, wing2);
        QVERIFY(Open());
        // U2 and the link buttons belong to wing 1, U3 to wing 2; each widget must be hidden
        // exactly when its wing is missing. The test uses isHidden because isVisible would also be
        // false for everything on the tab that is not selected.
        for (const char* name : {"lblArtOutUni2", "edtArtOutUni2", "edtArtInUni2", "btnArtOutLink", "btnArtInLink",
                                 "lblSacnOutUni2", "edtSacnOutUni2", "edtSacnInUni2", "btnSacnOutLink",
                                 "btnSacnInLink"})
            QVERIFY2(Page()->findChild<QWidget*>(name)->isHidden() != wing1, name);
        for (const char* name : {"lblArtOutUni3", "edtArtOutUni3", "edtArtInUni3", "lblSacnOutUni3", "edtSacnOutUni3",
                                 "edtSacnInUni3"})
            QVERIFY2(Page()->findChild<QWidget*>(name)->isHidden() != wing2, name);
        // These belong to the console itself and stay whatever wings there are.
        for (const char* name : {"edtArtOutNet", "edtArtOutSubnet", "edtArtOutUni1", "btnArtOutApply",
                                 "lblArtNetOutStatus", "btnArtOutStart", "edtSacnPriority", "edtSacnOutUni1"})
            QVERIFY2(!Page()->findChild<QWidget*>(name)->isHidden(), name);
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
        auto* tabs = UniverseScreen::Named<QTabWidget>(eStreamingPage, "tabWidget");
        // The layout is checked once per tab, with that tab in front. The first tab is selected
        // again afterwards because later cases use the same page.
        tabs->setCurrentIndex(1);
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
        tabs->setCurrentIndex(0);
    }

    // Without a wing the hidden U2 and U3 go along as they stand.
    void applyWithoutWingSendsThree()
    {
        QVERIFY(Open());
        // U1 comes first here too: the hidden U2 and U3 are still linked and would otherwise be
        // overwritten with 10 and 11.
        Field("edtArtOutUni1")->setText(QStringLiteral("9"));
        Field("edtArtOutUni2")->setText(QStringLiteral("4"));
        Field("edtArtOutUni3")->setText(QStringLiteral("4"));
        // U2 and U3 are both 4, yet the Apply is accepted: without wings equal universes in a row
        // do not count as a clash.
        Button("btnArtOutApply")->click();
        QCOMPARE(mStreaming->GetArtNetOutUni(0), WORD(9));
        QCOMPARE(mStreaming->GetArtNetOutUni(1), WORD(4));
        QCOMPARE(mStreaming->GetArtNetOutUni(2), WORD(4));
        QCOMPARE(gUndoStack.text(gUndoStack.count() - 1), QStringLiteral("Set ArtNet Output universes"));
    }

    // A refused Apply leaves the typed values for correction; a new visit
    // shows the stored ones.
    void refusedApplyKeepsEntries()
    {
        QVERIFY(Open());
        Button("btnArtInStart")->click(); // input on 10, 11, 12
        UniverseScreen::Deliver();
        QVERIFY(mStreaming->IsArtNetInActive());
        // With net and subnet 0 the word is 10, the first universe of the running input, and that
        // is the reason for the refusal.
        Field("edtArtOutUni1")->setText(QStringLiteral("10"));
        Field("edtArtOutNet")->setText(QStringLiteral("0"));
        const int steps = gUndoStack.count();
        OperatorAnswers answers;
        // The answer has to be ready before the click, because the box is asked while click is
        // still running.
        answers.Key(OperatorAnswers::eYes);
        Button("btnArtOutApply")->click();
        QCOMPARE(answers.Asked(), QStringList{QStringLiteral("ArtNet Output universes")});
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eStreamingPage);
        QCOMPARE(Text("edtArtOutUni1"), QStringLiteral("10"));
        QCOMPARE(mStreaming->GetArtNetOutUni(0), WORD(0));
        QCOMPARE(gUndoStack.count(), steps);
        // The page is already in front, so Open goes Home first and comes back. This new visit
        // replaces the refused 10 with the stored 0.
        QVERIFY(Open());
        QCOMPARE(Text("edtArtOutUni1"), QStringLiteral("0"));
    }

    void startCallsItsToggle_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("step");
        QTest::newRow("Art-Net output") << "btnArtOutStart" << "Start ArtNet output";
        QTest::newRow("Art-Net input") << "btnArtInStart" << "Start ArtNet Input";
        QTest::newRow("sACN output") << "btnSacnOutStart" << "Start sACN output";
        QTest::newRow("sACN input") << "btnSacnInStart" << "Start sACN Input";
    }

    void startCallsItsToggle()
    {
        QFETCH(QString, button);
        QFETCH(QString, step);
        QVERIFY(Open());
        QPushButton* start = Button(qPrintable(button));
        start->click();
        UniverseScreen::Deliver();
        // The newest undo step names the direction that was switched, so a button wired to another
        // direction's toggle would be caught here.
        QCOMPARE(gUndoStack.text(gUndoStack.count() - 1), step);
        QVERIFY(start->isChecked());
        QCOMPARE(start->text(), QStringLiteral("Deactivate"));
        start->click();
        // Without this the page would not yet have handled Streaming's queued report when the
        // button's text is read.
        UniverseScreen::Deliver();
        QVERIFY(gUndoStack.text(gUndoStack.count() - 1).startsWith(QStringLiteral("Stop ")));
        QVERIFY(!start->isChecked());
        QCOMPARE(start->text(), QStringLiteral("Activate"));
        QVERIFY(!mStreaming->ArtNetOutEnabled() && !mStreaming->ArtNetInEnabled() && !mStreaming->SacnOutEnabled() &&
                !mStreaming->SacnInEnabled());
    }

    // Stored universes that clash with the running input: refused, with the
    // button unchecked and nothing started.
    void startRefused()
    {
        // The clash is prepared while both directions are off. The input may then start on its
        // default 10 because the output that shares this universe is not running.
        mStreaming->SetArtNetOutUni(10, 1, 2);
        mStreaming->ToggleArtNetIn();
        QVERIFY(mStreaming->IsArtNetInActive());
        QVERIFY(Open());
        const int steps = gUndoStack.count();
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        Button("btnArtOutStart")->click();
        QCOMPARE(answers.Asked(), QStringList{QStringLiteral("ArtNet Output universes")});
        QVERIFY(WaitIdle());
        // A click checks a checkable button by itself, so after a refusal the page has to uncheck
        // it again.
        QVERIFY(!Button("btnArtOutStart")->isChecked());
        QVERIFY(!mStreaming->ArtNetOutEnabled());
        QCOMPARE(gUndoStack.count(), steps);
    }

    // A wing came after the start: universe 2 now equals universe 1, yet the
    // operator can stop the stream.
    void stopAlwaysWorks()
    {
        // Valid at first, since without wings only the first universe matters for equality; the
        // output can start with 3, 3, 3.
        mStreaming->SetArtNetOutUni(3, 3, 3);
        QVERIFY(Open());
        Button("btnArtOutStart")->click();
        UniverseScreen::Deliver();
        QVERIFY(mStreaming->ArtNetOutEnabled());
        // With wing 1 the second universe counts too, and the same row becomes invalid while the
        // output runs. Stopping must not go through that check.
        SetWings(true, false);
        QVERIFY(!mStreaming->ArtNetOutUniValid(3, 3, 3));
        OperatorAnswers answers; // a box would be answered, and noted
        Button("btnArtOutStart")->click();
        UniverseScreen::Deliver();
        QVERIFY(answers.Asked().isEmpty());
        QVERIFY(!mStreaming->ArtNetOutEnabled());
        QCOMPARE(Button("btnArtOutStart")->text(), QStringLiteral("Activate"));
    }

    void statusFromItsOwnFlag_data()
    {
        QTest::addColumn<bool>("artNetFails");
        QTest::addColumn<bool>("sacnFails");
        QTest::newRow("Art-Net fails") << true << false;
        QTest::newRow("sACN fails") << false << true;
    }

    // Empty on show, "Failed" at the next refresh, each direction after its
    // own protocol.
    void statusFromItsOwnFlag()
    {
        QFETCH(bool, artNetFails);
        QFETCH(bool, sacnFails);
        // An address on no interface: the protocol cannot open.
        const QString nowhere = QStringLiteral("10.1.1.1");
        const QString eth0 = mHost.address;
        // The address is switched before each toggle, so that exactly one protocol fails to open.
        // It is put back below because all cases share mHost.
        mHost.address = artNetFails ? nowhere : eth0;
        mStreaming->ToggleArtNetOut();
        mHost.address = sacnFails ? nowhere : eth0;
        mStreaming->ToggleSacnOut();
        mHost.address = eth0;
        // The queued reports are used up while the page is hidden. Left waiting, they would
        // refresh the page during Open and fill the labels that must still be empty.
        UniverseScreen::Deliver();
        QCOMPARE(mStreaming->ArtNetFailed(), artNetFails);
        QCOMPARE(mStreaming->SacnFailed(), sacnFails);
        QVERIFY(Open());
        for (const char* name : {"lblArtNetOutStatus", "lblArtNetInStatus", "lblSacnOutStatus", "lblSacnInStatus"})
            QVERIFY2(Label(name)->text().isEmpty(), name);
        Page()->Populate();
        const QString failed = QStringLiteral("Failed");
        // The failing protocol's label says "Failed" and the other one stays empty, so one shared
        // flag for both protocols would not pass.
        QCOMPARE(Label("lblArtNetOutStatus")->text(), artNetFails ? failed : QString());
        QCOMPARE(Label("lblSacnOutStatus")->text(), sacnFails ? failed : QString());
    }

    void failedButtonSaysWhatItDoes_data()
    {
        QTest::addColumn<bool>("artNet");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("offersStop");
        QTest::newRow("Art-Net output") << true << "btnArtOutStart" << true;
        QTest::newRow("Art-Net input") << true << "btnArtInStart" << false;
        QTest::newRow("sACN output") << false << "btnSacnOutStart" << false;
        QTest::newRow("sACN input") << false << "btnSacnInStart" << false;
    }

    // A direction switched on whose protocol could not open: the button
    // shows what a press does and the press does it, with no box. The
    // Art-Net output offers its stop; the others start again, on an address
    // that works by then.
    void failedButtonSaysWhatItDoes()
    {
        QFETCH(bool, artNet);
        QFETCH(QString, button);
        QFETCH(bool, offersStop);
        const QString eth0 = mHost.address;
        mHost.address = QStringLiteral("10.1.1.1"); // on no interface
        if (button == QLatin1String("btnArtOutStart"))
            mStreaming->ToggleArtNetOut();
        else if (button == QLatin1String("btnArtInStart"))
            mStreaming->ToggleArtNetIn();
        else if (button == QLatin1String("btnSacnOutStart"))
            mStreaming->ToggleSacnOut();
        else
            mStreaming->ToggleSacnIn();
        UniverseScreen::Deliver();
        // The address works again before the press, so the directions that start anew can succeed
        // this time.
        mHost.address = eth0;
        QVERIFY(artNet ? mStreaming->ArtNetFailed() : mStreaming->SacnFailed());
        QVERIFY(Open());
        Page()->Populate();
        QPushButton* start = Button(qPrintable(button));
        // The checked state stands for what the next press does, not for the switch stored in
        // Streaming, which is on in all four rows.
        QCOMPARE(start->isChecked(), offersStop);
        QCOMPARE(start->text(), offersStop ? QStringLiteral("Deactivate") : QStringLiteral("Activate"));
        OperatorAnswers answers; // a box would be answered, and noted
        start->click();
        UniverseScreen::Deliver();
        QVERIFY(answers.Asked().isEmpty());
        const bool enabled = button == QLatin1String("btnArtOutStart")    ? mStreaming->ArtNetOutEnabled()
                             : button == QLatin1String("btnArtInStart")   ? mStreaming->ArtNetInEnabled()
                             : button == QLatin1String("btnSacnOutStart") ? mStreaming->SacnOutEnabled()
                                                                          : mStreaming->SacnInEnabled();
        // The press turns things round: the Art-Net output goes from on to off, while the other
        // three end up running. The failure is gone either way.
        QCOMPARE(enabled, !offersStop);
        QCOMPARE(artNet ? mStreaming->ArtNetFailed() : mStreaming->SacnFailed(), false);
        QCOMPARE(start->isChecked(), !offersStop);
    }

    // A show whose Art-Net input universe is also its output universe:
    // the input stays off, and the Art-Net note's first line says why,
    // also while the operator looks at the page; other input universes
    // take the reason away.
    void inputOffSaysWhy()
    {
        QVERIFY(Open());
        QLabel* note = Label("label_4");
        const QString plain = note->text();
        // The note begins with an empty line that keeps room for the reason, so the text can gain
        // it without growing taller.
        QVERIFY(plain.startsWith(QLatin1Char('\n')));
        QTemporaryDir folder;
        // Declared after folder, so it is destroyed first and writes its file before the directory
        // is removed.
        QSettings show(folder.filePath(QStringLiteral("clash.kvt")), QSettings::IniFormat);
        show.setValue(QStringLiteral("Network/ArtNetOut"), true);
        show.setValue(QStringLiteral("Network/ArtNetIn"), true);
        // The output keeps its default universe 0, which the input now has as well. The numbers in
        // the message below are the places in the row: input universe 1 and output universe 1 both
        // hold 0.
        show.setValue(QStringLiteral("Network/ArtNetInUni1"), 0);
        mStreaming->Load(show);
        UniverseScreen::Deliver();
        QVERIFY(mStreaming->IsArtNetOutActive());
        QVERIFY(!mStreaming->IsArtNetInActive());
        QCOMPARE(note->textFormat(), Qt::RichText);
        QVERIFY2(note->text().contains(QStringLiteral("Input off: universe 1 is also output universe 1.")),
                 qPrintable(note->text()));
        // The usual text has to remain below the reason; trimmed drops the empty first line for
        // the comparison.
        QVERIFY(note->text().contains(plain.trimmed()));
        QVERIFY(!Button("btnArtInStart")->isChecked());
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));

        // 10, 11 and 12 no longer meet the output's universes, so the note must return to exactly
        // its first text, empty line included.
        mStreaming->SetArtNetInUni(10, 11, 12);
        UniverseScreen::Deliver();
        Page()->Populate();
        QCOMPARE(note->text(), plain);
    }

    // A refresh follows Streaming's own report of a change, queued.
    void configChangedRefreshes()
    {
        QVERIFY(Open());
        mHost.address = QStringLiteral("10.1.1.1"); // on no interface
        mStreaming->ToggleArtNetOut();
        mHost.address = QStringLiteral("2.0.0.1");
        // Still empty right after the toggle, which shows that the report waits in the queue;
        // Deliver then brings the refresh.
        QVERIFY(Label("lblArtNetOutStatus")->text().isEmpty());
        UniverseScreen::Deliver();
        QCOMPARE(Label("lblArtNetOutStatus")->text(), QStringLiteral("Failed"));
        QVERIFY(Button("btnArtOutStart")->isChecked());
    }

    void doubleUndoRefreshes()
    {
        QVERIFY(Open());
        mStreaming->SetArtNetOutUni(5, 6, 7);
        // Nothing has been delivered yet, so the field still shows the old 0. The 5 below can only
        // come from the signal's own refresh, which runs inside the emit.
        QCOMPARE(Text("edtArtOutUni1"), QStringLiteral("0"));
        emit gGuiNavigator.UndoDblClick();
        QCOMPARE(Text("edtArtOutUni1"), QStringLiteral("5"));
    }

    // Hidden, the page follows nothing.
    void hiddenPageIsSilent()
    {
        QVERIFY(Open());
        emit gGuiNavigator.GoHome();
        QVERIFY(WaitIdle());
        mStreaming->SetArtNetOutUni(5, 6, 7);
        // The same signal that refreshes an open page has no effect now, and the field keeps the 0
        // of the last visit although 5 is stored.
        emit gGuiNavigator.UndoDblClick();
        QCOMPARE(Text("edtArtOutUni1"), QStringLiteral("0"));
    }

    void softKeys()
    {
        QVERIFY(Open());
        // Keys 0 and 1 are the disabled spare buttons and must not leave the page; key 2 opens the
        // DMX view.
        gGuiNavigator.OnSoftButton(0);
        gGuiNavigator.OnSoftButton(1);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eStreamingPage);
        gGuiNavigator.OnSoftButton(2);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eViewIOPage);
    }
};

TESSRA_TEST_MAIN(StreamingDlgTest)
#include "tst_streamingdlg.moc"
