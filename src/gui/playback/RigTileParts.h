#pragma once

#include "LiveWidget.h"

#include "RigTileArt.h"

#include <QImage>
#include <QRect>
#include <QRgb>

class QPainter;

// The pictures one rig tile is drawn from: the shared square, outline and
// dot tinted in the tile's colours, each tinted again only when its colour
// or the tile's size changes, and the shared texts. Drawn together they give
// what the tile paints by itself.
class RigTileParts
{
public:
    // Draws the tile's look in place (the tile's rectangle in the painter's
    // coordinates), as the tile would paint it.
    void Draw(QPainter& painter, const QRect& place, const LiveWidget::T_Look& look, RigTileArt& art);

private:
    void DrawText(QPainter& painter, const QRect& place, int w, const QString& text, RigTileArt& art);

    QImage mFill;
    QImage mRing;
    QImage mDot;
    // What the tinted pictures were made from.
    int mFillSize = -1;
    QRgb mFillColour = 0;
    int mRingSize = -1;
    bool mRingSolid = false;
    QRgb mRingColour = 0;
    bool mDotMade = false;
    QRgb mDotColour = 0;
    // The text's two parts as last drawn.
    QString mText;
    int mTextPoints = 0;
    int mTextFont = -1;
    int mTextWidth = -1;
    RigTileArt::T_Text mHead;
    RigTileArt::T_Text mTail;
    // Where the parts' images go, from the tile's left edge.
    int mHeadX = 0;
    int mTailX = 0;
};
