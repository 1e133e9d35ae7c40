/*
 * Loads a chase whose cues carry their own effects, then edits the live scene in a loop on the GUI
 * thread while an EngineTicker ticks the engine beside it. The show is patched and loaded before
 * the ticker exists, and the ticker is stopped before the chase's cues are read. A pass needs
 * enough ticks during the edits and the effects of both cues still in place.
 */
#include "Animation.h"
#include "EffectsRig.h"
#include "EngineRig.h"
#include "EngineTicker.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "Scene.h"
#include "Shape.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QCoreApplication>

using namespace EffectsRig;

// Effects under two threads: the engine thread ticks (moving the shapes and
// stepping a chase whose cues start and stop their effects) while the GUI
// thread creates, deletes, undoes and redoes effects and raises and lowers
// the live master. Neither deadlocks nor loses an effect.
class EffectsThreadTest : public EngineRigTest
{
    Q_OBJECT

    // A chase of two cues on channel 1, each with a running shape and an
    // intensity animation.
    static QString Show()
    {
        QString text = QStringLiteral("[Memory0]\nName=\nIsChase=true\nChaseBpm=480\nXfade=50\nDirection=0\n"
                                      "NumScenes=2\n");
        // Each arg call fills the lowest marker left, so the first sets the cue's group name and
        // the second its shape type: cue 0 gets type 0, cue 1 type 1.
        for (int cue = 0; cue < 2; ++cue) {
            text += QStringLiteral("[Memory0-Cue%1]\nName=\nFadeIn=0\nFadeOut=0\nLinkTime=0\n"
                                   "Channel1_Level=65535\nChannel2_Level=65535\n"
                                   "NumAnimations=1\nAnimation0_Type=1\nAnimation0_Speed=1500\n"
                                   "Animation0_Active=true\nAnimation0_NumCh=2\nAnimation0_Channel0=0\n"
                                   "Animation0_Channel0_value=65535\nAnimation0_Channel1=1\n"
                                   "Animation0_Channel1_value=0\n"
                                   "NumShapes=1\nShape0_Type=%2\nShape0_Speed=400\nShape0_Active=true\n"
                                   "Shape0_NumCh=2\nShape0_Channel0=0\n"
                                   "Shape0_Channel1=1\n")
                        .arg(cue)
                        .arg(cue);
        }
        return text;
    }

private slots:
    void tickingAgainstEffectEdits()
    {
        mRig->Reset();
        QVERIFY(PatchRow(*mRig, {EngineRig::eSpot, EngineRig::eSpot, EngineRig::eRgbPar}));
        QVERIFY(mRig->LoadShow(Show()));
        Scene* live = GetLiveScene();
        live->StartFade(65535, 0);
        Select(Channels(3));

        EngineTicker engine;
        T_ShapeParams shape;
        shape.Speed = 200;
        shape.ExtX = shape.ExtY = 20;
        shape.channels = Channels(2);
        T_AnimateParams animation;
        animation.Type = T_AnimateParams::eColour;
        animation.Speed = 1500;
        animation.channels = Channels(3);
        // Runs at least 300 passes, then goes on until 200 ticks have happened. The cap of 30000
        // passes ends the loop when the engine hardly ticks, and the check after it then fails.
        for (int i = 0; i < 300 || (engine.Ticks() < 200 && i < 30000); ++i) {
            // Passes 0, 5, 10 and so on pull the fader to 0 and the others push it to full, so the
            // chase's cues stop and start their effects during the edits.
            gMemoryStore.OnPlayFaderMove(0, WORD(i % 5 ? 65535 : 0));
            shape.Type = i % 4;
            live->AddShape(shape);
            live->AddAnimation(animation);
            if (i % 3 == 0)
                gUndoStack.undo();
            // On multiples of 15 both this and the undo above run, taking a step back and forward
            // in one pass.
            if (i % 5 == 0 && gUndoStack.canRedo())
                gUndoStack.redo();
            // One shape is added per pass, so removing the oldest beyond three keeps the scene
            // small while still exercising deletion. Animations are treated alike below.
            if (live->ShapeCount() > 3)
                live->DeleteShape(live->ShapeAt(0)->Id());
            if (live->AnimationCount() > 3)
                live->DeleteAnimation(live->AnimationAt(0)->Id());
            if (i % 7 == 0)
                live->StartFade(WORD(i % 2 ? 65535 : 0), 400);
            live->OnPanTiltMove(QPointF(0.5, -0.5), eModifyDrag, eFanOff);
            if (i % 50 == 49)
                gUndoStack.clear();
            // Delivers what the engine thread has queued for this thread.
            QCoreApplication::processEvents();
        }
        // Stopping comes first so that the checks below read scenes nobody is ticking.
        const int ticked = engine.Stop();
        QVERIFY2(ticked >= 200, qPrintable(QStringLiteral("the engine ticked %1 times").arg(ticked)));
        const Memory* chase = gMemoryStore.GetMemory(0);
        QVERIFY(chase);
        // The edits above went to the live scene, so each cue must still have exactly the one
        // animation and one shape it was loaded with.
        for (int cue = 0; cue < 2; ++cue) {
            QCOMPARE(chase->GetScene(cue)->AnimationCount(), 1);
            QCOMPARE(chase->GetScene(cue)->ShapeCount(), 1);
        }
        gUndoStack.clear();
    }
};

TESSRA_TEST_MAIN(EffectsThreadTest)
#include "tst_effectsthread.moc"
