/*
 * Drives the animate pages as an operator would, through soft buttons, sliders, touches and
 * answered boxes, and reads the result back from the live scene, the page's labels and the undo
 * stack. Many tests start from OpenWithAnimation(), which leaves one animation current and an
 * empty undo stack, so each counted step comes from the test itself. Boxes take their keys from an
 * OperatorAnswers queue, which has to be filled before the action that opens the box.
 */
#include "Animation.h"
#include "EffectPagesRig.h"
#include "FormGeometry.h"
#include "TestMain.h"

#include <QSignalSpy>

// The animate pages over the live scene: which page opens, what each lists,
// creating and its refusals, the speed and cross-fade sliders with their
// plus and minus buttons, and the undo steps they leave.
class AnimatePageTest : public EffectPagesTest
{
    Q_OBJECT

    static AnimateDlg* Page(E_PageId id = eAnimateIntensityPage)
    {
        // The cast gives null for a page of another class, so this serves the animate pages only.
        return qobject_cast<AnimateDlg*>(gGuiNavigator.GetPage(id));
    }

    static T_AnimateParams Params(int type, const QByteArray& channels, WORD speed = 60, DWORD fadeMs = 1000,
                                  WORD count = 0)
    {
        // Direction is not set here and keeps the default of T_AnimateParams, which
        // newAnimationSlidersKeepTheirValues() expects to be forward. A Count of 0 means the
        // animation runs without end.
        T_AnimateParams params;
        params.Type = type;
        params.Speed = speed;
        params.FadeTime = fadeMs;
        params.Count = count;
        params.Active = true;
        params.channels = channels;
        return params;
    }

    // The live scene's newest animation.
    static Animation* Newest()
    {
        // Null when the scene has no animation. Tests that use the result without a check must
        // have added one first, mostly through OpenWithAnimation().
        Scene* live = GetLiveScene();
        return live->AnimationCount() ? live->AnimationAt(live->AnimationCount() - 1) : nullptr;
    }

    // Intensity page open with one running animation over three dimmers,
    // its row current.
    void OpenWithAnimation(WORD speed = 60, DWORD fadeMs = 1000, WORD count = 0)
    {
        // The animation goes straight into the scene and not through the page's Create, so speeds
        // outside the slider's range can be set up too, as rowLoads() needs.
        PatchRow(3, EngineRig::eDimmer);
        SetLevels({1000, 2000, 3000});
        GetLiveScene()->AddAnimation(Params(T_AnimateParams::eIntensity, Channels(3), speed, fadeMs, count));
        // Cleared after the set-up, so that the tests count steps from zero and no undo can reach
        // back and remove the animation.
        gUndoStack.clear();
        QVERIFY(Open(eAnimateIntensityPage));
        // The page opens with "New Animation" current, so the row of the animation has to be
        // chosen by its id.
        QVERIFY(EffectRows::MakeCurrent(Child<QListWidget>(Page(), "lstAnimations"), Newest()->Id()));
        QCOMPARE(Page()->CurrentId(), Newest()->Id());
    }

private slots:
    // The rig and the pages start once for the whole class; init() brings each test and each data
    // row back to an empty show.
    void initTestCase() { StartRig(); }
    void cleanupTestCase() { StopRig(); }
    void init() { ResetRig(); }

    // --- Opening and lists ------------------------------------------------------

    void opening_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("fixture"); // -1: nothing patched
        // The title of the box that refuses the page; empty where the page must open.
        QTest::addColumn<QString>("refusal");
        // The intensity page has no such condition: it opens even with nothing patched.
        QTest::newRow("intensity, nothing patched") << int(eAnimateIntensityPage) << -1 << QString();
        QTest::newRow("colour, dimmers") << int(eAnimateColourPage) << int(EngineRig::eDimmer)
                                         << QStringLiteral("Animate Colour");
        QTest::newRow("colour, pars") << int(eAnimateColourPage) << int(EngineRig::eRgbPar) << QString();
        QTest::newRow("position, pars") << int(eAnimatePositionPage) << int(EngineRig::eRgbPar)
                                        << QStringLiteral("Animate Position");
        QTest::newRow("position, spots") << int(eAnimatePositionPage) << int(EngineRig::eSpot) << QString();
        QTest::newRow("shapes, pars") << int(eShapePage) << int(EngineRig::eRgbPar) << QStringLiteral("Shape");
        QTest::newRow("shapes, spots") << int(eShapePage) << int(EngineRig::eSpot) << QString();
    }

    // A page without fixtures of its kind stays closed and says why.
    void opening()
    {
        QFETCH(int, page);
        QFETCH(int, fixture);
        QFETCH(QString, refusal);
        if (fixture >= 0)
            PatchRow(2, EngineRig::E_Fixture(fixture));
        // The key is queued before GotoPage(), so a refusing box finds its answer waiting. Without
        // a refusal nothing is queued, and Asked() must stay empty.
        OperatorAnswers answers;
        if (!refusal.isEmpty())
            answers.Key(OperatorAnswers::eYes);
        gGuiNavigator.GotoPage(E_PageId(page));
        QVERIFY(WaitIdle());
        if (refusal.isEmpty()) {
            QCOMPARE(int(gGuiNavigator.CurrentPageId()), page);
            QVERIFY(answers.Asked().isEmpty());
            return;
        }
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QVERIFY(Answered(answers));
        QCOMPARE(answers.Asked(), QStringList{refusal});
        QCOMPARE(LastBoxText(), QStringLiteral("No suitable fixtures found."));
    }

    void listsOwnType_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("row");
        QTest::newRow("colour") << int(eAnimateColourPage) << QStringLiteral("Colour on 1, 2");
        QTest::newRow("intensity") << int(eAnimateIntensityPage) << QStringLiteral("Intensity on 1, 2");
        QTest::newRow("position") << int(eAnimatePositionPage) << QStringLiteral("Position on 1, 2");
    }

    // Each page lists the live scene's animations of its own type only,
    // after its "New Animation" row, which is current.
    void listsOwnType()
    {
        QFETCH(int, page);
        QFETCH(QString, row);
        PatchRow(2, EngineRig::eSpot);
        // All three types go on the same channels of spots, which suit every page, so only the
        // type can decide which row a page lists.
        for (int type : {T_AnimateParams::eColour, T_AnimateParams::eIntensity, T_AnimateParams::ePosition})
            GetLiveScene()->AddAnimation(Params(type, Channels(2)));
        QVERIFY(Open(E_PageId(page)));
        auto* list = Child<QListWidget>(Page(E_PageId(page)), "lstAnimations");
        QCOMPARE(Rows(list), (QStringList{QStringLiteral("New Animation"), row}));
        QCOMPARE(list->currentRow(), 0);
        // -1 is the id of the "New Animation" row. Only Create makes sense there, so Delete and
        // Start are disabled.
        QCOMPARE(Page(E_PageId(page))->CurrentId(), -1);
        QVERIFY(Child<QPushButton>(Page(E_PageId(page)), "btnCreate")->isEnabled());
        QVERIFY(!Child<QPushButton>(Page(E_PageId(page)), "btnDelete")->isEnabled());
        QVERIFY(!Child<QPushButton>(Page(E_PageId(page)), "btnStart")->isEnabled());
    }

    // Create takes the sliders and the direction; the new animation runs
    // without end and its row becomes current, Start reading "Stop".
    void createdAnimationRunsAndIsCurrent()
    {
        PatchRow(3, EngineRig::eDimmer);
        SetLevels({1000, 2000, 3000});
        gSelection.SetSelection(Channels(3));
        QVERIFY(Open(eAnimateIntensityPage));
        AnimateDlg* page = Page();
        Child<QSlider>(page, "slideSpeed")->setValue(120);
        Child<QSlider>(page, "slideXFade")->setValue(50);
        Child<QPushButton>(page, "btnBackward")->click();
        // Soft button 0 creates, 1 deletes, and 2 starts or stops the current animation.
        page->OnSoftButton(0);

        Animation* animation = Newest();
        QVERIFY(animation);
        const T_AnimateParams params = animation->Params();
        QCOMPARE(params.Type, int(T_AnimateParams::eIntensity));
        QCOMPARE(params.Direction, int(T_AnimateParams::eReverse));
        QCOMPARE(int(params.Speed), 120);
        // At 120 BPM a step lasts 60000 / 120 = 500 ms, and 50 % of it is 250 ms.
        QCOMPARE(int(params.FadeTime), 250);
        QCOMPARE(int(params.Count), 0);
        QVERIFY(params.Active);
        QCOMPARE(params.channels, Channels(3));
        QVERIFY(animation->IsRunning());
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Create Animation Intensity on 1-3"));

        QCOMPARE(page->CurrentId(), animation->Id());
        QCOMPARE(Child<QLabel>(page, "lblCurrent")->text(), QStringLiteral("Intensity on 1-3"));
        QCOMPARE(Child<QPushButton>(page, "btnStart")->text(), QStringLiteral("Stop"));
        QVERIFY(Child<QPushButton>(page, "btnStart")->isEnabled());
        QVERIFY(Child<QPushButton>(page, "btnDelete")->isEnabled());
        // Create is off while an animation is current, the reverse of the "New Animation" row.
        QVERIFY(!Child<QPushButton>(page, "btnCreate")->isEnabled());
        // The next animation starts again from 60 BPM and 1000 ms.
        QCOMPARE(int(page->PendingSpeed()), 60);
        QCOMPARE(int(page->PendingFadeTime()), 1000);
        // The selection went into the history: the next key starts a new one.
        QCOMPARE(gSelection.GetHistory().value(0), Channels(3));
    }

    void createRefused_data()
    {
        QTest::addColumn<QByteArray>("selected");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QString>("text");
        // Each row breaks one condition only: here the levels differ but one channel is selected,
        // in the next two channels are selected but their levels are equal.
        QTest::newRow("one channel") << Channels(1) << QList<int>{1000, 2000}
                                     << QStringLiteral("Please select 2 or more fixtures first.");
        QTest::newRow("same levels") << Channels(2) << QList<int>{3000, 3000}
                                     << QStringLiteral("All values are identical, this animation will not work.<br>"
                                                       "Please press Ok, and then press Help<br>to find out more.");
    }

    void createRefused()
    {
        QFETCH(QByteArray, selected);
        QFETCH(QList<int>, levels);
        QFETCH(QString, text);
        PatchRow(2, EngineRig::eDimmer);
        SetLevels(levels);
        gSelection.SetSelection(selected);
        QVERIFY(Open(eAnimateIntensityPage));
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        Child<QPushButton>(Page(), "btnCreate")->click();
        QVERIFY(Answered(answers));
        QCOMPARE(answers.Asked(), QStringList{QStringLiteral("Animation")});
        QCOMPARE(LastBoxText(), text);
        // A refusal leaves no trace: no animation, no undo step, and the page still on top.
        QCOMPARE(GetLiveScene()->AnimationCount(), 0);
        QCOMPARE(gUndoStack.count(), 0);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eAnimateIntensityPage);
    }

    // --- Timing -------------------------------------------------------------------

    void fadeTime_data()
    {
        // A step lasts 60000 / bpm milliseconds and the cross-fade is the given share of it, cut
        // to whole milliseconds. 480 BPM gives 125 ms, and 33 % of that is 41.25, so 41.
        QTest::addColumn<int>("bpm");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("fadeMs");
        QTest::newRow("60 BPM, 100 %") << 60 << 100 << 1000;
        QTest::newRow("120 BPM, 50 %") << 120 << 50 << 250;
        QTest::newRow("480 BPM, 33 %") << 480 << 33 << 41; // 41.25 truncated
        QTest::newRow("70 BPM, 50 %") << 70 << 50 << 428;  // 428.57 truncated
        QTest::newRow("10 BPM, 0 %") << 10 << 0 << 0;
    }

    // The cross-fade of a step, for the next animation and for the current one.
    void fadeTime()
    {
        QFETCH(int, bpm);
        QFETCH(int, percent);
        QFETCH(int, fadeMs);
        OpenWithAnimation();
        AnimateDlg* page = Page();
        auto* speed = Child<QSlider>(page, "slideSpeed");
        auto* xfade = Child<QSlider>(page, "slideXFade");
        speed->setValue(bpm);
        xfade->setValue(percent);
        // Only one slider is released, yet both values must have reached the animation, since the
        // fade time depends on the speed as well as on the percentage.
        emit xfade->sliderReleased();
        QCOMPARE(int(Newest()->Params().FadeTime), fadeMs);
        QCOMPARE(int(Newest()->Params().Speed), bpm);
        QCOMPARE(Child<QLabel>(page, "lblXFadeVal")->text(), QStringLiteral("%1%").arg(percent));

        // With no animation current, the same movements must end in the page's pending values,
        // which the next animation takes. This time the speed slider is the one released.
        QVERIFY(EffectRows::MakeCurrent(Child<QListWidget>(page, "lstAnimations"), -1));
        speed->setValue(bpm);
        xfade->setValue(percent);
        emit speed->sliderReleased();
        QCOMPARE(int(page->PendingFadeTime()), fadeMs);
        QCOMPARE(int(page->PendingSpeed()), bpm);
        QCOMPARE(Child<QLabel>(page, "lblSpeedVal")->text(), QStringLiteral("%1 BPM").arg(bpm));
    }

    void rowLoads_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("fadeMs");
        QTest::addColumn<int>("bpm");
        QTest::addColumn<int>("percent");
        QTest::newRow("250 ms at 120 BPM") << 120 << 250 << 120 << 50;
        // 41 of 125 ms is 32.8 %, shown as 33. Rounding here undoes the truncation in the other
        // direction, where 33 % had become 41 ms; cutting off again would show 32.
        QTest::newRow("41 ms at 480 BPM") << 480 << 41 << 480 << 33;
        // Speeds the scene keeps but the slider cannot show stand at its ends,
        // and the cross-fade is a share of that speed's step.
        QTest::newRow("speed 1") << 1 << 30000 << 10 << 100;
        // The slider stops at 480 BPM with its step of 125 ms, and 20 ms of that is 16 %. In the
        // row before, 10 BPM has a step of 6000 ms; the 30000 ms fade is longer, so the percentage
        // stops at 100.
        QTest::newRow("speed 1500") << 1500 << 20 << 480 << 16;
    }

    // A row loads its speed and cross-fade; what it shows is what a later
    // change sends, and loading sends nothing.
    void rowLoads()
    {
        QFETCH(int, speed);
        QFETCH(int, fadeMs);
        QFETCH(int, bpm);
        QFETCH(int, percent);
        OpenWithAnimation(WORD(speed), DWORD(fadeMs));
        AnimateDlg* page = Page();
        QCOMPARE(Child<QSlider>(page, "slideSpeed")->value(), bpm);
        QCOMPARE(Child<QSlider>(page, "slideXFade")->value(), percent);
        QCOMPARE(Child<QLabel>(page, "lblSpeedVal")->text(), QStringLiteral("%1 BPM").arg(bpm));
        QCOMPARE(Child<QLabel>(page, "lblXFadeVal")->text(), QStringLiteral("%1%").arg(percent));
        // The stored speed must survive the loading: an animation at 1500 stays there although the
        // slider stands at 480. Were the slider's value written back, merely choosing a row would
        // change the show.
        QCOMPARE(int(Newest()->Params().Speed), speed);
        QCOMPARE(gUndoStack.count(), 0);

        // A direction click sends the speed and cross-fade as shown.
        Child<QPushButton>(page, "btnCentreOut")->click();
        QCOMPARE(int(Newest()->Params().Direction), int(T_AnimateParams::eCentreOut));
        // Now the shown values replace the stored ones, so a speed of 1500 becomes 480 and a speed
        // of 1 becomes 10.
        QCOMPARE(int(Newest()->Params().Speed), bpm);
        QCOMPARE(Newest()->Params().FadeTime, AnimateDlg::FadeTimeMs(bpm, percent));
        // Going to another row and back loads the animation afresh. The percentage must survive
        // the way through milliseconds, as 33 % to 41 ms and back to 33 %.
        QVERIFY(EffectRows::MakeCurrent(Child<QListWidget>(page, "lstAnimations"), -1));
        QVERIFY(EffectRows::MakeCurrent(Child<QListWidget>(page, "lstAnimations"), Newest()->Id()));
        QCOMPARE(Child<QSlider>(page, "slideXFade")->value(), percent);
        QVERIFY(Child<QPushButton>(page, "btnCentreOut")->isChecked());
    }

    void stepAtEnd_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("fadeMs");
        // Only the slider under test stands at its end: 3000 ms is half of the 6000 ms step at 10
        // BPM. Likewise 60 ms is 48 % of the step at 480 BPM, and 60 BPM in the cross-fade rows is
        // well inside the speed range.
        QTest::newRow("speed minus at 10 BPM") << QStringLiteral("btnSpeedDec") << 10 << 3000;
        QTest::newRow("cross-fade minus at 0 %") << QStringLiteral("btnXfadeDec") << 60 << 0;
        QTest::newRow("speed plus at 480 BPM") << QStringLiteral("btnSpeedInc") << 480 << 60;
        QTest::newRow("cross-fade plus at 100 %") << QStringLiteral("btnXfadeInc") << 60 << 1000;
    }

    // A plus or minus press at its slider's end changes nothing and leaves no step.
    void stepAtEnd()
    {
        QFETCH(QString, button);
        QFETCH(int, speed);
        QFETCH(int, fadeMs);
        OpenWithAnimation(WORD(speed), DWORD(fadeMs));
        AnimateDlg* page = Page();
        // The shown values are read before the press, so the test needs no percentages of its own
        // to compare with.
        const int speedBefore = Child<QSlider>(page, "slideSpeed")->value();
        const int xfadeBefore = Child<QSlider>(page, "slideXFade")->value();
        page->findChild<QPushButton*>(button)->click();
        QCOMPARE(Child<QSlider>(page, "slideSpeed")->value(), speedBefore);
        QCOMPARE(Child<QSlider>(page, "slideXFade")->value(), xfadeBefore);
        QCOMPARE(int(Newest()->Params().Speed), speed);
        QCOMPARE(int(Newest()->Params().FadeTime), fadeMs);
        QCOMPARE(gUndoStack.count(), 0);
    }

    // --- Undo -----------------------------------------------------------------------

    // A drag changes the animation at once without a step; the release
    // leaves one step, whose undo returns to the speed before the press.
    void speedDragLeavesOneStep()
    {
        OpenWithAnimation(60, 500);
        auto* slider = Child<QSlider>(Page(), "slideSpeed");
        // Touch() with 1 presses, with 2 moves and with 0 releases, at the point SliderPoint()
        // works out for a value.
        Touch(1, slider, SliderPoint(slider, 200));
        QCOMPARE(int(Newest()->Params().Speed), 60); // a press only takes the start
        Touch(2, slider, SliderPoint(slider, 300));
        const int dragged = slider->value();
        // The exact value depends on the slider's width in pixels, so the test goes on with what
        // the slider reads. More than 250 shows that the handle went to the touched place; moving
        // on by the dragged distance from 60 would give only about 160.
        QVERIFY(dragged > 250);
        QCOMPARE(int(Newest()->Params().Speed), dragged);
        QCOMPARE(Child<QLabel>(Page(), "lblSpeedVal")->text(), QStringLiteral("%1 BPM").arg(dragged));
        QCOMPARE(gUndoStack.count(), 0);
        // The release is at the same point as the last move, so it adds the undo step without
        // changing the speed.
        Touch(0, slider, SliderPoint(slider, 300));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(int(Newest()->Params().Speed), dragged);
        gUndoStack.undo();
        QCOMPARE(int(Newest()->Params().Speed), 60);
        // The fade time has to come back together with the speed, because it is worked out from
        // it.
        QCOMPARE(int(Newest()->Params().FadeTime), 500);
    }

    void plusPressIsOneStep()
    {
        OpenWithAnimation(60, 1000);
        // A click is a whole change of 1 BPM, with its own undo step and no slider release.
        Child<QPushButton>(Page(), "btnSpeedInc")->click();
        QCOMPARE(int(Newest()->Params().Speed), 61);
        QCOMPARE(Child<QLabel>(Page(), "lblSpeedVal")->text(), QStringLiteral("61 BPM"));
        QCOMPARE(gUndoStack.count(), 1);
        gUndoStack.undo();
        QCOMPARE(int(Newest()->Params().Speed), 60);
    }

    // With "New Animation" current the controls touch no animation, and the
    // page keeps their values until it creates.
    void newAnimationSlidersKeepTheirValues()
    {
        // An animation is present although the test is about "New Animation": a control that
        // reached it by mistake would show in its speed, fade, direction or in the undo stack.
        OpenWithAnimation(60, 1000);
        AnimateDlg* page = Page();
        QVERIFY(EffectRows::MakeCurrent(Child<QListWidget>(page, "lstAnimations"), -1));
        auto* speed = Child<QSlider>(page, "slideSpeed");
        Touch(1, speed, SliderPoint(speed, 200));
        Touch(2, speed, SliderPoint(speed, 240));
        Touch(0, speed, SliderPoint(speed, 240));
        // The drag ends at a pixel, so its value is read from the slider and not assumed to be
        // 240.
        const int bpm = speed->value();
        Child<QSlider>(page, "slideXFade")->setValue(50);
        Child<QPushButton>(page, "btnXfadeDec")->click();
        Child<QPushButton>(page, "btnRandom")->click();
        QCOMPARE(int(Newest()->Params().Speed), 60);
        QCOMPARE(int(Newest()->Params().FadeTime), 1000);
        QCOMPARE(int(Newest()->Params().Direction), int(T_AnimateParams::eForward));
        QCOMPARE(gUndoStack.count(), 0);

        // Leaving and reopening the page is the real check: it comes back with "New Animation"
        // current and must show the values it kept, the cross-fade at 50 - 1 = 49 %.
        emit gGuiNavigator.GoHome();
        QVERIFY(WaitIdle());
        QVERIFY(Open(eAnimateIntensityPage));
        QCOMPARE(page->CurrentId(), -1);
        QCOMPARE(speed->value(), bpm);
        QCOMPARE(Child<QSlider>(page, "slideXFade")->value(), 49);
        QCOMPARE(Child<QLabel>(page, "lblSpeedVal")->text(), QStringLiteral("%1 BPM").arg(bpm));
        QCOMPARE(Child<QLabel>(page, "lblXFadeVal")->text(), QStringLiteral("49%"));
    }

    // An animation that ends by itself after its passes turns Start back.
    void countedAnimationEndTurnsStartBack()
    {
        // A Count of 1 means one pass over the three channels.
        OpenWithAnimation(60, 0, 1);
        auto* start = Child<QPushButton>(Page(), "btnStart");
        QCOMPARE(start->text(), QStringLiteral("Stop"));
        Animation* animation = Newest();
        // TimerEvent() is called directly, so nothing waits for real time. The limit of three
        // steps keeps an animation that does not end from hanging the test; the check after the
        // loop then fails.
        for (int step = 0; step < 3 && animation->IsActive(); ++step)
            animation->TimerEvent();
        QVERIFY(!animation->IsActive());
        QCOMPARE(start->text(), QStringLiteral("Start"));
    }

    void startStopAndDelete()
    {
        OpenWithAnimation();
        AnimateDlg* page = Page();
        page->OnSoftButton(2);
        QVERIFY(!Newest()->IsActive());
        QCOMPARE(Child<QPushButton>(page, "btnStart")->text(), QStringLiteral("Start"));
        QCOMPARE(gUndoStack.count(), 1);

        OperatorAnswers answers;
        // The keys are used in order: the first delete question gets No, the second Yes.
        answers.Key(OperatorAnswers::eNo);
        answers.Key(OperatorAnswers::eYes);
        page->OnSoftButton(1);
        // The row is chosen again after the No, so that the second press has an animation to
        // delete whichever row the page shows once the box has closed.
        QVERIFY(EffectRows::MakeCurrent(Child<QListWidget>(page, "lstAnimations"), Newest()->Id()));
        page->OnSoftButton(1);
        QVERIFY(Answered(answers));
        QCOMPARE(answers.Asked(),
                 (QStringList{QStringLiteral("Delete Animation"), QStringLiteral("Delete Animation")}));
        QCOMPARE(LastBoxText(), QStringLiteral("Are you sure you want to delete animation<br>Intensity on 1-3"));
        QCOMPARE(GetLiveScene()->AnimationCount(), 0);
        // One step for the stop and one for the delete; the question answered with No left none.
        QCOMPARE(gUndoStack.count(), 2);
        QCOMPARE(Rows(Child<QListWidget>(page, "lstAnimations")), QStringList{QStringLiteral("New Animation")});
        QCOMPARE(page->CurrentId(), -1);
        // Start and delete with "New Animation" current do nothing.
        page->OnSoftButton(1);
        page->OnSoftButton(2);
        QCOMPARE(gUndoStack.count(), 2);
    }

    // However often boxes hide and show the page, one double UNDO rebuilds
    // its list once.
    void oneUndoConnectionThroughBoxes()
    {
        OpenWithAnimation();
        AnimateDlg* page = Page();
        auto* list = Child<QListWidget>(page, "lstAnimations");
        // This change from 60 to 61 BPM is the one step that the first double UNDO below takes
        // back.
        Child<QPushButton>(page, "btnSpeedInc")->click();
        OperatorAnswers answers;
        // The two Yes keys close the refusals of the two Create presses, which have only one
        // channel selected; the No answers the delete question. Each box hides and shows the page
        // once more.
        answers.Key(OperatorAnswers::eYes);
        answers.Key(OperatorAnswers::eYes);
        answers.Key(OperatorAnswers::eNo);
        gSelection.SetSelection(Channels(1));
        page->OnSoftButton(0);
        page->OnSoftButton(0);
        QVERIFY(EffectRows::MakeCurrent(list, Newest()->Id()));
        page->OnSoftButton(1); // the delete question, answered No
        QVERIFY(Answered(answers));
        QCOMPARE(GetLiveScene()->AnimationCount(), 1);
        QVERIFY(EffectRows::MakeCurrent(list, Newest()->Id()));

        // Rebuilding the list resets its model, so this signal counts rebuilds. If the page
        // connected itself anew each time it is shown, one double UNDO would count several.
        QSignalSpy rebuilt(list->model(), &QAbstractItemModel::modelReset);
        DoubleUndo();
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(int(Newest()->Params().Speed), 60);
        QCOMPARE(page->CurrentId(), -1);
        DoubleUndo();
        // The list is rebuilt even when there is nothing left to undo.
        QCOMPARE(rebuilt.count(), 2);
        QCOMPARE(GetLiveScene()->AnimationCount(), 1); // nothing older to undo
    }

    // The form as the operator sees it with an animation current, its
    // longest values shown.
    void formWithAnimation()
    {
        // 480 BPM is the top of the slider, and 125 ms is its whole step, so both labels show
        // their longest text, "480 BPM" and "100%".
        OpenWithAnimation(480, 125);
        QCOMPARE(Child<QLabel>(Page(), "lblSpeedVal")->text(), QStringLiteral("480 BPM"));
        QCOMPARE(Child<QLabel>(Page(), "lblXFadeVal")->text(), QStringLiteral("100%"));
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
    }
};

TESSRA_TEST_MAIN(AnimatePageTest)
#include "tst_animatepage.moc"
