#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>

#include <functional>

class OneShotTimer;
class QEvent;
class QMouseEvent;
class QWidget;

// State of one widget under the kinetic scroller.
enum E_FlickState : int
{
    eFlickIdle = 0,
    eFlickDragging = 1,
    eFlickCoasting = 2,
    eFlickCaught = 3
};

// What the kinetic scroller keeps of one attached widget. Times are stamps
// of the charm's clock in ms, -1 while not started.
struct FlickRecord
{
    enum E_Flag : quint8
    {
        eHasSample = 0x01,
        eCaught = 0x02,
        eIsScrollArea = 0x04
    };

    int state = eFlickIdle;
    // The scroll area itself (not its viewport), or the encoder strip;
    // synthetic events go to it.
    QWidget* widget = nullptr;
    QPoint pressPos;
    // The last finger position; while coasting the virtual finger that the
    // ticker moves on.
    QPoint lastPos;
    QPoint velocity; // px/s per axis
    qint64 sampleStamp = -1;
    // Synthetic events the charm posted that its filter has not seen yet.
    QList<QEvent*> ignoreList;
    qint64 catchStamp = -1;
    quint8 flags = 0;
};

// Finger scrolling for scroll areas and encoder strips, driven by the left-
// button mouse events the touch screen turns into: the content follows the
// finger, coasts on after a fast release and slows down at about 1500 px/s²,
// a second swipe along the coast speeds it up, a swipe against it or a
// finger held on it for more than 40 ms stops it. Works only as an event
// filter; one object, gFlickCharm, serves the program. GUI thread only.
//
// While a strip coasts the charm posts it the virtual finger's moves and one
// release at the end; OrvEncoder asks IsCoasting on the real release so that
// the coast stays part of the gesture.
class FlickCharm : public QObject
{
public:
    FlickCharm();
    ~FlickCharm() override;

    // A scroll area is served through its viewport (its horizontal bar is
    // switched off); any other widget directly. Attaching again starts afresh.
    void Attach(QWidget* widget);
    // Takes the filter away and forgets the widget; a widget never attached
    // only loses the filter.
    void Detach(QWidget* widget);
    // Whether a finger's drag scrolls the widget (it is attached).
    bool IsAttached(const QWidget* widget) const;
    // How many widgets the charm serves; a destroyed one no longer counts.
    int AttachedCount() const;

    // Whether the widget's content is coasting (also while a finger holds
    // it), so that a coast is still to come.
    bool IsCoasting(const QWidget* widget) const;
    // The state of an attached widget; eFlickIdle for one not attached.
    int State(const QWidget* widget) const;
    QPoint Velocity(const QWidget* widget) const;
    bool IsTicking() const;

    // Test seams: the clock the gestures and coasts are measured by (ms,
    // rising), and the 15 ms ticker, which the charm then owns. Tests hand
    // in their own time and a ManualTimer.
    void SetClock(std::function<qint64()> nowMs);
    void SetTicker(OneShotTimer* ticker);

    static constexpr int cTickMs = 15;
    static constexpr int cDragThreshold = 8;
    static constexpr int cCatchMs = 40;
    static constexpr int cMinSpeed = 9;
    static constexpr int cMaxDragSpeed = 2500;
    static constexpr int cMaxSwipeSpeed = 4000;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    FlickRecord* Record(const QWidget* widget) const;
    // Drops the records of an attached widget or viewport being destroyed:
    // a later widget at its address is a stranger. Compares the address
    // only, the object is half gone.
    void Forget(QObject* gone);
    void UpdateVelocity(FlickRecord& record, const QPoint& pos);
    void DragTo(FlickRecord& record, const QPoint& pos);
    // Posts the virtual finger's position along an encoder strip's axis
    // unless the strip blocks that direction; whether it was posted.
    bool PostEncoderMove(FlickRecord& record);
    void PostMouse(FlickRecord& record, int type, const QPoint& at);
    void StartTicker();
    void Tick();
    // One coast step of a record; whether its content moved.
    bool Step(FlickRecord& record, qint64 elapsed);
    qint64 Now() const;

    QHash<const QObject*, FlickRecord*> mRecords;
    OneShotTimer* mTicker;
    qint64 mTickStamp = -1;
    std::function<qint64()> mNow;
};

// The program's one kinetic scroller.
extern FlickCharm gFlickCharm;
