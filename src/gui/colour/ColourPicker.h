#pragma once

#include "Types.h"

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QPoint>

class RepeatingTimer;

// The hue/saturation field of the colour picker page: hue falls from 359 at
// the left edge to 0 at the right, saturation from 255 at the top to 0 at the
// bottom. A touch picks the colour under the finger at full value and reports
// it in the three phases of an edit (press, drag, release). In fine mode the
// finger's travel moves the picked point by a fifth, starting from where the
// previous gesture ended, so successive fine gestures continue from each
// other. Over the field a ring marks the live colour of every selected
// channel, redrawn every 40 ms while the field is on screen. GUI thread only.
class ColourPicker : public QFrame
{
    Q_OBJECT

public:
    static constexpr int cRepaintMs = 40;
    // A fine gesture moves the point by the finger's travel over this.
    static constexpr double cFineDivisor = 5.0;
    // The field's own size; the page gives the widget its geometry.
    static constexpr int cFieldWidth = 220;
    static constexpr int cFieldHeight = 200;

    explicit ColourPicker(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Read by every touch as it arrives; the page switches it at any time.
    void SetFine(bool fine) { mFine = fine; }
    bool IsFine() const { return mFine; }

    // The current hue and saturation; -1 between gestures.
    int Hue() const { return mHue; }
    int Saturation() const { return mSaturation; }

    // Field geometry, in points relative to the field's top-left corner:
    // the hue and saturation a point picks (not limited, so a point beyond
    // the field gives values beyond the limits), and the point of a colour.
    int HueAt(int x) const;
    int SaturationAt(int y) const;
    QPoint PointOf(int hue, int saturation) const;

    // Puts timer in place of the repaint timer (of cRepaintMs); the field
    // owns it. Tests hand in one they fire by hand.
    void SetRepaintTimer(RepeatingTimer* timer);

signals:
    void NewColour(QColor color, E_ModifyOp dragOp);

public slots:
    // Hue limited to 0..359, saturation to 0..255. Painted by the next
    // repaint, not at once.
    void SetColour(int h, int s);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void OnRepaint();

private:
    int FieldWidth() const;
    int FieldHeight() const;
    // The event's point in field coordinates, to the nearest pixel.
    QPoint TouchPoint(const QMouseEvent* event) const;
    // In fine mode the point a finger at p picks: the last point moved by a
    // fifth of the finger's travel since the press.
    QPoint GesturePoint(const QPoint& p) const;
    void TakePoint(const QPoint& p);
    QColor CurrentColour() const;
    void BuildField();

    int mHue = -1;
    int mSaturation = -1;
    QPixmap mField;
    bool mFine = false;
    QPoint mPressPoint{-1, -1};
    QPoint mLastPoint{0, 0};
    RepeatingTimer* mRepaint;
};
