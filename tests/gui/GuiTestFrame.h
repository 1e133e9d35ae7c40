#pragma once

#include "GuiNavigator.h"
#include "VexaDlgBase.h"

#include <QHBoxLayout>
#include <QList>
#include <QTest>
#include <QWidget>

#include <functional>

inline void InitGuiResources()
{
    Q_INIT_RESOURCE(tessra);
}

// A top-level window for the page manager as the console has it: 800x480, a
// box layout without margins, and the slot the pages' actions go to.
class TestFrame : public QWidget
{
    Q_OBJECT

public:
    TestFrame()
    {
        setFixedSize(800, 480);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

    QList<int> Actions;

public slots:
    void OnAction(int action) { Actions.append(action); }
};

// A page whose answers and soft keys a test controls and watches.
class ProbePage : public VexaDlgBase
{
    Q_OBJECT

public:
    ProbePage(E_PageId id, QWidget* parent)
        : VexaDlgBase(id, parent)
    {
    }

    bool CanShow() override { return ShowAllowed; }
    bool CanGoBack() override { return BackAllowed; }
    void OnSoftBtn1() override { SoftKeys.append(1); }
    void OnSoftBtn2() override { SoftKeys.append(2); }
    void OnSoftBtn3() override { SoftKeys.append(3); }

    bool ShowAllowed = true;
    bool BackAllowed = true;
    QList<int> SoftKeys;
};

// Waits until no slide runs.
inline bool WaitIdle(int timeoutMs = 3000)
{
    return QTest::qWaitFor([] { return !gGuiNavigator.IsSliding(); }, timeoutMs);
}

// Builds the pages in a fresh frame and plays the start-up slide.
inline TestFrame* StartPages()
{
    auto* frame = new TestFrame;
    frame->show();
    gGuiNavigator.CreatePages(frame, frame->layout());
    gGuiNavigator.GotoPage(eHomePage);
    WaitIdle();
    return frame;
}

inline void StopPages(TestFrame* frame)
{
    gGuiNavigator.DeletePages();
    delete frame;
}

// Runs action once the page manager is idle and cond holds (polled while a
// request waits in its own event loop); the timer belongs to the frame.
inline void WhenReady(QObject* context, std::function<bool()> cond, std::function<void()> action)
{
    auto* timer = new QTimer(context);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, context, [timer, cond, action] {
        if (gGuiNavigator.IsSliding() || !cond())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}
