/*
 * Turns touches on a fixed-size field into pan/tilt signals in percent and paints the selected
 * channels' markers. A press stores the point in mLast and mPress; each drag sends the step from
 * mLast and moves it on, and the release sends the whole way from mPress to mLast. The signals
 * reach the live scene and the merger only between showEvent and hideEvent, which make and cut the
 * two connections.
 */
#include "PositionPad.h"

#include "Merger.h"
#include "Scene.h"
#include "Selection.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace
{
constexpr double cFull = 100.0;
constexpr double cSamePoint = 1e-12;

// The nearest whole pixel, halves upwards.
QPoint Pixel(const QPointF& position)
{
    // floor and not a cast, which would round towards zero: -0.8 gives -1 here, so the drag
    // handler sees it as outside, while a cast would give 0.
    return QPoint(int(std::floor(position.x() + 0.5)), int(std::floor(position.y() + 0.5)));
}
} // namespace

PositionPad::PositionPad(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(cWidth, cHeight);
}

PositionPad::~PositionPad()
{
    Disconnect();
}

void PositionPad::SetMoveMode(int mode)
{
    mMoveMode = mode;
}

void PositionPad::SetFanMode(E_FanMode fanMode)
{
    mFanMode = fanMode;
}

void PositionPad::SetFineMode(bool fine)
{
    mFine = fine;
}

void PositionPad::SetFlipPan(bool flip)
{
    mFlipPan = flip;
}

void PositionPad::SetFlipTilt(bool flip)
{
    mFlipTilt = flip;
}

QPointF PositionPad::ToPercent(const QPoint& pixel) const
{
    // On the 680 x 380 pad, pixel (340, 95) reads as pan 50 and tilt 25 from the top, so 75
    // without a flip.
    double pan = pixel.x() / (width() / cFull);
    double tilt = pixel.y() / (height() / cFull);
    if (mFlipPan)
        pan = cFull - pan;
    // The top edge is the highest tilt unless flipped.
    if (!mFlipTilt)
        tilt = cFull - tilt;
    return QPointF(pan, tilt);
}

QRect PositionPad::MarkerRect(const QPointF& panTilt) const
{
    // The half marker size centres the marker: pan 50, tilt 75 gives left 335 and top 90, a
    // 10-pixel box around (340, 95).
    const int left = int(width() * panTilt.x() / cFull - cMarkerSize / 2);
    const int top = int(height() - height() * panTilt.y() / cFull - cMarkerSize / 2);
    return QRect(left, top, cMarkerSize, cMarkerSize);
}

QPointF PositionPad::Scaled(const QPointF& change) const
{
    return mFine ? change / cFineDivisor : change;
}

void PositionPad::mousePressEvent(QMouseEvent* event)
{
    const QPointF point = ToPercent(Pixel(event->localPos()));
    mLast = point;
    mPress = point;
    // In fine mode the gesture moves by its changes only: the press marks
    // where it starts without moving anything.
    emit PanTiltMove(mFine ? QPointF(0.0, 0.0) : point, eModifyPress, mFanMode);
}

void PositionPad::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pixel = Pixel(event->localPos());
    // Steps outside the pad are dropped and mLast stays, so a finger coming back in sends one step
    // from the last point inside.
    if (!rect().contains(pixel))
        return;
    QPointF point = ToPercent(pixel);
    // The locked axis takes its old value, which makes its change zero and keeps it out of the
    // release total too.
    if (mMoveMode == ePanOnly)
        point.setY(mLast.y());
    else if (mMoveMode == eTiltOnly)
        point.setX(mLast.x());
    const QPointF delta = Scaled(point - mLast);
    if (std::abs(delta.x()) <= cSamePoint && std::abs(delta.y()) <= cSamePoint)
        return;
    mLast = point;
    emit PanTiltMove(delta, eModifyDrag, mFanMode);
}

void PositionPad::mouseReleaseEvent(QMouseEvent*)
{
    // The release position itself is not read. A drag from pan 50 to 60 reports 10, or 2 in fine
    // mode.
    emit PanTiltMove(Scaled(mLast - mPress), eModifyRelease, mFanMode);
}

void PositionPad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    // The half-pixel offset puts the one-pixel pen on pixel centres, so that antialiasing does not
    // blur the frame.
    painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    const int midX = width() / 2;
    const int midY = height() / 2;
    painter.drawLine(midX, 0, midX, height());
    painter.drawLine(0, midY, width(), midY);

    painter.setPen(QPen(Qt::black, 1));
    const Scene* live = GetLiveScene();
    const Scene* output = gMerger.OutputScene();
    for (const char c : gSelection.GetSelected()) {
        // Selected channels come as plain chars, which may be signed; the cast keeps channels
        // above 127 positive.
        const BYTE ch = BYTE(c);
        painter.setBrush(QBrush(output->GetColour(ch), Qt::SolidPattern));
        painter.drawEllipse(MarkerRect(live->GetPosition(ch)));
    }
}

void PositionPad::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    gSelection.SetMode(Selection::eModePosition);
    // Two shows in a row would otherwise connect twice and apply each gesture twice.
    Disconnect();
    // Qt calls directly connected slots in the order of connecting, so the scene has its new
    // position before the merger hears of the move.
    mToScene = connect(this, &PositionPad::PanTiltMove, GetLiveScene(), &Scene::OnPanTiltMove);
    mToOutput = connect(this, &PositionPad::PanTiltMove, &gMerger, &Merger::OnLivePosChange);
}

void PositionPad::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Disconnect();
}

void PositionPad::Disconnect()
{
    // Disconnecting an empty handle does nothing, so the destructor may call this after a hide.
    disconnect(mToScene);
    disconnect(mToOutput);
    mToScene = QMetaObject::Connection();
    mToOutput = QMetaObject::Connection();
}
