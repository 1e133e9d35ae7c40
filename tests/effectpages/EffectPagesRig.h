#pragma once

#include "AnimateDlg.h"
#include "EffectRows.h"
#include "EngineRig.h"
#include "FixtureCtrl.h"
#include "GuiNavigator.h"
#include "MsgBox.h"
#include "PageTestBase.h"
#include "PatchStore.h"
#include "Scene.h"
#include "Selection.h"
#include "ShapeDlg.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

// The effect pages over the engine rig: the live scene, patch and ticks of
// EngineRig, with the program's pages (PageTestBase).
class EffectPagesTest : public PageTestBase
{
    Q_OBJECT

protected:
    void StartRig()
    {
        QVERIFY(EngineRig::Start());
        mRig.reset(new EngineRig);
        // The live scene as fixture control and the patch store reach it in the console.
        gPatchStore.SetLiveSceneSource([]() -> LiveSceneLink* { return GetLiveScene(); });
        StartPages();
    }

    void StopRig()
    {
        StopPages();
        mRig.reset();
        EngineRig::Stop();
    }

    // Home on top, an empty show and an empty undo stack.
    void ResetRig()
    {
        GoHome();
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

    // The point of a horizontal slider that stands for value.
    static QPoint SliderPoint(const QSlider* slider, int value)
    {
        const int span = slider->width() - 2 * 15;
        const int x = 15 + (value - slider->minimum()) * span / (slider->maximum() - slider->minimum());
        return QPoint(x, slider->height() / 2);
    }

    QScopedPointer<EngineRig> mRig;
};
