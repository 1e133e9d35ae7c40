#pragma once

#include "GuiTestFrame.h"
#include "ManualTimer.h"
#include "TouchInjector.h"
#include "Types.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <memory>

// A finger on the console's screen: touch reports at the middle of a widget
// (a key of the on-screen keyboard, a field, a keypad button), turned into
// mouse events by the same TouchInjector the console's window uses. The
// widget's place is read at each report, so a key that moves between press
// and release is released where the finger still is.
class Finger
{
public:
    explicit Finger(QWidget* window)
        : mWindow(window)
        , mTouch(window)
    {
    }

    void Press(const QWidget* widget) { mPressedAt = Report(1, Centre(widget)); }
    // Lifted where it was pressed.
    void Lift() { Report(0, mPressedAt); }
    void Tap(const QWidget* widget)
    {
        Press(widget);
        Lift();
    }

private:
    QPoint Centre(const QWidget* widget) const
    {
        return mWindow->mapFromGlobal(widget->mapToGlobal(widget->rect().center()));
    }

    QPoint Report(BYTE type, const QPoint& at)
    {
        T_TouchEvent touch;
        touch.type = type;
        touch.x = WORD(at.x());
        touch.y = WORD(at.y());
        mTouch.Deliver(touch);
        return at;
    }

    QWidget* mWindow;
    TouchInjector mTouch;
    QPoint mPressedAt;
};

// Records the key events a widget receives: "press <code> <text>" and
// "release <code>", codes in hex.
class KeySpy : public QObject
{
public:
    explicit KeySpy(QWidget* widget) { widget->installEventFilter(this); }

    QStringList Events;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool press = event->type() == QEvent::KeyPress;
            QString line = QStringLiteral("%1 %2").arg(press ? "press" : "release").arg(key->key(), 0, 16);
            if (press)
                line += QStringLiteral(" [%1]").arg(key->text());
            if (key->modifiers() != Qt::NoModifier || key->isAutoRepeat() || key->count() != 1)
                line += QStringLiteral(" bad");
            Events.append(line);
        }
        return false;
    }
};

// The console's screen for these tests: every page built in an active
// 800x480 window with Home on top, the page manager's double press in the
// test's hands, and a finger on the window.
class EntryScreen
{
public:
    TestFrame* Frame = nullptr;
    std::unique_ptr<Finger> Touch;
    ManualTimer* DblPress = nullptr;

    // Whether the window became the active one (text fields take the focus
    // only there).
    bool Start()
    {
        if (!DblPress) {
            DblPress = new ManualTimer(GuiNavigator::cDoublePressMs);
            gGuiNavigator.SetDoublePressTimer(DblPress);
        }
        Frame = StartPages();
        Frame->activateWindow();
        Touch = std::make_unique<Finger>(Frame);
        return QTest::qWaitForWindowActive(Frame);
    }

    void Stop()
    {
        Touch.reset();
        StopPages(Frame);
        Frame = nullptr;
    }
};
