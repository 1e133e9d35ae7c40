#pragma once

#include "RigTileArt.h"
#include "RigTileParts.h"

#include <QFrame>
#include <QHash>
#include <QImage>
#include <QRect>

class LiveWidget;

// The Home page's rig frame: it draws its rig tiles itself, from its own
// background (the page's ground with the frame's border, kept until the
// frame's size or style changes) and the tiles' cached parts. The tiles stay
// its child widgets (their place, size, visibility, touch and drag) but paint
// nothing of their own; a tile whose look or place changed asks the frame to
// draw its rectangle again, and all that a refresh changed is drawn again as
// one rectangle.
class RigFrame : public QFrame
{
    Q_OBJECT

public:
    explicit RigFrame(QWidget* parent = nullptr);

    // A tile's rectangle (in the frame) shows something new: it joins the
    // rectangle the next paint draws.
    void TileChanged(const QRect& place);
    // The rectangle the next paint draws; empty when nothing is pending.
    QRect PendingRect() const { return mPending; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void KeepOpaque();
    // The frame without tiles: the ground under it and its border.
    void DrawBackground();

    QImage mBackground; // null until drawn, and after a size or style change
    QRect mPending;
    RigTileArt mArt;
    QHash<const QObject*, RigTileParts> mParts;
};
