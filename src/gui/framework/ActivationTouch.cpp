/*
 * Tracks a touch through the order of a field's events: a press while the window is inactive sets
 * one flag, the window's activation trades it for a second if the field holds the focus, and the
 * next focus-in reads and clears both.
 */
#include "ActivationTouch.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

ActivationTouch::ActivationTouch(const QWidget* field)
    : mField(field)
{
}

bool ActivationTouch::HoldsWindowFocus() const
{
    const QWidget* focus = mField->window()->focusWidget();
    return focus && (focus == mField || mField->isAncestorOf(focus));
}

bool ActivationTouch::Follow(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!mField->isActiveWindow())
            mPressedAway = true;
        return false;
    case QEvent::WindowActivate:
        // Sent (to the field and to its own text field alike) before the
        // window hands its focus out.
        if (mPressedAway) {
            mActivatedByTouch = HoldsWindowFocus();
            mPressedAway = false;
        }
        return false;
    case QEvent::WindowDeactivate:
        // A window that goes inactive again before its focus-in cancels the pending answer.
        mActivatedByTouch = false;
        return false;
    case QEvent::FocusIn: {
        const bool touched =
            mActivatedByTouch && static_cast<const QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
        // Cleared whatever the reason, so a touch answers true once at most.
        mActivatedByTouch = false;
        mPressedAway = false;
        return touched;
    }
    default:
        return false;
    }
}
