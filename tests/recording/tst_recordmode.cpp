#include "EffectParams.h"
#include "EngineRig.h"
#include "FakeWings.h"
#include "HwApi.h"
#include "ManualTimer.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "Merger.h"
#include "RecordPageActions.h"
#include "RecordingRig.h"
#include "Scene.h"
#include "Selection.h"
#include "TestMain.h"
#include "UndoMemoryRecord.h"
#include "UndoStack.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace MemoryTestShows;
using RecordingRig::TopText;

// Record mode and the playback keys, the record page's actions, recording,
// copying and deleting whole memories with their undo, and the page file.
// The screen is the test's FakeScreen; the record-hold timer a ManualTimer.
//
// The rig: two dimmers. Memory 2 has one cue, memory 3 three cues, memory 4
// one cue; slots 0, 1 and 5..9 of page 1 are free.
class RecordModeTest : public EngineRigTest
{
    Q_OBJECT

    QScopedPointer<FakeScreen> mScreen;
    ManualTimer* mHold = nullptr;

    static Memory* Mem(int number) { return gMemoryStore.GetMemory(WORD(number)); }

    static void Key(int slot)
    {
        gMemoryStore.OnPlayBtnDown(BYTE(slot));
        gMemoryStore.OnPlayBtnUp(BYTE(slot));
    }

    // RECORD with something selected to record.
    static void RecordWith(const QByteArray& selection)
    {
        gMemoryStore.OnRecordBtnUp();
        gSelection.SetSelection(selection);
    }

private slots:
    void init()
    {
        mRig->Reset();
        RecordingRig::LeaveRecordMode();
        mScreen.reset(new FakeScreen);
        mHold = new ManualTimer(MemoryStore::cRecordHoldMs);
        gMemoryStore.SetRecordHoldTimer(mHold);
        QVERIFY(mRig->LoadShow(MemoryGroup(2, 1) + CueGroup(2, 0, 0, 0, {{1, 65535}}) + MemoryGroup(3, 3) +
                               CueGroup(3, 0, 0, 0, {{1, 1000}}) + CueGroup(3, 1, 0, 0, {{1, 2000}}) +
                               CueGroup(3, 2, 0, 0, {{1, 3000}}) + MemoryGroup(4, 1) +
                               CueGroup(4, 0, 0, 0, {{2, 40000}})));
    }

    void cleanup()
    {
        RecordingRig::LeaveRecordMode();
        mScreen.reset();
        WingCtrlTest::SetConnected(0, false);
    }

    void nothingPatched()
    {
        gMemoryStore.OnRecordBtnUp();
        QVERIFY(!gMemoryStore.IsRecordMode());
        QVERIFY(!gHwApi.GetLedState(eLedRecord));
        QCOMPARE(mScreen->mHomes, 0);
        QVERIFY(!gMemoryStore.mWidgetFlags.recordMode);
    }

    // On: Home, the free keys blink, what is on stage is selected, the LED
    // lights and the widgets act as keys. Off again: all back.
    void recordModeOnAndOff()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eDimmer, 1));
        mRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
        mRig->MoveFader(EngineRig::LiveFader(1), 65535);
        mRig->Tick(2);
        mScreen->mPage = eSelectPage;

        gMemoryStore.OnRecordBtnUp();
        QVERIFY(gMemoryStore.IsRecordMode());
        QVERIFY(gHwApi.GetLedState(eLedRecord));
        QCOMPARE(mScreen->mHomes, 1);
        QCOMPARE(gSelection.GetSelected(), QByteArray(1, 1));
        QVERIFY(gMemoryStore.mWidgetFlags.recordMode);
        QVERIFY(gMemoryStore.mWidgetFlags.skipEditorTap);

        gMemoryStore.OnRecordBtnUp();
        QVERIFY(!gMemoryStore.IsRecordMode());
        QVERIFY(!gHwApi.GetLedState(eLedRecord));
        QVERIFY(!gMemoryStore.mWidgetFlags.recordMode);

        // Another page on screen ends it as well.
        gMemoryStore.OnRecordBtnUp();
        gMemoryStore.OnGuiPageChange(ePatchPage);
        QVERIFY(!gMemoryStore.IsRecordMode());
        QVERIFY(!gHwApi.GetLedState(eLedRecord));
    }

    // A free key with nothing on stage asks first: Yes records a memory of
    // one cue at its fader's level, No leaves the slot free. Either way
    // record mode ends.
    void blankMemoryQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(eMsgYesOk);
        QTest::newRow("no") << int(eMsgNo);
    }

    void blankMemoryQuestion()
    {
        QFETCH(int, answer);
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        mRig->MoveFader(EngineRig::PlayFader(7), 65535);
        mScreen->mAnswer = answer;
        gMemoryStore.OnRecordBtnUp();
        QVERIFY(gSelection.GetSelected().isEmpty());
        Key(7);

        QCOMPARE(mScreen->mBoxes.size(), 1);
        QCOMPARE(mScreen->mBoxes.at(0).title, QStringLiteral("Record Cue"));
        QCOMPARE(mScreen->mBoxes.at(0).text,
                 QStringLiteral("There is nothing to record. <br>Do you want to record a blank memory?"));
        QVERIFY(!gMemoryStore.IsRecordMode());
        if (answer != eMsgYesOk) {
            QVERIFY(!gMemoryStore.Exists(7));
            QCOMPARE(gUndoStack.count(), 0);
            return;
        }
        QVERIFY(gMemoryStore.Exists(7));
        QCOMPARE(Mem(7)->CueCount(), 1);
        QCOMPARE(Mem(7)->GetLevel(), WORD(65535));
        QCOMPARE(TopText(), QStringLiteral("Record Memory P1-M8"));
        mRig->Tick(2);
        gUndoStack.undo();
        QVERIFY(!gMemoryStore.Exists(7));
        mRig->Tick(2);
    }

    // One cue: the record page asks, then Add or Overwrite; three cues: a
    // fourth at once.
    void recordOntoExistingMemories()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        RecordPageActions& page = RecordPageActions::Instance();

        RecordWith(QByteArray(1, 0));
        Key(2);
        QCOMPARE(mScreen->mGotos, QList<E_PageId>{eRecordPage});
        QCOMPARE(page.StoredMemory(), WORD(2));
        QVERIFY(!gMemoryStore.IsRecordMode());
        QCOMPARE(Mem(2)->CueCount(), 1);
        page.OnBtnAdd();
        QCOMPARE(Mem(2)->CueCount(), 2);
        QCOMPARE(TopText(), QStringLiteral("Add cue to Memory P1-M3"));
        QCOMPARE(mScreen->mBacks, 1);
        QCOMPARE(page.StoredMemory(), RecordPageActions::cNone);
        // A second press finds nothing to act on.
        page.OnBtnAdd();
        page.OnBtnOverwrite(true);
        QCOMPARE(Mem(2)->CueCount(), 2);
        QCOMPARE(mScreen->mBacks, 1);

        RecordWith(QByteArray(1, 0));
        Key(4);
        Scene* old = Mem(4)->GetScene(0);
        page.OnBtnOverwrite(true);
        QCOMPARE(Mem(4)->CueCount(), 1);
        QVERIFY(Mem(4)->GetScene(0) != old);
        QCOMPARE(TopText(), QStringLiteral("Overwrite cue 1 in Memory P1-M5"));
        QCOMPARE(mScreen->mBacks, 2);

        RecordWith(QByteArray(1, 0));
        Key(3);
        QCOMPARE(Mem(3)->CueCount(), 4);
        QCOMPARE(mScreen->mGotos.size(), 2);
        mRig->Tick(3);
    }

    // Held for a second the key overwrites its memory's cue at once, without
    // the page; record mode ends before the key is let go, and the release
    // is then an ordinary playback key.
    void holdOverwrites()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eDimmer, 1));
        RecordWith(QByteArray(1, 0));
        gMemoryStore.OnPlayBtnDown(8);
        QCOMPARE(mHold->Starts(), 0);

        Scene* old = Mem(4)->GetScene(0);
        gMemoryStore.OnPlayBtnDown(4);
        QVERIFY(mHold->IsActive());
        QVERIFY(mHold->Expire());
        QVERIFY(!gMemoryStore.IsRecordMode());
        QVERIFY(Mem(4)->GetScene(0) != old);
        QVERIFY(Mem(4)->GetScene(0)->IsUsed(0));
        QCOMPARE(TopText(), QStringLiteral("Overwrite cue 1 in Memory P1-M5"));
        QVERIFY(mScreen->mGotos.isEmpty());
        QCOMPARE(mScreen->mBacks, 0);
        const int steps = gUndoStack.count();
        gMemoryStore.OnPlayBtnUp(4);
        QCOMPARE(gUndoStack.count(), steps);
        QCOMPARE(Mem(4)->CueCount(), 1);

        // Released in time, it records as a tap does.
        RecordWith(QByteArray(1, 0));
        gMemoryStore.OnPlayBtnDown(4);
        gMemoryStore.OnPlayBtnUp(4);
        QVERIFY(!mHold->IsActive());
        QCOMPARE(mScreen->mGotos, QList<E_PageId>{eRecordPage});
    }

    // A second key while one is held cancels the hold: the held key's
    // memory is not overwritten, whatever the second key holds (a key on a
    // memory holds anew for itself, a free key starts nothing).
    void secondKeyCancelsTheHold_data()
    {
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("holdsAnew");
        QTest::newRow("a free key") << 8 << false;
        QTest::newRow("a key on a memory") << 2 << true;
    }

    void secondKeyCancelsTheHold()
    {
        QFETCH(int, second);
        QFETCH(bool, holdsAnew);
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eDimmer, 1));
        RecordWith(QByteArray(1, 0));
        Scene* held = Mem(4)->GetScene(0);
        gMemoryStore.OnPlayBtnDown(4);
        QVERIFY(mHold->IsActive());
        gMemoryStore.OnPlayBtnDown(BYTE(second));
        QCOMPARE(mHold->IsActive(), holdsAnew);
        mHold->Expire();
        QCOMPARE(Mem(4)->GetScene(0), held);
        QVERIFY(!Mem(4)->GetScene(0)->IsUsed(0));
        QVERIFY(!TopText().contains(QStringLiteral("P1-M5")));
    }

    // Recording onto a number that holds a memory displaces it; undo brings
    // it back, redo the recorded one, each the same object.
    void undoOfARecordOntoAnOccupiedNumber()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        gSelection.SetSelection(QByteArray(1, 0));
        Memory* old = Mem(4);
        old->SetName(QStringLiteral("Old look"));
        gUndoStack.push(new UndoRecordMemory(4));
        QCOMPARE(TopText(), QStringLiteral("Record Memory Old look"));
        Memory* recorded = Mem(4);
        QVERIFY(recorded && recorded != old);
        mRig->Tick(2);
        gUndoStack.undo();
        QCOMPARE(Mem(4), old);
        mRig->Tick(2);
        gUndoStack.redo();
        QCOMPARE(Mem(4), recorded);
        mRig->Tick(2);
    }

    // A new memory recorded with its fader up takes its channels on stage;
    // undone, it leaves every owner stack, so nothing points at it when the
    // command that holds it goes.
    void recordedMemoryLeavesTheStacksOnUndo()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        mRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
        mRig->MoveFader(EngineRig::LiveFader(0), 40000);
        mRig->MoveFader(EngineRig::PlayFader(7), 65535);
        mRig->Tick(2);
        gSelection.SetSelection(QByteArray(1, 0));
        RecordPageActions& page = RecordPageActions::Instance();
        page.SetMemory(7);
        page.OnBtnOverwrite(true);
        Scene* cue = Mem(7)->GetScene(0);
        QCOMPARE(gMerger.Owner(0, Merger::eIntensity), cue);
        QVERIFY(mScreen->mBoxes.isEmpty());
        mRig->Tick(3);

        gUndoStack.undo();
        QVERIFY(!gMemoryStore.Exists(7));
        for (int category : {Merger::eIntensity, Merger::eColour, Merger::ePosition})
            QVERIFY(!gMerger.Stack(0, category).contains(cue));
        mRig->Tick(2);
        gUndoStack.clear();
        mRig->Tick(2);
    }

    // The live scene's effects move into the new cue; with the fader down the
    // operator is told why they stopped on stage.
    void liveEffectsReportedWithTheFaderDown()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        T_AnimateParams params;
        params.Type = T_AnimateParams::eIntensity;
        params.Speed = 60;
        params.Active = true;
        params.channels = QByteArray(1, 0);
        GetLiveScene()->AddAnimation(params);
        gSelection.SetSelection(QByteArray(1, 0));
        RecordPageActions& page = RecordPageActions::Instance();
        page.SetMemory(6);
        page.OnBtnOverwrite(false);
        QVERIFY(gMemoryStore.Exists(6));
        QCOMPARE(mScreen->mBoxes.size(), 1);
        QCOMPARE(mScreen->mBoxes.at(0).kind, int(eMsgInfo));
        QCOMPARE(mScreen->mBoxes.at(0).title, QStringLiteral("Record Memory"));
        QVERIFY(mScreen->mBoxes.at(0).text.startsWith(
            QStringLiteral("Animation(s) and/or shape(s) were running in 'Live Memory\".")));
        QCOMPARE(mScreen->mBacks, 0);
    }

    // After a record the slot's fader controls the recorded memory when the
    // page it held has no memory.
    void faderFollowsTheRecordedMemory()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        mRig->MoveFader(EngineRig::PlayFader(7), 30000);
        QVERIFY(mRig->LoadShow(QString()));
        QCOMPARE(gMemoryStore.GetSlotMemory(7), WORD(17));
        gSelection.SetSelection(QByteArray(1, 0));
        RecordPageActions& page = RecordPageActions::Instance();
        page.SetMemory(7);
        page.OnBtnOverwrite(true);
        QCOMPARE(gMemoryStore.GetSlotMemory(7), WORD(7));
        mRig->MoveFader(EngineRig::PlayFader(7), 50000);
        QVERIFY(qAbs(int(Mem(7)->GetLevel()) - 50000) < 20);
    }

    // A deleted memory no longer follows its cues' link times: out of the
    // store it must not take channels again.
    void deletedMemoryStopsFollowingLinks()
    {
        QVERIFY(mRig->LoadShow(MemoryGroup(5, 2) + CueGroup(5, 0, 0, 0, {{1, 65535}}, 1000) +
                               CueGroup(5, 1, 0, 0, {{1, 30000}})));
        Memory* memory = Mem(5);
        mRig->MoveFader(EngineRig::PlayFader(5), 65535);
        QVERIFY(memory->IsLinkTimerActive());
        gMemoryStore.DeleteMemory(5);
        QVERIFY(!gMemoryStore.Exists(5));
        QVERIFY(!memory->IsLinkTimerActive());
    }

    // The text names the number, never the memory's name.
    void deleteText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unnamed") << QString();
        QTest::newRow("named") << QStringLiteral("Finale");
    }

    void deleteText()
    {
        QFETCH(QString, name);
        WingCtrlTest::SetConnected(0, true);
        QVERIFY(mRig->LoadShow(MemoryGroup(123, 1) + CueGroup(123, 0, 0, 0, {{1, 65535}})));
        Memory* memory = Mem(123);
        QVERIFY(memory);
        memory->SetName(name);
        gMemoryStore.DeleteMemory(123);
        QCOMPARE(TopText(), QStringLiteral("Delete Memory P3-M14"));
        QVERIFY(!gMemoryStore.Exists(123));
        gUndoStack.undo();
        QCOMPARE(Mem(123), memory);
        // A number that is not there pushes nothing.
        const int steps = gUndoStack.count();
        gMemoryStore.DeleteMemory(45);
        QCOMPARE(gUndoStack.count(), steps);
    }

    // Copy, rename the copy, undo both, redo both: the rename's memory is the
    // copy that redo put back, never a freed one.
    void copyRenameUndoRedo()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        mRig->MoveFader(EngineRig::PlayFader(3), 65535);
        mRig->Tick(2);
        gMemoryStore.SelectMemory(3);
        QVERIFY(gMemoryStore.IsRecordMode());
        QCOMPARE(gMemoryStore.CopySource(), WORD(3));
        // The source itself is no target.
        Key(3);
        QVERIFY(!gMemoryStore.IsRecordMode());
        QVERIFY(mScreen->mBoxes.isEmpty());

        gMemoryStore.SelectMemory(3);
        gMemoryStore.OnPlayBtnDown(8);
        QCOMPARE(mHold->Starts(), 0);
        gMemoryStore.OnPlayBtnUp(8);
        QCOMPARE(TopText(), QStringLiteral("Copy Memory P1-M4 to P1-M9"));
        Memory* copy = Mem(8);
        QVERIFY(copy);
        QCOMPARE(copy->CueCount(), 3);
        QCOMPARE(copy->GetLevel(), WORD(0));
        QVERIFY(copy->Name().isEmpty());

        copy->Rename(QStringLiteral("Copied"));
        mRig->Tick();
        gUndoStack.undo();
        gUndoStack.undo();
        QVERIFY(!gMemoryStore.Exists(8));
        mRig->Tick();
        gUndoStack.redo();
        gUndoStack.redo();
        QCOMPARE(Mem(8), copy);
        QCOMPARE(copy->Name(), QStringLiteral("Copied"));
        mRig->Tick();
        gUndoStack.clear();
        mRig->Tick();
    }

    // A copy chosen and left by going to another page is dropped with
    // record mode: the next RECORD and a free key record the stage.
    void pageChangeDropsTheCopy()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        gMemoryStore.SelectMemory(4);
        QCOMPARE(gMemoryStore.CopySource(), WORD(4));
        gMemoryStore.OnGuiPageChange(ePatchPage);
        QVERIFY(!gMemoryStore.IsRecordMode());
        QCOMPARE(gMemoryStore.CopySource(), MemoryStore::cNoMemory);

        gMemoryStore.OnGuiPageChange(eHomePage);
        RecordWith(QByteArray(1, 0));
        Key(8);
        QCOMPARE(TopText(), QStringLiteral("Record Memory P1-M9"));
        QVERIFY(Mem(8)->GetScene(0)->IsUsed(0));
    }

    // Onto a memory that exists the copy asks first; No drops the source.
    void copyOntoAnExistingMemory()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        Memory* target = Mem(4);
        mScreen->mAnswer = eMsgNo;
        gMemoryStore.SelectMemory(2);
        Key(4);
        QCOMPARE(mScreen->mBoxes.size(), 1);
        QCOMPARE(mScreen->mBoxes.at(0).title, QStringLiteral("Copy Memory"));
        QVERIFY(mScreen->mBoxes.at(0).text.contains(QStringLiteral("overwrite P1-M5?")));
        QCOMPARE(gMemoryStore.CopySource(), MemoryStore::cNoMemory);
        QCOMPARE(Mem(4), target);

        mScreen->mAnswer = eMsgYesOk;
        gMemoryStore.SelectMemory(2);
        Key(4);
        Memory* copy = Mem(4);
        QVERIFY(copy != target);
        QCOMPARE(copy->CueCount(), 1);
        mRig->Tick();
        gUndoStack.undo();
        QCOMPARE(Mem(4), target);
        gUndoStack.redo();
        QCOMPARE(Mem(4), copy);
    }

    void pageFilePath_data()
    {
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("pages");
        QTest::newRow("beside the show") << "/data/SHOWS/a.kvt" << "/data/SHOWS/a.pg";
        QTest::newRow("only the suffix") << "/data/kvt.kvt/kvtshow.kvt" << "/data/kvt.kvt/kvtshow.pg";
        QTest::newRow("an unnamed show") << "" << "";
        QTest::newRow("the unnamed copy") << "/data/SHOWS/UnNamedShow.sav" << "";
        QTest::newRow("a power-fail copy") << "/data/SHOWS/a.kvt.sav" << "";
    }

    void pageFilePath()
    {
        QFETCH(QString, show);
        QFETCH(QString, pages);
        QCOMPARE(MemoryStore::PageFilePath(show), pages);
    }

    // Saved beside the show and read back by the show's load in place of
    // the show file's own keys; a page above 9 reads as 0.
    void pageFile()
    {
        QTemporaryDir dir;
        const QString show = dir.filePath(QStringLiteral("a.kvt"));
        QString why;
        QVERIFY(!gMemoryStore.SavePages(QString(), &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral(".pg"))));

        gMemoryStore.SetPage(4, eSurface);
        gMemoryStore.SetPage(7, eWing1);
        QVERIFY2(gMemoryStore.SavePages(show, &why), qPrintable(why));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("a.pg"))));

        {
            QSettings file(show, QSettings::IniFormat);
            file.setValue(QStringLiteral("CurrentPage"), 1);
        }
        QSettings file(show, QSettings::IniFormat);
        gMemoryStore.SetPage(0, eSurface);
        gMemoryStore.SetPage(0, eWing1);
        gMemoryStore.Load(file, show);
        QCOMPARE(gMemoryStore.GetPage(eSurface), BYTE(4));
        QCOMPARE(gMemoryStore.GetPage(eWing1), BYTE(7));
        QCOMPARE(gMemoryStore.GetPage(eWing2), BYTE(0));

        {
            QSettings pages(dir.filePath(QStringLiteral("a.pg")), QSettings::IniFormat);
            pages.setValue(QStringLiteral("CurrentPage"), 12);
        }
        QVERIFY(gMemoryStore.LoadPages(show));
        QCOMPARE(gMemoryStore.GetPage(eSurface), BYTE(0));

        // Without a page file the show file's keys hold.
        QFile::remove(dir.filePath(QStringLiteral("a.pg")));
        QVERIFY(!gMemoryStore.LoadPages(show));
        gMemoryStore.Load(file, show);
        QCOMPARE(gMemoryStore.GetPage(eSurface), BYTE(1));
        gMemoryStore.SetPage(0, eSurface);
        gMemoryStore.SetPage(0, eWing1);
    }
};

TESSRA_TEST_MAIN(RecordModeTest)
#include "tst_recordmode.moc"
