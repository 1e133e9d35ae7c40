#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QString>

// The pictures that every rig tile of one size shares, drawn once in white
// on transparent so that a tile only tints them: the antialiased square's
// fill and its outline (solid or dotted), and the texts under the squares
// (a channel's "12@" and a level's "57" or "FL").
class RigTileArt
{
public:
    // The strip under the square that a text is drawn into.
    static constexpr int cTextHeight = 13;
    // Room left of a text's origin for glyphs that reach past it.
    static constexpr int cTextMargin = 2;

    // A text may start between two pixels: it is drawn at its place within
    // the pixel, in 64ths (the text layout's own unit), so that each glyph
    // falls where it would in the whole text. Digits are of one width, so a
    // part of a text meets only a few places.
    static constexpr int cTextPlaces = 64;

    struct T_Text
    {
        QImage image; // the text's origin at (cTextMargin + place / cTextPlaces, 0)
        qreal advance = 0.0;
    };

    // The square of a tile of width w + 1, filled without an outline.
    const QImage& Fill(int w);
    // Its 2-pixel outline alone, solid or dotted.
    const QImage& Ring(int w, bool solid);
    // The pan/tilt dot, its 4x4 ellipse cDotInset in from the corner: the
    // inside, and the black pen around it.
    const QImage& DotFill();
    const QImage& DotPen();
    static constexpr int cDotInset = 2;
    static constexpr int cDotImage = 4 + 2 * cDotInset;
    // out becomes shape in colour: every pixel colour at the shape's alpha
    // (premultiplied), in place when out already has the shape's size.
    static void Tint(QImage& out, const QImage& shape, QRgb colour);
    // A text of the tile texts in the font of the given point size, its
    // origin place / cTextPlaces of a pixel right of its image's margin.
    const T_Text& Text(int pointSize, const QString& text, int place = 0);
    // The font the texts are drawn in (its point size is set per text); a
    // change draws them again.
    void SetFont(const QFont& font);
    // Counts the font changes: a text taken before another count is stale.
    int FontGeneration() const { return mFontGeneration; }

private:
    QFont mFont;
    int mFontGeneration = 0;
    void DrawDot();

    QHash<int, QImage> mFills;
    QImage mDotFill;
    QImage mDotPen;
    QHash<QPair<int, bool>, QImage> mRings;
    QHash<QPair<int, QString>, T_Text> mTexts; // key: point size and place (4 x size + place), text
};
