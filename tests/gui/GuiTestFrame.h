#pragma once

#include "GuiNavigator.h"
#include "TestAnimationClock.h"
#include "UnexpectedPrompts.h"
#include "VexaDlgBase.h"

#include <QHBoxLayout>
#include <QList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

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

// Plays the slide under way to its end: on the test's animation clock when
// the test has installed one, else (the screenshot programs) on the real time.
inline bool WaitIdle(int timeoutMs = 3000)
{
    const auto idle = [] { return !gGuiNavigator.IsSliding(); };
    if (TestAnimationClock* clock = TestAnimationClock::Installed())
        return clock->AdvanceUntil(idle, timeoutMs);
    return QTest::qWaitFor(idle, timeoutMs);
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
// request waits in its own event loop); the timer belongs to context. A slide
// under way is played to its end on the test's clock first. A message box
// that comes up meanwhile is taken as the one the action answers.
inline void WhenReady(QObject* context, std::function<bool()> cond, std::function<void()> action)
{
    auto* timer = new QTimer(context);
    timer->setInterval(TestAnimationClock::Installed() ? 1 : 10);
    auto expected = std::make_shared<ExpectPrompt>();
    QObject::connect(timer, &QTimer::timeout, context, [timer, cond, action, expected]() mutable {
        if (gGuiNavigator.IsSliding() && TestAnimationClock::Installed())
            WaitIdle();
        if (gGuiNavigator.IsSliding() || !cond())
            return;
        timer->stop();
        timer->deleteLater();
        action();
        expected.reset();
    });
    timer->start();
}
