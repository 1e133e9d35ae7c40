#pragma once

#include "Types.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QWidget>

class OneShotTimer;
class RigFrame;

// The rig view's tile of one console channel: a square filled with the
// channel's colour in the merged output, brightened by its output level, with
// the pan/tilt position as a dot and the channel and level as text below. A
// press held for 1400 ms asks for rig-edit mode, in which the tile can be
// dragged inside its frame.
//
// Inside the Home page's rig frame (RigFrame) the tile is the hit area and
// the state of its channel's picture, and the frame draws it: one widget
// painting 48 tiles from cached parts costs a fraction of 48 widgets each
// painting itself over its parents' backgrounds. Anywhere else (the
// simulator) the tile paints itself.
class LiveWidget : public QWidget
{
    Q_OBJECT

public:
    static const int cLongPressMs = 1400;

    explicit LiveWidget(QWidget* parent = nullptr);

    // Stores the console channel (0..47) and puts the tile at its default
    // size and place in the rig grid.
    void SetIndex(int n);
    BYTE Index() const { return mIndex; }
    void SetShowText(bool show);
    bool ShowText() const { return mShowText; }
    void SetEditMode(bool on) { mEditMode = on; }
    bool EditMode() const { return mEditMode; }
    void ZoomIn();
    void ZoomOut();
    // The nearest place to place at which the whole tile lies inside its
    // frame (2 pixels from its left and top edges, 4 from its right and
    // bottom), as a drag keeps it; place itself without a frame.
    QPoint InsideFrame(const QPoint& place) const;
    // The place of tile n (0..47) in the default rig grid.
    static QPoint DefaultPlace(int n);

    // Puts timer (of cLongPressMs) in place of the long-press timer; the
    // tile owns it. Tests expire a timer of their own by hand.
    void SetLongPressTimer(OneShotTimer* timer);
    OneShotTimer* LongPressTimer() const { return mLongPress; }
    // Repaints the tile when what it draws has changed since it was painted:
    // a change of the output that moves no pixel (a level step within the
    // shown percent, a position step within the dot's pixel) paints nothing.
    // The home page and the simulator windows call it every 40 ms.
    void Refresh();

    // The text under the square for an output level 0..1.
    static QString LevelText(int channel, double level);
    // The outline colour: the colour brightened until its largest component
    // is full.
    static QColor OutlineColour(const QColor& colour);
    // The point size of the text under a square of width + 1 pixels: 9 at
    // the default size and above, down to 6 at the smallest zoom.
    static int TextPointSize(int width);
    // Where the pan/tilt dot goes in a square of width + 1 pixels: pan 0 at
    // the left, 100 at the right; tilt 0 at the bottom, 100 at the top.
    static QRect DotRect(int width, double pan, double tilt);

    // What a paint draws, reduced to what can be seen.
    struct T_Look
    {
        QString text;  // empty while the text is off
        QRgb fill = 0;
        QRgb outline = 0;
        bool lit = false;
        bool dot = false;
        QRect dotRect;
        bool operator==(const T_Look& other) const
        {
            return text == other.text && fill == other.fill && outline == other.outline && lit == other.lit &&
                   dot == other.dot && dotRect == other.dotRect;
        }
        bool operator!=(const T_Look& other) const { return !(*this == other); }
    };

    // The look the tile shows now (what its last Refresh took, or the
    // channel's output when nothing took it yet).
    T_Look Look();
    // The rig frame that draws the tile; null when it paints itself.
    RigFrame* Frame() const { return mFrame; }

signals:
    void startEditMode();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnLongPress();
    // Finds the rig frame among the parents and leaves the painting to it.
    void FollowParent();
    // Tells the frame that the tile's place needs drawing again.
    void Redraw(const QRect& place);
    // The look of the channel's output and patch state now.
    T_Look CurrentLook() const;

    QPoint mPressOffset;
    bool mEditMode = false;
    BYTE mIndex = 255;
    OneShotTimer* mLongPress = nullptr;
    bool mShowText = true;
    T_Look mLook;             // painted last, or taken by Refresh for the next paint
    bool mLookTaken = false;  // the next paint draws mLook as Refresh took it
    bool mLookKnown = false;  // mLook holds a look taken from the output
    RigFrame* mFrame = nullptr;
};
