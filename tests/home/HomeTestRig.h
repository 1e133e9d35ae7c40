#pragma once

#include "EngineRig.h"
#include "FakeWings.h"
#include "FormGeometry.h"
#include "GuiPages.h"
#include "GuiState.h"
#include "GuiTestFrame.h"
#include "HomeDlg.h"
#include "LiveWidget.h"
#include "ManualTimer.h"
#include "MemoryStore.h"
#include "MemoryWidget.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScopedPointer>

// The console's pages over the engine on the test's thread, with the Home
// page's timers in the test's hands: its refresh runs when Refresh says so,
// slides on the test's animation clock.
class HomeTestRig
{
public:
    static inline const QRect cScreen{0, 0, 800, 480};

    // In initTestCase: the engine, the style sheet and every page, Home on
    // screen after the start-up slide.
    void Start()
    {
        InitGuiResources();
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        QVERIFY(EngineRig::Start());
        mRig.reset(new EngineRig);
        RegisterGuiPages();
        mFrame = StartPages();
        mHome = qobject_cast<HomeDlg*>(gGuiNavigator.GetPage(eHomePage));
        QVERIFY(mHome);
        // As the console wires it.
        QObject::connect(&gGuiNavigator, &GuiNavigator::StopHomeRefresh, mHome, &HomeDlg::StopTimer);
        mRefresh = new ManualRepeatingTimer(HomeDlg::cRefreshMs);
        mHome->SetRefreshTimer(mRefresh);
        mEditBlink = new ManualRepeatingTimer(HomeDlg::cEditBlinkMs);
        mHome->SetEditBlinkTimer(mEditBlink);
        mViewTap = new ManualTimer(HomeDlg::cViewTapMs);
        mHome->SetViewTapTimer(mViewTap);
        mDbCheck = new ManualTimer(HomeDlg::cDbCheckMs);
        mHome->SetDbCheckTimer(mDbCheck);
        QVERIFY(mRefresh->IsActive());
    }

    void Stop()
    {
        StopPages(mFrame);
        mRig.reset();
        EngineRig::Stop();
    }

    // In init: an empty show, no wings, Home on top with nothing pending.
    void Reset()
    {
        if (gGuiNavigator.CurrentPageId() != eHomePage) {
            emit gGuiNavigator.GoHome();
            QVERIFY(WaitIdle());
        }
        mHome->OnRigDiscard();
        mRig->Reset();
        for (BYTE w = 0; w < 2; ++w) {
            WingCtrlTest::SetConnected(w, false);
            mViewTap->Stop();
            mHome->OnWingOff(w);
        }
        mViewTap->Stop();
        mHome->OnBtnRestore();
        gMemoryStore.mWidgetFlags = MemoryStore::T_WidgetFlags();
        gGuiNavigator.SetMessageResponder(nullptr);
        // A whole visibility cycle, so that every tile shows the reset.
        Refresh(HomeDlg::cVisibilityRefreshes);
    }

    void Refresh(int n = 1) { mRefresh->Fire(n); }

    template <typename T = QWidget>
    T* Child(const char* name) const
    {
        return mHome->findChild<T*>(QLatin1String(name));
    }
    QLabel* Label(const char* name) const { return Child<QLabel>(name); }
    QPushButton* Button(const char* name) const { return Child<QPushButton>(name); }

    // Goes to a page and waits for the slide to end.
    static void Goto(E_PageId id)
    {
        gGuiNavigator.GotoPage(id);
        QVERIFY(WaitIdle());
    }

    // A memory of the show file with the given number of cues.
    static QString MemoryIni(int number, int cues = 1)
    {
        QString ini = QStringLiteral("[Memory%1]\nNumScenes=%2\n").arg(number).arg(cues);
        for (int cue = 0; cue < cues; ++cue)
            ini += QStringLiteral("[Memory%1-Cue%2]\nName=Cue %3\n").arg(number).arg(cue).arg(cue + 1);
        return ini;
    }

    TestAnimationClock mClock;
    QScopedPointer<EngineRig> mRig;
    TestFrame* mFrame = nullptr;
    HomeDlg* mHome = nullptr;
    ManualRepeatingTimer* mRefresh = nullptr;
    ManualRepeatingTimer* mEditBlink = nullptr;
    ManualTimer* mViewTap = nullptr;
    ManualTimer* mDbCheck = nullptr;
};
