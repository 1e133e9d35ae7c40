#pragma once

#include "EngineRig.h"
#include "FakeWings.h"
#include "FormGeometry.h"
#include "GuiNavigator.h"
#include "GuiPages.h"
#include "GuiTestFrame.h"
#include "ManualTimer.h"
#include "MsgBox.h"
#include "OperatorAnswers.h"
#include "PageTestBase.h"
#include "TriggerDlg.h"
#include "TriggerEditDlg.h"
#include "TriggerTestUtil.h"
#include "Triggers.h"
#include "UndoStack.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QtTest>

// The trigger pages over the engine rig: the memory store of EngineRig, the
// program's pages built by the page manager in an 800x480 frame, slides on
// the test's animation clock, under the console's style sheet, the UNDO double press on a timer the test runs
// out, the show's triggers in the process-wide trigger list.
class TriggerPagesTest : public PageTestBase
{
    Q_OBJECT

protected:
    void StartRig()
    {
        QVERIFY(EngineRig::Start());
        mRig.reset(new EngineRig);
        InitGuiResources();
        // Forms are checked as the console draws them.
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        StartPages();
    }

    void StopRig()
    {
        Triggers::GetInstance()->Clear();
        StopPages();
        mRig.reset();
        EngineRig::Stop();
    }

    // Home on top, no trigger, no memory, an empty undo stack.
    void ResetRig()
    {
        GoHome();
        Triggers::GetInstance()->Clear();
        WingCtrlTest::SetConnected(0, false);
        mRig->Reset();
    }

    // Memory 0 "Intro" (cues "Cue 1", "Cue 2"), memory 1 unnamed with one
    // cue "Cue 1" (P1-M2), memory 2 a chase of three steps, memory 3 a cue
    // list of three; with wing 1, memory 105 a cue list of two.
    void LoadMemories(bool wing = false)
    {
        QString show;
        const auto memory = [&show](int number, const QString& name, bool chase, const QStringList& cues) {
            show += QStringLiteral("[Memory%1]\nName=%2\nIsChase=%3\nNumScenes=%4\n")
                        .arg(number)
                        .arg(name, chase ? QStringLiteral("true") : QStringLiteral("false"))
                        .arg(cues.size());
            for (int i = 0; i < cues.size(); ++i)
                show += QStringLiteral("[Memory%1-Cue%2]\nName=%3\nChannel1_Level=65535\n").arg(number).arg(i).arg(cues.at(i));
        };
        memory(0, QStringLiteral("Intro"), false, {QStringLiteral("Cue 1"), QStringLiteral("Cue 2")});
        memory(1, QString(), false, {QStringLiteral("Cue 1")});
        memory(2, QStringLiteral("Chaser"), true, {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")});
        memory(3, QStringLiteral("Acts"), false, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        if (wing) {
            WingCtrlTest::SetConnected(0, true);
            memory(105, QStringLiteral("Wing list"), false, {QStringLiteral("W1"), QStringLiteral("W2")});
        }
        QVERIFY(mRig->LoadShow(show));
    }

    // Puts records into the list as a loaded show does, no undo step left.
    static void AddTriggers(const QList<T_Trigger>& records)
    {
        for (const T_Trigger& record : records) {
            if (!Triggers::GetInstance()->StoreTrigger(record))
                qWarning("trigger '%s' refused", qPrintable(record.Name));
        }
        gUndoStack.clear();
    }

    // A valid UDP Play Memory trigger on memory 0.
    static T_Trigger Udp(const QString& name, WORD port = 9401, const QString& message = QStringLiteral("GO"))
    {
        T_Trigger t = TriggerTestUtil::Record(name, eTriggerUdp, eActionPlayMemory, message, port);
        t.Memory = 0;
        t.Scene = 0;
        t.GpiMode = eGpiLatch; // what the editor leaves for a network trigger
        return t;
    }

    // Opens a page; false when it did not come on top.
    static bool Open(E_PageId id)
    {
        gGuiNavigator.GotoPage(id);
        return WaitIdle() && gGuiNavigator.CurrentPageId() == id;
    }

    static TriggerDlg* List() { return qobject_cast<TriggerDlg*>(gGuiNavigator.GetPage(eTriggerPage)); }
    static TriggerEditDlg* Editor() { return qobject_cast<TriggerEditDlg*>(gGuiNavigator.GetPage(eTriggerEditPage)); }
    static QTableWidget* Table() { return Child<QTableWidget>(List(), "tblTriggers"); }

    template <typename T = QWidget>
    static T* Ed(const char* name)
    {
        return Child<T>(Editor(), name);
    }

    static QStringList Row(int row)
    {
        QStringList texts;
        for (int column = 0; column < Table()->columnCount(); ++column)
            texts << Table()->item(row, column)->text();
        return texts;
    }

    // Two UNDO presses within the double-press time.
    static void DoubleUndo()
    {
        gGuiNavigator.OnUndo();
        gGuiNavigator.OnUndo();
    }

    // Selects a row of the list as a tap does.
    static void SelectRow(int row) { Table()->setCurrentCell(row, 0); }

private slots:
    // One rig for the test program; each test starts on Home with the
    // memories of LoadMemories and no trigger.
    void initTestCase() { StartRig(); }
    void cleanupTestCase() { StopRig(); }
    void init()
    {
        ResetRig();
        LoadMemories();
    }

protected:
    QScopedPointer<EngineRig> mRig;
};
