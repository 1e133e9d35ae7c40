/*
 * Sends key and fader events into gHwApi and checks what the global gSelection makes of them: the
 * selected channels in order, the history and the LED states. Selection, navigator and HwApi are
 * shared globals that outlive a case, so initTestCase() wires them once and init() puts them back
 * to a known state before each case. The fader wait runs on a manual timer, so a case ends it by
 * calling Expire() rather than by waiting.
 */
#include "FixtureRig.h"
#include "GuiNavigator.h"
#include "HwApi.h"
#include "ManualTimer.h"
#include "PatchStore.h"
#include "Scene.h"
#include "Selection.h"
#include "ServiceWiring.h"
#include "TestMain.h"
#include "WingCtrl.h"

#include <QSignalSpy>

using namespace FixtureRig;

// The channel selection driven through the surface's real input handlers:
// taps, ranges, SELECT, the faders, the modes, the history and the LEDs as
// HwApi holds them afterwards.
class SelectionTest : public QObject
{
    Q_OBJECT

    static QByteArray Channels(std::initializer_list<int> channels)
    {
        // One byte per channel in the order given, so a comparison checks the order of selection
        // as well as its members. Channels({0}) is one zero byte, not an empty array.
        QByteArray bytes;
        for (int ch : channels)
            bytes.append(char(ch));
        return bytes;
    }

    // Channel keys start at button 20, so Down(3) sends button 23. Down() without Up() keeps the
    // key held, which the range cases need.
    static void Down(int ch) { gHwApi.OnButtonDown(20 + ch); }
    static void Up(int ch) { gHwApi.OnButtonUp(20 + ch); }
    static void Tap(int ch)
    {
        Down(ch);
        Up(ch);
    }
    // Channel faders start at index 2, so Fader(9, 2000) moves fader 11.
    static void Fader(int ch, int raw) { gHwApi.OnFaderMove(2 + ch, raw); }

    // Live LEDs within the capacity that are lit / blinking, as HwApi holds them.
    static QByteArray LitLeds()
    {
        // Walks the channels upwards, so the result is in channel order whatever the order of
        // selection.
        QByteArray lit;
        for (int ch = 0; ch < NumLiveChannels(); ++ch) {
            if (gHwApi.GetLedState(E_Leds(ch)))
                lit.append(char(ch));
        }
        return lit;
    }

    static QByteArray BlinkingLeds()
    {
        QByteArray blinking;
        const QList<E_Leds> leds = gHwApi.GetBlinkLeds();
        for (E_Leds led : leds) {
            // LEDs from eLedPlayFirst on are no channel LEDs and are skipped; below it the LED
            // number is taken as the channel number.
            if (led < eLedPlayFirst)
                blinking.append(char(led));
        }
        // Sorted so that the order in which HwApi lists its LEDs does not matter to a comparison.
        std::sort(blinking.begin(), blinking.end());
        return blinking;
    }

    ManualTimer* mFaderWait = nullptr; // owned by the selection

private slots:
    void initTestCase()
    {
        QVERIFY(Start());
        QVERIFY(PatchAll());
        // Wired as at start-up: the selection asks the page manager which page is on screen.
        ConnectPagesToEngine();
        gSelection.Connect();
        // The selection takes the timer over; the pointer is kept only so that a case can fire it.
        mFaderWait = new ManualTimer(Selection::cFaderDelayMs);
        gSelection.SetFaderTimer(mFaderWait);
        QCOMPARE(NumLiveChannels(), 24);
    }

    void cleanupTestCase() { Stop(); }

    // Each case starts on the patch page in mode 0 with an empty selection
    // that is being built (no fresh start armed) and no fader waiting.
    void init()
    {
        // An earlier case may have left another page up, and on the home page taps select nothing.
        gGuiNavigator.GotoPage(ePatchPage);
        gSelection.SetMode(0);
        gSelection.SetSelection(QByteArray());
        gSelection.timerUpdate();
        gSelection.SetMode(0);
        gHwApi.ResetFaders();
        // A fader left up by an earlier case would carry over. Moving faders can itself change the
        // selection, so it is emptied again afterwards.
        for (int ch = 0; ch < 24; ++ch)
            Fader(ch, 0);
        gSelection.SetSelection(QByteArray());
        gSelection.SetMode(0);
        QVERIFY(gSelection.GetSelected().isEmpty());
    }

    void tapToggles()
    {
        QSignalSpy changed(&gSelection, &Selection::SelectionChanged);
        Tap(3);
        QCOMPARE(gSelection.GetSelected(), Channels({3}));
        Tap(3);
        QCOMPARE(gSelection.GetSelected(), QByteArray());
        // One signal for each tap, although a tap is both a press and a release.
        QCOMPARE(changed.count(), 2);
    }

    void rangeFromTheAnchor_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QByteArray>("after");
        // The held key is the anchor and comes first; the range runs from it to the pressed key,
        // here 5 down to 2.
        QTest::newRow("downwards") << QByteArray() << 5 << 2 << Channels({5, 4, 3, 2});
        QTest::newRow("upwards") << QByteArray() << 2 << 5 << Channels({2, 3, 4, 5});
        // 3 and 4 are already selected and lie within 2 to 5, so they leave their old places: 9
        // moves to the front and the whole range follows it.
        QTest::newRow("selected ones move to the end") << Channels({3, 9, 4}) << 2 << 5 << Channels({9, 2, 3, 4, 5});
        QTest::newRow("over unpatched channels") << QByteArray() << 12 << 10 << Channels({12, 11, 10});
    }

    void rangeFromTheAnchor()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, held);
        QFETCH(int, pressed);
        QFETCH(QByteArray, after);
        for (char ch : before)
            Tap(ch);
        QCOMPARE(gSelection.GetSelected(), before);
        Down(held);
        QCOMPARE(gSelection.GetSelected(), before); // a held key alone does nothing yet
        Down(pressed);
        QCOMPARE(gSelection.GetSelected(), after);
        // After a range, letting go must not toggle either channel, although a lone press and
        // release does.
        Up(pressed);
        Up(held);
        QCOMPARE(gSelection.GetSelected(), after);
    }

    void freshStartAfterHistoryPush()
    {
        Tap(1);
        Tap(2);
        gSelection.PushHistory();
        // The push arms a fresh start, so this tap replaces {1, 2} instead of adding to it.
        Tap(7);
        QCOMPARE(gSelection.GetSelected(), Channels({7}));

        gSelection.SetSelection(Channels({1, 2}));
        gSelection.SetMode(0);
        gSelection.PushHistory();
        // Holding SELECT during the tap overrides the armed fresh start: 7 is added to {1, 2}.
        gHwApi.OnButtonDown(5); // SELECT
        Tap(7);
        gHwApi.OnButtonUp(5);
        QCOMPARE(gSelection.GetSelected(), Channels({1, 2, 7}));
        QCOMPARE(gGuiNavigator.CurrentPageId(), ePatchPage); // SELECT was used
    }

    void selectAloneOpensTheSelectionPage()
    {
        gHwApi.OnButtonDown(5);
        QVERIFY(gHwApi.GetLedState(eLedSelect));
        gHwApi.OnButtonUp(5);
        QVERIFY(!gHwApi.GetLedState(eLedSelect));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSelectPage);
    }

    void fadersQueueForAMoment()
    {
        QSignalSpy changed(&gSelection, &Selection::SelectionChanged);
        Fader(9, 2000);
        Fader(4, 2000);
        Fader(9, 4000); // moving again restarts the wait
        gHwApi.OnFaderMove(0, 4000); // the masters select nothing
        QCOMPARE(gSelection.GetSelected(), QByteArray());
        QVERIFY(mFaderWait->Expire());
        QCOMPARE(gSelection.GetSelected(), Channels({4, 9}));
        // Two channels were added, so two signals, although fader 9 moved twice.
        QCOMPARE(changed.count(), 2);
        // Pulling a fader to 0 takes its channel out at once, without the timer.
        Fader(9, 0);
        QCOMPARE(gSelection.GetSelected(), Channels({4}));
        // Pulled down before the wait ended: never added.
        Fader(6, 2000);
        Fader(6, 0);
        mFaderWait->Expire();
        QCOMPARE(gSelection.GetSelected(), Channels({4}));
    }

    void modesHideWhatTheyExclude_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("shown");
        // The channels are tapped from 6 down to 0, so each row lists what remains in that order.
        QTest::newRow("all") << 0 << Channels({6, 5, 4, 3, 2, 1, 0});
        QTest::newRow("patched") << 2 << Channels({5, 4, 3, 2, 1, 0});
        QTest::newRow("colour, colour wheel included") << 3 << Channels({5, 4, 2, 1});
        QTest::newRow("pan and tilt") << 4 << Channels({3});
        // The groups overlap: channel 3 also shows under pan and tilt, channel 1 also under
        // colour.
        QTest::newRow("other attributes") << 5 << Channels({3, 1});
    }

    void modesHideWhatTheyExclude()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, shown);
        for (int ch = 6; ch >= 0; --ch)
            Tap(ch);
        gSelection.SetMode(mode);
        QCOMPARE(gSelection.GetSelected(), shown);
        gSelection.SetMode(0); // hidden, not dropped
        QCOMPARE(gSelection.GetSelected(), Channels({6, 5, 4, 3, 2, 1, 0}));
    }

    void setSelectionKeepsPatchedChannelsFromMode2()
    {
        gSelection.SetMode(2);
        gSelection.SetSelection(Channels({1, 7, 0}));
        // In mode 2 the unpatched channel 7 is dropped from the new selection.
        QCOMPARE(gSelection.GetSelected(), Channels({1, 0}));
        QCOMPARE(gSelection.GetMode(), 2);
        gSelection.SetMode(4);
        gSelection.SetSelection(Channels({1, 3}));
        // Setting a selection in mode 4 falls back to mode 2, so channel 1 shows although mode 4
        // would hide it.
        QCOMPARE(gSelection.GetMode(), 2);
        QCOMPARE(gSelection.GetSelected(), Channels({1, 3}));
        gSelection.SetMode(0);
        gSelection.SetSelection(Channels({1, 7, 0}));
        QCOMPARE(gSelection.GetSelected(), Channels({1, 7, 0}));
    }

    void historyHoldsTwentySelections()
    {
        for (int ch = 0; ch < 25; ++ch)
            gSelection.SetSelection(Channels({ch}));
        QList<QByteArray> history = gSelection.GetHistory();
        QCOMPARE(history.size(), 20);
        QCOMPARE(history.first(), Channels({24}));
        // Of the selections {0} to {24} the newest 20 stay, newest first, so {5} is the oldest
        // left.
        QCOMPARE(history.last(), Channels({5}));
        gSelection.SetSelection(Channels({10}));
        history = gSelection.GetHistory();
        QCOMPARE(history.size(), 20);
        QCOMPARE(history.first(), Channels({10}));
        // Selecting {10} again moves its entry to the front instead of adding a second one.
        QCOMPARE(history.count(Channels({10})), 1);
        gSelection.SetSelection(QByteArray());
        gSelection.SetSelection(QByteArray());
        history = gSelection.GetHistory();
        QCOMPARE(history.first(), QByteArray());
        QCOMPARE(history.count(QByteArray()), 1);
        // The empty selection comes on top of the twenty, and setting it twice still leaves one
        // entry.
        QCOMPARE(history.size(), 21);
    }

    void ledsShowTheSelection()
    {
        gGuiNavigator.GotoPage(eColourPickPage);
        gSelection.SetMode(3);
        Tap(1);
        Tap(0); // no colour: kept, but neither lit nor blinking
        QCOMPARE(LitLeds(), Channels({1}));
        // Mode 3 covers 1, 2, 4 and 5; the ones not selected blink as candidates.
        QCOMPARE(BlinkingLeds(), Channels({2, 4, 5}));
        QVERIFY(!gSelection.mLedsCleared);
        QVERIFY(!gHwApi.GetLedState(eLedSelect));

        gSelection.PushHistory(); // fresh start armed: nothing blinks
        QCOMPARE(LitLeds(), Channels({1}));
        QCOMPARE(BlinkingLeds(), QByteArray());

        gSelection.ClearLeds();
        QVERIFY(gSelection.mLedsCleared);
        QCOMPARE(LitLeds(), QByteArray());
        QCOMPARE(BlinkingLeds(), QByteArray());
    }

    void homePageKeepsTheKeysAndLeds()
    {
        Tap(2);
        gGuiNavigator.GotoPage(eHomePage);
        gSelection.ClearLeds();
        Tap(4);
        Down(1);
        Down(3);
        Up(3);
        Up(1);
        QCOMPARE(gSelection.GetSelected(), Channels({2}));
        // On the home page an update must not light the selection again, even though channel 2 is
        // still selected.
        gSelection.UpdateLeds();
        QCOMPARE(LitLeds(), QByteArray());
        QVERIFY(gSelection.mLedsCleared);
    }
};

TESSRA_TEST_MAIN(SelectionTest)
#include "tst_selection.moc"
