/*
 * Drives the shapes page the way an operator would, through its buttons, sliders, list and soft
 * buttons, then compares the result with the live scene, the widget texts and the undo stack. Each
 * test starts with OpenWith(), which patches two spots, puts the given shapes on the scene and
 * opens the page with the "New Shape" row current. From there a test either changes the pending
 * settings for the next shape or selects an existing shape and edits it. The scene, gSelection and
 * gUndoStack are globals shared by the tests, so init() resets the rig before each run.
 */
#include "EffectPagesRig.h"
#include "FormGeometry.h"
#include "Shape.h"
#include "TestMain.h"

#include <QScrollArea>
#include <QSignalSpy>

// The shapes page over the live scene: the speed slider's periods by type,
// the controls a type enables, creating, the repeat count of a running shape
// and the undo steps the controls leave.
class ShapePageTest : public EffectPagesTest
{
    Q_OBJECT

    static ShapeDlg* Page() { return qobject_cast<ShapeDlg*>(gGuiNavigator.GetPage(eShapePage)); }

    // Builds an active shape on two channels with known values, so tests can check single steps
    // from them, such as ExtX going from 10 to 11 or Rotate from 45 to 46. Direction and Spread
    // are not set here. A count of 0 means the shape repeats without end.
    static T_ShapeParams Params(int type, DWORD periodMs, WORD count = 0)
    {
        T_ShapeParams params;
        params.Type = type;
        params.Speed = periodMs;
        params.Count = count;
        params.ExtX = 10;
        params.ExtY = 10;
        params.Rotate = 45;
        params.Active = true;
        params.channels = Channels(2);
        return params;
    }

    // Takes the shape at the highest index of the live scene, or null when the scene has none.
    // Tests dereference the result directly, so they call it only while a shape exists. It looks
    // the shape up on each call, so no pointer is held across an undo or a delete.
    static Shape* Newest()
    {
        Scene* live = GetLiveScene();
        return live->ShapeCount() ? live->ShapeAt(live->ShapeCount() - 1) : nullptr;
    }

    static QListWidget* List() { return Child<QListWidget>(Page(), "lstShapes"); }

    // Compares field by field, including the channels, to show that a page action left a shape
    // alone. Cycles already run are not part of the parameters, so tests that care about them
    // compare CyclesDone() as well.
    static bool Same(const T_ShapeParams& a, const T_ShapeParams& b)
    {
        return a.Type == b.Type && a.Direction == b.Direction && a.Speed == b.Speed && a.Count == b.Count &&
               a.Rotate == b.Rotate && a.ExtX == b.ExtX && a.ExtY == b.ExtY && a.Spread == b.Spread &&
               a.Active == b.Active && a.channels == b.channels;
    }

    // The shapes page on two spots, with these shapes on the live scene
    // (no undo steps left), "New Shape" current.
    void OpenWith(const QList<T_ShapeParams>& shapes)
    {
        PatchRow(2, EngineRig::eSpot);
        for (const T_ShapeParams& shape : shapes)
            GetLiveScene()->AddShape(shape);
        // Cleared after the shapes are added and before the page opens, so a later count of 0
        // proves that neither opening the page nor the test's own actions recorded a step.
        gUndoStack.clear();
        QVERIFY(Open(eShapePage));
        // An id of -1 stands for the "New Shape" row, where the controls edit the pending settings
        // and no shape on the scene.
        QCOMPARE(Page()->CurrentId(), -1);
    }

    // Makes the row with this id current in the page's list; -1 goes back to "New Shape".
    void Select(int id) { QVERIFY(EffectRows::MakeCurrent(List(), id)); }

    static bool FigureControlsEnabled(bool enabled)
    {
        for (const char* name : {"btnClockW", "btnAntiClockW", "slideSpread", "btnSpreadDec", "btnSpreadInc",
                                 "lblSpread", "lblSpreadVal", "slideRotate", "btnRotateDec", "btnRotateInc"}) {
            // The first control in the wrong state ends the check. The warning names the state it
            // was found in, the opposite of the expected one, because a bare false would not tell
            // which of the ten failed.
            if (Child<QWidget>(Page(), name)->isEnabled() != enabled) {
                qWarning("%s is %s", name, enabled ? "disabled" : "enabled");
                return false;
            }
        }
        return true;
    }

private slots:
    void initTestCase() { StartRig(); }
    void cleanupTestCase() { StopRig(); }
    void init() { ResetRig(); }

    // --- Timing -----------------------------------------------------------------

    void period_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<QString>("label");
        // Higher slider values give shorter periods. Ellipse and triangle go down from 60 s in
        // steps of 1 s, so 58 gives 60000 - 58 * 1000 = 2000 ms. Random goes down from 3 s in
        // steps of 100 ms, so 27 gives 3000 - 27 * 100 = 300 ms, and its label shows one decimal.
        QTest::newRow("ellipse 0") << QStringLiteral("btnEllipse") << 0 << 60000 << QStringLiteral("60 Sec");
        QTest::newRow("ellipse 30") << QStringLiteral("btnEllipse") << 30 << 30000 << QStringLiteral("30 Sec");
        QTest::newRow("ellipse 59") << QStringLiteral("btnEllipse") << 59 << 1000 << QStringLiteral("1 Sec");
        QTest::newRow("triangle 58") << QStringLiteral("btnTriangle") << 58 << 2000 << QStringLiteral("2 Sec");
        QTest::newRow("random 0") << QStringLiteral("btnRandom") << 0 << 3000 << QStringLiteral("3.0 Sec");
        QTest::newRow("random 1") << QStringLiteral("btnRandom") << 1 << 2900 << QStringLiteral("2.9 Sec");
        QTest::newRow("random 27") << QStringLiteral("btnRandom") << 27 << 300 << QStringLiteral("0.3 Sec");
    }

    // The speed slider's period for the next shape, and its label.
    void period()
    {
        QFETCH(QString, type);
        QFETCH(int, value);
        QFETCH(int, periodMs);
        QFETCH(QString, label);
        OpenWith({});
        // The type is chosen before the slider is touched, because it decides the slider's range:
        // 0 to 27 for random, 0 to 59 for the others.
        Page()->findChild<QPushButton*>(type)->click();
        auto* slider = Child<QSlider>(Page(), "slideSpeed");
        QCOMPARE(slider->maximum(), type == QLatin1String("btnRandom") ? 27 : 59);
        slider->setValue(value);
        // QSlider::setValue() does not emit sliderReleased(), so the end of a drag is signalled by
        // hand.
        emit slider->sliderReleased();
        QCOMPARE(int(Page()->Pending().Speed), periodMs);
        QCOMPARE(Child<QLabel>(Page(), "lblTimeVal")->text(), label);
        // Only the pending settings changed, which leaves nothing on the scene to undo.
        QCOMPARE(gUndoStack.count(), 0);
    }

    void periodAtSliderEnds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<uint>("periodMs");
        QTest::addColumn<int>("value");
        QTest::newRow("ellipse, 0 ms") << int(T_ShapeParams::eEllipse) << 0u << 59;
        // The largest 32-bit unsigned value. Read as a signed int it would be -1, which looks like
        // a very short period and would put the slider at 59 instead of 0.
        QTest::newRow("ellipse, longest") << int(T_ShapeParams::eEllipse) << 4294967295u << 0;
        QTest::newRow("random, 0 ms") << int(T_ShapeParams::eRandom) << 0u << 27;
        QTest::newRow("random, longest") << int(T_ShapeParams::eRandom) << 4294967295u << 0;
    }

    // Periods the scene keeps but the slider cannot show stand at its ends.
    void periodAtSliderEnds()
    {
        QFETCH(int, type);
        QFETCH(uint, periodMs);
        QFETCH(int, value);
        OpenWith({Params(type, periodMs)});
        Select(Newest()->Id());
        QCOMPARE(Child<QSlider>(Page(), "slideSpeed")->value(), value);
        // The slider stops at its end, but showing the shape must not write that limited period
        // back to it.
        QCOMPARE(Newest()->Params().Speed, DWORD(periodMs));
        QCOMPARE(gUndoStack.count(), 0);
    }

    // --- States ---------------------------------------------------------------------

    // Random has no direction, spread or rotation; the figures have them,
    // also for the next shape after a random one was shown.
    void randomDisablesFigureControls()
    {
        OpenWith({Params(T_ShapeParams::eRandom, 1000)});
        Child<QPushButton>(Page(), "btnRandom")->click();
        QVERIFY(FigureControlsEnabled(false));
        // With "New Shape" current, this click makes ellipse the pending type, which the last part
        // of the test expects to find again.
        Child<QPushButton>(Page(), "btnEllipse")->click();
        QVERIFY(FigureControlsEnabled(true));

        Select(Newest()->Id());
        QVERIFY(Child<QPushButton>(Page(), "btnRandom")->isChecked());
        QVERIFY(FigureControlsEnabled(false));
        // Leaving the random shape must bring back the pending ellipse and enable its controls
        // again, not keep the state of the row just left.
        Select(-1);
        QVERIFY(Child<QPushButton>(Page(), "btnEllipse")->isChecked());
        QVERIFY(FigureControlsEnabled(true));
        QCOMPARE(gUndoStack.count(), 0);
    }

    // The form with a random shape current and its rows disabled.
    void formWithRandomShape()
    {
        OpenWith({Params(T_ShapeParams::eRandom, 1000)});
        Select(Newest()->Id());
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
    }

    // Pressing the type already chosen keeps it and changes nothing.
    void sameTypeAgainChangesNothing()
    {
        OpenWith({Params(T_ShapeParams::eEllipse, 4000)});
        Select(Newest()->Id());
        const T_ShapeParams before = Newest()->Params();
        auto* ellipse = Child<QPushButton>(Page(), "btnEllipse");
        ellipse->click();
        // A checkable button on its own would switch off on a second click; the chosen type has to
        // stay checked.
        QVERIFY(ellipse->isChecked());
        QVERIFY(Same(Newest()->Params(), before));
        QCOMPARE(gUndoStack.count(), 0);
    }

    // A type change is one step of its own: its undo keeps an earlier edit.
    void undoRevertsTypeChangeOnly()
    {
        OpenWith({Params(T_ShapeParams::eEllipse, 4000)});
        Select(Newest()->Id());
        Child<QPushButton>(Page(), "btnPanInc")->click();
        QCOMPARE(int(Newest()->Params().ExtX), 11);
        Child<QPushButton>(Page(), "btnRectangle")->click();
        QCOMPARE(Newest()->Params().Type, int(T_ShapeParams::eRectangle));
        QCOMPARE(Child<QLabel>(Page(), "lblCurrent")->text(), QStringLiteral("Rectangle on 1, 2"));
        // One step for the pan button and one for the type. If they were merged, the undo below
        // would also take ExtX back from 11 to 10.
        QCOMPARE(gUndoStack.count(), 2);
        gUndoStack.undo();
        QCOMPARE(Newest()->Params().Type, int(T_ShapeParams::eEllipse));
        QCOMPARE(int(Newest()->Params().ExtX), 11);
    }

    // The rotation reads in degrees however it was set.
    void rotateLabelInDegrees()
    {
        OpenWith({Params(T_ShapeParams::eEllipse, 4000)});
        auto* label = Child<QLabel>(Page(), "lblRotateVal");
        // With "New Shape" current the label shows the pending rotation, not the 45 degrees of the
        // shape on the scene.
        QCOMPARE(label->text(), QStringLiteral("0°"));
        Select(Newest()->Id());
        QCOMPARE(label->text(), QStringLiteral("45°"));
        Child<QPushButton>(Page(), "btnRotateInc")->click();
        QCOMPARE(label->text(), QStringLiteral("46°"));
        auto* slider = Child<QSlider>(Page(), "slideRotate");
        Touch(1, slider, SliderPoint(slider, 60));
        Touch(2, slider, SliderPoint(slider, 80));
        // Compared with the slider's own value, since the degree reached depends on where the
        // touched point falls on the widget. The label is checked before and after the closing
        // Touch(0); the shape's Rotate is read only after it.
        QCOMPARE(label->text(), QStringLiteral("%1°").arg(slider->value()));
        Touch(0, slider, SliderPoint(slider, 80));
        QCOMPARE(label->text(), QStringLiteral("%1°").arg(slider->value()));
        QCOMPARE(int(Newest()->Params().Rotate), slider->value());
    }

    void create_data()
    {
        QTest::addColumn<QByteArray>("selected");
        QTest::newRow("one channel") << Channels(1);
        QTest::newRow("none") << QByteArray();
    }

    // One position channel is enough; none gets the "Shapes" error.
    void create()
    {
        QFETCH(QByteArray, selected);
        OpenWith({});
        gSelection.SetSelection(selected);
        // The page keeps the next shape's settings between visits.
        Child<QPushButton>(Page(), "btnRectangle")->click();
        // On the rectangle's range this gives 60000 - 30 * 1000 = 30000 ms, the speed expected of
        // the new shape below.
        Child<QSlider>(Page(), "slideSpeed")->setValue(30);
        // The answer is set up before the soft button is pressed, so it is ready when the error
        // box opens. With a channel selected no box is expected and no key is queued.
        OperatorAnswers answers;
        if (selected.isEmpty())
            answers.Key(OperatorAnswers::eYes);
        Page()->OnSoftButton(0);
        QVERIFY(Answered(answers));
        if (selected.isEmpty()) {
            QCOMPARE(answers.Asked(), QStringList{QStringLiteral("Shapes")});
            QCOMPARE(LastBoxText(), QStringLiteral("Please select at least one moving fixture."));
            // The refused creation leaves the scene empty, so Newest() would be null and the
            // checks further down cannot run.
            QCOMPARE(GetLiveScene()->ShapeCount(), 0);
            return;
        }
        QCOMPARE(GetLiveScene()->ShapeCount(), 1);
        const T_ShapeParams params = Newest()->Params();
        QCOMPARE(params.Type, int(T_ShapeParams::eRectangle));
        QCOMPARE(int(params.Speed), 30000);
        // Read from the slider because the test does not set the pan size itself.
        QCOMPARE(int(params.ExtX), Child<QSlider>(Page(), "slidePan")->value());
        QCOMPARE(int(params.Count), 0);
        QVERIFY(params.Active);
        QCOMPARE(params.channels, selected);
        // The created shape becomes the current row and is already running, so the start button
        // offers "Stop".
        QCOMPARE(Page()->CurrentId(), Newest()->Id());
        QCOMPARE(Child<QPushButton>(Page(), "btnStart")->text(), QStringLiteral("Stop"));
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Create Shape Rectangle on 1"));
    }

    // --- Repeats ----------------------------------------------------------------------

    // Selecting a counted shape sends nothing to it.
    void selectingCountedShapeChangesNothing()
    {
        OpenWith({Params(T_ShapeParams::eEllipse, 400, 3)});
        QVERIFY(mRig->Tick(10)); // one cycle done
        const T_ShapeParams before = Newest()->Params();
        QCOMPARE(int(Newest()->CyclesDone()), 1);
        Select(Newest()->Id());
        // The box shows the full count of 3, not the 2 cycles left. Filling it must not send the
        // count back to the shape, which the unchanged parameters, cycle count and undo stack
        // confirm.
        QCOMPARE(Child<QSpinBox>(Page(), "spinRepeat")->value(), 3);
        QVERIFY(Same(Newest()->Params(), before));
        QCOMPARE(int(Newest()->CyclesDone()), 1);
        QCOMPARE(gUndoStack.count(), 0);
        // The next shape is endless whatever the last row showed.
        Select(-1);
        QCOMPARE(Child<QSpinBox>(Page(), "spinRepeat")->value(), 0);
    }

    // "Repeats left" counts the cycles down while the shape runs and goes
    // when it stops.
    void repeatsCountDownAndHide()
    {
        OpenWith({Params(T_ShapeParams::eEllipse, 400, 2)});
        Select(Newest()->Id());
        auto* repeats = Child<QLabel>(Page(), "lblRepeats");
        QVERIFY(repeats->isVisible());
        QCOMPARE(repeats->text(), QStringLiteral("Repeats left: 2"));
        // Checked while the "Repeats left" label is visible, so the layout is tested with it in
        // place.
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
        QVERIFY(mRig->Tick(10));
        QCOMPARE(repeats->text(), QStringLiteral("Repeats left: 1"));
        QVERIFY(repeats->isVisible());
        QCOMPARE(Child<QPushButton>(Page(), "btnStart")->text(), QStringLiteral("Stop"));
        // Each Tick(10) covers one 400 ms period, so the second one finishes the last of the two
        // repeats and the shape stops by itself.
        QVERIFY(mRig->Tick(10));
        QVERIFY(!Newest()->IsActive());
        QVERIFY(!repeats->isVisible());
        QCOMPARE(Child<QPushButton>(Page(), "btnStart")->text(), QStringLiteral("Start"));
    }

    // --- Undo ---------------------------------------------------------------------------

    // Each double UNDO rebuilds the list; the current shape stays current
    // while it exists.
    void doubleUndoRefreshesEachTime()
    {
        OpenWith({});
        gSelection.SetSelection(Channels(1));
        Page()->OnSoftButton(0);
        gSelection.SetSelection(Channels(2));
        Page()->OnSoftButton(0);
        // Two created shapes plus the "New Shape" row. The undo stack now holds two creations, and
        // the tilt click below adds a third step.
        QCOMPARE(Rows(List()).size(), 3);
        const int older = GetLiveScene()->ShapeAt(0)->Id();
        Select(older);
        Child<QPushButton>(Page(), "btnTiltInc")->click();

        // Attached after the setup, so it counts only the list rebuilds caused by the undos. One
        // reset per double press also shows that the page reacts once to each.
        QSignalSpy rebuilt(List()->model(), &QAbstractItemModel::modelReset);
        DoubleUndo(); // the tilt step
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(Page()->CurrentId(), older);
        // The tilt button had raised ExtY by one, and the undo brings back the 5 the shape was
        // created with.
        QCOMPARE(int(GetLiveScene()->ShapeAt(0)->Params().ExtY), 5);
        DoubleUndo(); // the newer shape's creation
        QCOMPARE(rebuilt.count(), 2);
        QCOMPARE(Rows(List()).size(), 2);
        // The newer shape's row is gone, but the current row is found again by id after the
        // rebuild.
        QCOMPARE(Page()->CurrentId(), older);
        DoubleUndo(); // the older shape's creation
        QCOMPARE(rebuilt.count(), 3);
        QCOMPARE(Rows(List()), QStringList{QStringLiteral("New Shape")});
        // The current shape itself has been undone, so the page falls back to "New Shape".
        QCOMPARE(Page()->CurrentId(), -1);
    }

    void startStopAndDelete()
    {
        OpenWith({Params(T_ShapeParams::eTriangle, 2000)});
        Select(Newest()->Id());
        // Soft button 2 starts or stops the current shape, 1 deletes it after a question, and 0 in
        // the other tests creates one.
        Page()->OnSoftButton(2);
        QVERIFY(!Newest()->IsActive());
        QCOMPARE(Child<QPushButton>(Page(), "btnStart")->text(), QStringLiteral("Start"));
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        Page()->OnSoftButton(1);
        QVERIFY(Answered(answers));
        QCOMPARE(answers.Asked(), QStringList{QStringLiteral("Delete Shape")});
        QCOMPARE(LastBoxText(), QStringLiteral("Are you sure you want to delete shape<br>Triangle on 1, 2"));
        QCOMPARE(GetLiveScene()->ShapeCount(), 0);
        QCOMPARE(Page()->CurrentId(), -1);
        // Stopping and deleting are separate steps, so the single undo below brings the shape back
        // without undoing the stop.
        QCOMPARE(gUndoStack.count(), 2);
        // Still one connection to the UNDO double press after the box.
        QSignalSpy rebuilt(List()->model(), &QAbstractItemModel::modelReset);
        DoubleUndo();
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(GetLiveScene()->ShapeCount(), 1);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc code has to be included here,
// after the class.
TESSRA_TEST_MAIN(ShapePageTest)
#include "tst_shapepage.moc"
