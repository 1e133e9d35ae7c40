#include "ElidedText.h"

#include <QFontMetrics>

#include <algorithm>

namespace
{
const QString cEllipsis(QChar(0x2026));

// Where the word that holds position at begins.
int WordStart(const QString& text, int at)
{
    while (at > 0 && !text.at(at - 1).isSpace())
        --at;
    return at;
}

// Where the word before the one that begins at start begins; start itself
// when there is none.
int PreviousWordStart(const QString& text, int start)
{
    int at = start - 1;
    while (at >= 0 && text.at(at).isSpace())
        --at;
    return at < 0 ? start : WordStart(text, at);
}

// The length of the end two texts share, within what their common start
// leaves.
int CommonSuffix(const QString& a, const QString& b, int prefix)
{
    const int most = std::min(a.size(), b.size()) - prefix;
    int length = 0;
    while (length < most && a.at(a.size() - 1 - length) == b.at(b.size() - 1 - length))
        ++length;
    return length;
}

int CommonPrefix(const QString& a, const QString& b)
{
    const int most = std::min(a.size(), b.size());
    int length = 0;
    while (length < most && a.at(length) == b.at(length))
        ++length;
    return length;
}

// What stands between the words of a name and reads as no word of its own.
bool IsSeparator(QChar c)
{
    return c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char(',') || c == QLatin1Char(':');
}

// The start of text, before limit, that fits room, in whole words, without
// the blanks and separators that would stand before the ellipsis; empty when
// not even its first word fits.
QString Head(const QString& text, int limit, const QFontMetrics& metrics, int room)
{
    int length = 0;
    while (length < limit && metrics.horizontalAdvance(text.left(length + 1)) <= room)
        ++length;
    if (length < text.size() && !text.at(length).isSpace())
        length = WordStart(text, length);
    QString head = text.left(length);
    while (!head.isEmpty() && IsSeparator(head.back()))
        head.chop(1);
    return head;
}

// Where the end kept from start on begins: past a separator standing alone
// ("- BGR (3ch)" reads "BGR (3ch)").
int EndStart(const QString& text, int start)
{
    int at = start;
    while (at < text.size() && IsSeparator(text.at(at)))
        ++at;
    return at < text.size() && at > start && text.at(at - 1).isSpace() ? at : start;
}

// The whole text cut in its middle, its mark kept whole while the width
// holds it: for a last word wider than the row.
QString CutInTheMiddle(const QString& text, const QString& mark, bool marked, const QFontMetrics& metrics, int width)
{
    if (marked) {
        const int room = width - metrics.horizontalAdvance(mark);
        const QString body = metrics.elidedText(text.left(text.size() - mark.size()), Qt::ElideMiddle, room);
        if (!body.isEmpty() && room > 0)
            return body + mark;
    }
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

// The words of text from at on (where it differs from another name), as
// many letters of them as fit, cut after a whole letter; an ellipsis stands
// for what goes before them.
QString DifferenceThatFits(const QString& text, int at, const QFontMetrics& metrics, int width)
{
    const QString lead = at > 0 ? cEllipsis : QString();
    return lead + metrics.elidedText(text.mid(at), Qt::ElideRight, width - metrics.horizontalAdvance(lead));
}
} // namespace

QString ElideApart(const QString& text, const QStringList& names, const QFontMetrics& metrics, int width,
                   const QString& mark)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const bool marked = !mark.isEmpty() && text.endsWith(mark) && text.size() > mark.size();
    const int bodyEnd = marked ? text.size() - mark.size() : text.size();
    const int ellipsisWidth = metrics.horizontalAdvance(cEllipsis);
    const auto endWidth = [&](int start) { return metrics.horizontalAdvance(text.mid(start)); };

    // The end always kept: the last word (the mode, a number) and the mark;
    // the start as many whole words as the rest of the row holds.
    int tail = EndStart(text, WordStart(text, std::max(bodyEnd - 1, 0)));

    // Names that read as this one as far as its start shows: the end reaches
    // back to the word where each differs from it, counted from the end, so
    // that the two never read the same ("RGBW Dimmer (5ch)" beside "WRGB
    // Dimmer (5ch)"). A longer end leaves less room for the start, which may
    // then read as more names: they are looked at again.
    bool widened = false;
    QString head;
    for (;;) {
        head = Head(text, tail, metrics, width - ellipsisWidth - endWidth(tail));
        int needed = tail;
        for (const QString& other : names) {
            if (other == text)
                continue;
            const int prefix = CommonPrefix(text, other);
            // The start shows the difference, or this name is the other's
            // start (its end reads apart by itself).
            if (head.size() > prefix || prefix >= text.size())
                continue;
            const int differs = text.size() - CommonSuffix(text, other, prefix) - 1;
            if (differs >= 0 && differs < needed)
                needed = EndStart(text, WordStart(text, differs));
        }
        if (needed >= tail)
            break;
        tail = needed;
        widened = true;
    }

    if (ellipsisWidth + endWidth(tail) > width) {
        // The end that tells the name apart is wider than the row: it shows
        // from where the names differ (a first word that differs, "Static
        // Gobo Change" beside "Rotating Gobo Change", shows the start), never
        // only its last letters, which the names share. A last word alone
        // wider than the row: cut anywhere.
        return widened ? DifferenceThatFits(text, tail, metrics, width)
                       : CutInTheMiddle(text, mark, marked, metrics, width);
    }
    return head + cEllipsis + text.mid(tail);
}
