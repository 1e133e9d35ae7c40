#pragma once

#include "EngineRig.h"
#include "FakeWings.h"
#include "FixtureCtrl.h"
#include "FormGeometry.h"
#include "GuiNavigator.h"
#include "GuiPages.h"
#include "GuiState.h"
#include "GuiTestFrame.h"
#include "HwApi.h"
#include "ManualTimer.h"
#include "MemEditDlg.h"
#include "MemoryStore.h"
#include "OperatorAnswers.h"
#include "PageSeam.h"
#include "Scene.h"
#include "Selection.h"
#include "ServiceWiring.h"
#include "TouchInjector.h"
#include "UndoStack.h"

#include <QLabel>
#include <QListWidget>
#include <QObject>
#include <QScopedPointer>
#include <QtTest>

#include <algorithm>

// The record page and the memory editor over the engine rig, wired as the
// console wires them: the memory store reaches the page manager through the
// page seam, the page manager undoes on gUndoStack, the selection hears the
// live keys. Slides run on the test's animation clock; the UNDO double press
// and the record key's hold run on timers the test owns; touches go through
// the window's touch road. A test class derives from it and calls ResetRig()
// in its init().
class MemEditRig : public QObject
{
    Q_OBJECT

protected:
    QScopedPointer<EngineRig> mRig;
    TestAnimationClock mClock;
    TestFrame* mFrame = nullptr;
    QScopedPointer<TouchInjector> mTouch;
    ManualTimer* mDblPress = nullptr;   // owned by the page manager
    ManualTimer* mRecordHold = nullptr; // owned by the memory store

    // Patch, store, undo stack and faders empty; out of record mode; channel
    // 1 a dimmer, selected and at full in the live scene; Home on top.
    void ResetRig()
    {
        if (gGuiNavigator.CurrentPageId() != eHomePage) {
            emit gGuiNavigator.GoHome();
            QVERIFY(WaitIdle());
        }
        gGuiNavigator.SetMessageResponder(nullptr);
        if (gMemoryStore.IsRecordMode())
            gMemoryStore.OnRecordBtnUp();
        WingCtrlTest::Reset();
        mRig->Reset();
        mRecordHold->Stop();
        gGuiState.EditMemory = T_GuiState::cNoMemory;
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        gSelection.Clear();
        gSelection.SetMode(Selection::eModePatched);
        gSelection.SetSelection(QByteArray(1, 0));
        GetLiveScene()->SetUsed(0, true);
        GetLiveScene()->GetFixture(0)->SetLevel(65535, 0);
        gUndoStack.clear();
    }

    // A show file's memory: its settings and cues with their fade-in times
    // (ms); cue names "Cue 1", "Cue 2", ... unless names are given.
    static QString MemoryIni(int number, const QList<int>& fadeIns, bool chase = false, const QString& name = QString(),
                             int bpm = 60, int xfade = 100)
    {
        QString ini = QStringLiteral("[Memory%1]\nName=%2\nIsChase=%3\nChaseBpm=%4\nXfade=%5\nDirection=0\nNumScenes=%6\n")
                          .arg(number)
                          .arg(name)
                          .arg(chase ? QStringLiteral("true") : QStringLiteral("false"))
                          .arg(bpm)
                          .arg(xfade)
                          .arg(fadeIns.size());
        for (int cue = 0; cue < fadeIns.size(); ++cue)
            ini += QStringLiteral("[Memory%1-Cue%2]\nName=Cue %3\nFadeIn=%4\nFadeOut=0\nLinkTime=0\n")
                       .arg(number)
                       .arg(cue)
                       .arg(cue + 1)
                       .arg(fadeIns.at(cue));
        return ini;
    }

    void Open(E_PageId id)
    {
        gGuiNavigator.GotoPage(id);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), id);
    }

    void Back()
    {
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
    }

    template <typename T = QWidget>
    static T* On(E_PageId page, const char* name)
    {
        T* child = gGuiNavigator.GetPage(page)->findChild<T*>(QLatin1String(name));
        if (!child)
            qWarning("no %s on page %d", name, int(page));
        return child;
    }

    // A finger on a widget's own point (its middle by default) and off again.
    void Tap(QWidget* widget, QPoint local = QPoint(-1, -1))
    {
        QVERIFY(widget);
        if (local.x() < 0)
            local = widget->rect().center();
        Touch(1, widget, local);
        Touch(0, widget, local);
    }
    // A touch report of type (1 press, 2 move, 0 release) at a widget's point.
    void Touch(BYTE type, QWidget* widget, const QPoint& local)
    {
        const QPoint at = widget->mapTo(mFrame, local);
        T_TouchEvent touch;
        touch.x = WORD(at.x());
        touch.y = WORD(at.y());
        touch.type = type;
        mTouch->Deliver(touch);
    }

    // The memory editor on a memory, as a playback slot opens it.
    void OpenEditor(WORD number)
    {
        MemEditDlg::SetMemory(number);
        Open(eMemEditPage);
    }

    template <typename T = QWidget>
    static T* Editor(const char* name)
    {
        return On<T>(eMemEditPage, name);
    }
    static QListWidget* Cues() { return Editor<QListWidget>("lstCues"); }
    static QStringList Rows()
    {
        QStringList rows;
        for (int row = 0; row < Cues()->count(); ++row)
            rows << Cues()->item(row)->text();
        return rows;
    }
    static QList<int> SelectedRows()
    {
        QList<int> rows;
        for (const QListWidgetItem* item : Cues()->selectedItems())
            rows << Cues()->row(item);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // A tap on a row of the cue list: it toggles the row's selection.
    void TapRow(int row)
    {
        QListWidget* list = Cues();
        QVERIFY(row < list->count());
        Tap(list->viewport(), list->visualItemRect(list->item(row)).center());
    }
    // Exactly these rows selected, by taps.
    void SelectOnly(const QList<int>& rows)
    {
        for (int row : SelectedRows()) {
            if (!rows.contains(row))
                TapRow(row);
        }
        for (int row : rows) {
            QVERIFY(row < Cues()->count());
            if (!Cues()->item(row)->isSelected())
                TapRow(row);
        }
        QCOMPARE(SelectedRows(), rows);
    }

    static void SoftKey(int n) { emit gHwApi.SoftBtnUp(BYTE(n - 1)); }
    // RECORD pressed and let go; channel 1 is what is recorded.
    static void RecordKey()
    {
        gHwApi.OnButtonDown(2);
        gHwApi.OnButtonUp(2);
        if (gMemoryStore.IsRecordMode())
            gSelection.SetSelection(QByteArray(1, 0));
    }
    // A playback key of the console's surface, pressed and let go.
    static void PlaybackKey(int slot)
    {
        gHwApi.OnButtonDown(100 + slot);
        gHwApi.OnButtonUp(100 + slot);
    }

    // Two UNDO presses within the double-press time.
    void DoubleUndo()
    {
        gGuiNavigator.OnUndo();
        gGuiNavigator.OnUndo();
    }

    static QString BoxText()
    {
        const auto* label = On<QLabel>(eMsgBoxPage, "lblText");
        return label ? label->text() : QString();
    }

    // What a test class adds to the rig once it stands, and takes away
    // before the rig goes.
    virtual void StartMore() {}
    virtual void StopMore() {}

    // The text of the step an undo would revert.
    static QString TopText()
    {
        const int index = gUndoStack.index();
        return index > 0 ? gUndoStack.text(index - 1) : QString();
    }

private slots:
    void initTestCase()
    {
        InitGuiResources();
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        QVERIFY(EngineRig::Start());
        mRig.reset(new EngineRig);
        ConnectPagesToEngine();
        ConnectLiveSceneToPatch();
        ConnectSelectionToSurface();
        ConnectUndoToPages();
        RegisterGuiPages();
        mFrame = StartPages();
        mTouch.reset(new TouchInjector(mFrame));
        mDblPress = new ManualTimer(GuiNavigator::cDoublePressMs);
        gGuiNavigator.SetDoublePressTimer(mDblPress);
        mRecordHold = new ManualTimer(MemoryStore::cRecordHoldMs);
        gMemoryStore.SetRecordHoldTimer(mRecordHold);
        StartMore();
    }

    void cleanupTestCase()
    {
        StopMore();
        mTouch.reset();
        StopPages(mFrame);
        PageSeam::Install(PageSeam::T_Pages());
        WingCtrlTest::Reset();
        mRig.reset();
        EngineRig::Stop();
    }
};
