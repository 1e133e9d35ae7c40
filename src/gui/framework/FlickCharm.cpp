/*
 * Makes attached widgets follow a finger and coast after it lifts. For each record eventFilter
 * runs a state machine: moves past a threshold turn idle into dragging, the release starts a
 * coast, and a press catches it. UpdateVelocity samples the speed during the moves, and Tick,
 * driven by one shared one-shot ticker, has Step carry coasting and caught records on and slow
 * them until they stop. Scroll areas move through their scroll bars, other widgets get mouse
 * events posted back to them, which the filter must recognise by pointer and let pass.
 */
#include "FlickCharm.h"

#include "OneShotTimer.h"
#include "OrvEncoder.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>

FlickCharm gFlickCharm;

namespace
{
// Positions are whole pixels; a half rounds up.
int RoundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

QPoint RoundedPos(const QMouseEvent* event)
{
    return QPoint(RoundHalfUp(event->localPos().x()), RoundHalfUp(event->localPos().y()));
}

int DropSlow(int speed)
{
    return std::abs(speed) < FlickCharm::cMinSpeed ? 0 : speed;
}

int Clamp(int speed, int limit)
{
    return std::clamp(speed, -limit, limit);
}

// Moves a speed towards zero by step, stopping at zero.
int Slow(int speed, int step)
{
    if (speed > 0)
        return std::max(speed - step, 0);
    return std::min(speed + step, 0);
}

// Zero opposes nothing, so a sample that DropSlow set to zero does not stop a caught coast.
bool Opposite(int sample, int speed)
{
    return (sample > 0 && speed < 0) || (sample < 0 && speed > 0);
}
} // namespace

FlickCharm::FlickCharm()
    : mTicker(new OneShotTimer(cTickMs, this))
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    mNow = [clock] { return clock->elapsed(); };
    connect(mTicker, &OneShotTimer::Timeout, this, &FlickCharm::Tick);
}

FlickCharm::~FlickCharm()
{
    mTicker->Stop();
    qDeleteAll(mRecords);
}

// Stamps already taken stay in the old clock's time, so the clock may change only while no gesture
// or coast runs.
void FlickCharm::SetClock(std::function<qint64()> nowMs)
{
    mNow = std::move(nowMs);
}

void FlickCharm::SetTicker(OneShotTimer* ticker)
{
    OneShotTimer::Replace(mTicker, ticker, this, &FlickCharm::Tick);
}

qint64 FlickCharm::Now() const
{
    return mNow();
}

void FlickCharm::Attach(QWidget* widget)
{
    if (!widget)
        return;
    auto* record = new FlickRecord;
    record->widget = widget;
    const QObject* key = widget;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        // The bar is only hidden: DragTo and Step still scroll sideways through its value.
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->viewport()->installEventFilter(this);
        area->installEventFilter(this);
        record->flags = FlickRecord::eIsScrollArea;
        // The finger's events arrive with the viewport as their object, so it is the key, while
        // the record names the area whose bars are moved.
        key = area->viewport();
        connect(area->viewport(), &QObject::destroyed, this, &FlickCharm::Forget, Qt::UniqueConnection);
    } else {
        widget->installEventFilter(this);
    }
    connect(widget, &QObject::destroyed, this, &FlickCharm::Forget, Qt::UniqueConnection);
    // Attaching again replaces the record and drops a gesture or coast under way; without the
    // take, the insert would leak the old record.
    delete mRecords.take(key);
    mRecords.insert(key, record);
}

void FlickCharm::Detach(QWidget* widget)
{
    if (!widget)
        return;
    const QObject* key = widget;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        area->viewport()->removeEventFilter(this);
        disconnect(area->viewport(), &QObject::destroyed, this, &FlickCharm::Forget);
        key = area->viewport();
    }
    widget->removeEventFilter(this);
    disconnect(widget, &QObject::destroyed, this, &FlickCharm::Forget);
    delete mRecords.take(key);
}

void FlickCharm::Forget(QObject* gone)
{
    // A scroll area's record is keyed by its viewport and names the area:
    // whichever of the two goes first takes the record with it.
    for (auto it = mRecords.begin(); it != mRecords.end();) {
        if (it.key() == gone || it.value()->widget == gone) {
            delete it.value();
            it = mRecords.erase(it);
        } else {
            ++it;
        }
    }
}

FlickRecord* FlickCharm::Record(const QWidget* widget) const
{
    if (!widget)
        return nullptr;
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(widget))
        return mRecords.value(area->viewport());
    return mRecords.value(widget);
}

bool FlickCharm::IsAttached(const QWidget* widget) const
{
    return Record(widget) != nullptr;
}

int FlickCharm::AttachedCount() const
{
    return mRecords.size();
}

bool FlickCharm::IsCoasting(const QWidget* widget) const
{
    const FlickRecord* record = Record(widget);
    return record && (record->state == eFlickCoasting || record->state == eFlickCaught);
}

int FlickCharm::State(const QWidget* widget) const
{
    const FlickRecord* record = Record(widget);
    return record ? record->state : eFlickIdle;
}

// In pixels per second. An idle record can still report the rest of an ended coast's speed, which
// the next press clears.
QPoint FlickCharm::Velocity(const QWidget* widget) const
{
    const FlickRecord* record = Record(widget);
    return record ? record->velocity : QPoint();
}

bool FlickCharm::IsTicking() const
{
    return mTicker->IsActive();
}

bool FlickCharm::eventFilter(QObject* object, QEvent* event)
{
    if (!object->isWidgetType())
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonDblClick)
        return true; // a finger never double-clicks
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseMove && mouse->buttons() != Qt::LeftButton)
        return false;
    if (mouse->modifiers() != Qt::NoModifier)
        return false;
    FlickRecord* found = mRecords.value(object);
    if (!found)
        return false;
    FlickRecord& record = *found;
    // Must come before the state machine, which would otherwise take a posted press for a new
    // gesture. Each pointer is struck off as its event arrives.
    if (record.ignoreList.removeOne(event))
        return false; // our own synthetic event, for the widget untouched

    const QPoint pos = RoundedPos(mouse);
    const bool scrollArea = record.flags & FlickRecord::eIsScrollArea;
    switch (record.state) {
    case eFlickIdle:
        if (type == QEvent::MouseButtonPress) {
            // A new gesture: what is left of an ended coast's speed, or a
            // sample of an earlier touch, must not flavour its first flick.
            record.velocity = QPoint();
            record.flags &= ~FlickRecord::eHasSample;
            record.pressPos = pos;
            if (!scrollArea)
                PostMouse(record, QEvent::MouseButtonPress, record.pressPos);
        } else if (type == QEvent::MouseMove) {
            // The content follows from the first pixel. The threshold, measured from the press,
            // only decides whether the release will start a coast or end the gesture as a tap.
            DragTo(record, pos);
            const QPoint moved = pos - record.pressPos;
            if (std::abs(moved.x()) > cDragThreshold || std::abs(moved.y()) > cDragThreshold)
                record.state = eFlickDragging;
        } else if (!scrollArea) {
            // A tap: the widget gets it again as a press and release of ours.
            PostMouse(record, QEvent::MouseButtonPress, record.pressPos);
            PostMouse(record, QEvent::MouseButtonRelease, pos);
        }
        break;
    case eFlickDragging:
        if (type == QEvent::MouseMove) {
            DragTo(record, pos);
        } else if (type == QEvent::MouseButtonRelease) {
            record.flags &= ~FlickRecord::eHasSample;
            StartTicker();
            // A fresh stamp, or the first step would span the time since an earlier coast's last
            // tick and jump.
            mTickStamp = Now();
            record.state = eFlickCoasting;
        }
        break;
    case eFlickCoasting:
        if (type == QEvent::MouseButtonPress) {
            record.flags |= FlickRecord::eCaught;
            record.catchStamp = Now();
            // The sample flag was cleared when the coast began, so this call only sets the
            // starting point for later samples and leaves the coast's speed as it is.
            UpdateVelocity(record, pos);
            record.pressPos = pos;
            record.state = eFlickCaught;
        } else if (type == QEvent::MouseButtonRelease) {
            record.velocity = QPoint();
            record.flags &= ~FlickRecord::eHasSample;
            record.state = eFlickIdle;
        }
        break;
    case eFlickCaught:
        if (type == QEvent::MouseMove) {
            UpdateVelocity(record, pos);
            // Each move renews the hold time, so only a finger that rests longer than cCatchMs
            // stops the coast in Tick.
            record.catchStamp = Now();
            if (record.velocity.isNull())
                record.state = eFlickDragging;
        } else if (type == QEvent::MouseButtonRelease) {
            record.flags &= ~(FlickRecord::eHasSample | FlickRecord::eCaught);
            // The ticker needs no start here: Tick restarts it while a record still moves, and a
            // caught record whose step moved nothing has already gone idle.
            record.state = eFlickCoasting;
        }
        break;
    default:
        break;
    }
    record.lastPos = pos;
    // A move handled here stops here, while real presses and releases go on to the widget as well.
    return type == QEvent::MouseMove;
}

void FlickCharm::UpdateVelocity(FlickRecord& record, const QPoint& pos)
{
    const qint64 now = Now();
    if (!(record.flags & FlickRecord::eHasSample)) {
        record.flags |= FlickRecord::eHasSample; // the first sample measures nothing
    } else {
        const qint64 elapsed = now - record.sampleStamp;
        // Two events within one millisecond would divide by zero; the second gives no sample, but
        // the stamp and position below still move on.
        if (elapsed > 0) {
            // The integer division comes first: after a second's rest a
            // move samples nothing.
            const int perSecond = int(1000 / elapsed);
            const QPoint moved = pos - record.lastPos;
            const QPoint sample(DropSlow(perSecond * moved.x()), DropSlow(perSecond * moved.y()));
            QPoint& velocity = record.velocity;
            if (record.state == eFlickCaught) {
                // A swipe along the coast adds a quarter of its speed: 800 with a sample of 400
                // becomes 900 before the clamp. A swipe against it on either axis clears both, and
                // eventFilter then turns the catch into a drag.
                if (!Opposite(sample.x(), velocity.x()) && !Opposite(sample.y(), velocity.y())) {
                    velocity.setX(Clamp(velocity.x() + sample.x() / 4, cMaxSwipeSpeed));
                    velocity.setY(Clamp(velocity.y() + sample.y() / 4, cMaxSwipeSpeed));
                } else {
                    velocity = QPoint();
                }
            } else if (velocity.isNull()) {
                velocity = sample;
            } else {
                // The newest sample weighs three quarters: 400 followed by a sample of 800 gives
                // 100 + 600 = 700 before the clamp.
                velocity.setX(Clamp(velocity.x() / 4 + (3 * sample.x()) / 4, cMaxDragSpeed));
                velocity.setY(Clamp(velocity.y() / 4 + (3 * sample.y()) / 4, cMaxDragSpeed));
            }
        }
    }
    record.sampleStamp = now;
    record.lastPos = pos;
}

void FlickCharm::DragTo(FlickRecord& record, const QPoint& pos)
{
    // Read before UpdateVelocity moves lastPos on to pos; afterwards the distance to scroll would
    // be zero.
    const QPoint old = record.lastPos;
    UpdateVelocity(record, pos);
    if (record.flags & FlickRecord::eIsScrollArea) {
        auto* area = static_cast<QAbstractScrollArea*>(record.widget);
        QScrollBar* horizontal = area->horizontalScrollBar();
        QScrollBar* vertical = area->verticalScrollBar();
        horizontal->setValue(horizontal->value() - (pos.x() - old.x()));
        vertical->setValue(vertical->value() - (pos.y() - old.y()));
    } else if (qobject_cast<OrvEncoder*>(record.widget)) {
        PostEncoderMove(record);
    }
}

bool FlickCharm::PostEncoderMove(FlickRecord& record)
{
    auto* strip = static_cast<OrvEncoder*>(record.widget);
    const bool vertical = strip->orientation() == Qt::Vertical;
    // Measured from the press, not from the last move, so lastPos must be up to date before the
    // call: UpdateVelocity sees to it in a drag, Step in a coast. A blocked strip gets no event,
    // and the false ends a coast.
    const int displacement =
        vertical ? record.lastPos.y() - record.pressPos.y() : record.lastPos.x() - record.pressPos.x();
    if (strip->IsBlocked(displacement > 0))
        return false;
    PostMouse(record, QEvent::MouseMove, vertical ? QPoint(0, record.lastPos.y()) : QPoint(record.lastPos.x(), 0));
    return true;
}

void FlickCharm::PostMouse(FlickRecord& record, int type, const QPoint& at)
{
    // The left button is set as held even for a move, or the filter's button check would pass our
    // own move by and leave its pointer in the list.
    auto* event = new QMouseEvent(QEvent::Type(type), QPointF(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Listed before it is posted and only ever compared: the event queue owns the event and
    // deletes it.
    record.ignoreList.append(event);
    QCoreApplication::postEvent(record.widget, event);
}

void FlickCharm::StartTicker()
{
    if (!mTicker->IsActive())
        mTicker->Start();
}

void FlickCharm::Tick()
{
    const qint64 now = Now();
    const qint64 elapsed = now - mTickStamp;
    bool moved = false;
    // A step may post events but never runs one, so the map holds still;
    // a destroyed widget took its record with it (Forget).
    for (FlickRecord* record : qAsConst(mRecords)) {
        if (record->state == eFlickCaught && (record->flags & FlickRecord::eCaught) &&
            now - record->catchStamp > cCatchMs) {
            // A finger held on the coast stops it; moving on is a new drag.
            record->state = eFlickDragging;
            record->velocity = QPoint();
            record->flags &= ~FlickRecord::eHasSample;
            continue;
        }
        // Step stands left of the || so that it runs for each moving record; the other way round,
        // the first one that moved would keep the rest from stepping.
        if (record->state == eFlickCoasting || record->state == eFlickCaught)
            moved = Step(*record, elapsed) || moved;
    }
    if (!moved)
        return; // the one-shot ticker stays stopped
    mTickStamp = now;
    mTicker->Start();
}

bool FlickCharm::Step(FlickRecord& record, qint64 elapsed)
{
    // At 500 pixels per second a tick of 20 ms moves 10 pixels. At 20 it moves 0.4, which rounds
    // to 0, so a scroll area's coast ends there though some speed is left.
    const QPoint step(RoundHalfUp(record.velocity.x() * double(elapsed) / 1000.0),
                      RoundHalfUp(record.velocity.y() * double(elapsed) / 1000.0));
    record.lastPos += step;

    bool moved = false;
    if (record.flags & FlickRecord::eIsScrollArea) {
        auto* area = static_cast<QAbstractScrollArea*>(record.widget);
        QScrollBar* horizontal = area->horizontalScrollBar();
        QScrollBar* vertical = area->verticalScrollBar();
        const int oldX = horizontal->value();
        const int oldY = vertical->value();
        horizontal->setValue(oldX - step.x());
        vertical->setValue(oldY - step.y());
        moved = horizontal->value() != oldX || vertical->value() != oldY;
    } else if (qobject_cast<OrvEncoder*>(record.widget)) {
        moved = PostEncoderMove(record) && !record.velocity.isNull();
    }
    if (!moved) {
        // Closes the press posted when the gesture began. A widget that is neither a scroll area
        // nor an OrvEncoder has nothing to move, so its first step already ends here.
        if (!(record.flags & FlickRecord::eIsScrollArea))
            PostMouse(record, QEvent::MouseButtonRelease, record.lastPos);
        record.state = eFlickIdle;
    }

    // Takes 1500 pixels per second off the speed each second: a step of 20 ms takes 30, so a speed
    // of 600 lasts about 400 ms.
    const int slowBy = int((3 * elapsed) / 2);
    record.velocity = QPoint(Slow(record.velocity.x(), slowBy), Slow(record.velocity.y(), slowBy));
    return moved;
}
