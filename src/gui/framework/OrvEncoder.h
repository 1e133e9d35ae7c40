#pragma once

#include <QSlider>

// A strip used as an endless rotary encoder: no handle, a ribbed wheel that
// turns with the finger, and the finger's displacement from where it touched
// down. The slider's value and range play no part. A page blocks a direction
// when the value it drives has reached a limit; every press clears the block.
// With the kinetic scroller attached (FlickCharm) a flicked strip keeps
// turning: the coast belongs to the same gesture, so its moves are measured
// from the gesture's press point and one stop ends it.
class OrvEncoder : public QSlider
{
    Q_OBJECT

public:
    explicit OrvEncoder(QWidget* parent = nullptr);

    // Clears both blocks; with block set, blocks deltas above zero (up) or
    // deltas of zero and below (!up).
    void SetLimit(bool up, bool block);
    // Whether a finger displacement of that sign (up: above zero, before the
    // strip's own inversion) is blocked.
    bool IsBlocked(bool up) const;
    // Forgets the gesture and both blocks.
    void Reset();

    // The last delta reported along the strip's axis; where the gesture
    // pressed (-1 outside a gesture).
    int LastDelta() const;
    int PressPosition() const;

    // Rib colours: a horizontal strip, a vertical one, a disabled one.
    static const QColor cHorizontalRibs;
    static const QColor cVerticalRibs;
    static const QColor cDisabledRibs;

signals:
    void encoderStart();
    void encoderMove(int deltaX);
    void encoderStop(int deltaX);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool IsVertical() const { return orientation() == Qt::Vertical; }
    int AxisCoordinate(const QMouseEvent* event) const;
    bool BlocksDelta(int delta) const;
    void DrawRibs();

    int mPressX = -1;
    int mPressY = -1;
    int mDeltaX = 0;
    int mDeltaY = 0;
    bool mBlockDown = false;
    bool mBlockUp = false;
};
