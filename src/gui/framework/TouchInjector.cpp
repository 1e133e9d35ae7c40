/*
 * Each report runs straight through Deliver: it is filtered, moves the cursor, finds its widget
 * and goes out as one synchronous mouse event. A press stores the widget and starts an
 * application-wide event filter; the release clears both. SendRelease takes the same path, so it
 * ends a touch with the same cleanup.
 */
#include "TouchInjector.h"

#include "GuiNavigator.h"
#include "LogMsg.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>

#include <exception>

namespace
{
enum E_TouchType : BYTE
{
    eTouchRelease = 0,
    eTouchPress = 1,
    eTouchMove = 2
};
} // namespace

TouchInjector::TouchInjector(QWidget* window)
    : mWindow(window)
{
}

TouchInjector::~TouchInjector()
{
    HoldPlatformMoves(false);
}

void TouchInjector::HoldPlatformMoves(bool hold)
{
    // Without the application object, as when the window outlives it, there is nothing to filter.
    if (hold == mHolding || !qApp)
        return;
    mHolding = hold;
    if (hold)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

// Events sent by Deliver are not spontaneous, so they pass this filter.
bool TouchInjector::eventFilter(QObject* watched, QEvent* event)
{
    // The cursor's warp comes back from the platform as a move with no
    // button held: to the widget that took the press that is a mouse let go
    // elsewhere (a table header drops its click).
    if (event->type() == QEvent::MouseMove && event->spontaneous() &&
        static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
        return true;
    return QObject::eventFilter(watched, event);
}

void TouchInjector::Deliver(const T_TouchEvent& touch)
{
    if (touch.reserved != 0)
        return;
    if (touch.type == eTouchRelease) {
        // mLastType starts as release, so a release before the first press is dropped too.
        if (mLastType == eTouchRelease)
            return;
        mLastType = eTouchRelease;
    } else {
        mLastType = touch.type;
    }

    const QPoint inWindow(touch.x, touch.y);
    const QPoint onScreen = mWindow->mapToGlobal(inWindow);
    QCursor::setPos(onScreen);

    // After ForgetTarget, or once the widget is destroyed, mTarget is null and each move looks up
    // the widget under the finger afresh, as only a press stores one.
    QWidget* target = (touch.type == eTouchPress || !mTarget) ? QApplication::widgetAt(onScreen) : mTarget.data();
    if (!target) {
        if (touch.type != eTouchPress && touch.type != eTouchMove)
            HoldPlatformMoves(false);
        return;
    }
    if (touch.type == eTouchPress) {
        mTarget = target;
        HoldPlatformMoves(true);
    }

    QEvent::Type type = QEvent::MouseButtonRelease;
    if (touch.type == eTouchPress)
        type = QEvent::MouseButtonPress;
    else if (touch.type == eTouchMove)
        type = QEvent::MouseMove;

    // VirtKbd::FollowFocus accepts OtherFocusReason, so a followed field raises the keyboard on
    // the finger's move or lift, not on the press.
    if (type != QEvent::MouseButtonPress && (qobject_cast<QLineEdit*>(target) || qobject_cast<QSlider*>(target)))
        target->setFocus(Qt::OtherFocusReason);

    // A separate window (the on-screen keyboard) counts from its own corner.
    const QPoint at = target->window() == mWindow->window()
                          ? target->mapFrom(mWindow->window(), mWindow->mapTo(mWindow->window(), inWindow))
                          : target->mapFromGlobal(onScreen);
    QMouseEvent event(type, QPointF(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // An exception from a handler ends here, so a release still reaches the cleanup below.
    try {
        QApplication::sendEvent(target, &event);
    } catch (const std::exception& e) {
        LogMsg(QStringLiteral("Exception caught on touch event (%1, %2) on page %3: %4")
                   .arg(touch.x)
                   .arg(touch.y)
                   .arg(int(gGuiNavigator.CurrentPageId()))
                   .arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        LogMsg(QStringLiteral("Exception caught on touch event (%1, %2) on page %3")
                   .arg(touch.x)
                   .arg(touch.y)
                   .arg(int(gGuiNavigator.CurrentPageId())));
    }

    // This comes after the send, so target, which the handler may have deleted, is not touched
    // again.
    if (type == QEvent::MouseButtonRelease) {
        mTarget = nullptr;
        HoldPlatformMoves(false);
    }
}

void TouchInjector::SendRelease()
{
    T_TouchEvent release;
    release.type = eTouchRelease;
    Deliver(release);
}

void TouchInjector::ForgetTarget()
{
    mTarget = nullptr;
}
