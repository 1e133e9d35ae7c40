/*
 * Draws one rig tile from cached pictures: the text strip, then the tinted fill, the outline and,
 * if the look has one, the dot. The white shapes and texts come from the shared RigTileArt; this
 * object keeps its tinted copies beside the values they were made from and makes them again when
 * one of those differs.
 */
#include "RigTileParts.h"

#include "RigTileArt.h"

#include <QPainter>

#include <cmath>

void RigTileParts::Draw(QPainter& painter, const QRect& place, const LiveWidget::T_Look& look, RigTileArt& art)
{
    // The art for w is w + 1 pixels wide, so a tile 45 wide gives w = 44 and pictures of 45 by 45
    // that fill its width.
    const int w = place.width() - 1;
    if (w <= 0)
        return;
    if (!look.text.isEmpty())
        DrawText(painter, place, w, look.text, art);

    if (mFillSize != w || mFillColour != look.fill) {
        RigTileArt::Tint(mFill, art.Fill(w), look.fill);
        mFillSize = w;
        mFillColour = look.fill;
    }
    if (mRingSize != w || mRingSolid != look.lit || mRingColour != look.outline) {
        RigTileArt::Tint(mRing, art.Ring(w, look.lit), look.outline);
        mRingSize = w;
        mRingSolid = look.lit;
        mRingColour = look.outline;
    }
    painter.drawImage(place.topLeft(), mFill);
    painter.drawImage(place.topLeft(), mRing);

    if (look.dot) {
        // The dot has one size for all tiles, so its colour alone decides; the flag covers the
        // first draw, when the stored colour means nothing yet.
        if (!mDotMade || mDotColour != look.outline) {
            RigTileArt::Tint(mDot, art.DotFill(), look.outline);
            mDotMade = true;
            mDotColour = look.outline;
        }
        const int inset = RigTileArt::cDotInset;
        // dotRect places the ellipse, not its picture, so the corner moves back by the margin: an
        // ellipse at (10, 12) in the tile puts the picture at (8, 10).
        const QPoint corner = place.topLeft() + look.dotRect.topLeft() - QPoint(inset, inset);
        const QRect dot(corner, QSize(RigTileArt::cDotImage, RigTileArt::cDotImage));
        // The tile cuts a dot at its edge.
        const bool cut = !place.contains(dot);
        if (cut)
            painter.setClipRect(place);
        painter.drawImage(corner, mDot);
        painter.drawImage(corner, art.DotPen());
        if (cut)
            painter.setClipping(false);
    }
}

void RigTileParts::DrawText(QPainter& painter, const QRect& place, int w, const QString& text, RigTileArt& art)
{
    // "12@57": the channel's part and the level's part, each drawn once for
    // all tiles, set side by side where the whole text would stand: centred
    // in the strip under the square, each part at the pixel and the place
    // within the pixel where its first glyph falls.
    const int points = LiveWidget::TextPointSize(w);
    if (text != mText || points != mTextPoints || mTextFont != art.FontGeneration() || w != mTextWidth) {
        // Without an '@' the split is 0: the head is empty and the whole text becomes the tail.
        const int split = text.indexOf(QLatin1Char('@')) + 1;
        const QString head = text.left(split);
        const QString tail = text.mid(split);
        const qreal headAdvance = art.Text(points, head).advance;
        // With w = 44 and advances of 20 and 14 the text starts at 5.0. A text wider than w gives
        // a negative start, which is why the pixel below is found with floor and not by cutting
        // off the fraction.
        const qreal start = (w - (headAdvance + art.Text(points, tail).advance)) / 2.0;
        const auto take = [&art, points](const QString& part, qreal x, RigTileArt::T_Text& text, int& at) {
            const qreal pixel = std::floor(x);
            // For x = 5.3 the pixel is 5 and the place 19; a fraction of 0.995 rounds up to 64,
            // which the art accepts as a place of its own.
            const int within =
                qBound(0, int(std::lround((x - pixel) * RigTileArt::cTextPlaces)), RigTileArt::cTextPlaces);
            text = art.Text(points, part, within);
            at = int(pixel) - RigTileArt::cTextMargin;
        };
        take(head, start, mHead, mHeadX);
        take(tail, start + headAdvance, mTail, mTailX);
        mText = text;
        mTextPoints = points;
        mTextFont = art.FontGeneration();
        mTextWidth = w;
    }
    // The square's picture ends at row w, so the strip begins after one free row.
    const int y = place.y() + w + 2;
    const QRect strip = QRect(place.x(), y, w, RigTileArt::cTextHeight) & place;
    const QPoint headAt(place.x() + mHeadX, y);
    const QPoint tailAt(place.x() + mTailX, y);
    const bool cut = !strip.contains(QRect(headAt, mHead.image.size())) ||
                     !strip.contains(QRect(tailAt, mTail.image.size()));
    if (cut)
        painter.setClipRect(strip);
    painter.drawImage(headAt, mHead.image);
    painter.drawImage(tailAt, mTail.image);
    if (cut)
        painter.setClipping(false);
}
