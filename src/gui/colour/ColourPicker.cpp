/*
 * Turns touches on a hue/saturation field into colour edits and paints the field with a ring per
 * selected channel. A touch goes through TouchPoint and, after the press, GesturePoint to
 * TakePoint, which stores a limited hue and saturation; CurrentColour makes of them the colour
 * that NewColour reports. HueAt and SaturationAt serve both picking and BuildField, so a painted
 * pixel and the colour picked there agree in hue and saturation, while PointOf goes the other way
 * for the rings. Fine mode measures from the press point and the last point.
 */
#include "ColourPicker.h"

#include "RepeatingTimer.h"
#include "Scene.h"
#include "Selection.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace
{
// The field shows its colours a little darker than they are sent, so that
// the black rings stand out on it.
const int cFieldValue = 200;
const int cMaxHue = 359;
const int cMaxSaturation = 255;

// Halves away from zero, as a touch position is taken.
int Nearest(double v)
{
    return int(std::lround(v));
}
} // namespace

ColourPicker::ColourPicker(QWidget* parent)
    : QFrame(parent)
    , mRepaint(new RepeatingTimer(cRepaintMs, this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(mRepaint, &RepeatingTimer::Timeout, this, &ColourPicker::OnRepaint);
}

QSize ColourPicker::sizeHint() const
{
    return QSize(cFieldWidth + 2 * frameWidth(), cFieldHeight + 2 * frameWidth());
}

void ColourPicker::SetRepaintTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mRepaint, timer, this, &ColourPicker::OnRepaint);
}

int ColourPicker::FieldWidth() const
{
    return contentsRect().width();
}

int ColourPicker::FieldHeight() const
{
    return contentsRect().height();
}

int ColourPicker::HueAt(int x) const
{
    // The left edge gives 360, one more than the highest hue: SetColour limits it to 359 and
    // BuildField wraps it to 0. In a field 220 wide, x = 110 gives 360 - 39600 / 219 = 180. The
    // qMax keeps a field one pixel wide from dividing by zero.
    return 360 - x * 360 / qMax(1, FieldWidth() - 1);
}

int ColourPicker::SaturationAt(int y) const
{
    return cMaxSaturation - y * cMaxSaturation / qMax(1, FieldHeight() - 1);
}

QPoint ColourPicker::PointOf(int hue, int saturation) const
{
    // A grey has no hue and Qt reports it as -1; at 220 wide that gives 361 * 219 / 360 = 219, the
    // same right edge as hue 0.
    return QPoint((360 - hue) * (FieldWidth() - 1) / 360, (cMaxSaturation - saturation) * (FieldHeight() - 1) / 255);
}

void ColourPicker::SetColour(int h, int s)
{
    const int hue = qBound(0, h, cMaxHue);
    const int saturation = qBound(0, s, cMaxSaturation);
    if (hue == mHue && saturation == mSaturation)
        return;
    mHue = hue;
    mSaturation = saturation;
}

void ColourPicker::TakePoint(const QPoint& p)
{
    SetColour(HueAt(p.x()), SaturationAt(p.y()));
}

QColor ColourPicker::CurrentColour() const
{
    QColor colour;
    colour.setHsv(mHue, mSaturation, 255, 255);
    return colour;
}

QPoint ColourPicker::TouchPoint(const QMouseEvent* event) const
{
    return QPoint(Nearest(event->localPos().x()), Nearest(event->localPos().y())) - contentsRect().topLeft();
}

QPoint ColourPicker::GesturePoint(const QPoint& p) const
{
    if (!mFine)
        return p;
    const QPoint travel = p - mPressPoint;
    // Travel counts from the press, so mLastPoint must stay put until the release. With a last
    // point of (50, 50), a travel of (12, -3) becomes (2, -1) and picks (52, 49).
    return mLastPoint + QPoint(Nearest(travel.x() / cFineDivisor), Nearest(travel.y() / cFineDivisor));
}

void ColourPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore(); // the page's right button is NAV
        return;
    }
    const QPoint p = TouchPoint(event);
    mPressPoint = p;
    if (mFine) {
        // The gesture starts where the last one ended: the scene takes its
        // start colours from here, so one undo takes back this gesture alone.
        TakePoint(mLastPoint);
        emit NewColour(CurrentColour(), eModifyPress);
        return;
    }
    // After a release hue and saturation are -1, and the press reports the touched colour. If
    // SetColour has set them since, the press reports that colour, and the touched one is stored
    // for the steps that follow.
    if (mHue < 0 || mSaturation < 0)
        TakePoint(p);
    const QColor colour = CurrentColour();
    TakePoint(p);
    emit NewColour(colour, eModifyPress);
    mLastPoint = p;
}

void ColourPicker::mouseMoveEvent(QMouseEvent* event)
{
    // A move event names no button of its own, so the held buttons are tested.
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    TakePoint(GesturePoint(TouchPoint(event)));
    emit NewColour(CurrentColour(), eModifyDrag);
}

void ColourPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // This has to come before mLastPoint changes, because a fine gesture is worked out from the
    // old one.
    const QPoint p = GesturePoint(TouchPoint(event));
    mLastPoint = p;
    TakePoint(p);
    emit NewColour(CurrentColour(), eModifyRelease);
    // Cleared after the signal, whose colour is made from these two.
    mHue = -1;
    mSaturation = -1;
}

void ColourPicker::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    BuildField();
}

void ColourPicker::BuildField()
{
    const int w = FieldWidth();
    const int h = FieldHeight();
    if (w <= 0 || h <= 0) {
        mField = QPixmap();
        return;
    }
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int saturation = SaturationAt(y);
        for (int x = 0; x < w; ++x)
            line[x] = QColor::fromHsv(HueAt(x) % 360, saturation, cFieldValue, 255).rgb();
    }
    mField = QPixmap::fromImage(image);
}

void ColourPicker::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QPoint origin = contentsRect().topLeft();
    painter.drawPixmap(origin, mField);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    const Scene* live = GetLiveScene();
    for (const char ch : gSelection.GetSelected()) {
        const QColor colour = live->GetColour(BYTE(ch));
        const QPoint centre = PointOf(colour.hsvHue(), colour.hsvSaturation()) + origin;
        // Both corners belong to the rectangle, so the ring's box is 10 by 10 pixels.
        painter.drawEllipse(QRect(centre - QPoint(5, 5), centre + QPoint(4, 4)));
    }
}

void ColourPicker::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    mRepaint->Start();
}

void ColourPicker::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    mRepaint->Stop();
}

void ColourPicker::OnRepaint()
{
    // The rings follow the channels while anything changes them: this
    // gesture, fades, animations, edits from other pages.
    if (isVisible())
        repaint();
}
