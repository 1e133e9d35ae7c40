#pragma once

#include "EngineRig.h"
#include "FakeWings.h"
#include "GuiNavigator.h"
#include "GuiPages.h"
#include "GuiTestFrame.h"
#include "HwApi.h"
#include "PageSeam.h"
#include "PatchStore.h"
#include "Scene.h"
#include "Selection.h"
#include "ServiceWiring.h"
#include "TouchInjector.h"
#include "UndoStack.h"

#include <QAbstractButton>
#include <QObject>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QtTest>

// The console's pages over the engine rig, wired as the console wires them:
// the selection hears the live keys and asks the page manager which page is
// on top, the patch reaches the live scene (ServiceWiring), and touches go
// through the window's touch road. A test class derives from it, may put pages of its own
// in place of the program's (RegisterTestPages, before they are built), and
// calls ResetRig() in its init().
class PagesRig : public QObject
{
    Q_OBJECT

protected:
    QScopedPointer<EngineRig> mRig;
    TestAnimationClock mClock;
    TestFrame* mFrame = nullptr;
    QScopedPointer<TouchInjector> mTouch;

    virtual void RegisterTestPages() {}

    // A channel list of the numbers on the buttons (1..48).
    static QByteArray Channels(std::initializer_list<int> numbers)
    {
        QByteArray channels;
        for (int n : numbers)
            channels.append(char(n - 1));
        return channels;
    }

    // Patch, store, undo stack and faders empty; no wing; nothing selected
    // in the Home page's mode; the Home page on top.
    void ResetRig()
    {
        if (gGuiNavigator.CurrentPageId() != eHomePage) {
            emit gGuiNavigator.GoHome();
            QVERIFY(WaitIdle());
        }
        WingCtrlTest::Reset();
        mRig->Reset();
        gSelection.Clear();
        gSelection.SetMode(Selection::eModePatched);
        gGuiNavigator.SetMessageResponder(nullptr);
    }

    // The selection mode admits only what was patched when it was set.
    void PatchChannels(const QByteArray& channels, EngineRig::E_Fixture type)
    {
        static const int cFootprint[] = {9, 4, 1};
        for (const char ch : channels)
            QVERIFY(mRig->Patch(BYTE(ch), type, BYTE(ch) * cFootprint[EngineRig::eSpot]));
        gSelection.SetMode(gSelection.GetMode());
        gUndoStack.clear();
    }

    void Open(E_PageId id)
    {
        gGuiNavigator.GotoPage(id);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), id);
    }

    // Leaves the page on top and opens it again, so that it is shown anew.
    void Reopen()
    {
        const E_PageId id = gGuiNavigator.CurrentPageId();
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        Open(id);
    }

    template <typename T = QWidget>
    T* On(E_PageId page, const char* name) const
    {
        return gGuiNavigator.GetPage(page)->findChild<T*>(QLatin1String(name));
    }

    // A finger on the middle of the widget and off again, through the
    // window as the surface reports it.
    void Tap(QWidget* widget)
    {
        QVERIFY(widget);
        const QPoint at = widget->mapTo(mFrame, widget->rect().center());
        T_TouchEvent touch;
        touch.x = WORD(at.x());
        touch.y = WORD(at.y());
        touch.type = 1;
        mTouch->Deliver(touch);
        touch.type = 0;
        mTouch->Deliver(touch);
    }

    void SoftKey(int n) { emit gHwApi.SoftBtnUp(BYTE(n - 1)); }

private slots:
    void initTestCase()
    {
        InitGuiResources();
        QVERIFY(EngineRig::Start());
        mRig.reset(new EngineRig);
        // As the console wires them at start-up.
        ConnectPagesToEngine();
        ConnectLiveSceneToPatch();
        ConnectSelectionToSurface();
        RegisterGuiPages();
        RegisterTestPages();
        mFrame = StartPages();
        mTouch.reset(new TouchInjector(mFrame));
    }

    void cleanupTestCase()
    {
        mTouch.reset();
        StopPages(mFrame);
        PageSeam::Install(PageSeam::T_Pages());
        WingCtrlTest::Reset();
        mRig.reset();
        EngineRig::Stop();
    }
};
