#pragma once

#include "CustomFxt.h"
#include "FakeWings.h"
#include "FixtureLibrary.h"
#include "MsgBox.h"
#include "PageTestBase.h"
#include "PatchDlg.h"
#include "PatchRig.h"
#include "PatchStore.h"
#include "Selection.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

// The patch pages over the page library (PatchRig::StartPageLibrary) served
// by the real library thread, with the program's pages (PageTestBase). The
// library's answers are taken as they come: Settle() lets the library thread
// finish what the pages asked and delivers its answers, without waiting on a
// clock.
class PatchPagesTest : public PageTestBase
{
    Q_OBJECT

protected:
    void StartRig()
    {
        QVERIFY(PatchRig::StartPageLibrary());
        StartPages();
    }

    void StopRig()
    {
        StopPages();
        PatchRig::Stop();
    }

    // Home on top, no wings, nothing patched, nothing selected, an empty
    // undo stack.
    void ResetRig()
    {
        GoHome();
        Settle();
        WingCtrlTest::Reset();
        PatchRig::Clear();
        gSelection.Clear();
        gSelection.SetMode(Selection::eModePatch);
        // The page keeps its fields from one showing to the next.
        Page()->ResetDmxValues();
    }

    // Lets the library thread answer every request the pages have sent,
    // and the requests those answers lead to, and delivers the answers. A
    // blocking request queues behind the others and returns once they are
    // answered.
    static void Settle()
    {
        for (int round = 0; round < 8; ++round) {
            FixtureLibrary::GetId(QString(), QString());
            QCoreApplication::sendPostedEvents();
        }
    }

    // Opens a page; false when it did not come on top.
    static bool Open(E_PageId id)
    {
        gGuiNavigator.GotoPage(id);
        const bool open = WaitIdle() && gGuiNavigator.CurrentPageId() == id;
        Settle();
        return open;
    }

    static PatchDlg* Page() { return qobject_cast<PatchDlg*>(gGuiNavigator.GetPage(ePatchPage)); }

    template <typename T>
    static T* PatchChild(const char* name)
    {
        return Child<T>(Page(), name);
    }

    // "U%1:%2" of the patch page's address fields.
    static QString Fields()
    {
        return QStringLiteral("U%1:%2")
            .arg(PatchChild<QSpinBox>("spinDmxUniverse")->value())
            .arg(PatchChild<QSpinBox>("spinDmxAddr")->value());
    }

    // Makes the row of that text current in a list of the patch page, as a
    // tap does, and lets the library answer.
    static bool Choose(const char* listName, const QString& text)
    {
        auto* list = PatchChild<QListWidget>(listName);
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        list->setCurrentItem(found.first());
        Settle();
        return true;
    }

    // The make and model the patch page will patch.
    static bool ChooseType(const QString& make, const QString& model)
    {
        return Choose("lstVendor", make) && Choose("lstModels", model);
    }

    // Channels (0-based) selected one after the other, as flash key taps do.
    static void Select(const QList<int>& channels)
    {
        gSelection.Clear();
        for (const int ch : channels)
            gSelection.Toggle(BYTE(ch));
    }

    // One item of a type of the page library, patched at once without undo.
    static bool Patch(int channel, const QString& make, const QString& model, int start)
    {
        PatchItem item;
        item.channel = BYTE(channel);
        item.make = make;
        item.model = model;
        item.fixtureId = FixtureLibrary::GetId(make, model);
        const int footprint = FixtureLibrary::GetFootprint(item.fixtureId);
        item.startDmx = start;
        item.endDmx = start + footprint - 1;
        return gPatchStore.AddPatch({item}, false);
    }

    static QList<int> Starts(int channel)
    {
        QList<int> starts;
        for (const WORD start : gPatchStore.GetStartList(BYTE(channel)))
            starts << start;
        return starts;
    }

    // A tap on a table's cell.
    void TapCell(QTableWidget* table, int row, int column)
    {
        Tap(table->viewport(), table->visualRect(table->model()->index(row, column)).center());
    }
};
