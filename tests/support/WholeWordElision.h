#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>

#include <algorithm>

// The elision the lists had before a cut name could show a piece of its
// middle (commit cae9a30): the start in whole words, an ellipsis and the end
// from where the name leaves the others, counted from the end. Tests hold
// today's names to it: two names it reads apart must never read alike.
// Header only.
namespace WholeWordElision
{
namespace Detail
{
inline int WordStart(const QString& text, int at)
{
    while (at > 0 && !text.at(at - 1).isSpace())
        --at;
    return at;
}

inline int CommonSuffix(const QString& a, const QString& b, int prefix)
{
    const int most = std::min(a.size(), b.size()) - prefix;
    int length = 0;
    while (length < most && a.at(a.size() - 1 - length) == b.at(b.size() - 1 - length))
        ++length;
    return length;
}

inline int CommonPrefix(const QString& a, const QString& b)
{
    const int most = std::min(a.size(), b.size());
    int length = 0;
    while (length < most && a.at(length) == b.at(length))
        ++length;
    return length;
}

inline bool IsSeparator(QChar c)
{
    return c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char(',') || c == QLatin1Char(':');
}

inline QString Head(const QString& text, int limit, const QFontMetrics& metrics, int room)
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

inline int EndStart(const QString& text, int start)
{
    int at = start;
    while (at < text.size() && IsSeparator(text.at(at)))
        ++at;
    return at < text.size() && at > start && text.at(at - 1).isSpace() ? at : start;
}

inline QString EndThatFits(const QString& text, int at, const QFontMetrics& metrics, int width)
{
    const QString ellipsis(QChar(0x2026));
    const int room = width - metrics.horizontalAdvance(ellipsis);
    while (at < text.size() && metrics.horizontalAdvance(text.mid(at)) > room)
        ++at;
    if (at < text.size() && text.at(at).isLowSurrogate())
        ++at;
    return ellipsis + text.mid(at);
}
} // namespace Detail

// text cut to width among names, as that elision cut it (no mark).
inline QString Cut(const QString& text, const QStringList& names, const QFontMetrics& metrics, int width)
{
    using namespace Detail;
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    const int ellipsisWidth = metrics.horizontalAdvance(ellipsis);
    const auto endWidth = [&](int start) { return metrics.horizontalAdvance(text.mid(start)); };
    int tail = EndStart(text, WordStart(text, std::max(int(text.size()) - 1, 0)));
    bool widened = false;
    QString head;
    for (;;) {
        head = Head(text, tail, metrics, width - ellipsisWidth - endWidth(tail));
        int needed = tail;
        for (const QString& other : names) {
            if (other == text)
                continue;
            const int prefix = CommonPrefix(text, other);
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
        return widened ? EndThatFits(text, tail, metrics, width)
                       : metrics.elidedText(text, Qt::ElideMiddle, width);
    }
    return head + ellipsis + text.mid(tail);
}
} // namespace WholeWordElision
