/*
 * Makes edits on the live scene and checks what they leave on the global undo stack: how many
 * steps, their text, and the scene's values after undo and redo. init() resets the rig, patches
 * six fixtures and clears the stack, so a test counts its steps from zero. The table-driven tests
 * carry an edit code and a selection in their rows, select the channels and let Edit() turn the
 * code into scene calls, while the later tests mostly call the scene directly. Scene, selection
 * and stack are shared state, so channels must be selected before an edit that works on the
 * selection.
 */
#include "Animation.h"
#include "EffectsRig.h"
#include "EngineRig.h"
#include "FixtureCtrl.h"
#include "Scene.h"
#include "Selection.h"
#include "Shape.h"
#include "TestMain.h"
#include "TextUtils.h"
#include "UndoStack.h"

#include <QSignalSpy>

using namespace EffectsRig;

// The scene commands on the undo stack: their texts, macros against single
// commands, the run of flash-level and fade-time changes that leaves one
// step, and effects created and deleted with undo and redo.
class SceneUndoTest : public EngineRigTest
{
    Q_OBJECT

    enum E_Edit
    {
        // The codes pass through the data tables as plain int and are cast back to E_Edit before
        // Edit() switches on them. A new code needs a case there and a row in texts_data().
        eColour,
        ePosition,
        eAttribute,
        eSnap,
        eFade,
        eHomeColour,
        eHomePosition,
        eHomeAttributes,
        eRename,
        eFadeIn,
        eFadeOut,
        eLinkTime,
        eFlashLevel,
        eDefaultFadeTime,
        eCreateAnimation,
        eDeleteAnimation,
        eModifyAnimation,
        eStopAnimation,
        eStartAnimation,
        eCreateShape,
        eDeleteShape,
        eStopShape
    };

    // Fetched again in init() after the rig reset. The test only borrows the scene and does not
    // delete it.
    Scene* mLive = nullptr;

    // Speed 60 is the start value that the modify tests change to 120 and expect to see again
    // after an undo.
    static T_AnimateParams Intensity(const QByteArray& channels)
    {
        T_AnimateParams params;
        params.Type = T_AnimateParams::eIntensity;
        params.Speed = 60;
        params.channels = channels;
        return params;
    }

    // Type keeps its default, which the step texts show to be the ellipse. A period of 4000 ms at
    // 40 ms a tick gives 100 ticks a cycle, so 25 ticks are a quarter turn.
    static T_ShapeParams Ellipse(const QByteArray& channels)
    {
        T_ShapeParams params;
        params.Speed = 4000;
        params.ExtX = params.ExtY = 10;
        params.channels = channels;
        return params;
    }

    // Only the animation and shape cases use the channels argument. The colour, position,
    // attribute and home cases work on the current selection, so the caller must have called
    // Select() first. The value counts for attribute, times and flash level and is ignored
    // elsewhere.
    void Edit(E_Edit edit, const QByteArray& channels, int value)
    {
        const QString gobo = QStringLiteral("Gobo");
        switch (edit) {
        case eColour:
            // Press, drag and release form one gesture. macros() expects exactly one step on the
            // stack after all three calls.
            mLive->NewColour(Qt::red, eModifyPress, eFanOff);
            mLive->NewColour(Qt::red, eModifyDrag, eFanOff);
            mLive->NewColour(Qt::red, eModifyRelease, eFanOff);
            break;
        case ePosition:
            // Only the drag carries an offset. The gesture still has to end as a single step, as
            // for the colour.
            mLive->OnPanTiltMove(QPointF(), eModifyPress, eFanOff);
            mLive->OnPanTiltMove(QPointF(1, 1), eModifyDrag, eFanOff);
            mLive->OnPanTiltMove(QPointF(), eModifyRelease, eFanOff);
            break;
        case eAttribute:
            mLive->SetAttribute(gobo, WORD(value), eModifyPress);
            mLive->SetAttribute(gobo, WORD(value), eModifyRelease);
            break;
        case eSnap:
            mLive->SetAttributeSnap(gobo, true);
            break;
        case eFade:
            mLive->SetAttributeSnap(gobo, false);
            break;
        case eHomeColour:
            mLive->HomeColour();
            break;
        case eHomePosition:
            mLive->HomePosition();
            break;
        case eHomeAttributes:
            mLive->HomeAttributes();
            break;
        case eRename:
            mLive->Rename(QStringLiteral("Opening"), true);
            break;
        case eFadeIn:
            mLive->SetFadeIn(DWORD(value), true);
            break;
        case eFadeOut:
            mLive->SetFadeOut(DWORD(value), true);
            break;
        case eLinkTime:
            mLive->SetLinkTime(DWORD(value), true);
            break;
        case eFlashLevel:
            // Flash level and default fade time are set through static calls on Scene, so these
            // two cases don't touch mLive.
            Scene::SetFlashLevel(WORD(value));
            break;
        case eDefaultFadeTime:
            Scene::SetDefaultFadeTime(DWORD(value));
            break;
        case eCreateAnimation:
            mLive->AddAnimation(Intensity(channels));
            break;
        case eDeleteAnimation:
            // The add pushes a step of its own, so the delete ends up as the second one. That is
            // why texts() reads the newest step and not step 0.
            mLive->AddAnimation(Intensity(channels));
            // Taking the effect at index 0 relies on the scene having no animations before the
            // add, which holds as Edit() runs once in a test after the reset.
            mLive->DeleteAnimation(mLive->AnimationAt(0)->Id());
            break;
        case eModifyAnimation: {
            mLive->AddAnimation(Intensity(channels));
            const int id = mLive->AnimationAt(0)->Id();
            // The old parameters are saved before the change. The redo test further down uses the
            // same order and gets speed 60 back from the undo, so keep the save ahead of
            // ModifyAnimation().
            mLive->SaveAnimationParams(id);
            T_AnimateParams params = mLive->AnimationAt(0)->Params();
            params.Speed = 120;
            mLive->ModifyAnimation(id, params, true);
            break;
        }
        case eStopAnimation:
            mLive->AddAnimation(Intensity(channels));
            // StartStopAnimation() toggles. An animation added to the live scene is already
            // running, so one call stops it.
            mLive->StartStopAnimation(mLive->AnimationAt(0)->Id());
            break;
        case eStartAnimation:
            mLive->AddAnimation(Intensity(channels));
            // The first toggle stops the running animation and the second starts it, which makes
            // the start the newest step.
            mLive->StartStopAnimation(mLive->AnimationAt(0)->Id());
            mLive->StartStopAnimation(mLive->AnimationAt(0)->Id());
            break;
        case eCreateShape:
            mLive->AddShape(Ellipse(channels));
            break;
        case eDeleteShape:
            mLive->AddShape(Ellipse(channels));
            mLive->DeleteShape(mLive->ShapeAt(0)->Id());
            break;
        case eStopShape:
            mLive->AddShape(Ellipse(channels));
            mLive->StartStopShape(mLive->ShapeAt(0)->Id());
            break;
        }
    }

private slots:
    void init()
    {
        // The reset comes first, since the scene is wired and fetched and the fixtures are patched
        // on the rig it leaves behind.
        mRig->Reset();
        WireLiveScene();
        mLive = GetLiveScene();
        mLive->SetName(QStringLiteral("Live"));
        // The live scene is brought to full at once. Effects on it run only with the level up:
        // tst_shape.cpp shows a live shape being held at level 0.
        mLive->StartFade(65535, 0);
        // Five spots and a par on channel 6.
        QVERIFY(PatchRow(*mRig, Repeat(5, EngineRig::eSpot) << EngineRig::eRgbPar));
        // Cleared as the last action, so that nothing the set-up may have pushed is counted by a
        // test that compares count() or reads step 0.
        gUndoStack.clear();
    }

    // --- Texts ---------------------------------------------------------------

    void texts_data()
    {
        // Channels are zero-based bytes in the selection and one-based in the texts, so byte 2 is
        // expected as "channel 3".
        QTest::addColumn<int>("edit");
        QTest::addColumn<QByteArray>("selected");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text"); // of the newest step
        const QByteArray none;
        // Built from a count and a character, because a string literal that starts with a zero
        // byte would be taken as empty. The literals below pass their length for the same reason.
        const QByteArray first(1, char(0));
        const QByteArray twoThree = QByteArray("\x01\x02", 2);
        QTest::newRow("colour, one channel") << int(eColour) << QByteArray(1, char(2)) << 0
                                             << QStringLiteral("Colour change: channel 3");
        // With several channels the text ends in a comma and a space after the last number. With
        // one channel it says "channel" and has no tail.
        QTest::newRow("colour, two channels") << int(eColour) << twoThree << 0
                                              << QStringLiteral("Colour change: channels 2, 3, ");
        QTest::newRow("colour, 1, 2 and 5") << int(eColour) << QByteArray("\x00\x01\x04", 3) << 0
                                            << QStringLiteral("Colour change: channels 1, 2, 5, ");
        QTest::newRow("position, one channel") << int(ePosition) << first << 0
                                               << QStringLiteral("Position change: channel 1");
        QTest::newRow("position, two channels") << int(ePosition) << twoThree << 0
                                                << QStringLiteral("Position change: channels 2, 3, ");
        QTest::newRow("attribute, one channel full") << int(eAttribute) << first << 65535
                                                     << QStringLiteral("Gobo change: (fixture 1) to 100%");
        // 32768 of 65535 is 50.0008 percent and is shown as 50%.
        QTest::newRow("attribute, one channel half") << int(eAttribute) << first << 32768
                                                     << QStringLiteral("Gobo change: (fixture 1) to 50%");
        // The attribute text folds neighbours into ranges: bytes 0, 1, 2 and 4 become "1-3, 5".
        // The colour and position texts list the numbers one by one.
        QTest::newRow("attribute, 1-3 and 5") << int(eAttribute) << QByteArray("\x00\x01\x02\x04", 4) << 32768
                                              << QStringLiteral("Gobo change: (fixtures 1-3, 5) to 50%");
        QTest::newRow("snap") << int(eSnap) << first << 0 << QStringLiteral("Gobo set to Snap: channel 1");
        QTest::newRow("fade") << int(eFade) << first << 0 << QStringLiteral("Gobo set to Fade: channel 1");
        // For several channels the step text no longer tells snap from fade; both directions share
        // one wording.
        QTest::newRow("snap, two channels") << int(eSnap) << twoThree << 0
                                            << QStringLiteral("Gobo snap/fade change: channels 2, 3, ");
        // The home texts put the list behind a dash and keep the trailing comma even for a single
        // channel, unlike the colour change.
        QTest::newRow("home colour") << int(eHomeColour) << QByteArray("\x02\x03", 2) << 0
                                     << QStringLiteral("Home Colour - 3, 4, ");
        // With an empty selection the dash and the list are both left out.
        QTest::newRow("home position, nothing selected") << int(eHomePosition) << none << 0
                                                         << QStringLiteral("Home Position");
        QTest::newRow("home attributes") << int(eHomeAttributes) << first << 0
                                         << QStringLiteral("Home Attributes - 1, ");
        QTest::newRow("rename") << int(eRename) << none << 0 << QStringLiteral("Cue rename");
        // The expected time comes from FormatTime() itself, so this row checks the wording, the
        // scene name set in init() and the value handed on, but not the time format.
        QTest::newRow("fade in") << int(eFadeIn) << none << 2500
                                 << QStringLiteral("Set fade in time for Live to ") + FormatTime(2500);
        QTest::newRow("fade out") << int(eFadeOut) << none << 65000
                                  << QStringLiteral("Set fade out time for Live to ") + FormatTime(65000);
        QTest::newRow("link time") << int(eLinkTime) << none << 1000
                                   << QStringLiteral("Set link time for Live to ") + FormatTime(1000);
        QTest::newRow("flash level full") << int(eFlashLevel) << none << 65535
                                          << QStringLiteral("Set flash level to 100%");
        QTest::newRow("flash level half") << int(eFlashLevel) << none << 32768
                                          << QStringLiteral("Set flash level to 50%");
        // 655 of 65535 is 99.95 hundredths of a percent, just under 1. The text says 0%, so the
        // percentage is cut off and not rounded.
        QTest::newRow("flash level 655") << int(eFlashLevel) << none << 655 << QStringLiteral("Set flash level to 0%");
        // The default fade time is shown in seconds without trailing zeros: 1500 ms gives 1.5 and
        // 2000 ms gives 2.
        QTest::newRow("fade time 1500") << int(eDefaultFadeTime) << none << 1500
                                        << QStringLiteral("Set default fade time to 1.5 sec");
        QTest::newRow("fade time 2000") << int(eDefaultFadeTime) << none << 2000
                                        << QStringLiteral("Set default fade time to 2 sec");
        // Bytes 0, 1, 2 and 5 read as "1-3, 6" in the effect names. The length is passed because
        // the first byte is zero.
        const QByteArray list("\x00\x01\x02\x05", 4);
        QTest::newRow("create animation") << int(eCreateAnimation) << list << 0
                                          << QStringLiteral("Create Animation Intensity on 1-3, 6");
        QTest::newRow("delete animation") << int(eDeleteAnimation) << list << 0
                                          << QStringLiteral("Delete Animation Intensity on 1-3, 6");
        QTest::newRow("modify animation") << int(eModifyAnimation) << list << 0
                                          << QStringLiteral("Modify Animation Intensity on 1-3, 6");
        QTest::newRow("stop animation") << int(eStopAnimation) << list << 0
                                        << QStringLiteral("Stop Animation Intensity on 1-3, 6");
        QTest::newRow("start animation") << int(eStartAnimation) << list << 0
                                         << QStringLiteral("Start Animation Intensity on 1-3, 6");
        // The shape rows stay on the first four channels, which are spots; the par on channel 6 is
        // not part of them.
        QTest::newRow("create shape") << int(eCreateShape) << QByteArray("\x00\x01\x02\x03", 4) << 0
                                      << QStringLiteral("Create Shape Ellipse on 1-4");
        QTest::newRow("delete shape") << int(eDeleteShape) << QByteArray("\x00\x01\x02\x03", 4) << 0
                                      << QStringLiteral("Delete Shape Ellipse on 1-4");
        QTest::newRow("stop shape") << int(eStopShape) << QByteArray("\x00\x01\x02\x03", 4) << 0
                                    << QStringLiteral("Stop Shape Ellipse on 1-4");
    }

    void texts()
    {
        QFETCH(int, edit);
        QFETCH(QByteArray, selected);
        QFETCH(int, value);
        QFETCH(QString, text);
        // Selection first: the commands that work on selected channels take them from here when
        // Edit() runs.
        Select(selected);
        Edit(E_Edit(edit), selected, value);
        // Ends the test on an empty stack, so the index count() - 1 below is not negative.
        QVERIFY(gUndoStack.count() > 0);
        QCOMPARE(gUndoStack.text(gUndoStack.count() - 1), text);
    }

    // --- Macros ------------------------------------------------------------------

    void macros_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<int>("channels");
        // A macro is one step that holds a child command for every channel it changes, so one undo
        // reverts all of them together.
        QTest::addColumn<int>("children"); // 0: a single command, no macro
        QTest::newRow("colour, one channel") << int(eColour) << 1 << 0;
        QTest::newRow("colour, three channels") << int(eColour) << 3 << 3;
        QTest::newRow("position, one channel") << int(ePosition) << 1 << 0;
        QTest::newRow("position, two channels") << int(ePosition) << 2 << 2;
        QTest::newRow("snap, one channel") << int(eSnap) << 1 << 0;
        QTest::newRow("snap, two channels") << int(eSnap) << 2 << 2;
        // The attribute change is wrapped in a macro even for one channel, so it has one child
        // where colour, position and snap have none.
        QTest::newRow("attribute, one channel") << int(eAttribute) << 1 << 1;
        QTest::newRow("attribute, three channels") << int(eAttribute) << 3 << 3;
    }

    void macros()
    {
        QFETCH(int, edit);
        QFETCH(int, channels);
        QFETCH(int, children);
        Select(Channels(channels));
        // The value 32768 matters only to the attribute rows.
        Edit(E_Edit(edit), Channels(channels), 32768);
        // One step must remain however many calls the gesture took. With fewer or more, the child
        // count of step 0 below would say little.
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.command(0)->childCount(), children);
    }

    // The two channels start from different colours, so an undo that gave both the same old value
    // would fail.
    void macroUndoRestoresEveryStartValue()
    {
        mLive->GetFixture(1)->SetColour(Qt::green, 0, true);
        mLive->GetFixture(2)->SetColour(Qt::blue, 0, true);
        Select(QByteArray("\x01\x02", 2));
        // No channels are passed, because the colour case works on the selection made just above.
        Edit(eColour, QByteArray(), 0);
        QCOMPARE(mLive->GetColour(1), QColor(Qt::red));
        QCOMPARE(mLive->GetColour(2), QColor(Qt::red));
        // A single undo must bring back both channels, as they are children of one macro.
        gUndoStack.undo();
        QCOMPARE(mLive->GetColour(1), QColor(Qt::green));
        QCOMPARE(mLive->GetColour(2), QColor(Qt::blue));
        gUndoStack.redo();
        QCOMPARE(mLive->GetColour(2), QColor(Qt::red));
    }

    void homeColourRecordsAndRestores()
    {
        // The start colours are set on the fixtures directly. That leaves no step behind, as the
        // home command is found at index 0 at the end.
        mLive->GetFixture(1)->SetColour(Qt::green, 0, true);
        mLive->GetFixture(5)->SetColour(Qt::blue, 0, true);
        // Two spots and the par, to cover both kinds of fixture in one command.
        Select(QByteArray("\x00\x01\x05", 3));
        QSignalSpy colours(mLive, &Scene::ColourChanged);
        mLive->HomeColour();
        QCOMPARE(mLive->GetColour(1), QColor(Qt::white));
        QCOMPARE(mLive->GetColour(5), QColor(Qt::white));
        QCOMPARE(colours.count(), 3); // the spot has colour too
        // The selection is emptied before the undo to prove that undo works from the values
        // recorded in the command, not from what is selected.
        Select(QByteArray());
        gUndoStack.undo();
        QCOMPARE(mLive->GetColour(1), QColor(Qt::green));
        QCOMPARE(mLive->GetColour(5), QColor(Qt::blue));
        // Redo reads the selection of its moment: nothing is selected now.
        gUndoStack.redo();
        QCOMPARE(mLive->GetColour(1), QColor(Qt::green));
        // The redo also rebuilt the text: nothing was selected at that moment, so the channel list
        // is gone from it.
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Home Colour"));
    }

    // --- One step for a run of changes ---------------------------------------

    void flashLevelRunLeavesOneStep()
    {
        // Storing sets the level without adding a step; the count of 1 after the three changes
        // below depends on that.
        Scene::StoreFlashLevel(65535);
        Scene::SetFlashLevel(50000);
        Scene::SetFlashLevel(40000);
        Scene::SetFlashLevel(32768);
        // The three changes fold into one step that takes the text of the last value, 32768 or
        // 50%.
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Set flash level to 50%"));
        // Undo returns to the level from before the whole run, 65535, and not to the 40000 just
        // before the last change.
        gUndoStack.undo();
        QCOMPARE(int(Scene::GetFlashLevel()), 65535);
    }

    // Merging depends on what lies at the top of the stack: an undone flash step is replaced, and
    // a flash step covered by another command stays.
    void newFlashStepReplacesOnlyAnUndoneFlashStep()
    {
        Scene::StoreFlashLevel(65535);
        Select(Channels(1));
        Edit(ePosition, QByteArray(), 0);
        Scene::SetFlashLevel(30000);
        // Only the flash step is undone. The stack still holds two steps, but index 1 says that
        // just the position change is applied.
        gUndoStack.undo();
        QCOMPARE(gUndoStack.index(), 1);
        // The new step takes the place of the undone one: the count stays 2 and the index moves up
        // to 2 again.
        Scene::SetFlashLevel(20000);
        QCOMPARE(gUndoStack.count(), 2);
        QCOMPARE(gUndoStack.index(), 2);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Position change: channel 1"));
        QCOMPARE(int(Scene::GetFlashLevel()), 20000);
        // A flash step under another step is left alone.
        Edit(ePosition, QByteArray(), 0);
        Scene::SetFlashLevel(10000);
        // Position, flash 20000, position, flash 10000: the last change cannot join the earlier
        // flash step because a position change lies between them.
        QCOMPARE(gUndoStack.count(), 4);
    }

    void defaultFadeTimeRunLeavesOneStep()
    {
        // As with the flash level, the stored value is the start of the run and adds no step.
        Scene::StoreDefaultFadeTime(2000);
        Scene::SetDefaultFadeTime(1000);
        Scene::SetDefaultFadeTime(1500);
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Set default fade time to 1.5 sec"));
        // One undo skips the 1000 in between and restores the stored 2000.
        gUndoStack.undo();
        QCOMPARE(int(Scene::GetDefaultFadeTime()), 2000);
    }

    // --- Effects created and deleted --------------------------------------------

    void createdAnimationComesBackAsItselfOnRedo()
    {
        mLive->AddAnimation(Intensity(Channels(3)));
        // The raw pointer is kept over undo and redo. It stays valid because an undone create
        // takes the animation out of the scene without destroying it.
        Animation* created = mLive->AnimationAt(0);
        const int id = created->Id();
        QVERIFY(created->IsRunning());
        gUndoStack.undo();
        QCOMPARE(mLive->AnimationCount(), 0);
        QVERIFY(!created->IsRunning());
        gUndoStack.redo();
        // Comparing pointers proves that redo puts back the same object under the same id, not an
        // equal copy.
        QCOMPARE(mLive->FindAnimation(id), created);
        QVERIFY(created->IsRunning());

        // Later commands that name it by id still find it.
        mLive->SaveAnimationParams(id);
        T_AnimateParams params = created->Params();
        params.Speed = 120;
        mLive->ModifyAnimation(id, params, true);
        QCOMPARE(int(created->Params().Speed), 120);
        gUndoStack.undo();
        QCOMPARE(int(created->Params().Speed), 60);
        // The create is undone as well here, so the stack is back at index 0. The two redos then
        // run create and modify in turn, and the modify must find the animation by its id to reach
        // speed 120 again.
        gUndoStack.undo();
        gUndoStack.redo();
        gUndoStack.redo();
        QCOMPARE(mLive->FindAnimation(id), created);
        QCOMPARE(int(created->Params().Speed), 120);
        // Deletion keeps the object too: the undo must bring back the very same pointer.
        mLive->DeleteAnimation(id);
        QCOMPARE(mLive->AnimationCount(), 0);
        gUndoStack.undo();
        QCOMPARE(mLive->FindAnimation(id), created);
    }

    void undoingADeleteOnTheLiveSceneStartsItAgain()
    {
        mLive->AddAnimation(Intensity(Channels(3)));
        const int id = mLive->AnimationAt(0)->Id();
        mLive->DeleteAnimation(id);
        QCOMPARE(mLive->AnimationCount(), 0);
        gUndoStack.undo();
        Animation* back = mLive->FindAnimation(id);
        QVERIFY(back);
        QVERIFY(back->IsRunning());
        // Its cycle counts reach the scene again, once.
        T_AnimateParams params = back->Params();
        params.Count = 5;
        // The spy is set up after the undo, so it sees only the signal that Modify() causes. A
        // scene connected twice by delete and undo would report 2.
        QSignalSpy cycles(mLive, &Scene::AnimateCycleDone);
        back->Modify(params);
        QCOMPARE(cycles.count(), 1);
        QCOMPARE(cycles.last().at(0).toInt(), id);
        QCOMPARE(cycles.last().at(1).toInt(), 5);
    }

    void undoingADeleteOnACuePutsItBackStopped()
    {
        // A local cue that is not the live scene. Its effects must return from an undo without
        // running, in contrast to the test above.
        Scene cue(8);
        UseChannels(cue, Channels(3));
        cue.AddAnimation(Intensity(Channels(3)));
        cue.AddShape(Ellipse(Channels(3)));
        const int animation = cue.AnimationAt(0)->Id();
        const int shape = cue.ShapeAt(0)->Id();
        cue.DeleteAnimation(animation);
        cue.DeleteShape(shape);
        QCOMPARE(cue.AnimationCount(), 0);
        QCOMPARE(cue.ShapeCount(), 0);
        // Steps are undone newest first: this one restores the shape and the next the animation.
        gUndoStack.undo();
        gUndoStack.undo();
        QVERIFY(cue.FindAnimation(animation));
        QVERIFY(!cue.FindAnimation(animation)->IsRunning());
        QVERIFY(cue.FindShape(shape));
        QVERIFY(!cue.FindShape(shape)->IsRunning());
        // The stack outlives the local cue, so its steps are dropped while the cue they act on
        // still exists.
        gUndoStack.clear();
    }

    void createdShapeComesBackAsItselfAndMovesInTheTick()
    {
        mLive->AddShape(Ellipse(Channels(2)));
        Shape* created = mLive->ShapeAt(0);
        const int id = created->Id();
        gUndoStack.undo();
        QCOMPARE(mLive->ShapeCount(), 0);
        // Ticks pass while the shape is off the scene. They must not count towards its cycle, as
        // the quarter point below is measured from the redo.
        mRig->Tick(3);
        gUndoStack.redo();
        QCOMPARE(mLive->FindShape(id), created);
        QVERIFY(created->IsRunning());
        // 25 of 100 ticks: from the top of the ellipse a quarter turn to the right, so x is 50 +
        // 10 and y is back at 50.
        mRig->Tick(25);
        QVERIFY2(Near(mLive->GetPosition(0), QPointF(60, 50)), qPrintable(PointText(mLive->GetPosition(0))));
        mLive->DeleteShape(id);
        // 13 ticks are 520 ms, time enough for the glide back to the base point after the delete.
        mRig->Tick(13);
        QVERIFY(Near(mLive->GetPosition(0), QPointF(50, 50), 0.01));
        gUndoStack.undo();
        QCOMPARE(mLive->FindShape(id), created);
        QVERIFY(created->IsRunning());
    }

    void effectTableHandsOutTheParametersByValue()
    {
        mLive->AddAnimation(Intensity(Channels(3)));
        mLive->AddShape(Ellipse(Channels(2)));
        // A marker value: a call with a row or column outside the table must leave the variant as
        // it was.
        QVariant value(QStringLiteral("untouched"));
        // Only row 0 exists, and column 5 in the next call is past the last one.
        mLive->GetAnimationInfo(1, 0, value);
        mLive->GetAnimationInfo(0, 5, value);
        QCOMPARE(value.toString(), QStringLiteral("untouched"));
        // Column 2 carries the whole parameter struct in the variant.
        mLive->GetAnimationInfo(0, 2, value);
        QCOMPARE(value.value<T_AnimateParams>().channels, Channels(3));
        mLive->GetShapeInfo(0, 2, value);
        QCOMPARE(value.value<T_ShapeParams>().Speed, DWORD(4000));
        mLive->GetAnimationInfo(0, 3, value);
        QCOMPARE(value.toBool(), true);
        mLive->GetAnimationInfo(0, 4, value);
        QCOMPARE(value.toInt(), 0);
        // Column 0 is the display name, with the channels counted from 1.
        mLive->GetShapeInfo(0, 0, value);
        QCOMPARE(value.toString(), QStringLiteral("Ellipse on 1, 2"));
    }

    void commandsForMissingEffectsDoNothing()
    {
        // Start/stop looks for the effect before it pushes anything, so an unknown id leaves the
        // stack empty.
        mLive->StartStopAnimation(12345);
        QCOMPARE(gUndoStack.count(), 0);
        // Modify and delete do push a step for an unknown id. Such a step has an empty text, and
        // its undo and redo must change nothing.
        mLive->ModifyAnimation(12345, Intensity(Channels(2)), true);
        mLive->DeleteShape(12345);
        QCOMPARE(gUndoStack.count(), 2);
        QCOMPARE(gUndoStack.text(1), QString());
        gUndoStack.undo();
        gUndoStack.undo();
        gUndoStack.redo();
        QCOMPARE(mLive->AnimationCount(), 0);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc file has to be included at the end.
TESSRA_TEST_MAIN(SceneUndoTest)
#include "tst_sceneundo.moc"
