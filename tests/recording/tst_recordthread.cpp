/*
 * Runs an engine ticker against a loop of edits chosen by the round number, so the order of
 * requests is the same in each run while their timing against the ticks varies. Memory 0 takes the
 * cue edits, memory 1 is the source copied onto 5, and 6 takes new recordings, all beside one
 * shared undo stack. Once the ticker has stopped, the cue numbering of memory 0 is checked.
 */
#include "EngineRig.h"
#include "EngineTicker.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "RecordingRig.h"
#include "Scene.h"
#include "Selection.h"
#include "TestMain.h"
#include "UndoMemoryRecord.h"
#include "UndoStack.h"

#include <QCoreApplication>

using namespace MemoryTestShows;

// Recording under two threads: the engine ticks while the GUI thread adds,
// duplicates, deletes, overwrites and moves cues, records, copies and
// deletes whole memories, undoes, redoes and clears the undo stack (which
// deletes what the commands held). Nothing the tick walks is changed half
// way, and nothing it may reach is freed.
class RecordThreadTest : public EngineRigTest
{
    Q_OBJECT

private slots:
    void tickingAgainstRecording()
    {
        mRig->Reset();
        RecordingRig::LeaveRecordMode();
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eDimmer, 1));
        QString show = MemoryGroup(0, 3) + MemoryGroup(1, 2, true, 480, 50);
        for (int cue = 0; cue < 3; ++cue)
            show += CueGroup(0, cue, 80, 120, {{1, 20000 * (cue + 1)}, {2, 65535}}, cue == 1 ? 40 : 0);
        show += CueGroup(1, 0, 0, 0, {{1, 65535}}) + CueGroup(1, 1, 0, 0, {{2, 65535}});
        QVERIFY(mRig->LoadShow(show));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        mRig->MoveFader(EngineRig::PlayFader(1), 65535);
        // The length is given because the first byte is zero: read as a C string, this selection
        // would be empty.
        gSelection.SetSelection(QByteArray("\x00\x01", 2));

        EngineTicker engine;
        // At least 400 rounds run, then more until 300 ticks have passed; the cap of 40000 ends
        // the loop if the engine stalls.
        for (int i = 0; i < 400 || (engine.Ticks() < 300 && i < 40000); ++i) {
            Memory* cues = gMemoryStore.GetMemory(0);
            if (cues) {
                switch (i % 6) {
                case 0:
                    cues->AddScene(true);
                    break;
                case 1:
                    // The remainder keeps the index in range: in round 7 with four cues, cue 3 is
                    // cloned.
                    cues->CloneScene(i % cues->CueCount());
                    break;
                case 2:
                    cues->DeleteScene(0);
                    break;
                case 3:
                    cues->ReplaceScene();
                    break;
                case 4:
                    cues->MoveScene(0, cues->CueCount() - 1);
                    break;
                default:
                    cues->Go();
                    break;
                }
            }
            if (i % 4 == 0)
                gUndoStack.push(new UndoCopyMemory(1, 5));
            if (i % 5 == 0)
                gMemoryStore.DeleteMemory(5);
            if (i % 7 == 0)
                gUndoStack.push(new UndoRecordMemory(6));
            if (i % 3 == 0)
                gUndoStack.undo();
            // Rounds 0, 24 and 48 reach this straight after the undo above.
            if (i % 8 == 0 && gUndoStack.canRedo())
                gUndoStack.redo();
            // Multiples of 11 alternate between even and odd, so the fader goes to 0 in round 0,
            // 65535 in round 11 and 0 in round 22.
            if (i % 11 == 0)
                gMemoryStore.OnPlayFaderMove(0, WORD(i % 2 ? 65535 : 0));
            if (i % 60 == 59)
                gUndoStack.clear();
            QCoreApplication::processEvents();
        }
        const int ticked = engine.Stop();
        QVERIFY2(ticked >= 300, qPrintable(QStringLiteral("the engine ticked %1 times").arg(ticked)));
        gUndoStack.clear();
        QCoreApplication::processEvents();
        const Memory* cues = gMemoryStore.GetMemory(0);
        QVERIFY(cues && cues->CueCount() >= 1);
        // After all the moves, clones and deletes, each cue's stored index must still equal its
        // position.
        for (int i = 0; i < cues->CueCount(); ++i)
            QCOMPARE(cues->GetScene(i)->CueIndex(), WORD(i));
        mRig->Tick(3);
    }
};

TESSRA_TEST_MAIN(RecordThreadTest)
#include "tst_recordthread.moc"
