#pragma once

#include "GuiNavigator.h"
#include "GuiPages.h"
#include "GuiTestFrame.h"
#include "ManualTimer.h"
#include "OperatorAnswers.h"
#include "TouchInjector.h"
#include "Types.h"
#include "UndoStack.h"

#include <QLabel>
#include <QListWidget>
#include <QObject>
#include <QScopedPointer>
#include <QStringList>
#include <QTableWidget>
#include <QtTest>

// The ground of the tests of a family of pages: the program's pages built by
// the page manager in an 800x480 frame, slides on the test's animation
// clock, the UNDO double press on a timer the test runs out, touches through
// the console's touch road into the frame, and what the tests read of the
// message boxes and lists.
class PageTestBase : public QObject
{
protected:
    void StartPages()
    {
        InitGuiResources();
        RegisterGuiPages();
        mFrame = ::StartPages();
        mDblPress = new ManualTimer(GuiNavigator::cDoublePressMs);
        gGuiNavigator.SetDoublePressTimer(mDblPress);
        gGuiNavigator.SetUndoStack(&gUndoStack);
        mTouch.reset(new TouchInjector(mFrame));
    }

    void StopPages()
    {
        mTouch.reset();
        ::StopPages(mFrame);
        mFrame = nullptr;
    }

    // Back to the Home page, the slide ended.
    static void GoHome()
    {
        if (gGuiNavigator.CurrentPageId() == eHomePage)
            return;
        emit gGuiNavigator.GoHome();
        QVERIFY(WaitIdle());
    }

    // The operator leaves the page on top for a look elsewhere and comes
    // back with NAV: "help" (the HELP key), "undo" (one UNDO press opens the
    // undo history) or any other visit to the page view. False when a page
    // did not come on top.
    bool VisitAndComeBack(const QString& visit, E_PageId view)
    {
        const E_PageId back = gGuiNavigator.CurrentPageId();
        E_PageId away = view;
        if (visit == QLatin1String("help")) {
            away = eHelpPage;
            gGuiNavigator.OnHelp();
        } else if (visit == QLatin1String("undo")) {
            away = eUndoPage;
            gGuiNavigator.OnUndo();
            mDblPress->Expire();
        } else {
            gGuiNavigator.GotoPage(view);
        }
        if (!WaitIdle() || gGuiNavigator.CurrentPageId() != away)
            return false;
        gGuiNavigator.OnNavBtn();
        mDblPress->Expire();
        return WaitIdle() && gGuiNavigator.CurrentPageId() == back;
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

    // The texts of one column of a table, row by row ("" for an empty cell).
    static QStringList Column(const QTableWidget* table, int column)
    {
        QStringList cells;
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem* item = table->item(row, column);
            cells << (item ? item->text() : QString());
        }
        return cells;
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
    TestFrame* mFrame = nullptr;
    ManualTimer* mDblPress = nullptr; // owned by the page manager
    QScopedPointer<TouchInjector> mTouch;
};
