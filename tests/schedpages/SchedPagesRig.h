#pragma once

#include "EngineRig.h"
#include "FormGeometry.h"
#include "GuiNavigator.h"
#include "HostJournal.h"
#include "ManualTimer.h"
#include "OperatorAnswers.h"
#include "PageTestBase.h"
#include "RemoteNode.h"
#include "SchedEditDlg.h"
#include "Scheduler.h"
#include "SchedulerDlg.h"
#include "SteppedClock.h"
#include "SysSettings.h"
#include "TimeDlg.h"
#include "UndoStack.h"
#include "WiFiDlg.h"

#include <QtTest>

// The scheduler, time and Wi-Fi pages over the engine rig: the program's
// pages plus these four (which the program does not build, so the test adds
// them to the page manager) in an 800x480
// frame, under the console's style sheet, slides on the test's animation
// clock, the console clock and the system's local clock on SteppedClocks,
// and the pages' one-second clocks on timers the test runs.
class SchedPagesTest : public PageTestBase
{
    Q_OBJECT

protected:
    void StartRig()
    {
        QVERIFY(EngineRig::Start());
        mRig.reset(new EngineRig);
        InitGuiResources();
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        Scheduler::GetInstance()->SetClock(&mConsoleClock);
        SysSettings::GetInstance()->SetTimeKeeper(Scheduler::GetInstance());
        gGuiNavigator.RegisterPage(eSchedulerPage, [](QWidget* parent) { return new SchedulerDlg(parent); });
        gGuiNavigator.RegisterPage(eSchedEditPage, [](QWidget* parent) { return new SchedEditDlg(parent); });
        gGuiNavigator.RegisterPage(eTimePage, [](QWidget* parent) { return new TimeDlg(parent); });
        gGuiNavigator.RegisterPage(eWiFiPage, [](QWidget* parent) { return new WiFiDlg(parent); });
        StartPages();
        for (E_PageId id : {eSchedulerPage, eSchedEditPage, eTimePage, eWiFiPage})
            QVERIFY(gGuiNavigator.AddPage(id, mFrame, mFrame->layout()));
        mListClock = new ManualRepeatingTimer(1000);
        List()->SetClockTimer(mListClock);
        List()->SetLocalClock(&mLocalClock);
        mEditClock = new ManualRepeatingTimer(1000);
        Editor()->SetClockTimer(mEditClock);
        Editor()->SetLocalClock(&mLocalClock);
        mTimeClock = new ManualRepeatingTimer(1000);
        Time()->SetClockTimer(mTimeClock);
    }

    void StopRig()
    {
        Scheduler::GetInstance()->Clear();
        StopPages();
        SysSettings::GetInstance()->SetTimeKeeper(nullptr);
        Scheduler::GetInstance()->SetClock(nullptr);
        mRig.reset();
        EngineRig::Stop();
    }

    // Home on top, a local show, no event; memory 0 "Intro" (cues "Cue 1",
    // "Cue 2"), memory 1 a chase "Chaser", memory 2 "Wash" with one cue.
    void ResetRig()
    {
        GoHome();
        gRemoteShowNode.clear();
        Scheduler::GetInstance()->Clear();
        mRig->Reset();
        QVERIFY(mRig->LoadShow(QStringLiteral(
            "[Memory0]\nName=Intro\nNumScenes=2\n[Memory0-Cue0]\nName=Cue 1\n[Memory0-Cue1]\nName=Cue 2\n"
            "[Memory1]\nName=Chaser\nIsChase=true\nNumScenes=2\n[Memory1-Cue0]\nName=S1\n[Memory1-Cue1]\nName=S2\n"
            "[Memory2]\nName=Wash\nNumScenes=1\n[Memory2-Cue0]\nName=Look\n")));
        gUndoStack.clear();
        HostJournal::Instance().Clear();
    }

    // Opens a page; false when it did not come on top.
    static bool Open(E_PageId id)
    {
        gGuiNavigator.GotoPage(id);
        return WaitIdle() && gGuiNavigator.CurrentPageId() == id;
    }

    static SchedulerDlg* List() { return qobject_cast<SchedulerDlg*>(gGuiNavigator.GetPage(eSchedulerPage)); }
    static SchedEditDlg* Editor() { return qobject_cast<SchedEditDlg*>(gGuiNavigator.GetPage(eSchedEditPage)); }
    static TimeDlg* Time() { return qobject_cast<TimeDlg*>(gGuiNavigator.GetPage(eTimePage)); }
    static WiFiDlg* WiFi() { return qobject_cast<WiFiDlg*>(gGuiNavigator.GetPage(eWiFiPage)); }

    template <typename T = QWidget>
    static T* Ed(const char* name)
    {
        return Child<T>(Editor(), name);
    }

    // Puts events into the list as a loaded show does, no undo step left.
    static void AddEvents(const QList<T_SchedEvent>& events)
    {
        for (const T_SchedEvent& event : events)
            Scheduler::GetInstance()->StoreEvent(event);
        gUndoStack.clear();
    }

    static T_SchedEvent Event(const QString& name, std::initializer_list<int> days = {0})
    {
        T_SchedEvent e;
        e.Name = name;
        e.Memory = 0;
        e.Scene = 0;
        for (int day : days)
            e.Days[day] = true;
        return e;
    }

    // The system's local clock showing what the console clock shows, plus
    // secs.
    void AlignLocalClock(int secs = 0)
    {
        const QDateTime console = Scheduler::GetInstance()->CurrentDateTime();
        mLocalClock.Set(QDateTime(console.date(), console.time(), Qt::LocalTime).addSecs(secs));
    }

    static const QRect& Screen()
    {
        static const QRect screen(0, 0, 800, 480);
        return screen;
    }

private slots:
    void initTestCase() { StartRig(); }
    void cleanupTestCase() { StopRig(); }
    void init() { ResetRig(); }

protected:
    SteppedClock mConsoleClock{QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC)};
    SteppedClock mLocalClock{QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC)};
    QScopedPointer<EngineRig> mRig;
    ManualRepeatingTimer* mListClock = nullptr; // owned by the pages
    ManualRepeatingTimer* mEditClock = nullptr;
    ManualRepeatingTimer* mTimeClock = nullptr;
};
