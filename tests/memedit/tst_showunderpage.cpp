#include "MainFrame.h"
#include "MemEditRig.h"
#include "Memory.h"
#include "Paths.h"
#include "RecordPageActions.h"
#include "SchedEditDlg.h"
#include "Scheduler.h"
#include "TestMain.h"
#include "TriggerEditDlg.h"
#include "Triggers.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

// Another console's show loads while a page of the memory editing holds a
// memory of the show before it: the console goes Home, the page commits
// nothing of the old show onto the new one, and no undo step is made.
class ShowUnderPageTest : public MemEditRig
{
    Q_OBJECT

    MainFrame* mWindow = nullptr;
    QString mReceived;

    static Memory* Mem(WORD number) { return gMemoryStore.GetMemory(number); }

    void StartMore() override
    {
        QVERIFY(QDir().mkpath(ShowsPath()));
        mWindow = new MainFrame;
        ConnectShowToPages(mWindow);
        mReceived = ShowsPath() + QStringLiteral("received.kvt");
        // The program's pages leave the event editor out; built beside them.
        gGuiNavigator.RegisterPage(eSchedEditPage, [](QWidget* parent) { return new SchedEditDlg(parent); });
        QVERIFY(gGuiNavigator.AddPage(eSchedEditPage, mFrame, mFrame->layout()));
    }

    void StopMore() override
    {
        // The window takes the pages with it; the rig's own end finds none.
        delete mWindow;
        mWindow = nullptr;
    }

    // The received show on file (memories 0 and 2 with a 9 s cue each, named
    // "Received" and "Other"), and the console on the old show: the same
    // numbers, named "Old", 2 s cues, and no undo step.
    void ReceivedAndOldShows()
    {
        QVERIFY(mWindow->LoadShow(QString()));
        QVERIFY(mRig->LoadShow(MemoryIni(0, {9000}, false, QStringLiteral("Received")) +
                               MemoryIni(2, {9000}, false, QStringLiteral("Other"))));
        QVERIFY(mWindow->SaveTo(mReceived));
        QVERIFY(mWindow->LoadShow(QString()));
        QVERIFY(WaitIdle());
        QVERIFY(mRig->LoadShow(MemoryIni(0, {2000}, false, QStringLiteral("Old")) +
                               MemoryIni(2, {2000}, false, QStringLiteral("Old 2"))));
        // Something on stage to record: channel 1 selected and at full.
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        gSelection.SetSelection(QByteArray(1, 0));
        GetLiveScene()->SetUsed(0, true);
        GetLiveScene()->GetFixture(0)->SetLevel(65535, 0);
        gUndoStack.clear();
    }

    // The load as another console's show arrives, and the operator leaving
    // whatever page is then on screen; the page the load left on screen.
    E_PageId ReceiveAndLeave()
    {
        LoadReceivedShow(mReceived, true);
        WaitIdle();
        const E_PageId shown = gGuiNavigator.CurrentPageId();
        if (shown != eHomePage)
            Back();
        return shown;
    }

    void VerifyReceivedUnchanged()
    {
        QVERIFY(Mem(0) && Mem(2));
        QCOMPARE(Mem(0)->Name(), QStringLiteral("Received"));
        QCOMPARE(Mem(2)->Name(), QStringLiteral("Other"));
        QCOMPARE(Mem(0)->CueCount(), 1);
        QCOMPARE(Mem(2)->CueCount(), 1);
        QCOMPARE(Mem(0)->GetScene(0)->FadeIn(), DWORD(9000));
        QCOMPARE(Mem(2)->GetScene(0)->FadeIn(), DWORD(9000));
        QCOMPARE(gUndoStack.count(), 0);
    }

private slots:
    void init()
    {
        ResetRig();
        gUndoStack.clear();
    }

    // The editor on the old memory 0 with a cue time stepped (applied, not
    // yet an undo step) and a name typed.
    void memoryEditor()
    {
        ReceivedAndOldShows();
        OpenEditor(0);
        QCOMPARE(Editor<QLineEdit>("edtMemName")->text(), QStringLiteral("Old"));
        SelectOnly({0});
        Tap(Editor<QPushButton>("btnIncFadeIn"));
        QVERIFY(Mem(0)->GetScene(0)->FadeIn() > 2000);
        Editor<QLineEdit>("edtMemName")->setText(QStringLiteral("Typed"));
        QCOMPARE(gUndoStack.index(), 0);
        const E_PageId shown = ReceiveAndLeave();
        VerifyReceivedUnchanged();
        QCOMPARE(shown, eHomePage);
        // The next visit edits the new show's memory as it is.
        OpenEditor(0);
        QCOMPARE(Editor<QLineEdit>("edtMemName")->text(), QStringLiteral("Received"));
        Back();
        QCOMPARE(gUndoStack.count(), 0);
    }

    // The record question about the old memory 2: its answers would record
    // onto the new show's memory of that number.
    void recordQuestion()
    {
        ReceivedAndOldShows();
        RecordKey();
        QVERIFY(gMemoryStore.IsRecordMode());
        PlaybackKey(2);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eRecordPage);
        QCOMPARE(gUndoStack.index(), 0);
        const E_PageId shown = ReceiveAndLeave();
        // The page's answers, as its buttons give them.
        RecordPageActions::Instance().OnBtnAdd();
        RecordPageActions::Instance().OnBtnOverwrite(false);
        QVERIFY(WaitIdle());
        VerifyReceivedUnchanged();
        QCOMPARE(shown, eHomePage);
    }

    // The event and trigger editors with a name typed into a new record: the
    // load takes the console Home and neither record reaches the new show.
    void recordEditors_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("event editor") << int(eSchedEditPage);
        QTest::newRow("trigger editor") << int(eTriggerEditPage);
    }

    void recordEditors()
    {
        QFETCH(int, page);
        ReceivedAndOldShows();
        if (page == eSchedEditPage)
            SchedEditDlg::NewEvent();
        else
            TriggerEditDlg::NewTrigger();
        QVERIFY(WaitIdle());
        QCOMPARE(int(gGuiNavigator.CurrentPageId()), page);
        auto* name = gGuiNavigator.GetPage(E_PageId(page))->findChild<QLineEdit*>(QStringLiteral("edtName"));
        QVERIFY(name);
        name->setText(QStringLiteral("Typed"));
        const E_PageId shown = ReceiveAndLeave();
        VerifyReceivedUnchanged();
        QCOMPARE(shown, eHomePage);
        for (int index = 0; index < Scheduler::GetInstance()->NumEvents(); ++index)
            QVERIFY(Scheduler::GetInstance()->GetEvent(index).Name != QStringLiteral("Typed"));
        for (int index = 0; index < Triggers::GetInstance()->Count(); ++index)
            QVERIFY(Triggers::GetInstance()->GetTrigger(index).Name != QStringLiteral("Typed"));
    }
};

TESSRA_TEST_MAIN(ShowUnderPageTest)
#include "tst_showunderpage.moc"
