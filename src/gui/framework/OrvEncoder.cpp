/*
 * Turns presses, drags and wheel steps on a strip into signed displacements, and paints a ribbed
 * wheel that follows them. A press stores the start point on the strip's axis and clears the
 * blocks; moves report the distance from that point, and the release reports the last distance
 * accepted. Each orientation has its own pair of press and delta members, picked by IsVertical.
 * The stored delta also sets the phase of the ribs, so painting needs no state of its own.
 */
#include "OrvEncoder.h"

#include "FlickCharm.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

const QColor OrvEncoder::cHorizontalRibs(169, 59, 65);
const QColor OrvEncoder::cVerticalRibs(Qt::yellow);
const QColor OrvEncoder::cDisabledRibs(87, 87, 87);

namespace
{
// The wheel's geometry works with 2 pi taken as 6.283; the chord of its
// visible 150 degree face is 2 sin 75 degrees times the radius.
constexpr double cTwoPi = 6.283;
constexpr double cChordPerRadius = 1.9318316673771654;
constexpr double cFaceAngle = 2.617916666666667; // 5/12 of cTwoPi
constexpr int cRibLength = 60;
constexpr int cRibPitch = 62;
constexpr int cEndMargin = 14;
constexpr int cRibFrom = 16; // across the strip
constexpr int cRibTo = 43;
} // namespace

OrvEncoder::OrvEncoder(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    setPageStep(0);
    setStyleSheet(QStringLiteral("QSlider::handle { image: none; }"));
}

void OrvEncoder::SetLimit(bool up, bool block)
{
    // Both go first, so at most one direction is blocked after a call, and block false opens both
    // whatever up says.
    mBlockUp = false;
    mBlockDown = false;
    if (block) {
        if (up)
            mBlockUp = true;
        else
            mBlockDown = true;
    }
}

bool OrvEncoder::IsBlocked(bool up) const
{
    // Blocks are stored for the sign after inversion, the one BlocksDelta sees, so a finger
    // direction has to be flipped before the lookup.
    if (invertedControls())
        up = !up;
    return up ? mBlockUp : mBlockDown;
}

void OrvEncoder::Reset()
{
    mPressX = -1;
    mPressY = -1;
    mDeltaX = 0;
    mDeltaY = 0;
    mBlockDown = false;
    mBlockUp = false;
}

int OrvEncoder::LastDelta() const
{
    return IsVertical() ? mDeltaY : mDeltaX;
}

int OrvEncoder::PressPosition() const
{
    return IsVertical() ? mPressY : mPressX;
}

int OrvEncoder::AxisCoordinate(const QMouseEvent* event) const
{
    return qRound(IsVertical() ? event->localPos().y() : event->localPos().x());
}

bool OrvEncoder::BlocksDelta(int delta) const
{
    // Zero counts as down: while down is blocked, a move back to the exact press point is dropped
    // too.
    return (delta > 0 && mBlockUp) || (delta <= 0 && mBlockDown);
}

void OrvEncoder::mousePressEvent(QMouseEvent* event)
{
    if (IsVertical()) {
        mPressY = AxisCoordinate(event);
        mDeltaY = 0;
    } else {
        mPressX = AxisCoordinate(event);
        mDeltaX = 0;
    }
    mBlockDown = false;
    mBlockUp = false;
    emit encoderStart();
    event->accept();
}

void OrvEncoder::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // The total since the press, not the step since the last move: pressed at 100, moves to 110
    // and 130 give 10 and 30, or -10 and -30 when inverted.
    int delta = AxisCoordinate(event) - PressPosition();
    if (invertedControls())
        delta = -delta;
    // A dropped move leaves the stored delta alone, so the wheel stands still and the release
    // reports the last accepted value.
    if (BlocksDelta(delta))
        return;
    (IsVertical() ? mDeltaY : mDeltaX) = delta;
    emit encoderMove(delta);
    update();
}

void OrvEncoder::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // After a flick the scroller keeps the wheel turning from this press
    // point and ends the gesture with a release of its own.
    if (gFlickCharm.IsCoasting(this))
        return;
    // Only the press position is reset afterwards; the delta stays, so the ribs keep their place
    // until the next press.
    emit encoderStop(LastDelta());
    (IsVertical() ? mPressY : mPressX) = -1;
}

void OrvEncoder::wheelEvent(QWheelEvent* event)
{
    if (!IsVertical()) {
        event->ignore();
        return;
    }
    event->accept();
    // An angle of 120 gives -40. The division drops the fraction, so angles under 3 either way
    // give 0. Unlike a press, a wheel step leaves the blocks standing.
    const int delta = -(event->angleDelta().y() / 3);
    if (BlocksDelta(delta))
        return;
    mDeltaY = delta;
    emit encoderStart();
    emit encoderMove(delta);
    update();
}

void OrvEncoder::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    DrawRibs();
}

void OrvEncoder::DrawRibs()
{
    const bool vertical = IsVertical();
    QColor colour = vertical ? cVerticalRibs : cHorizontalRibs;
    if (!isEnabled())
        colour = cDisabledRibs;

    QPainter painter(this);
    painter.setPen(Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QBrush(colour, Qt::SolidPattern));

    const int length = (vertical ? height() : width()) - 1;
    // A strip 300 pixels long gives a length of 299 and a chord of 272, hence a radius of about
    // 140.8 and a centre at 150. Strips of 28 pixels or less have no room for ribs.
    const int chord = length - 2 * cEndMargin + 1;
    if (chord <= 0)
        return;
    const double radius = chord / cChordPerRadius;
    const int centre = chord / 2 + cEndMargin;
    const double circumference = radius * cTwoPi;
    const quint16 arc = quint16(quint32(circumference / cTwoPi * cFaceAngle));

    // The remainder keeps the sign: 130 gives 10, -130 gives -10. Undoing the inversion below
    // makes the ribs move with the finger, whatever sign was reported.
    int phase = LastDelta() % cRibLength;
    if (invertedControls())
        phase = -phase;

    const QRect clip = vertical ? QRect(QPoint(cRibFrom, cEndMargin), QPoint(75, length - cEndMargin))
                                : QRect(QPoint(cEndMargin, cRibFrom), QPoint(length - cEndMargin, cRibTo));

    // Takes distances along the rim, measured from the middle of the face. The sine projects them
    // onto the flat strip, so ribs look narrower towards the ends; the clip cuts those that run
    // past.
    const auto drawRib = [&](int from, int to) {
        const double q1 = radius * std::sin(from * cTwoPi / circumference) + 0.5;
        const double q2 = radius * std::sin(to * cTwoPi / circumference) - 0.5;
        const int start = int(q1 + centre);
        const int extent = int(q2 - q1);
        const QRect rib = vertical ? QRect(cRibFrom, start, cRibTo - cRibFrom + 1, extent)
                                   : QRect(start, cRibFrom, extent, cRibTo - cRibFrom + 1);
        const QRect shown = rib.intersected(clip);
        if (!shown.isEmpty())
            painter.drawRoundedRect(shown, 3, 3, Qt::AbsoluteSize);
    };

    // Works outwards in pairs: at phase 0 the first ribs span 1 to 61 and -61 to -1, the next
    // start at 63 and -63. With the 300 pixel strip the arc is 368, the bound 214, and four pairs
    // are drawn.
    int k = 0;
    do {
        const int a = phase + 61 + cRibPitch * k;
        drawRib(a - cRibLength, a);
        const int b = phase - 61 - cRibPitch * k;
        drawRib(b, b + cRibLength);
        ++k;
    } while (cRibPitch * k < (int(arc) + cRibLength) / 2);
}
