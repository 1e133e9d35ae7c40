/*
 * Checks step animations by calling the timer's slot by hand, so a step happens exactly where a
 * test asks for it and no test waits for real time. A typical test patches a row of dimmers, gives
 * them distinct levels in a cue of its own, then builds and starts an animation on that cue; the
 * levels have to be in place first because they are the values that move. After a step it compares
 * two views, the values the animation holds by position and the levels the cue's fixtures show by
 * channel. The later tests leave the bare cue and go through a loaded show, a copied animation or
 * a settings file.
 */
#include "Animation.h"
#include "EffectsRig.h"
#include "EngineRig.h"
#include "FixtureCtrl.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "Scene.h"
#include "TestMain.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryFile>

#include <cstdlib>

using namespace EffectsRig;

// Step animations on a cue of the test's own: the rotations and the random
// deal, cycle counts, the live speed and cross-fade, excluded channels and
// the show file. Steps are taken by calling the timer's slot.
class AnimationTest : public EngineRigTest
{
    Q_OBJECT

    // Levels a, b, c, ... of the channels before an intensity animation.
    static int Letter(int i) { return 1000 * (i + 1); }

    // A cue on n patched dimmers showing levels a, b, c, ...
    void DimmerCue(Scene& cue, int n)
    {
        QVERIFY(PatchRow(*mRig, Repeat(n, EngineRig::eDimmer)));
        UseChannels(cue, Channels(n));
        // Channels 0, 1, 2 get 1000, 2000, 3000. The levels are distinct and none is zero, so a
        // swapped, doubled or lost value shows up in a comparison.
        for (int ch = 0; ch < n; ++ch)
            cue.GetFixture(BYTE(ch))->SetLevel(INTENSITY(Letter(ch)), 0);
    }

    // At 60 steps a minute the timer interval is 1000 ms, and channels 0 to n-1 are the positions
    // in order. Tests that need a count, a fade time or other channels change the returned copy
    // before they build the animation.
    static T_AnimateParams Intensity(int n, int direction = T_AnimateParams::eForward)
    {
        T_AnimateParams params;
        params.Type = T_AnimateParams::eIntensity;
        params.Direction = direction;
        params.Speed = 60;
        params.channels = Channels(n);
        return params;
    }

    // The list is ordered by position in the animation, not by channel number. The two agree in
    // these tests only because the channels are listed from 0 upwards.
    static QList<int> Values(const Animation& animation)
    {
        QList<int> values;
        for (const QVariant& value : animation.CurrentValues())
            values << value.toInt();
        return values;
    }

    static QList<int> Levels(const Scene& cue, int n)
    {
        QList<int> levels;
        for (int ch = 0; ch < n; ++ch)
            levels << cue.GetFixture(BYTE(ch))->mLevel;
        return levels;
    }

private slots:
    // Qt Test runs init before each test function and again before each data row, so PatchRow can
    // start from channel 0 and slot 0 every time.
    void init() { mRig->Reset(); }

    // --- Rotations ---------------------------------------------------------

    void rotation_data()
    {
        QTest::addColumn<int>("direction");
        // The index in the string is the position and the letter is the value it ends up with. The
        // length of the string also sets how many dimmers are patched.
        QTest::addColumn<QString>("after"); // letters of the values after one step
        // Position 0 takes the last value and the others take their left neighbour's, so abc
        // becomes cab. Reverse takes from the right instead and gives bca.
        QTest::newRow("forward, three") << int(T_AnimateParams::eForward) << QStringLiteral("cab");
        QTest::newRow("reverse, three") << int(T_AnimateParams::eReverse) << QStringLiteral("bca");
        // Values travel from the middle to both ends: positions 0 and 1 take b and c from their
        // right, positions 3 and 4 take c and d from their left, and the middle takes e from the
        // last position. One step therefore doubles c and drops a.
        QTest::newRow("centre out, five") << int(T_AnimateParams::eCentreOut) << QStringLiteral("bcecd");
        // The opposite flow: the middle takes b from its left, both ends take the old middle value
        // c, and d is the one dropped.
        QTest::newRow("centre in, five") << int(T_AnimateParams::eCentreIn) << QStringLiteral("cabec");
        // With an even count there is no middle position and each half turns by itself. A half of
        // two values can just swap, which is why both centre directions expect badc here.
        QTest::newRow("centre out, four") << int(T_AnimateParams::eCentreOut) << QStringLiteral("badc");
        QTest::newRow("centre in, four") << int(T_AnimateParams::eCentreIn) << QStringLiteral("badc");
        QTest::newRow("forward, two") << int(T_AnimateParams::eForward) << QStringLiteral("ba");
        QTest::newRow("reverse, two") << int(T_AnimateParams::eReverse) << QStringLiteral("ba");
        // Each half holds a single value, so a step in either centre direction leaves the pair as
        // it was.
        QTest::newRow("centre out, two") << int(T_AnimateParams::eCentreOut) << QStringLiteral("ab");
        QTest::newRow("centre in, two") << int(T_AnimateParams::eCentreIn) << QStringLiteral("ab");
        // A direction outside the known set must leave the values in place.
        QTest::newRow("unknown direction") << 9 << QStringLiteral("abc");
    }

    void rotation()
    {
        QFETCH(int, direction);
        QFETCH(QString, after);
        const int n = after.size();
        Scene cue(5);
        DimmerCue(cue, n);
        Animation animation(5, &cue, Intensity(n, direction));
        animation.Start(false);
        // Turns letters back into levels: for cab the offsets from 'a' are 2, 0 and 1, giving
        // 3000, 1000, 2000.
        QList<int> expected;
        for (const QChar letter : after)
            expected << Letter(letter.unicode() - 'a');
        animation.TimerEvent();
        QCOMPARE(Values(animation), expected);
        // What a channel shows is the value its position holds.
        QCOMPARE(Levels(cue, n), expected);
    }

    // Element i of RandomOrder is the channel dealt to position i. Over 30 steps no position may
    // keep the channel it had one step before, and the same seed must lead to the same series of
    // deals. The lambda reports a broken rule by returning an empty list, because QCOMPARE cannot
    // return from a function that yields a value.
    void randomDealsEveryPositionAnotherChannel()
    {
        Scene cue(5);
        DimmerCue(cue, 4);
        auto run = [&cue](unsigned seed) {
            // The previous run leaves the levels shuffled, so they are put back before the next
            // animation is built on them.
            for (int ch = 0; ch < 4; ++ch)
                cue.GetFixture(BYTE(ch))->SetLevel(INTENSITY(Letter(ch)), 0);
            // Seeding comes before the animation is built, so draws made while building, starting
            // or stepping all follow from this seed.
            std::srand(seed);
            Animation animation(5, &cue, Intensity(4, T_AnimateParams::eRandom));
            animation.Start(false);
            QList<QByteArray> orders;
            // The order in force after the start is the first one to differ from; without it the
            // first step would have nothing to be compared with.
            QByteArray previous = animation.RandomOrder();
            for (int step = 0; step < 30; ++step) {
                animation.TimerEvent();
                const QByteArray order = animation.RandomOrder();
                for (int i = 0; i < 4; ++i) {
                    if (order.at(i) == previous.at(i))
                        return QList<QByteArray>();
                    // Each channel shows the start value of the position it was dealt.
                    if (cue.GetFixture(BYTE(order.at(i)))->mLevel != Letter(i))
                        return QList<QByteArray>();
                }
                orders << order;
                previous = order;
            }
            return orders;
        };
        const QList<QByteArray> first = run(7);
        // The size has to be checked first: two failed runs would both return empty lists, and
        // those would compare equal below.
        QCOMPARE(first.size(), 30);
        QCOMPARE(run(7), first);
    }

    // With two channels the only deal that moves both positions is the swap, so the result does
    // not depend on the seed: 2000, 1000 after the first step, 1000, 2000 after the second, and so
    // on.
    void randomOnTwoChannelsSwapsAtEveryStep()
    {
        Scene cue(5);
        DimmerCue(cue, 2);
        std::srand(11);
        Animation animation(5, &cue, Intensity(2, T_AnimateParams::eRandom));
        animation.Start(false);
        for (int step = 0; step < 6; ++step) {
            animation.TimerEvent();
            const bool swapped = step % 2 == 0;
            // The extra parentheses are needed because QCOMPARE is a macro and the preprocessor
            // would split the braced lists at their commas.
            QCOMPARE(Levels(cue, 2), swapped ? (QList<int>{Letter(1), Letter(0)}) : (QList<int>{Letter(0), Letter(1)}));
        }
    }

    void duplicateChannelsAreDroppedSoTheRandomStepEnds()
    {
        Scene cue(5);
        DimmerCue(cue, 3);
        T_AnimateParams params = Intensity(3, T_AnimateParams::eRandom);
        // The length is passed explicitly because the bytes start with a zero, which would end a
        // plain C string at once. Of 0, 1, 1, 2, 0 and 64 the repeats and 64 are dropped, leaving
        // 0, 1, 2.
        params.channels = QByteArray("\x00\x01\x01\x02\x00\x40", 6);
        Animation animation(5, &cue, params);
        QCOMPARE(animation.Params().channels, Channels(3));
        animation.Start(false);
        for (int step = 0; step < 10; ++step)
            animation.TimerEvent();
        // Modify must apply the same reduction as the constructor. Three times channel 2 becomes a
        // single channel, for which there is no other channel to deal, and the step after it still
        // has to return.
        params.channels = QByteArray("\x02\x02\x02", 3);
        animation.Modify(params);
        QCOMPARE(animation.Params().channels, QByteArray("\x02", 1));
        animation.TimerEvent();
    }

    // --- Cycles and showing ----------------------------------------------

    void countStopsAfterItsPassesAndFadesBack()
    {
        Scene cue(5);
        DimmerCue(cue, 3);
        T_AnimateParams params = Intensity(3);
        params.Count = 2;
        Animation animation(5, &cue, params);
        QSignalSpy left(&animation, &Animation::AnimateCyclesLeft);
        animation.Start(false);
        QCOMPARE(left.count(), 1);
        // The second argument of the signal is the number of passes left. The start itself already
        // reports the full count of 2.
        QCOMPARE(left.last().at(1).toInt(), 2);
        // Signals expected beyond the one from the start, step by step. The next report comes
        // after step 2 and the last one three steps later, after step 5, in line with three values
        // to a pass.
        const QList<int> reportAfter = {0, 1, 1, 1, 2};
        for (int step = 0; step < 5; ++step) {
            animation.TimerEvent();
            QCOMPARE(left.count(), 1 + reportAfter.at(step));
        }
        QCOMPARE(left.at(1).at(1).toInt(), 1);
        QCOMPARE(left.at(2).at(1).toInt(), 0);
        QVERIFY(!animation.IsActive());
        QVERIFY(!animation.IsRunning());
        // A cue's channels fade out over 500 ms (12 ticks, the first at once).
        for (int ch = 0; ch < 3; ++ch)
            QCOMPARE(cue.GetFixture(BYTE(ch))->mLevelTicks, 11);
        // A step after the end must neither report again nor begin a new pass, so the total stays
        // at three signals.
        animation.TimerEvent();
        QCOMPARE(left.count(), 3);
    }

    void stepsOnlyWhileTheSceneShows()
    {
        Scene cue(5);
        DimmerCue(cue, 3);
        Animation animation(5, &cue, Intensity(3));
        animation.Start(false);
        // With the master at 0 the step leaves the values where they were. Flash makes the cue
        // show without the master being raised, and the same call then rotates them to 3000, 1000,
        // 2000.
        cue.StartFade(0, 0);
        animation.TimerEvent();
        QCOMPARE(Values(animation), (QList<int>{Letter(0), Letter(1), Letter(2)}));
        cue.Flash(true);
        animation.TimerEvent();
        QCOMPARE(Values(animation), (QList<int>{Letter(2), Letter(0), Letter(1)}));
    }

    // --- Live speed and cross-fade ----------------------------------------

    void speedIsBoundedToWhatTheEngineShows_data()
    {
        // The interval is 60000 divided by the speed, held between 40 and 60000 ms. 5000 steps a
        // minute would be 12 ms and is held at 40; 0 has no quotient and gets the longest
        // interval.
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("interval");
        QTest::newRow("0 steps a minute") << 0 << 60000;
        QTest::newRow("1") << 1 << 60000;
        QTest::newRow("60") << 60 << 1000;
        QTest::newRow("1500: one a tick") << 1500 << 40;
        QTest::newRow("5000") << 5000 << 40;
    }

    void speedIsBoundedToWhatTheEngineShows()
    {
        QFETCH(int, speed);
        QFETCH(int, interval);
        Scene cue(5);
        DimmerCue(cue, 2);
        T_AnimateParams params = Intensity(2);
        params.Speed = WORD(speed);
        params.FadeTime = 1000;
        Animation animation(5, &cue, params);
        animation.Start(false);
        QCOMPARE(animation.TimerInterval(), interval);
        // The change is in percent, so 9900 makes the speed a hundred times as high. From 60 steps
        // a minute that would be 10 ms, while from 1 it is 600 ms, hence a check against the lower
        // limit and not for one value.
        animation.AdjustSpeed(9900, true);
        QVERIFY(animation.TimerInterval() >= Animation::cMinIntervalMs);
    }

    void liveSpeedRetimesStepAndFade()
    {
        Scene cue(5);
        DimmerCue(cue, 2);
        T_AnimateParams params = Intensity(2);
        params.FadeTime = 1000;
        Animation animation(5, &cue, params);
        animation.Start(false);
        QCOMPARE(animation.TimerInterval(), 1000);

        // Previews within 50 ms leave the timer alone.
        QVERIFY(animation.AdjustSpeed(5, false));
        // A preview of 5 % would give 952 ms, 48 ms away from the running 1000, so the timer keeps
        // going. At 6 % it is 943 ms, 57 ms away, and the timer is set anew.
        QCOMPARE(animation.TimerInterval(), 1000);
        QVERIFY(animation.AdjustSpeed(6, false));
        QCOMPARE(animation.TimerInterval(), 943);

        // Applying +100 % doubles the speed, which halves the step from 1000 to 500 ms and the
        // fade with it, so the fade keeps its share of the step.
        QVERIFY(animation.AdjustSpeed(100, true));
        QCOMPARE(animation.TimerInterval(), 500);
        QCOMPARE(int(animation.Params().FadeTime), 500);
        QVERIFY(animation.IsSpeedModified());

        animation.SetHold(true);
        QVERIFY(!animation.IsRunning());
        // Releasing the hold resumes at the changed speed of 500 ms, not at the 1000 ms the
        // animation was created with.
        animation.SetHold(false);
        QVERIFY(animation.IsRunning());
        QCOMPARE(animation.TimerInterval(), 500);

        animation.ResetSpeed();
        QCOMPARE(animation.TimerInterval(), 1000);
        QCOMPARE(int(animation.Params().FadeTime), 1000);
        QVERIFY(!animation.IsSpeedModified());
    }

    void slowestSpeedIsHeldAtItsLimit()
    {
        Scene cue(5);
        DimmerCue(cue, 2);
        T_AnimateParams params = Intensity(2);
        params.Speed = 1;
        Animation animation(5, &cue, params);
        animation.Start(false);
        // One step a minute slowed by 99 % would need an interval of 6,000,000 ms. It is held at
        // the maximum, and the call still reports success.
        QVERIFY(animation.AdjustSpeed(-99, true));
        QCOMPARE(animation.TimerInterval(), Animation::cMaxIntervalMs);
    }

    void retimingAStoppedAnimationLeavesItStopped()
    {
        Scene cue(5);
        DimmerCue(cue, 2);
        Animation animation(5, &cue, Intensity(2));
        animation.AdjustSpeed(50, true);
        QVERIFY(!animation.IsRunning());
        // So that its scene can still start it.
        cue.StartEffects();
        QVERIFY(!animation.IsRunning()); // not in the scene's list
        // The change made while stopped was kept and takes effect at the start: 1000 ms divided by
        // 1.5 is 666 after truncation.
        animation.Start(true);
        QVERIFY(animation.IsRunning());
        QCOMPARE(animation.TimerInterval(), 666);
    }

    // The live speed and the hold of a cue's animation outlast every start
    // of its cue (each fader pull, each chase step): it goes on at the
    // speed the speed page shows until the operator resets it.
    void liveSpeedAndHoldOutlastTheCuesRestart_data()
    {
        QTest::addColumn<bool>("chase");
        QTest::newRow("the fader pulled down and up again") << false;
        QTest::newRow("the chase stepping away and back") << true;
    }

    void liveSpeedAndHoldOutlastTheCuesRestart()
    {
        QFETCH(bool, chase);
        QVERIFY(PatchRow(*mRig, Repeat(2, EngineRig::eDimmer)));
        // The animation is saved as not active, so its running state further down comes from the
        // cue being started by the fader, not from loading the show.
        const QString animated = QStringLiteral(
            "Channel1_Level=65535\nChannel2_Level=65535\nNumAnimations=1\nAnimation0_Type=1\n"
            "Animation0_Speed=60\nAnimation0_Active=false\nAnimation0_NumCh=2\nAnimation0_Channel0=0\n"
            "Animation0_Channel0_value=65535\nAnimation0_Channel1=1\nAnimation0_Channel1_value=0\n");
        // Both rows load the same two cues and differ just in IsChase. At 480 a minute a chase
        // step is 125 ms, about three ticks, so the 40 ticks allowed below cover several changes
        // of cue.
        QVERIFY(mRig->LoadShow(QStringLiteral("[Memory0]\nIsChase=%1\nChaseBpm=480\nXfade=0\nNumScenes=2\n"
                                              "[Memory0-Cue0]\n")
                                   .arg(chase ? QStringLiteral("true") : QStringLiteral("false")) +
                               animated + QStringLiteral("[Memory0-Cue1]\nChannel1_Level=30000\n")));
        Memory* memory = gMemoryStore.GetMemory(0);
        Scene* cue = memory->GetScene(0);
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(1));
        Animation* animation = cue->AnimationAt(0);
        QVERIFY(animation->IsRunning());
        QCOMPARE(animation->TimerInterval(), 1000);

        // Its cue goes dark (the effects stop) and shows again (they start).
        QSignalSpy stops(cue, &Scene::Stopped);
        // Returns true once the cue has stopped at least once since the call and shows again.
        // Counting from the number of stops seen so far keeps earlier stops, which a running chase
        // also makes, from being taken for this one.
        const auto restart = [&]() {
            const int before = stops.size();
            if (!chase) {
                mRig->MoveFader(EngineRig::PlayFader(0), 0);
                mRig->Tick(2);
                mRig->MoveFader(EngineRig::PlayFader(0), 65535);
            }
            // In a chase no fader moves; ticking alone takes the cue away and back. The bound
            // makes a cue that does not return fail the test instead of hanging it.
            for (int tick = 0; tick < 40 && (stops.size() == before || cue->GetMasterLevel() == 0); ++tick)
                mRig->Tick(1);
            return stops.size() > before && cue->GetMasterLevel() != 0;
        };

        QVERIFY(animation->AdjustSpeed(100, true));
        QCOMPARE(animation->TimerInterval(), 500);
        QVERIFY(restart());
        QVERIFY(animation->IsRunning());
        QCOMPARE(animation->TimerInterval(), 500);
        QVERIFY(animation->IsSpeedModified());

        animation->SetHold(true);
        QVERIFY(!animation->IsRunning());
        // A held animation must stay stopped although its cue starts its effects again, and
        // releasing it afterwards must still find the doubled speed.
        QVERIFY(restart());
        QVERIFY(!animation->IsRunning());
        animation->SetHold(false);
        QVERIFY(animation->IsRunning());
        QCOMPARE(animation->TimerInterval(), 500);

        animation->ResetSpeed();
        QVERIFY(restart());
        QCOMPARE(animation->TimerInterval(), 1000);
        QVERIFY(!animation->IsSpeedModified());
    }

    void crossFadeAdjustmentScalesEveryStep()
    {
        Scene cue(5);
        DimmerCue(cue, 2);
        T_AnimateParams params = Intensity(2);
        params.FadeTime = 400;
        Animation animation(5, &cue, params);
        animation.Start(false);
        animation.TimerEvent();
        // A fade of 400 ms is 10 ticks of 40 ms, and the first is taken at once, leaving 9. With
        // 20 % more the fade is 480 ms, so 12 ticks with 11 left.
        QCOMPARE(cue.GetFixture(0)->mLevelTicks, 400 / 40 - 1);
        QVERIFY(animation.AdjustXfade(20, true));
        animation.TimerEvent();
        QCOMPARE(cue.GetFixture(0)->mLevelTicks, 480 / 40 - 1);
        QVERIFY(animation.IsSpeedModified());
        QVERIFY(!animation.AdjustXfade(100, true)); // held at 100 % of the step
        animation.ResetXfade();
        QVERIFY(!animation.IsSpeedModified());
    }

    // --- Copies, excluded channels, names and the show file ---------------

    void excludedChannelKeepsItsPlaceButReceivesNothing()
    {
        Scene source(5);
        DimmerCue(source, 3);
        Animation original(5, &source, Intensity(3));
        original.Start(false);

        Scene copy(6);
        UseChannels(copy, Channels(3));
        for (int ch = 0; ch < 3; ++ch)
            copy.GetFixture(BYTE(ch))->SetLevel(7, 0);
        // Level 7 matches none of the animated values, so a channel still at 7 has received
        // nothing. Channel 1 is excluded: after the step its position holds 1000 and the values
        // around it have moved past as usual, yet the fixture stays at 7.
        Animation animation(6, &copy, original, QByteArray(1, char(1)));
        QCOMPARE(animation.Excluded(), QByteArray(1, char(1)));
        animation.Start(false);
        QCOMPARE(Levels(copy, 3), (QList<int>{Letter(0), 7, Letter(2)}));
        animation.TimerEvent();
        QCOMPARE(Values(animation), (QList<int>{Letter(2), Letter(0), Letter(1)}));
        QCOMPARE(Levels(copy, 3), (QList<int>{Letter(2), 7, Letter(1)}));
        QVERIFY(animation.Id() != original.Id());
    }

    void nameListsTheChannels()
    {
        Scene cue(5);
        T_AnimateParams params = Intensity(0);
        // Channels count from 0 in the data and from 1 in the name, and neighbours are joined into
        // a range: 0, 1, 2, 5 read as 1-3, 6. A type without a word of its own leaves the name
        // beginning with the space.
        params.channels = QByteArray("\x00\x01\x02\x05", 4);
        QCOMPARE(Animation(5, &cue, params).Name(), QStringLiteral("Intensity on 1-3, 6"));
        params.Type = T_AnimateParams::eColour;
        QCOMPARE(Animation(5, &cue, params).Name(), QStringLiteral("Colour on 1-3, 6"));
        params.Type = 7;
        QCOMPARE(Animation(5, &cue, params).Name(), QStringLiteral(" on 1-3, 6"));
    }

    void showFileSkipsChannelsThatNameNothing()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        // Of the four entries, channel 48 and the second channel 0 are skipped together with their
        // values, so 100 and 300 stay paired with channels 0 and 1. The speed of 0 is raised to
        // the minimum.
        file.write("[Memory5-Cue0]\nAnimation0_Type=1\nAnimation0_Speed=0\nAnimation0_NumCh=4\n"
                   "Animation0_Channel0=0\nAnimation0_Channel0_value=100\n"
                   "Animation0_Channel1=48\nAnimation0_Channel1_value=200\n"
                   "Animation0_Channel2=1\nAnimation0_Channel2_value=300\n"
                   "Animation0_Channel3=0\nAnimation0_Channel3_value=400\n");
        file.close();
        QSettings show(file.fileName(), QSettings::IniFormat);
        show.beginGroup(QStringLiteral("Memory5-Cue0"));
        Scene cue(5);
        Animation animation(5, &cue);
        animation.Load(show, QStringLiteral("Memory5-Cue0"), 0);
        QCOMPARE(animation.Params().channels, Channels(2));
        // Values read from an INI file arrive as strings, which is why the comparison is against
        // text.
        QCOMPARE(animation.StartValues(), (QVariantList{QStringLiteral("100"), QStringLiteral("300")}));
        QCOMPARE(int(animation.Params().Speed), int(Animation::cMinSpeed));
    }

    void showFileRoundTrip()
    {
        Scene cue(5);
        DimmerCue(cue, 3);
        T_AnimateParams params = Intensity(3, T_AnimateParams::eCentreIn);
        params.Count = 4;
        params.FadeTime = 250;
        Animation original(5, &cue, params);
        original.Start(false);
        Animation excluded(5, &cue, original, QByteArray(1, char(2)));

        QTemporaryFile file;
        QVERIFY(file.open());
        // The file is opened and closed just to obtain a unique name; QSettings does the writing
        // through that path.
        file.close();
        {
            // The inner block matters: destroying this QSettings writes its keys out before the
            // second one reads the file.
            QSettings show(file.fileName(), QSettings::IniFormat);
            SettingsShowWriter showWriter(show);
            excluded.Save(showWriter, 3);
        }
        QSettings show(file.fileName(), QSettings::IniFormat);
        Scene other(5);
        UseChannels(other, Channels(3));
        other.StartFade(0, 0);
        Animation loaded(5, &other);
        // The spy is connected before Load because loading an active animation starts it, and the
        // start reports its passes. No Start call follows, and the scene's master is at 0 at that
        // moment.
        QSignalSpy left(&loaded, &Animation::AnimateCyclesLeft);
        loaded.Load(show, QString(), 3);
        const T_AnimateParams back = loaded.Params();
        QCOMPARE(back.Type, params.Type);
        QCOMPARE(back.Direction, params.Direction);
        QCOMPARE(back.Speed, params.Speed);
        QCOMPARE(back.Count, params.Count);
        QCOMPARE(back.FadeTime, params.FadeTime);
        QCOMPARE(back.Active, true);
        QCOMPARE(back.channels, params.channels);
        QCOMPARE(loaded.Excluded(), QByteArray(1, char(2)));
        QCOMPARE(Values(loaded), (QList<int>{Letter(0), Letter(1), Letter(2)}));
        QVERIFY(loaded.IsRunning());
        QCOMPARE(left.count(), 1);
    }
};

// The class with Q_OBJECT is defined in a source file, so the code moc generates for it has to be
// included after it.
TESSRA_TEST_MAIN(AnimationTest)
#include "tst_animation.moc"
