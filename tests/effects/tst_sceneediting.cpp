/*
 * Drives the live scene the way the pages do, with a press, drags and a release over the current
 * selection, and reads the result back from fixtures, effects and the undo stack. Each test starts
 * from a reset rig with the live master at full and an empty stack, so a count on the stack tells
 * what the test itself pushed. The fan tests are tables: a base and a pick or movement go in, and
 * the expected value per channel comes out. Tests of cue times and speed use a local scene instead
 * of the live one.
 */
#include "Animation.h"
#include "EffectsRig.h"
#include "EngineRig.h"
#include "FixtureCtrl.h"
#include "PatchStore.h"
#include "Scene.h"
#include "Selection.h"
#include "Shape.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QSignalSpy>

using namespace EffectsRig;

// Editing the live scene from the pages: colour and pan/tilt fans over the
// selection, what a release leaves on the undo stack, the limits of the cue
// times, the live speed and clearing.
class SceneEditingTest : public EngineRigTest
{
    Q_OBJECT

    Scene* mLive = nullptr;

    QColor ColourOf(int ch) const { return mLive->GetFixture(BYTE(ch))->GetColour(); }
    QPointF PositionOf(int ch) const { return mLive->GetPosition(BYTE(ch)); }

private slots:
    void init()
    {
        mRig->Reset();
        WireLiveScene();
        mLive = GetLiveScene();
        mLive->StartFade(65535, 0);
        // Cleared last, so that nothing pushed during the set-up counts in a test.
        gUndoStack.clear();
    }

    // --- Colour fans -------------------------------------------------------

    void colourFan_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("fixtures");
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("picked");
        // -1: a channel without colour, not compared.
        QTest::addColumn<QList<int>>("hues");
        QTest::addColumn<QList<int>>("saturations");
        const int par = EngineRig::eRgbPar;
        const int dimmer = EngineRig::eDimmer;
        // From base to pick is +60 in hue and +100 in saturation; the rows below spread these two
        // differences over the channels.
        const QColor base = QColor::fromHsv(100, 100, 255);
        const QColor picked = QColor::fromHsv(160, 200, 255);
        // The first channel gets the whole difference, the middle none and the last its negative:
        // hue 160, 100, 40 and saturation 200, 100, 0.
        QTest::newRow("centered") << int(eFanCentered) << QList<int>{par, par, par} << base << picked
                                  << QList<int>{160, 100, 40} << QList<int>{200, 100, 0};
        // The share grows from 0 over one half to 1 along the selection, so hue runs 100, 130,
        // 160.
        QTest::newRow("directional") << int(eFanDirectional) << QList<int>{par, par, par} << base << picked
                                     << QList<int>{100, 130, 160} << QList<int>{100, 150, 200};
        QTest::newRow("symmetrical, five") << int(eFanSymmetrical) << QList<int>{par, par, par, par, par} << base
                                           << picked << QList<int>{100, 130, 160, 130, 100}
                                           << QList<int>{100, 150, 200, 150, 100};
        // With four channels the shares are 0, 2/3, 2/3, 0 and nobody reaches the pick: hue 100 +
        // 40 = 140, saturation 100 + 66.7 truncated to 166.
        QTest::newRow("symmetrical, four") << int(eFanSymmetrical) << QList<int>{par, par, par, par} << base
                                           << picked << QList<int>{100, 140, 140, 100}
                                           << QList<int>{100, 166, 166, 100};
        // The dimmer does not count as a position. The two pars fan as a pair, the first at the
        // pick and the second at the base; were the dimmer counted, the last par would get hue 40
        // instead of 100.
        QTest::newRow("centered, no colour in the middle")
            << int(eFanCentered) << QList<int>{par, dimmer, par} << base << picked << QList<int>{160, -1, 100}
            << QList<int>{200, -1, 100};
        QTest::newRow("circle") << int(eFanCircle) << QList<int>{par, par, par} << base << picked
                                << QList<int>{100, 238, 0} << QList<int>{255, -1, -1};
        // The difference is -40, so the last channel would reach 380. It stops at 359 and does not
        // wrap round to 20.
        QTest::newRow("hue above 359 is held at 359")
            << int(eFanCentered) << QList<int>{par, par, par} << QColor::fromHsv(340, 100, 255)
            << QColor::fromHsv(300, 200, 255) << QList<int>{300, 340, 359} << QList<int>{200, 100, 0};
        // The mirrored case: the last channel would be at 20 - 40 = -20 and stops at 0.
        QTest::newRow("hue below 0 is held at 0")
            << int(eFanCentered) << QList<int>{par, par, par} << QColor::fromHsv(20, 100, 255)
            << QColor::fromHsv(60, 200, 255) << QList<int>{60, 20, 0} << QList<int>{200, 100, 0};
        // The pick's brightness of 40 is ignored while fanning: hues and saturations equal those
        // of the directional row and the value is 255.
        QTest::newRow("a dark pick fans at full value")
            << int(eFanDirectional) << QList<int>{par, par, par} << base << QColor::fromHsv(160, 200, 40)
            << QList<int>{100, 130, 160} << QList<int>{100, 150, 200};
        // A single channel takes the whole difference in the centered fan, but in the symmetrical
        // fan below it has a share of 0 and keeps the base.
        QTest::newRow("one channel, centered") << int(eFanCentered) << QList<int>{par} << base << picked
                                               << QList<int>{160} << QList<int>{200};
        QTest::newRow("one channel, symmetrical") << int(eFanSymmetrical) << QList<int>{par} << base << picked
                                                  << QList<int>{100} << QList<int>{100};
    }

    void colourFan()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, fixtures);
        QFETCH(QColor, base);
        QFETCH(QColor, picked);
        QFETCH(QList<int>, hues);
        QFETCH(QList<int>, saturations);
        QVERIFY(PatchRow(*mRig, fixtures));
        const QByteArray channels = Channels(fixtures.size());
        for (const char ch : channels)
            mLive->GetFixture(BYTE(ch))->SetColour(base, 0, true);
        Select(channels);

        mLive->NewColour(picked, eModifyPress, E_FanMode(mode));
        for (int ch = 0; ch < fixtures.size(); ++ch) {
            if (hues.at(ch) >= 0)
                QCOMPARE(ColourOf(ch), picked); // a press shows the pick unfanned
        }

        // The fan starts from the colours before the press, not from what the press has shown. In
        // the directional row channel 0 is at the pick after the press and must be back at the
        // base hue of 100 after this drag.
        mLive->NewColour(picked, eModifyDrag, E_FanMode(mode));
        for (int ch = 0; ch < fixtures.size(); ++ch) {
            if (hues.at(ch) < 0)
                continue;
            const QColor colour = ColourOf(ch);
            // Qt reports a hue of -1 for a colour that has none; it counts as 0 here.
            QCOMPARE(colour.hsvHue() < 0 ? 0 : colour.hsvHue(), hues.at(ch));
            if (saturations.at(ch) >= 0)
                QCOMPARE(colour.hsvSaturation(), saturations.at(ch));
            QCOMPARE(colour.value(), 255);
        }

        // The release is one step; its undo gives every channel its colour back.
        mLive->NewColour(picked, eModifyRelease, E_FanMode(mode));
        // One entry for the whole gesture: press and drag must not leave steps of their own.
        QCOMPARE(gUndoStack.count(), 1);
        gUndoStack.undo();
        for (int ch = 0; ch < fixtures.size(); ++ch) {
            if (hues.at(ch) >= 0)
                QCOMPARE(ColourOf(ch), base);
        }
    }

    // --- Pan/tilt fans -----------------------------------------------------

    void panTiltFan_data()
    {
        // Only the expected pan is listed. Channels start at 50, 50 and the movements have no tilt
        // part, so tilt is expected to stay at 50.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("count");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QList<double>>("pans");
        QTest::newRow("off") << int(eFanOff) << 3 << QPointF(2, 0) << QList<double>{52, 52, 52};
        // Same shares as in the colour fans: +2, 0 and -2 around 50.
        QTest::newRow("centered") << int(eFanCentered) << 3 << QPointF(2, 0) << QList<double>{52, 50, 48};
        QTest::newRow("directional") << int(eFanDirectional) << 3 << QPointF(2, 0) << QList<double>{50, 51, 52};
        // The movement is 3 so that the inner shares of 2/3 come to a whole 2; the outer channels
        // do not move.
        QTest::newRow("v-shape") << int(eFanSymmetrical) << 4 << QPointF(3, 0) << QList<double>{50, 52, 52, 50};
        QTest::newRow("circle moves nothing") << int(eFanCircle) << 3 << QPointF(2, 0)
                                              << QList<double>{50, 50, 50};
    }

    void panTiltFan()
    {
        QFETCH(int, mode);
        QFETCH(int, count);
        QFETCH(QPointF, delta);
        QFETCH(QList<double>, pans);
        QVERIFY(PatchRow(*mRig, Repeat(count, EngineRig::eSpot)));
        const QByteArray channels = Channels(count);
        Select(channels);

        // The press carries no movement and records where the gesture starts; the drag then gives
        // the offset from there. The release is sent with an empty movement as well and must not
        // take the channels back, since the undo below is what returns them to 50, 50.
        mLive->OnPanTiltMove(QPointF(), eModifyPress, E_FanMode(mode));
        mLive->OnPanTiltMove(delta, eModifyDrag, E_FanMode(mode));
        for (int ch = 0; ch < count; ++ch)
            QCOMPARE(PositionOf(ch), QPointF(pans.at(ch), 50));

        mLive->OnPanTiltMove(QPointF(), eModifyRelease, E_FanMode(mode));
        QCOMPARE(gUndoStack.count(), 1);
        gUndoStack.undo();
        for (int ch = 0; ch < count; ++ch)
            QCOMPARE(PositionOf(ch), QPointF(50, 50));
    }

    void panTiltMoveCarriesTheEffectsCentres()
    {
        QVERIFY(PatchRow(*mRig, {EngineRig::eSpot, EngineRig::eSpot}));
        Select(Channels(2));
        T_ShapeParams shape;
        shape.Speed = 4000;
        shape.ExtX = shape.ExtY = 10;
        shape.channels = Channels(2);
        mLive->AddShape(shape);
        T_AnimateParams animation;
        animation.Type = T_AnimateParams::ePosition;
        animation.Speed = 60;
        animation.channels = Channels(2);
        mLive->AddAnimation(animation);

        // The circle fan leaves the channels' own positions alone, as the table above shows, yet
        // the centres of the effects take the full movement: 50 + 3 and 50 - 4 give 53, 46 on both
        // channels. The effects are added before the press, so they are there when the gesture
        // begins.
        mLive->OnPanTiltMove(QPointF(), eModifyPress, eFanCircle);
        mLive->OnPanTiltMove(QPointF(3, -4), eModifyDrag, eFanCircle);
        QCOMPARE(mLive->ShapeAt(0)->BasePoints(), (QList<QPointF>{QPointF(53, 46), QPointF(53, 46)}));
        QCOMPARE(mLive->AnimationAt(0)->StartValues().at(1).toPointF(), QPointF(53, 46));
    }

    // --- What a release leaves on the stack --------------------------------

    void releasesWithoutChannelsPushNothing()
    {
        // Dimmers have neither colour nor position, so both gestures find no channel to change
        // although two are selected, and an empty undo step must not appear.
        QVERIFY(PatchRow(*mRig, {EngineRig::eDimmer, EngineRig::eDimmer}));
        Select(Channels(2));
        mLive->NewColour(Qt::red, eModifyPress, eFanOff);
        mLive->NewColour(Qt::red, eModifyRelease, eFanOff);
        mLive->OnPanTiltMove(QPointF(), eModifyPress, eFanOff);
        mLive->OnPanTiltMove(QPointF(), eModifyRelease, eFanOff);
        QCOMPARE(gUndoStack.count(), 0);

        // The same rule for attributes, this time with nothing selected at all.
        Select(QByteArray());
        mLive->SetAttribute(QStringLiteral("Gobo"), 100, eModifyRelease);
        mLive->SetAttributeSnap(QStringLiteral("Gobo"), true);
        QCOMPARE(gUndoStack.count(), 0);
    }

    void attributeEditOfOneChannelIsOneStepWithItsOldValue()
    {
        QVERIFY(PatchRow(*mRig, {EngineRig::eSpot}));
        Select(Channels(1));
        const QString gobo = QStringLiteral("Gobo");
        // 1000 is the value the undo has to bring back. The two values in between, 30000 from the
        // press and 40000 from the drag, must not end up in the step.
        mLive->GetFixture(0)->SetAttribValue(gobo, 1000);
        mLive->SetAttribute(gobo, 30000, eModifyPress);
        mLive->SetAttribute(gobo, 40000, eModifyDrag);
        QCOMPARE(int(mLive->GetAttribute(0, gobo)), 40000);
        mLive->SetAttribute(gobo, 65535, eModifyRelease);
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(int(mLive->GetAttribute(0, gobo)), 65535);
        gUndoStack.undo();
        QCOMPARE(int(mLive->GetAttribute(0, gobo)), 1000);
    }

    // --- Cue properties ----------------------------------------------------

    void timeLimits_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<uint>("ms");
        QTest::addColumn<bool>("accepted");
        // Fades may last up to 30 minutes (1,800,000 ms) and the link time up to an hour
        // (3,600,000 ms). Both limits are inclusive, and one millisecond more is refused.
        QTest::newRow("fade in at its limit") << 0 << 1800000u << true;
        QTest::newRow("fade in above") << 0 << 1800001u << false;
        QTest::newRow("fade out at its limit") << 1 << 1800000u << true;
        QTest::newRow("fade out above") << 1 << 1800001u << false;
        QTest::newRow("link time at its limit") << 2 << 3600000u << true;
        QTest::newRow("link time above") << 2 << 3600001u << false;
    }

    void timeLimits()
    {
        QFETCH(int, which);
        QFETCH(uint, ms);
        QFETCH(bool, accepted);
        Scene cue(4);
        auto read = [&cue, which]() {
            return which == 0 ? cue.FadeIn() : (which == 1 ? cue.FadeOut() : cue.LinkTime());
        };
        auto set = [&cue, which](DWORD value, bool undo) {
            if (which == 0)
                cue.SetFadeIn(value, undo);
            else if (which == 1)
                cue.SetFadeOut(value, undo);
            else
                cue.SetLinkTime(value, undo);
        };
        set(500, false);
        // Without the undo flag a change is made but not recorded. The 500 set here is the value
        // that has to survive a refused time: it is rejected whole, not cut down to the limit.
        QCOMPARE(gUndoStack.count(), 0);
        set(ms, true);
        QCOMPARE(gUndoStack.count(), accepted ? 1 : 0);
        QCOMPARE(read(), accepted ? DWORD(ms) : DWORD(500));
        set(ms, false);
        // The limit holds on the path without undo too.
        QCOMPARE(read(), accepted ? DWORD(ms) : DWORD(500));
        // The scene is local to this function, so the step made on it is removed before the scene
        // goes away.
        gUndoStack.clear();
    }

    void intensityOfAnUnpatchedChannelIsLeftAlone()
    {
        QSignalSpy changed(mLive, &Scene::IntensityChanged);
        // Nothing is patched on channel 10 yet, so the call must neither change the value nor send
        // a signal.
        const WORD before = mLive->GetIntensity(10);
        mLive->SetIntensity(10, 1000, 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(mLive->GetIntensity(10), before);

        QVERIFY(mRig->Patch(10, EngineRig::eDimmer, 0));
        // Drops whatever patching may have signalled, so that the count below belongs to
        // SetIntensity alone.
        changed.clear();
        mLive->SetIntensity(10, 1000, 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(int(mLive->GetIntensity(10)), 1000);
    }

    void liveSpeed_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("apply");
        QTest::addColumn<int>("newSpeed");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("result");
        // An applied change moves the speed itself, within 0 to 10000, and leaves no offset. Here
        // 100 - 200 stops at 0, and the result is false because the change did not fit.
        QTest::newRow("down past 0") << 100 << -200 << true << 0 << 0 << false;
        QTest::newRow("up inside") << 100 << 50 << true << 150 << 0 << true;
        // 9990 + 50 would be 10040, so the speed ends at 10000 and the result is false.
        QTest::newRow("up to the top") << 9990 << 50 << true << 10000 << 0 << false;
        // A preview leaves the speed alone and puts the usable part of the change into the offset:
        // just 20 of the 50 fit below 10000.
        QTest::newRow("preview held at the top") << 9980 << 50 << false << 9980 << 20 << false;
        QTest::newRow("preview taken whole") << 100 << -60 << false << 100 << -60 << true;
        // The lower end works alike: of -150 only -100 can be taken from a speed of 100.
        QTest::newRow("preview held at 0") << 100 << -150 << false << 100 << -100 << false;
    }

    void liveSpeed()
    {
        QFETCH(int, speed);
        QFETCH(int, delta);
        QFETCH(bool, apply);
        QFETCH(int, newSpeed);
        QFETCH(int, offset);
        QFETCH(bool, result);
        Scene cue(4);
        cue.SetSpeed(WORD(speed));
        QCOMPARE(cue.AdjustSpeed(delta, apply), result);
        QCOMPARE(int(cue.Speed()), newSpeed);
        QCOMPARE(cue.SpeedOffset(), offset);
        // Modified is judged by the applied speed against 100. The preview rows at 100 carry an
        // offset of -60 or -100 and still count as unmodified.
        QCOMPARE(cue.IsSpeedModified(), newSpeed != 100);
        cue.ResetSpeed();
        QVERIFY(!cue.IsSpeedModified());
    }

    // --- Clearing ----------------------------------------------------------

    void clearWithoutUndoHomesAndKeepsLevels()
    {
        QVERIFY(PatchRow(*mRig, {EngineRig::eSpot}));
        Select(Channels(1));
        T_AnimateParams animation;
        animation.Type = T_AnimateParams::ePosition;
        animation.Speed = 60;
        animation.channels = Channels(1);
        mLive->AddAnimation(animation);
        // Empties the stack after the set-up, so the count of 0 below shows that Clear(false)
        // records nothing.
        gUndoStack.clear();

        FixtureCtrl* spot = mLive->GetFixture(0);
        spot->SetLevel(40000, 0);
        spot->SetColour(Qt::red, 0, true);
        spot->SetPosition(0, 10, 20);
        spot->SetAttribValue(QStringLiteral("Gobo"), 1234);
        mLive->Clear(false);

        QCOMPARE(gUndoStack.count(), 0);
        QCOMPARE(mLive->AnimationCount(), 0);
        // The channel stays in use with its level of 40000, while colour, position and attribute
        // return to white, 50, 50 and 0.
        QVERIFY(mLive->IsUsed(0));
        QCOMPARE(int(mLive->GetIntensity(0)), 40000);
        QCOMPARE(spot->GetColour(), QColor(Qt::white));
        QCOMPARE(PositionOf(0), QPointF(50, 50));
        QCOMPARE(int(mLive->GetAttribute(0, QStringLiteral("Gobo"))), 0);
    }

    void clearWithUndoDeletesEffectsAndHomesEveryPatchedChannel()
    {
        QVERIFY(PatchRow(*mRig, {EngineRig::eSpot, EngineRig::eRgbPar}));
        // Channel 1 is coloured but not selected, so it shows that clearing reaches beyond the
        // selection; afterwards both patched channels are selected.
        Select(Channels(1));
        mLive->GetFixture(1)->SetColour(Qt::blue, 0, true);
        T_AnimateParams animation;
        animation.Type = T_AnimateParams::eColour;
        animation.Speed = 60;
        animation.channels = Channels(2);
        mLive->AddAnimation(animation);
        T_ShapeParams shape;
        shape.Speed = 4000;
        shape.channels = Channels(1);
        mLive->AddShape(shape);
        gUndoStack.clear();

        mLive->Clear(true);
        QCOMPARE(gSelection.GetSelected(), Channels(2));
        QCOMPARE(mLive->AnimationCount(), 0);
        QCOMPARE(mLive->ShapeCount(), 0);
        QStringList texts;
        // Keeps the first two words of each step's text, so the order is compared without the
        // details that follow them.
        for (int i = 0; i < gUndoStack.count(); ++i)
            texts << gUndoStack.text(i).section(QLatin1Char(' '), 0, 1);
        // Effects are deleted before the channels are homed. Undoing runs backwards, so the
        // channels get their values back first and the effects return last.
        QCOMPARE(texts, (QStringList{QStringLiteral("Delete Animation"), QStringLiteral("Delete Shape"),
                                     QStringLiteral("Home Colour"), QStringLiteral("Home Position"),
                                     QStringLiteral("Home Attributes")}));
        QCOMPARE(ColourOf(1), QColor(Qt::white));
        // Clearing with undo leaves several steps, not one, so the whole stack has to be unwound
        // before the blue of channel 1 and both effects are back.
        while (gUndoStack.canUndo())
            gUndoStack.undo();
        QCOMPARE(ColourOf(1), QColor(Qt::blue));
        QCOMPARE(mLive->AnimationCount(), 1);
        QCOMPARE(mLive->ShapeCount(), 1);
    }
};

TESSRA_TEST_MAIN(SceneEditingTest)
#include "tst_sceneediting.moc"
