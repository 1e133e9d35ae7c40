#pragma once

#include "FlickCharm.h"
#include "ManualTimer.h"
#include "TouchInjector.h"
#include "Types.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <memory>

// An 800x480 top-level window at the screen's corner and the console's touch
// road into it: reports of the surface, turned into mouse events by the same
// TouchInjector the console's window uses (every event, the release included,
// carries the left button as held).
class TouchRig
{
public:
    TouchRig()
        : mTouch(&Window)
    {
        Window.setFixedSize(800, 480);
        Window.move(0, 0);
        Window.show();
        Exposed = QTest::qWaitForWindowExposed(&Window);
    }

    QWidget Window;
    bool Exposed = false;

    // The window point of a widget's own point.
    QPoint At(const QWidget* widget, const QPoint& local) const { return widget->mapTo(&Window, local); }

    void Press(const QPoint& at) { Report(1, at); }
    void Move(const QPoint& at) { Report(2, at); }
    void Release(const QPoint& at) { Report(0, at); }
    void Press(const QWidget* widget, const QPoint& local) { Press(At(widget, local)); }
    void Move(const QWidget* widget, const QPoint& local) { Move(At(widget, local)); }
    void Release(const QWidget* widget, const QPoint& local) { Release(At(widget, local)); }

    // The release the console's window sends when a page ends the touch.
    void SendRelease() { mTouch.SendRelease(); }

    void Report(BYTE type, const QPoint& at, BYTE reserved = 0)
    {
        T_TouchEvent touch;
        touch.type = type;
        touch.reserved = reserved;
        touch.x = WORD(at.x());
        touch.y = WORD(at.y());
        mTouch.Deliver(touch);
    }

private:
    TouchInjector mTouch;
};

// The kinetic scroller's time in the test's hands: its clock reads the
// test's milliseconds, and its 15 ms ticker runs only when the test ticks.
class CharmClock
{
public:
    CharmClock()
        : mNow(std::make_shared<qint64>(1000))
        , mTicker(new ManualTimer(FlickCharm::cTickMs))
    {
        std::shared_ptr<qint64> now = mNow;
        gFlickCharm.SetClock([now] { return *now; });
        gFlickCharm.SetTicker(mTicker);
    }

    qint64 Now() const { return *mNow; }
    void Pass(int ms) { *mNow += ms; }
    // One tick of the ticker after ms; whether the ticker was running. The
    // events the tick posted are delivered.
    bool Tick(int ms = FlickCharm::cTickMs)
    {
        Pass(ms);
        const bool ran = mTicker->Expire();
        QCoreApplication::sendPostedEvents();
        return ran;
    }
    // Ticks until the ticker stops (at most limit ticks); how many ran.
    int TickToRest(int limit = 1000)
    {
        int ticks = 0;
        while (ticks < limit && Tick())
            ++ticks;
        return ticks;
    }
    bool Ticking() const { return mTicker->IsActive(); }

private:
    std::shared_ptr<qint64> mNow;
    ManualTimer* mTicker; // owned by the charm
};
