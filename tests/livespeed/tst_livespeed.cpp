#include "Animation.h"
#include "EffectParams.h"
#include "EngineRig.h"
#include "FakeWings.h"
#include "FormGeometry.h"
#include "GuiTestFrame.h"
#include "HwApi.h"
#include "LiveSpeedDlg.h"
#include "ManualTimer.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "OrvEncoder.h"
#include "Scene.h"
#include "Shape.h"
#include "TestMain.h"
#include "TouchRig.h"
#include "UndoStack.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

using namespace MemoryTestShows;

// The live speed page over the engine rig: which rows its targets enable,
// the strips and step buttons under the console's touches, resets, Pause and
// Play, tap tempo on the page's own clock, Select mode with the playback
// keys, and the page label by wings. The refresh runs only when the test
// fires it.
class LiveSpeedTest : public EngineRigTest
{
    Q_OBJECT

    enum E_Row
    {
        eFadeRow,
        eSpeedRow,
        eXfadeRow
    };

    TouchRig* mTouch = nullptr;
    CharmClock* mCharm = nullptr;
    LiveSpeedDlg* mPage = nullptr;
    ManualRepeatingTimer* mRefresh = nullptr;
    std::shared_ptr<qint64> mNow = std::make_shared<qint64>(0);
    QPoint mFinger;
    int mPressX = 0;

public:
    // After the rig's own end of the test case.
    ~LiveSpeedTest() override
    {
        delete mPage;
        delete mCharm;
        delete mTouch;
    }

private:

    QPushButton* Button(const char* name) const { return mPage->findChild<QPushButton*>(QLatin1String(name)); }
    OrvEncoder* Strip(E_Row row) const
    {
        static const char* const cNames[] = {"encoderFadeSpeed", "encoderChaseSpeed", "encoderXfadeSpeed"};
        return mPage->findChild<OrvEncoder*>(QLatin1String(cNames[row]));
    }
    QString PageLabel() const { return mPage->findChild<QLabel*>(QStringLiteral("lblPage"))->text(); }

    void Refresh() { mRefresh->Fire(1); }
    void Pass(int ms) { *mNow += ms; }
    void Click(const char* name) { Button(name)->click(); }

    // A slow drag along a strip from near its start (its end for a drag to
    // the left), 20 px at a time, lifted at the end unless release is false.
    void Drag(E_Row row, int dx, bool release = true)
    {
        OrvEncoder* strip = Strip(row);
        mFinger = QPoint(dx >= 0 ? 20 : strip->width() - 20, strip->height() / 2);
        mPressX = mFinger.x();
        mTouch->Press(strip, mFinger);
        QCoreApplication::sendPostedEvents();
        const int steps = qMax(1, qAbs(dx) / 20);
        for (int i = 1; i <= steps; ++i)
            MoveTo(row, mPressX + dx * i / steps);
        if (release)
            Lift(row);
    }

    // A second between moves: the kinetic scroller measures no speed, so the
    // gesture ends with the release instead of coasting on.
    void MoveTo(E_Row row, int x)
    {
        mCharm->Pass(1001);
        mFinger.setX(x);
        mTouch->Move(Strip(row), mFinger);
        QCoreApplication::sendPostedEvents();
    }

    void Lift(E_Row row)
    {
        mTouch->Release(Strip(row), mFinger);
        QCoreApplication::sendPostedEvents();
        mCharm->TickToRest();
    }

    bool Load(const QString& show) { return mRig->LoadShow(show); }

    // A memory of the loaded show playing at full level.
    static Memory* Play(WORD number)
    {
        Memory* memory = gMemoryStore.GetMemory(number);
        if (memory)
            memory->SetLevel(65535, true);
        return memory;
    }

    static QString Chase(int number, int cues = 4, int bpm = 60)
    {
        QString text = MemoryGroup(number, cues, true, bpm, 50);
        for (int i = 0; i < cues; ++i)
            text += CueGroup(number, i, 0, 0, {{i % 3 + 1, 65535}});
        return text;
    }

    static QString CueList(int number, int cues = 3)
    {
        QString text = MemoryGroup(number, cues);
        for (int i = 0; i < cues; ++i)
            text += CueGroup(number, i, 1000, 1000, {{i % 3 + 1, 65535}});
        return text;
    }

    static T_AnimateParams IntensityAnimation(WORD stepsPerMinute)
    {
        T_AnimateParams params;
        params.Type = T_AnimateParams::eIntensity;
        params.Speed = stepsPerMinute;
        params.Active = true;
        params.channels = QByteArray("\x00\x01\x02", 3);
        return params;
    }

    static T_ShapeParams Ellipse(DWORD periodMs)
    {
        T_ShapeParams params;
        params.Type = T_ShapeParams::eEllipse;
        params.Speed = periodMs;
        params.ExtX = 20;
        params.ExtY = 20;
        params.Active = true;
        params.channels = QByteArray(1, char(3));
        return params;
    }

    // Effects added as the effect pages add them; their undo steps are
    // dropped so that the tests see what the page itself pushes.
    static Animation* AddAnimation(Scene* scene, WORD stepsPerMinute = 120)
    {
        scene->AddAnimation(IntensityAnimation(stepsPerMinute));
        gUndoStack.clear();
        return scene->AnimationAt(scene->AnimationCount() - 1);
    }

    static Shape* AddShape(Scene* scene, DWORD periodMs = 4000)
    {
        scene->AddShape(Ellipse(periodMs));
        gUndoStack.clear();
        return scene->ShapeAt(scene->ShapeCount() - 1);
    }

    void CheckEnabled(const QStringList& names, bool enabled)
    {
        for (const QString& name : names) {
            QWidget* widget = mPage->findChild<QWidget*>(name);
            QVERIFY2(widget, qPrintable(name));
            QVERIFY2(widget->isEnabled() == enabled, qPrintable(name + (enabled ? " disabled" : " enabled")));
        }
    }

    static QStringList FadeRow() { return {"encoderFadeSpeed", "btnFadeInc", "btnFadeDec", "btnFadeReset"}; }
    static QStringList XfadeRow() { return {"encoderXfadeSpeed", "btnXfadeInc", "btnXfadeDec", "btnXfadeReset"}; }
    static QStringList SpeedRow()
    {
        return {"encoderChaseSpeed", "btnChaseInc", "btnChaseDec", "btnChaseReset", "btnTapToBeat", "btnPause",
                "btnPlay"};
    }
    static QStringList AlwaysOn()
    {
        return {"btnSelect", "btnResetInactive", "btnResetActive", "btnResetAll", "btnFine", "btnNormal",
                "btnCoarse"};
    }

    void Key(int slot)
    {
        gHwApi.OnButtonDown(HwApi::eKeyPlayFirst + slot);
        gHwApi.OnButtonUp(HwApi::eKeyPlayFirst + slot);
    }

    // Taps every ms apart on the page's clock.
    void Taps(int count, int everyMs)
    {
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                Pass(everyMs);
            mPage->OnTapToBeat();
        }
    }

private slots:
    void init()
    {
        if (!mPage) {
            InitGuiResources();
            QString why;
            QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
            mTouch = new TouchRig;
            QVERIFY(mTouch->Exposed);
            mCharm = new CharmClock;
            mPage = new LiveSpeedDlg(&mTouch->Window);
            mRefresh = new ManualRepeatingTimer(LiveSpeedDlg::cRefreshMs);
            mPage->SetRefreshTimer(mRefresh);
            std::shared_ptr<qint64> now = mNow;
            mPage->SetClock([now] { return *now; });
        }
        mRig->Reset();
        WingCtrlTest::Reset();
        for (int ch = 0; ch < 3; ++ch)
            QVERIFY(mRig->Patch(ch, EngineRig::eDimmer, ch));
        QVERIFY(mRig->Patch(3, EngineRig::eSpot, 3));
        mPage->OnBtnFine();
        Button("btnFine")->setChecked(true);
        mPage->ShowDlg();
        QVERIFY(mRefresh->IsActive());
    }

    void cleanup()
    {
        mPage->HideDlg();
        QVERIFY(!mRefresh->IsActive());
        QVERIFY(!gMemoryStore.mPickMode);
        QCOMPARE(gUndoStack.count(), 0); // live speed is never an undo step
    }

    // --- The form ---------------------------------------------------------------

    // Every row enabled, and with Select on, laid out on the screen.
    void form_data()
    {
        QTest::addColumn<bool>("select");
        QTest::newRow("every row enabled") << false;
        QTest::newRow("Select on") << true;
    }

    void form()
    {
        QFETCH(bool, select);
        QVERIFY(Load(Chase(0) + CueList(1)));
        Play(0);
        Play(1);
        Refresh();
        if (select)
            Click("btnSelect");
        CheckEnabled(FadeRow() + SpeedRow() + XfadeRow(), true);
        QCOMPARE(Button("btnResetActive")->text(), select ? QString("&Selected") : QString("&Active"));
        FormGeometry::Verify(mPage);
    }

    // --- Targets --------------------------------------------------------------------

    void nothingPlaying()
    {
        CheckEnabled(FadeRow() + SpeedRow() + XfadeRow(), true); // as built, until the refresh
        Refresh();
        CheckEnabled(FadeRow() + SpeedRow() + XfadeRow(), false);
        CheckEnabled(AlwaysOn(), true);
    }

    void liveAnimationOnly()
    {
        AddAnimation(GetLiveScene());
        Refresh();
        CheckEnabled(SpeedRow() + XfadeRow(), true);
        CheckEnabled(FadeRow(), false);
        // Select mode never acts on the live scene; no picks, no targets.
        Click("btnSelect");
        Refresh();
        CheckEnabled(FadeRow() + SpeedRow() + XfadeRow(), false);
        CheckEnabled(AlwaysOn(), true);
    }

    void cueListAndChaseEnableTheirRows()
    {
        QVERIFY(Load(CueList(0) + Chase(1)));
        Play(0);
        Refresh();
        CheckEnabled(FadeRow(), true);
        CheckEnabled(SpeedRow() + XfadeRow(), false);
        gMemoryStore.GetMemory(0)->SetLevel(0, true);
        Play(1);
        Refresh();
        CheckEnabled(FadeRow(), false);
        CheckEnabled(SpeedRow() + XfadeRow(), true);
    }

    // A shape without a period is no target: nothing divides by it.
    void shapeOfPeriodZeroIsSkipped()
    {
        Shape* still = AddShape(GetLiveScene(), 0);
        Refresh();
        CheckEnabled(SpeedRow(), false);
        Shape* moving = AddShape(GetLiveScene());
        Refresh();
        CheckEnabled(SpeedRow(), true);
        Click("btnChaseInc");
        QCOMPARE(int(moving->SpeedPercent()), 101);
        QCOMPARE(int(still->SpeedPercent()), 100);
    }

    // --- Strips and step buttons -----------------------------------------------------

    void speedStrip_data()
    {
        QTest::addColumn<QString>("sensitivity");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("step");
        QTest::newRow("Fine, 400 px right") << "btnFine" << 400 << 40;
        QTest::newRow("Coarse, 400 px right") << "btnCoarse" << 400 << 800;
        QTest::newRow("Normal, 100 px left") << "btnNormal" << -100 << -30;
        QTest::newRow("Fine, 9 px: no step") << "btnFine" << 9 << 0;
    }

    // The drag previews on every target, the release commits.
    void speedStrip()
    {
        QFETCH(QString, sensitivity);
        QFETCH(int, dx);
        QFETCH(int, step);
        QVERIFY(Load(Chase(0, 4, 60)));
        Memory* chase = Play(0);
        Shape* shape = AddShape(GetLiveScene(), 4000);
        Refresh();
        Button(qPrintable(sensitivity))->click();
        const int stepMs = 1000 * 100 / (100 + step);
        Drag(eSpeedRow, dx, false);
        QCOMPARE(int(chase->StepTimeMs()), stepMs);
        QCOMPARE(int(shape->PeriodMs()), 4000 * 100 / (100 + step));
        QCOMPARE(int(shape->SpeedPercent()), 100); // only previewed
        Lift(eSpeedRow);
        QCOMPARE(int(chase->StepTimeMs()), stepMs);
        QCOMPARE(int(shape->SpeedPercent()), 100 + step);
        QCOMPARE(chase->IsSpeedModified(), step != 0);
    }

    // More fade time to the right: the fade strip lowers the cue speed of
    // every cue of the playing list, and so does its plus button.
    void fadeStripLowersTheCueSpeed()
    {
        QVERIFY(Load(CueList(0)));
        Memory* list = Play(0);
        Refresh();
        Drag(eFadeRow, 400);
        for (int cue = 0; cue < 3; ++cue)
            QCOMPARE(int(list->GetScene(cue)->Speed()), 60);
        Click("btnFadeInc");
        QCOMPARE(int(list->GetScene(2)->Speed()), 59);
        Click("btnFadeDec");
        Click("btnFadeDec");
        QCOMPARE(int(list->GetScene(0)->Speed()), 61);
    }

    void crossFadeStepsOnChasesAndAnimations()
    {
        QVERIFY(Load(Chase(0)));
        Memory* chase = Play(0);
        Refresh();
        const int before = chase->XfadePercent();
        Click("btnXfadeInc");
        QCOMPARE(int(chase->XfadePercent()), before + 1);
        Drag(eXfadeRow, -200); // Fine: 20 points less
        QCOMPARE(int(chase->XfadePercent()), before + 1 - 20);
    }

    // At 10000 % (or 0 %) the strip stops in that direction only; a new
    // press frees it.
    void stripBlocksAtTheEndOfTheRange_data()
    {
        QTest::addColumn<float>("start");
        QTest::addColumn<int>("dx");
        QTest::newRow("top") << 9950.0f << 60;
        QTest::newRow("zero") << 100.0f << -150;
    }

    void stripBlocksAtTheEndOfTheRange()
    {
        QFETCH(float, start);
        QFETCH(int, dx);
        QVERIFY(Load(Chase(0)));
        Memory* chase = Play(0);
        chase->AdjustSpeed(true, start - 100.0f);
        Refresh();
        Click("btnCoarse");
        OrvEncoder* strip = Strip(eSpeedRow);
        QSignalSpy moves(strip, &OrvEncoder::encoderMove);
        Drag(eSpeedRow, dx, false);
        const bool up = dx > 0;
        QVERIFY(strip->IsBlocked(up));
        QVERIFY(!strip->IsBlocked(!up));
        const int seen = moves.count();
        MoveTo(eSpeedRow, mFinger.x() + (up ? 20 : -20));
        QCOMPARE(moves.count(), seen); // no further that way
        // Back across the press point the strip still turns; 10 px there
        // is a coarse step of 20 the other way.
        MoveTo(eSpeedRow, mPressX + (up ? -10 : 10));
        QCOMPARE(moves.count(), seen + 1);
        Lift(eSpeedRow);
        QCOMPARE(int(chase->StepTimeMs()), int(1000 * 100 / (start + (up ? -20 : 20))));
        Drag(eSpeedRow, 0, false); // a new press frees both ways
        QVERIFY(!strip->IsBlocked(true) && !strip->IsBlocked(false));
        Lift(eSpeedRow);
    }

    // --- Resets, Pause and Play -------------------------------------------------------

    void resetsAndTheLiveScene()
    {
        Animation* animation = AddAnimation(GetLiveScene());
        Shape* shape = AddShape(GetLiveScene());
        QVERIFY(Load(Chase(0)));
        Memory* chase = Play(0);
        Refresh();
        Click("btnChaseInc");
        QVERIFY(animation->IsSpeedModified());
        QCOMPARE(int(shape->SpeedPercent()), 101);
        QVERIFY(chase->IsSpeedModified());
        Click("btnResetInactive");
        Click("btnResetAll");
        QVERIFY(animation->IsSpeedModified());
        QCOMPARE(int(shape->SpeedPercent()), 101);
        QVERIFY(!chase->IsSpeedModified()); // Reset All reaches the playing chase
        Click("btnResetActive");
        QVERIFY(!animation->IsSpeedModified());
        QCOMPARE(int(shape->SpeedPercent()), 100);
    }

    // Fade changes reach every cue of a playing list; Fade Reset and Reset
    // Active put back the running cue only; Reset All, and Reset Inactive
    // once the list stops, every cue.
    void threeCueListFades_data()
    {
        QTest::addColumn<QString>("reset");
        QTest::newRow("Fade Reset") << "btnFadeReset";
        QTest::newRow("Reset Active") << "btnResetActive";
    }

    void threeCueListFades()
    {
        QFETCH(QString, reset);
        QVERIFY(Load(CueList(0)));
        Memory* list = Play(0);
        Refresh();
        Drag(eFadeRow, 400);
        const auto speeds = [list] {
            QList<int> all;
            for (int cue = 0; cue < 3; ++cue)
                all.append(list->GetScene(cue)->Speed());
            return all;
        };
        QCOMPARE(speeds(), (QList<int>{60, 60, 60}));
        const int current = list->GetCurrentCue();
        Button(qPrintable(reset))->click();
        QList<int> expected{60, 60, 60};
        expected[current] = 100;
        QCOMPARE(speeds(), expected);
        Click("btnResetInactive"); // the list still plays
        QCOMPARE(speeds(), expected);
        list->SetLevel(0, true);
        QVERIFY(!list->IsActive());
        Click("btnResetInactive");
        QCOMPARE(speeds(), (QList<int>{100, 100, 100}));
        list->SetLevel(65535, true);
        Drag(eFadeRow, 400);
        Click("btnResetAll");
        QCOMPARE(speeds(), (QList<int>{100, 100, 100}));
    }

    void pausedChaseStaysPausedThroughSpeedChanges()
    {
        QVERIFY(Load(Chase(0)));
        Memory* chase = Play(0);
        Refresh();
        Click("btnPause");
        QVERIFY(chase->IsPaused());
        Click("btnChaseInc");
        Drag(eSpeedRow, 200);
        Click("btnChaseReset");
        QVERIFY(chase->IsPaused());
        Click("btnPlay");
        QVERIFY(!chase->IsPaused());
    }

    void heldEffectsRunAgainAfterASpeedChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("speed plus") << "btnChaseInc";
        QTest::newRow("speed reset") << "btnChaseReset";
    }

    void heldEffectsRunAgainAfterASpeedChange()
    {
        QFETCH(QString, change);
        Animation* animation = AddAnimation(GetLiveScene());
        Shape* shape = AddShape(GetLiveScene());
        Refresh();
        QVERIFY(animation->IsRunning());
        Click("btnPause");
        QVERIFY(!animation->IsRunning());
        QCOMPARE(int(shape->PeriodMs()), 0);
        Button(qPrintable(change))->click();
        QVERIFY(animation->IsRunning());
        QVERIFY(shape->PeriodMs() > 0);
    }

    // --- Tap tempo ---------------------------------------------------------------------

    // From the fourth tap the mean interval becomes the chase's step time,
    // and every tap steps the chase.
    void tapsSetTheStepTime()
    {
        QVERIFY(Load(Chase(0, 4, 60)));
        Memory* chase = Play(0);
        Animation* animation = AddAnimation(GetLiveScene(), 60);
        Refresh();
        QList<int> cues;
        for (int tap = 1; tap <= 6; ++tap) {
            Pass(tap == 1 ? 0 : 500);
            mPage->OnTapToBeat();
            cues.append(chase->GetCurrentCue());
            QCOMPARE(int(chase->StepTimeMs()), tap < 4 ? 1000 : 500);
        }
        QCOMPARE(cues, (QList<int>{0, 0, 0, 1, 2, 3}));
        QCOMPARE(int(mPage->TapMean()), 500);
        QCOMPARE(animation->TimerInterval(), 500);
        QCOMPARE(gUndoStack.count(), 0);
    }

    void tapMeanFollowsUnevenTaps()
    {
        QVERIFY(Load(Chase(0, 4, 60)));
        Memory* chase = Play(0);
        Refresh();
        mPage->OnTapToBeat();
        for (int interval : {400, 500, 600}) {
            Pass(interval);
            mPage->OnTapToBeat();
        }
        QCOMPARE(int(mPage->TapMean()), 500);
        QCOMPARE(int(chase->StepTimeMs()), 500);
        Pass(700);
        mPage->OnTapToBeat();
        QCOMPARE(int(mPage->TapMean()), 550);
        QVERIFY2(qAbs(int(chase->StepTimeMs()) - 550) <= 1, qPrintable(QString::number(chase->StepTimeMs())));
    }

    // The refresh closes a series whose stopwatch has run more than 4999 ms.
    void refreshEndsAnIdleSeries()
    {
        QVERIFY(Load(Chase(0)));
        Play(0);
        Refresh();
        Taps(2, 500);
        Pass(4999);
        Refresh();
        QVERIFY(mPage->IsTapSeriesOpen());
        Pass(1);
        Refresh();
        QVERIFY(!mPage->IsTapSeriesOpen());
        QCOMPARE(int(mPage->TapCount()), 0);
        mPage->OnTapToBeat();
        QVERIFY(mPage->IsTapSeriesOpen());
        QCOMPARE(int(mPage->TapCount()), 0);
    }

    // A tap after more than 5000 ms, before the refresh came, only ends the
    // series; the next one opens a new one.
    void lateTapOnlyEndsTheSeries()
    {
        QVERIFY(Load(Chase(0)));
        Memory* chase = Play(0);
        Refresh();
        Taps(3, 500);
        Pass(5001);
        mPage->OnTapToBeat();
        QVERIFY(!mPage->IsTapSeriesOpen());
        QCOMPARE(int(chase->StepTimeMs()), 1000);
        Taps(4, 400);
        QCOMPARE(int(chase->StepTimeMs()), 400);
    }

    // A speed step between taps starts the count and the mean again; the
    // stopwatch runs on, so the next tap measures a real interval.
    void speedStepRestartsTheCount_data()
    {
        QTest::addColumn<bool>("strip");
        QTest::newRow("speed plus") << false;
        QTest::newRow("strip moved") << true;
    }

    void speedStepRestartsTheCount()
    {
        QFETCH(bool, strip);
        QVERIFY(Load(Chase(0, 4, 60)));
        Memory* chase = Play(0);
        Refresh();
        Taps(3, 800);
        if (strip)
            Drag(eSpeedRow, 5); // a step of 0 at Fine, still a step
        else
            Click("btnChaseInc");
        QCOMPARE(int(mPage->TapCount()), 0);
        QCOMPARE(int(mPage->TapMean()), 0);
        QVERIFY(mPage->IsTapSeriesOpen());
        // The first interval counts from the last tap before the step.
        for (int tap = 0; tap < 3; ++tap) {
            Pass(500);
            mPage->OnTapToBeat();
        }
        QCOMPARE(int(mPage->TapCount()), 3);
        QCOMPARE(int(mPage->TapMean()), 500);
        QCOMPARE(int(chase->StepTimeMs()), 500);
    }

    void tapsLeaveAShapeOfPeriodZero()
    {
        Shape* still = AddShape(GetLiveScene(), 0);
        Shape* moving = AddShape(GetLiveScene(), 2000);
        Refresh();
        Taps(4, 500);
        QCOMPARE(int(still->SpeedPercent()), 100);
        QCOMPARE(int(moving->PeriodMs()), 500);
    }

    void softKeyThreeWhileTapIsDisabled()
    {
        Refresh();
        QVERIFY(!Button("btnTapToBeat")->isEnabled());
        mPage->OnSoftButton(2);
        QVERIFY(!mPage->IsTapSeriesOpen());
    }

    // --- Select mode --------------------------------------------------------------------

    void playbackKeysPick()
    {
        QVERIFY(Load(Chase(0) + Chase(1)));
        Memory* chase = Play(0);
        Play(1);
        mPage->OnSoftButton(1); // Select
        QVERIFY(gMemoryStore.mPickMode);
        QVERIFY(Button("btnSelect")->isChecked());
        QCOMPARE(Button("btnResetActive")->text(), QString("&Selected"));
        const int level = chase->GetLevel();
        Key(0);
        QCOMPARE(gMemoryStore.PickList(), QList<WORD>{0});
        QCOMPARE(int(chase->GetLevel()), level); // picked, not played
        Key(1);
        QCOMPARE(gMemoryStore.PickList(), (QList<WORD>{0, 1}));
        Key(0);
        QCOMPARE(gMemoryStore.PickList(), QList<WORD>{1});
        // An adjustment taken: the next key starts a new list.
        Refresh();
        Click("btnChaseInc");
        QVERIFY(gMemoryStore.GetMemory(1)->IsSpeedModified());
        QVERIFY(!gMemoryStore.GetMemory(0)->IsSpeedModified());
        Key(0);
        QCOMPARE(gMemoryStore.PickList(), QList<WORD>{0});
        // Select off and on, and showing the page again, empty the picks.
        Click("btnSelect");
        QVERIFY(gMemoryStore.PickList().isEmpty());
        QCOMPARE(Button("btnResetActive")->text(), QString("&Active"));
        Click("btnSelect");
        Key(1);
        mPage->HideDlg();
        QVERIFY(gMemoryStore.PickList().isEmpty());
        mPage->ShowDlg();
        QVERIFY(!Button("btnSelect")->isChecked());
        QVERIFY(gMemoryStore.PickList().isEmpty());
    }

    // Picked memories are targets whether they play or not.
    void pickedMemoriesAreTargets()
    {
        QVERIFY(mRig->LoadShow(Chase(0) + CueList(1)));
        Click("btnSelect");
        Refresh();
        CheckEnabled(FadeRow() + SpeedRow() + XfadeRow(), false);
        Key(0);
        Key(1);
        Refresh();
        CheckEnabled(FadeRow() + SpeedRow() + XfadeRow(), true);
        Click("btnFadeDec");
        QCOMPARE(int(gMemoryStore.GetMemory(1)->GetCurrentScene()->Speed()), 101);
    }

    // --- Page label ----------------------------------------------------------------------

    // Every device on page 1, then the console on page 3 and wing 2 on
    // page 10.
    void pageLabel_data()
    {
        QTest::addColumn<int>("wings");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("changed");
        QTest::newRow("console alone") << 0 << "Page\n1" << "Page\n3";
        QTest::newRow("wing 1") << 1 << "Page\n1:1" << "Page\n3:1";
        QTest::newRow("both wings") << 2 << "Page\n1:1:1" << "Page\n3:1:10";
    }

    void pageLabel()
    {
        QFETCH(int, wings);
        QFETCH(QString, first);
        QFETCH(QString, changed);
        for (E_DeviceType device : {eSurface, eWing1, eWing2})
            gMemoryStore.SetPage(0, device);
        for (int slot = 0; slot < wings; ++slot)
            WingCtrlTest::SetConnected(slot, true);
        Refresh();
        QCOMPARE(PageLabel(), first);
        gMemoryStore.SetPage(2, eSurface);
        gMemoryStore.SetPage(9, eWing2);
        QCOMPARE(PageLabel(), first); // until the next refresh
        Refresh();
        QCOMPARE(PageLabel(), changed);
        WingCtrlTest::Reset();
    }

    // --- Sensitivity -------------------------------------------------------------------

    void sensitivityButtons()
    {
        Click("btnCoarse");
        QCOMPARE(mPage->Sensitivity(), LiveSpeedDlg::cCoarse);
        QVERIFY(!Button("btnFine")->isChecked() && !Button("btnNormal")->isChecked());
        Click("btnCoarse"); // unchecks itself, keeps its value
        QVERIFY(!Button("btnCoarse")->isChecked());
        QCOMPARE(mPage->Sensitivity(), LiveSpeedDlg::cCoarse);
        mPage->HideDlg();
        mPage->ShowDlg();
        QCOMPARE(mPage->Sensitivity(), LiveSpeedDlg::cCoarse);
        Click("btnNormal");
        QCOMPARE(mPage->Sensitivity(), LiveSpeedDlg::cNormal);
    }
};

TESSRA_TEST_MAIN(LiveSpeedTest)
#include "tst_livespeed.moc"
