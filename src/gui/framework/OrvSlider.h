#pragma once

#include <QSlider>

// A horizontal slider for a finger: the value jumps to the touched point
// instead of stepping towards it, and 15 pixels at each end hold the minimum
// and the maximum. Every touch gives one slider-pressed and one
// slider-released signal, also when the release still reports the left
// button as held (as the console's touches do) or never arrives because the
// page went away under the finger.
class OrvSlider : public QSlider
{
public:
    explicit OrvSlider(QWidget* parent = nullptr);

    // Sets the value for a touch at x (widget pixels); nothing changes when
    // the value there is the current one.
    void SetValueFromPos(int x);

    static constexpr int cDeadZone = 15;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
