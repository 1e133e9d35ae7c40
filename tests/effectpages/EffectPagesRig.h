#pragma once

#include "AnimateDlg.h"
#include "EffectRows.h"
#include "EngineRig.h"
#include "FixtureCtrl.h"
#include "GuiNavigator.h"
#include "GuiPages.h"
#include "GuiTestFrame.h"
#include "ManualTimer.h"
#include "MsgBox.h"
#include "OperatorAnswers.h"
#include "PatchStore.h"
#include "Scene.h"
#include "Selection.h"
#include "ShapeDlg.h"
#include "TouchInjector.h"
#include "UndoStack.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

// The effect pages over the engine rig: the live scene, patch and ticks of
// EngineRig, the program's pages built by the page manager in an 800x480
// frame, slides on the test's animation clock, the UNDO double press on a
// timer the test runs out. Touches go through the console's touch road into
// the frame.
class EffectPagesTest : public QObject
{
    Q_OBJECT

protected:
    void StartRig()
    {
        QVERIFY(EngineRig::Start());
        mRig.reset(new EngineRig);
        InitGuiResources();
        // The live scene as fixture control and the patch store reach it in the console.
        gPatchStore.SetLiveSceneSource([]() -> LiveSceneLink* { return GetLiveScene(); });
        RegisterGuiPages();
        mFrame = StartPages();
        mDblPress = new ManualTimer(GuiNavigator::cDoublePressMs);
        gGuiNavigator.SetDoublePressTimer(mDblPress);
        gGuiNavigator.SetUndoStack(&gUndoStack);
        mTouch.reset(new TouchInjector(mFrame));
    }

    void StopRig()
    {
        mTouch.reset();
        StopPages(mFrame);
        mRig.reset();
        EngineRig::Stop();
    }

    // Home on top, an empty show and an empty undo stack.
    void ResetRig()
    {
        if (gGuiNavigator.CurrentPageId() != eHomePage) {
            emit gGuiNavigator.GoHome();
            QVERIFY(WaitIdle());
        }
        mRig->Reset();
        gSelection.Clear();
        gSelection.SetMode(Selection::eModePatched);
    }

    // Channels 0..n-1 on fixtures of one type, side by side.
    void PatchRow(int n, EngineRig::E_Fixture type)
    {
        static const int cFootprints[] = {9, 4, 1};
        for (int ch = 0; ch < n; ++ch)
            QVERIFY(mRig->Patch(ch, type, ch * cFootprints[type]));
    }

    // The live scene's level of each channel, and the output after a tick.
    void SetLevels(const QList<int>& levels)
    {
        Scene* live = GetLiveScene();
        for (int ch = 0; ch < levels.size(); ++ch) {
            live->SetUsed(BYTE(ch), true);
            live->GetFixture(BYTE(ch))->SetLevel(INTENSITY(levels.at(ch)), 0);
        }
        QVERIFY(mRig->Tick(2));
    }

    static QByteArray Channels(int n)
    {
        QByteArray channels;
        for (int ch = 0; ch < n; ++ch)
            channels.append(char(ch));
        return channels;
    }

    // Opens a page; false when it did not come on top.
    static bool Open(E_PageId id)
    {
        gGuiNavigator.GotoPage(id);
        return WaitIdle() && gGuiNavigator.CurrentPageId() == id;
    }

    // Two UNDO presses within the double-press time.
    void DoubleUndo()
    {
        gGuiNavigator.OnUndo();
        gGuiNavigator.OnUndo();
    }

    // A tap through the console's touch road at a widget's own point.
    void Tap(QWidget* widget, const QPoint& local)
    {
        Touch(1, widget, local);
        Touch(0, widget, local);
    }
    void Touch(BYTE type, QWidget* widget, const QPoint& local)
    {
        const QPoint at = widget->mapTo(mFrame, local);
        T_TouchEvent touch;
        touch.type = type;
        touch.x = WORD(at.x());
        touch.y = WORD(at.y());
        mTouch->Deliver(touch);
    }

    // The point of a horizontal slider that stands for value.
    static QPoint SliderPoint(const QSlider* slider, int value)
    {
        const int span = slider->width() - 2 * 15;
        const int x = 15 + (value - slider->minimum()) * span / (slider->maximum() - slider->minimum());
        return QPoint(x, slider->height() / 2);
    }

    // The message page's text as the last box showed it.
    static QString LastBoxText()
    {
        auto* box = gGuiNavigator.GetPage(eMsgBoxPage);
        const auto* label = box ? box->findChild<QLabel*>(QStringLiteral("lblText")) : nullptr;
        return label ? label->text() : QString();
    }

    // The operator has given every answer, and the slide back from the
    // last box has ended.
    static bool Answered(const OperatorAnswers& operatorAnswers)
    {
        return WaitIdle() && operatorAnswers.Pending() == 0 && operatorAnswers.Mismatches().isEmpty();
    }

    static QStringList Rows(const QListWidget* list)
    {
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        return rows;
    }

    template <typename T>
    static T* Child(QWidget* page, const char* name)
    {
        T* child = page->findChild<T*>(QString::fromLatin1(name));
        if (!child)
            qWarning("no %s on the page", name);
        return child;
    }

    TestAnimationClock mClock;
    QScopedPointer<EngineRig> mRig;
    TestFrame* mFrame = nullptr;
    ManualTimer* mDblPress = nullptr; // owned by the page manager
    QScopedPointer<TouchInjector> mTouch;
};
