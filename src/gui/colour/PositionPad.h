#pragma once

#include "Types.h"

#include <QMetaObject>
#include <QPointF>
#include <QRect>
#include <QWidget>

// The touch field on which the operator moves the pan and tilt of the
// selected moving fixtures: pan along the width, tilt up the height, both
// 0..100 %. A gesture becomes PanTiltMove signals: the press (op 0) with the
// point touched, each drag step (op 1) with the change since the last step
// passed on, the release (op 2) with the change since the press. In fine
// mode the changes are a fifth of the finger's travel, and the press only
// marks the start of the gesture (a zero change), so that the gesture's one
// undo step returns to the positions before it. While the pad is on screen
// its gestures go to the live scene and make the live scene the position's
// owner on the selected channels.
//
// The pad draws a marker for each selected channel at its live pan/tilt in
// the colour the channel outputs; its owner repaints it.
class PositionPad : public QWidget
{
    Q_OBJECT

public:
    enum E_MoveMode
    {
        ePanAndTilt = 0,
        ePanOnly = 1,
        eTiltOnly = 2
    };

    static constexpr int cWidth = 680;
    static constexpr int cHeight = 380;
    static constexpr double cFineDivisor = 5.0;
    static constexpr int cMarkerSize = 10;

    explicit PositionPad(QWidget* parent = nullptr);
    ~PositionPad() override;

    // Each takes effect at the next touch.
    void SetMoveMode(int mode);
    void SetFanMode(E_FanMode fanMode);
    void SetFineMode(bool fine);
    void SetFlipPan(bool flip);
    void SetFlipTilt(bool flip);

    int MoveMode() const { return mMoveMode; }
    E_FanMode FanMode() const { return mFanMode; }
    bool IsFine() const { return mFine; }
    bool IsFlipPan() const { return mFlipPan; }
    bool IsFlipTilt() const { return mFlipTilt; }

    // The point of the pad's own pixel in percent, as a touch there reads.
    QPointF ToPercent(const QPoint& pixel) const;
    // Where the marker of a channel at that pan/tilt is drawn; markers take
    // no flip: pan 0 is at the left, tilt 0 at the bottom.
    QRect MarkerRect(const QPointF& panTilt) const;

signals:
    void PanTiltMove(QPointF posPercent, E_ModifyOp op, E_FanMode fanIsOn);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Disconnect();
    QPointF Scaled(const QPointF& change) const;

    QPointF mLast{50.0, 50.0};
    QPointF mPress{0.0, 0.0};
    int mMoveMode = ePanAndTilt;
    E_FanMode mFanMode = eFanOff;
    bool mFine = false;
    bool mFlipPan = false;
    bool mFlipTilt = false;
    QMetaObject::Connection mToScene;
    QMetaObject::Connection mToOutput;
};
