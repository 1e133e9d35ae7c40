#include "RigTileArt.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace
{
const qreal cRadius = 3.0;
const int cPenWidth = 2;

// The square as a tile draws it at width w + 1: inside the outline's
// middle, a pixel in from the edges.
QRectF SquareOf(int w)
{
    return QRectF(1, 1, w - 1, w - 1);
}

QImage Blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}
} // namespace

const QImage& RigTileArt::Fill(int w)
{
    auto found = mFills.find(w);
    if (found != mFills.end())
        return *found;
    QImage image = Blank(w + 1, w + 1);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(SquareOf(w), cRadius, cRadius);
    painter.end();
    return *mFills.insert(w, image);
}

const QImage& RigTileArt::Ring(int w, bool solid)
{
    const QPair<int, bool> key(w, solid);
    auto found = mRings.find(key);
    if (found != mRings.end())
        return *found;
    QImage image = Blank(w + 1, w + 1);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, cPenWidth, solid ? Qt::SolidLine : Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(SquareOf(w), cRadius, cRadius);
    painter.end();
    return *mRings.insert(key, image);
}

const RigTileArt::T_Text& RigTileArt::Text(int pointSize, const QString& text, int place)
{
    const QPair<int, QString> key(pointSize * (cTextPlaces + 1) + place, text);
    auto found = mTexts.find(key);
    if (found != mTexts.end())
        return *found;
    QFont font = mFont;
    font.setPointSize(pointSize);
    T_Text drawn;
    drawn.advance = QFontMetricsF(font).horizontalAdvance(text);
    drawn.image = Blank(int(std::ceil(drawn.advance)) + 2 * cTextMargin, cTextHeight);
    QPainter painter(&drawn.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // As a tile draws its text: from the top of the strip, cut at its foot.
    const qreal x = cTextMargin + qreal(place) / cTextPlaces;
    painter.drawText(QRectF(x, 0, drawn.advance, cTextHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    painter.end();
    return *mTexts.insert(key, drawn);
}

void RigTileArt::DrawDot()
{
    // As a tile draws it: a black pen around an ellipse in the brush's
    // colour. The inside is drawn in white without the pen, the pen alone
    // in black, so that the pair, the pen laid over the tinted inside, gives
    // the dot of any colour.
    const QRect ellipse(cDotInset, cDotInset, cDotImage - 2 * cDotInset, cDotImage - 2 * cDotInset);
    mDotFill = Blank(cDotImage, cDotImage);
    QPainter fill(&mDotFill);
    fill.setRenderHint(QPainter::Antialiasing);
    fill.setPen(Qt::NoPen);
    fill.setBrush(Qt::white);
    fill.drawEllipse(ellipse);
    fill.end();
    mDotPen = Blank(cDotImage, cDotImage);
    QPainter pen(&mDotPen);
    pen.setRenderHint(QPainter::Antialiasing);
    pen.setPen(QPen(Qt::black));
    pen.setBrush(Qt::NoBrush);
    pen.drawEllipse(ellipse);
    pen.end();
}

const QImage& RigTileArt::DotFill()
{
    if (mDotFill.isNull())
        DrawDot();
    return mDotFill;
}

const QImage& RigTileArt::DotPen()
{
    if (mDotPen.isNull())
        DrawDot();
    return mDotPen;
}

void RigTileArt::Tint(QImage& out, const QImage& shape, QRgb colour)
{
    if (out.size() != shape.size() || out.format() != QImage::Format_ARGB32_Premultiplied)
        out = QImage(shape.size(), QImage::Format_ARGB32_Premultiplied);
    const int r = qRed(colour);
    const int g = qGreen(colour);
    const int b = qBlue(colour);
    // A painter's composition would do the same at many times the cost of
    // this loop over a tile's two thousand pixels.
    const int pixels = shape.width() * shape.height();
    const auto* from = reinterpret_cast<const QRgb*>(shape.constBits());
    auto* to = reinterpret_cast<QRgb*>(out.bits());
    // Most pixels of a shape are wholly in or out of it.
    const QRgb opaque = qRgba(r, g, b, 255);
    for (int i = 0; i < pixels; ++i) {
        const int a = qAlpha(from[i]);
        to[i] = a == 0     ? 0u
                : a == 255 ? opaque
                           : qRgba((r * a + 127) / 255, (g * a + 127) / 255, (b * a + 127) / 255, a);
    }
}

void RigTileArt::SetFont(const QFont& font)
{
    if (font == mFont)
        return;
    mFont = font;
    mTexts.clear();
    ++mFontGeneration;
}
