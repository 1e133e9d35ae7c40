/*
 * Paints a cue row as two fills, a cached image of the name and an optional fade mark. The cache
 * is keyed by the name alone, so whatever else shapes an image (font, row width, the slot's other
 * names) has to empty it when it changes. Images are made on first use, while a row is painted.
 */
#include "CuePainter.h"

#include "ElidedText.h"
#include "PlaybackColours.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

namespace
{
constexpr int cNamePointSize = 9;
constexpr int cNameIndent = 2;
// Room left of a name's origin for the parts of glyphs that reach past it.
constexpr int cNameMargin = 2;
constexpr int cTextFlags = Qt::AlignLeft | Qt::AlignVCenter;
}  // namespace

CuePainter::CuePainter()
    : mFadeMark(QStringLiteral(":/images/fade"))
{
    mFont.setPointSize(cNamePointSize);
}

void CuePainter::SetFont(const QFont& font)
{
    QFont sized = font;
    sized.setPointSize(cNamePointSize);
    // Compared after the point size is set, so a font that differs in size alone keeps the images.
    if (sized == mFont)
        return;
    mFont = sized;
    mNames.clear();
}

void CuePainter::Forget()
{
    mNames.clear();
}

void CuePainter::SetNames(const QStringList& names)
{
    if (names == mSlotNames)
        return;
    mSlotNames = names;
    mNames.clear();
}

QString CuePainter::ShownName(const QString& name, int rowWidth) const
{
    return ElideApart(name, mSlotNames, QFontMetrics(mFont), rowWidth - cNameIndent);
}

const QImage& CuePainter::NameImage(const QString& name, int rowWidth)
{
    // The cache serves one width at a time, since the width is not part of its key.
    if (rowWidth != mNameWidth) {
        mNames.clear();
        mNameWidth = rowWidth;
    }
    auto known = mNames.constFind(name);
    if (known != mNames.constEnd())
        return *known;
    // For a row 150 wide the image is 2 + 150 - 2 = 150 wide. Paint lays it at the row's left
    // edge, so the text starts 2 pixels in.
    QImage image(cNameMargin + rowWidth - cNameIndent, cRowHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(mFont);
    painter.setPen(Qt::white);
    // Clipped at the row's end as the text always was, not at its start.
    painter.drawText(QRect(cNameMargin, 0, rowWidth - cNameIndent, cRowHeight), cTextFlags,
                     ShownName(name, rowWidth));
    painter.end();
    // The reference points into the cache: use it before the next call that may insert or clear.
    return *mNames.insert(name, image);
}

void CuePainter::Paint(QPainter& painter, const QRect& row, const T_CueData& cue, const QColor& background)
{
    // Integer division rounds down: level 49 in a row 150 wide gives 73 pixels, and the second
    // fill takes the other 77, so the two meet without a gap.
    const int bar = cue.Level * row.width() / 100;
    painter.fillRect(QRect(row.left(), row.top(), bar, row.height()), PlaybackColours::Console());
    painter.fillRect(QRect(row.left() + bar, row.top(), row.width() - bar, row.height()),
                     cue.IsCurrent ? QColor(Qt::gray) : background);
    if (!cue.Name.isEmpty())
        painter.drawImage(row.left() + cNameIndent - cNameMargin, row.top(), NameImage(cue.Name, row.width()));
    if (cue.IsFading) {
        const int side = row.height();
        painter.drawImage(QRect(row.left() + row.width() - side + 1, row.top(), side, side), mFadeMark);
    }
}
