#include "FinalOutput.h"
#include "RepeatingTimer.h"
#include "TestMain.h"
#include "UniverseRig.h"
#include "ViewIODlg.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

// The DMX output view among the program's pages over the final frame: the
// universe buttons after the wings, the cells' numbers and colours, the
// refresh that runs only while the page is shown.
class ViewIODlgTest : public QObject
{
    Q_OBJECT

    TestAnimationClock mClock;
    UniverseScreen mScreen;
    ManualRepeatingTimer* mRefresh = nullptr;

    static ViewIODlg* Page() { return qobject_cast<ViewIODlg*>(gGuiNavigator.GetPage(eViewIOPage)); }
    static QTableWidget* Table() { return UniverseScreen::Named<QTableWidget>(eViewIOPage, "table"); }
    static QPushButton* Button(const char* name) { return UniverseScreen::Named<QPushButton>(eViewIOPage, name); }
    static QTableWidgetItem* Cell(int slot) { return Table()->item(slot / 32, slot % 32); }

    // A frame of size slots: slot i of universe u holds (i + u) mod 256.
    static void SendFrame(int size)
    {
        QByteArray frame(size, 0);
        for (int i = 0; i < size; ++i)
            frame[i] = char((i % 512 + i / 512) % 256);
        FinalOutput::GetInstance()->OnRtTick(frame);
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(mScreen.Start(&why), qPrintable(why));
        QVERIFY(Page());
        mRefresh = new ManualRepeatingTimer(ViewIODlg::cRefreshMs);
        Page()->SetRefreshTimer(mRefresh);
    }

    void cleanupTestCase() { mScreen.Stop(); }

    void init()
    {
        UniverseScreen::SetWings(false, false);
        SendFrame(512);
        QVERIFY(UniverseScreen::Open(eStreamingPage));
        Page()->OnBtnUniversity1();
    }

    // The view is reached from the universe page's soft key 3.
    void firstShown()
    {
        gGuiNavigator.OnSoftButton(2);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eViewIOPage);
        QVERIFY(mRefresh->IsActive());
        QCOMPARE(Table()->verticalHeaderItem(1)->text(), QStringLiteral("33"));
        QCOMPARE(Table()->verticalHeaderItem(15)->text(), QStringLiteral("481"));
        QCOMPARE(Table()->horizontalHeader()->defaultSectionSize(), 23);
        QCOMPARE(Table()->verticalHeader()->defaultSectionSize(), 22);
        QVERIFY(Button("btnUniverse1")->isChecked());
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
    }

    // Disabled at once without wings; a wing's button comes at the next
    // refresh.
    void buttonsFollowTheWings()
    {
        gGuiNavigator.GotoPage(eViewIOPage);
        QVERIFY(WaitIdle());
        QVERIFY(Button("btnUniverse1")->isEnabled());
        QVERIFY(!Button("btnUniverse2")->isEnabled());
        QVERIFY(!Button("btnUniverse3")->isEnabled());
        UniverseScreen::SetWings(true, false);
        QVERIFY(!Button("btnUniverse2")->isEnabled());
        mRefresh->Fire();
        QVERIFY(Button("btnUniverse2")->isEnabled());
        QVERIFY(!Button("btnUniverse3")->isEnabled());
        UniverseScreen::SetWings(true, true);
        mRefresh->Fire();
        QVERIFY(Button("btnUniverse3")->isEnabled());
    }

    void levels_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("0, black") << 0;
        QTest::newRow("128, blue 128") << 128;
        QTest::newRow("255, full blue") << 255;
    }

    void levels()
    {
        QFETCH(int, level);
        QByteArray frame(512, 0);
        frame[77] = char(level);
        FinalOutput::GetInstance()->OnRtTick(frame);
        gGuiNavigator.GotoPage(eViewIOPage);
        QVERIFY(WaitIdle());
        QCOMPARE(Cell(77)->text(), QString::number(level));
        QCOMPARE(Cell(77)->background().color(), QColor(0, 0, level, 255));
    }

    // One wing: universe 2 in full, universe 3 empty; a universe chosen
    // without its wing empties the texts and keeps the colours.
    void universes()
    {
        UniverseScreen::SetWings(true, false);
        SendFrame(1024);
        gGuiNavigator.GotoPage(eViewIOPage);
        QVERIFY(WaitIdle());
        QCOMPARE(Cell(0)->text(), QStringLiteral("0"));
        QCOMPARE(Cell(511)->text(), QStringLiteral("255"));
        gGuiNavigator.OnSoftButton(1);
        QCOMPARE(Page()->Offset(), WORD(512));
        QVERIFY(Button("btnUniverse2")->isChecked() && !Button("btnUniverse1")->isChecked());
        QCOMPARE(Cell(0)->text(), QStringLiteral("0")); // at the next refresh
        mRefresh->Fire();
        QCOMPARE(Cell(0)->text(), QStringLiteral("1"));
        QCOMPARE(Cell(511)->text(), QStringLiteral("0"));
        QCOMPARE(Cell(200)->background().color(), QColor(0, 0, 201));
        gGuiNavigator.OnSoftButton(2); // the soft key acts with the button disabled
        mRefresh->Fire();
        QCOMPARE(Page()->Offset(), WORD(1024));
        for (int slot = 0; slot < 512; ++slot)
            QVERIFY(Cell(slot)->text().isEmpty());
        QCOMPARE(Cell(200)->background().color(), QColor(0, 0, 201));
        gGuiNavigator.OnSoftButton(0);
        mRefresh->Fire();
        QCOMPARE(Cell(200)->text(), QStringLiteral("200"));
    }

    // Without a wing universe 2 shows nothing but keeps what it had.
    void universeWithoutItsWing()
    {
        gGuiNavigator.GotoPage(eViewIOPage);
        QVERIFY(WaitIdle());
        QCOMPARE(Cell(300)->text(), QStringLiteral("44"));
        gGuiNavigator.OnSoftButton(1);
        mRefresh->Fire();
        QVERIFY(Cell(300)->text().isEmpty());
        QCOMPARE(Cell(300)->background().color(), QColor(0, 0, 44));
    }

    // The cells are made at the first showing only; the universe chosen and
    // the timer's state follow the page.
    void itemsOnceTimerWhileShown()
    {
        gGuiNavigator.GotoPage(eViewIOPage);
        QVERIFY(WaitIdle());
        QTableWidgetItem* first = Cell(0);
        gGuiNavigator.OnSoftButton(2);
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        QVERIFY(!Page()->isVisible());
        QVERIFY(!mRefresh->IsActive());
        gGuiNavigator.GotoPage(eViewIOPage);
        QVERIFY(WaitIdle());
        QCOMPARE(Cell(0), first);
        QCOMPARE(Page()->Offset(), WORD(1024));
        QVERIFY(mRefresh->IsActive());
    }
};

TESSRA_TEST_MAIN(ViewIODlgTest)
#include "tst_viewiodlg.moc"
