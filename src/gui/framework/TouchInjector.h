#pragma once

#include "Types.h"

#include <QObject>
#include <QPointer>

class QWidget;

// Turns the control surface's touch reports into the mouse events the
// widgets understand: one event per report, sent at once to the widget under
// the finger (a press) or to the widget that took the press (moves and the
// release). Every event carries the left button as its button and as held,
// the release included, and no keyboard modifiers. The cursor follows the
// finger; the moves without a button that the platform reports for that
// warp never reach a widget while the finger is down, so a touch is always
// press, moves with the button held, release. The top-level window owns
// one. GUI thread only.
class TouchInjector : public QObject
{
    Q_OBJECT

public:
    // window: the top-level window whose pixels the reports are in.
    explicit TouchInjector(QWidget* window);
    ~TouchInjector() override;

    // Type 1 press, 2 move, anything else release; a report whose second
    // byte is not 0 is ignored, and of a run of releases only the first
    // counts.
    void Deliver(const T_TouchEvent& touch);
    // A release at (0, 0) through the same road; nothing without a touch in
    // progress.
    void SendRelease();
    // A new page has come on screen: the next move goes to the widget under
    // the finger there.
    void ForgetTarget();

    QWidget* Target() const { return mTarget; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Between a press and its release the platform's own moves are kept
    // from the widgets.
    void HoldPlatformMoves(bool hold);

    QWidget* mWindow;
    QPointer<QWidget> mTarget;
    BYTE mLastType = 0;
    bool mHolding = false;
};
