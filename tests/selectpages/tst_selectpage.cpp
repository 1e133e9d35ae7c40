#include "ChannelList.h"
#include "FormGeometry.h"
#include "HwApi.h"
#include "ManualTimer.h"
#include "PagesRig.h"
#include "SelectDlg.h"
#include "TestMain.h"
#include "TouchRows.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// The channel selection page on the console's one selection: every tap is
// a live key's press and release, and the page shows what the selection
// then holds. Channel numbers are those on the buttons.
class SelectPageTest : public PagesRig
{
    Q_OBJECT

    SelectDlg* Page() const { return qobject_cast<SelectDlg*>(gGuiNavigator.GetPage(eSelectPage)); }
    QPushButton* Button(int number) const { return On<QPushButton>(eSelectPage, qPrintable(QStringLiteral("btn%1").arg(number))); }
    QPushButton* Thru() const { return On<QPushButton>(eSelectPage, "btnThru"); }
    QString Current() const { return On<QLineEdit>(eSelectPage, "edtCurrent")->text(); }
    QListWidget* Recent() const { return On<QListWidget>(eSelectPage, "lstHistory"); }

    QStringList RecentRows() const
    {
        QStringList rows;
        for (int row = 0; row < Recent()->count(); ++row)
            rows << Recent()->item(row)->text();
        return rows;
    }

    // The numbers of the checked channel buttons, in ascending order.
    QList<int> Checked() const
    {
        QList<int> numbers;
        for (int n = 1; n <= SelectDlg::cNumChannels; ++n) {
            if (Button(n)->isChecked())
                numbers << n;
        }
        return numbers;
    }

    // Plays taps on the page: a number taps that channel's button, "T" Thru,
    // "R" Reverse, "N" None, "s1".."s3" press a soft key.
    void Play(const QString& script)
    {
        const QStringList steps = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& step : steps) {
            bool isNumber = false;
            const int number = step.toInt(&isNumber);
            if (isNumber)
                Tap(Button(number));
            else if (step == QLatin1String("T"))
                Tap(Thru());
            else if (step == QLatin1String("R"))
                Tap(On(eSelectPage, "btnReverse"));
            else if (step == QLatin1String("N"))
                Tap(On(eSelectPage, "btnNone"));
            else if (step.startsWith(QLatin1Char('s')))
                SoftKey(step.mid(1).toInt());
            else
                QFAIL(qPrintable(QStringLiteral("bad step ") + step));
        }
    }

    void OpenPage()
    {
        Open(eSelectPage);
        mCatchUp->Expire();
    }

    ManualTimer* mCatchUp = nullptr;

private slots:
    void init()
    {
        ResetRig();
        mCatchUp = new ManualTimer(SelectDlg::cCatchUpMs);
        Page()->SetCatchUpTimer(mCatchUp);
        // Channels 1-20 and 25-48 patched, 21-24 not.
        QByteArray patched;
        for (int n = 1; n <= 48; ++n) {
            if (n < 21 || n > 24)
                patched.append(char(n - 1));
        }
        PatchChannels(patched, EngineRig::eDimmer);
    }

    void wingButtons_data()
    {
        QTest::addColumn<int>("wings");
        QTest::newRow("no wing") << 0;
        QTest::newRow("one wing") << 1;
        QTest::newRow("two wings") << 2;
    }

    // The surface's channels are always there; a wing's channels only while
    // it is connected when the page is shown.
    void wingButtons()
    {
        QFETCH(int, wings);
        WingCtrlTest::SetConnected(0, wings >= 1);
        WingCtrlTest::SetConnected(1, wings >= 2);
        OpenPage();
        for (int n = 1; n <= 48; ++n) {
            const bool expected = n <= 24 || (n <= 36 && wings >= 1) || wings == 2;
            QVERIFY2(Button(n)->isEnabled() == expected, qPrintable(QStringLiteral("channel %1").arg(n)));
        }
        if (wings > 0)
            FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
        // A disabled button takes no tap.
        if (wings == 0) {
            Tap(Button(30));
            QVERIFY(gSelection.GetSelected().isEmpty());
        }
    }

    void taps_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("thruOn");
        QTest::newRow("3 Thru 7") << "3 T 7" << "3-7" << false;
        QTest::newRow("the anchor moves to the range's end") << "3 T 7 T 9" << "3-9" << false;
        QTest::newRow("7 Thru 3 walks down") << "7 T 3" << "7-3" << false;
        QTest::newRow("a range toggles what it walks") << "4 2 T 5" << "2, 3, 5" << false;
        QTest::newRow("two neighbours") << "1 2" << "1, 2" << false;
        QTest::newRow("three in a row") << "1 2 3" << "1-3" << false;
        QTest::newRow("the anchor itself is a single tap") << "3 T 3" << "" << true;
        QTest::newRow("reverse") << "1 2 3 5 R" << "5, 3-1" << false;
        QTest::newRow("reverse twice") << "1 2 3 5 R R" << "1-3, 5" << false;
        QTest::newRow("soft key 3 reverses") << "1 2 3 5 s3" << "5, 3-1" << false;
        QTest::newRow("none") << "1 2 N" << "" << false;
        QTest::newRow("soft key 1 is none") << "1 2 s1" << "" << false;
        QTest::newRow("soft key 2 before the first tap") << "s2 3 6" << "3-6" << false;
        QTest::newRow("an unpatched channel stays unchecked") << "1 22" << "1" << false;
    }

    // What the taps leave in the selection, the Current field, the checked
    // buttons and the Thru button.
    void taps()
    {
        QFETCH(QString, script);
        QFETCH(QString, current);
        QFETCH(bool, thruOn);
        OpenPage();
        Play(script);
        QCOMPARE(Current(), current);
        QCOMPARE(FormatChannelList(gSelection.GetSelected()), current);
        QList<int> expected;
        for (const char ch : ParseChannelList(current))
            expected << int(ch) + 1;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(Checked(), expected);
        QCOMPARE(Thru()->isChecked(), thruOn);
    }

    // After each showing Thru is off and cannot be tapped; soft key 2 turns
    // it on all the same. The first channel tap enables it.
    void thruAfterShowing()
    {
        OpenPage();
        QVERIFY(!Thru()->isEnabled());
        QVERIFY(!Thru()->isChecked());
        Tap(Thru());
        QVERIFY(!Thru()->isChecked());
        SoftKey(2);
        QVERIFY(Thru()->isChecked());
        QVERIFY(!Thru()->isEnabled());
        Play("4");
        QVERIFY(Thru()->isEnabled());
        QVERIFY(Thru()->isChecked());
        Play("s2");
        QVERIFY(!Thru()->isChecked());
        // Taken off again: the selection empty, Thru cannot be used.
        Play("4");
        QVERIFY(!Thru()->isEnabled());
    }

    // None empties the selection without a Recent row for the empty one.
    void noneAddsNoRecentRow()
    {
        gSelection.SetSelection(Channels({2, 4}));
        OpenPage();
        const QStringList before = RecentRows();
        QCOMPARE(before.value(0), QStringLiteral("2, 4"));
        Play("N");
        QCOMPARE(Current(), QString());
        QCOMPARE(RecentRows(), before);
        QVERIFY(!RecentRows().contains(QString()));
    }

    // Right after a finished operation the first tap starts a new
    // selection; the next ones add to it.
    void armedReplaceOnNextAdd()
    {
        gSelection.SetSelection(Channels({1, 2}));
        OpenPage();
        QCOMPARE(Current(), QStringLiteral("1, 2"));
        Play("5");
        QCOMPARE(Current(), QStringLiteral("5"));
        Play("6");
        QCOMPARE(Current(), QStringLiteral("5, 6"));
    }

    // A Recent row is applied in its stored order, and again when tapped
    // a second time.
    void recentRowAppliesTwice()
    {
        gSelection.SetSelection(Channels({3, 1, 5}));
        gSelection.SetSelection(Channels({9}));
        OpenPage();
        QCOMPARE(RecentRows().mid(0, 2), QStringList({QStringLiteral("9"), QStringLiteral("3, 1, 5")}));
        for (int round = 0; round < 2; ++round) {
            Play("N");
            Recent()->setCurrentRow(1);
            QCOMPARE(Current(), QStringLiteral("3, 1, 5"));
            QCOMPARE(gSelection.GetSelected(), Channels({3, 1, 5}));
            QCOMPARE(Checked(), QList<int>({1, 3, 5}));
            QVERIFY(Recent()->currentRow() < 0);
        }
    }

    // Under the four rows of channel buttons the Recent list shows four
    // whole rows of recent selections at least, each as high as a dragged
    // list's row may be.
    void recentShowsFourRows()
    {
        for (int channel = 1; channel <= 6; ++channel)
            gSelection.SetSelection(Channels({channel}));
        OpenPage();
        QVERIFY(Recent()->count() >= 4);
        const int row = Recent()->visualItemRect(Recent()->item(0)).height();
        QVERIFY(row >= TouchRows::cDenseRowSize);
        QVERIFY2(Recent()->viewport()->height() / row >= 4,
                 qPrintable(QStringLiteral("%1 px of %2 px rows").arg(Recent()->viewport()->height()).arg(row)));
    }

    // The Recent list is filled as the page comes; the Current field and
    // the buttons follow the selection when the catch-up time runs out.
    void catchUpAfterShowing()
    {
        gSelection.SetSelection(Channels({1}));
        OpenPage();
        QCOMPARE(Current(), QStringLiteral("1"));
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        gSelection.SetSelection(Channels({1, 2, 3}));
        gGuiNavigator.GotoPage(eSelectPage);
        QVERIFY(WaitIdle());
        QCOMPARE(RecentRows().value(0), QStringLiteral("1-3"));
        QCOMPARE(Current(), QStringLiteral("1"));
        QVERIFY(mCatchUp->Expire());
        QCOMPARE(Current(), QStringLiteral("1-3"));
        QCOMPARE(Checked(), QList<int>({1, 2, 3}));
        // Running out after the page has gone only refreshes it unseen.
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        Open(eSelectPage);
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        gSelection.SetSelection(Channels({7}));
        QVERIFY(mCatchUp->Expire());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QVERIFY(!Page()->isVisible());
    }

    // The page presses the live keys as the surface would: each press
    // followed by its release, in walking order.
    void liveKeysInPairs()
    {
        QStringList keys;
        const auto down = connect(&gHwApi, &HwApi::LiveBtnDown, [&keys](BYTE ch) { keys << QStringLiteral("d%1").arg(ch + 1); });
        const auto up = connect(&gHwApi, &HwApi::LiveBtnUp, [&keys](BYTE ch) { keys << QStringLiteral("u%1").arg(ch + 1); });
        OpenPage();
        Play("3 T 6");
        QCOMPARE(keys.join(QLatin1Char(' ')), QStringLiteral("d3 u3 d4 u4 d5 u5 d6 u6"));
        keys.clear();
        Play("R");
        QCOMPARE(keys.join(QLatin1Char(' ')), QStringLiteral("d6 u6 d5 u5 d4 u4 d3 u3"));
        disconnect(down);
        disconnect(up);
    }
};

TESSRA_TEST_MAIN(SelectPageTest)
#include "tst_selectpage.moc"
