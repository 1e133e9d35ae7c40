#include "ElidedText.h"

#include <QFontMetrics>

#include <algorithm>
#include <functional>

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

// Where the end kept from start on begins: past a separator standing alone
// ("- BGR (3ch)" reads "BGR (3ch)").
int EndStart(const QString& text, int start)
{
    int at = start;
    while (at < text.size() && IsSeparator(text.at(at)))
        ++at;
    return at < text.size() && at > start && text.at(at - 1).isSpace() ? at : start;
}

QString WithoutSeparatorsAtEnd(QString head)
{
    while (!head.isEmpty() && IsSeparator(head.back()))
        head.chop(1);
    return head;
}

// A name as a row shows it: what it keeps of its start, an ellipsis, what it
// keeps of its end; or, between two ellipses, a piece of its middle.
struct Shown
{
    QString head;
    QString tail;
    bool middle = false; // head holds the piece between two ellipses
    QString text;

    // Whether a reader could take the shown text for other as well: other
    // starts and ends with what shows, or holds the piece that shows.
    bool ReadsAs(const QString& other) const
    {
        if (middle)
            return other.contains(head);
        return other.size() >= head.size() + tail.size() && other.startsWith(head) && other.endsWith(tail);
    }
};

// How the names of one list are cut to one width.
class Cutter
{
public:
    Cutter(const QFontMetrics& metrics, int width, const QString& mark)
        : mMetrics(metrics)
        , mWidth(width)
        , mMark(mark)
        , mEllipsisWidth(metrics.horizontalAdvance(cEllipsis))
    {
    }

    bool Fits(const QString& text) const { return mMetrics.horizontalAdvance(text) <= mWidth; }

    // The text a row of the width shows for text among names.
    QString Cut(const QString& text, const QStringList& names) const
    {
        if (Fits(text))
            return text;
        // The first way that reads as no other name of the list.
        QList<Shown> ways;
        QString apart;
        Ways(text, names, [&](const Shown& way) {
            if (std::any_of(names.cbegin(), names.cend(),
                            [&](const QString& other) { return other != text && way.ReadsAs(other); })) {
                ways << way;
                return false;
            }
            apart = way.text;
            return true;
        });
        if (!apart.isNull())
            return apart;
        // None does within the width: the first that reads only as names
        // plain elision cuts to the very text it cuts this one to (each
        // such pair would read the same cut plainly as well), else plain
        // elision itself. Two different names then read the same only where
        // plain elision reads them the same: the one of them that shows
        // this text reads as the other, so both took it here.
        const QString plain = Plain(text).text;
        for (const Shown& way : qAsConst(ways)) {
            if (std::all_of(names.cbegin(), names.cend(), [&](const QString& other) {
                    return other == text || !way.ReadsAs(other) || Plain(other).text == plain;
                }))
                return way.text;
        }
        return plain;
    }

private:
    // Offers take the ways of cutting text, the one to prefer first, until
    // it takes one.
    void Ways(const QString& text, const QStringList& names, const std::function<bool(const Shown&)>& take) const
    {
        const auto offer = [&](const Shown& way) { return !way.text.isEmpty() && take(way); };
        // The end kept: the last word (the mode, a number) and the mark,
        // then as many words more, back towards the start, as need be.
        const QList<int> tails = TailStarts(text);
        // A last word alone wider than the row: cut anywhere.
        if (tails.isEmpty() && offer(InTheMiddle(text)))
            return;
        // The start in whole words beside the end.
        for (const int tail : tails) {
            if (offer(Joined(text, tail, true)))
                return;
        }
        // The ways below lose the mark: a marked name keeps it.
        const bool marked = IsMarked(text);
        // The start alone, as far as it goes.
        if (!marked && offer(Plain(text)))
            return;
        // The start cut after a whole letter beside the end: a cut word
        // reads as a shorter one ("RGB" for "RGBW"), so only where whole
        // words do not tell the name apart.
        for (const int tail : tails) {
            if (offer(Joined(text, tail, false)))
                return;
        }
        if (marked)
            return;
        // A piece of the middle between two ellipses, first from the word
        // where the name leaves the others that start as it does.
        int alike = 0;
        for (const QString& other : names) {
            if (other != text)
                alike = std::max(alike, CommonPrefix(text, other));
        }
        const int differs = WordStart(text, std::min(alike, int(text.size()) - 1));
        if (differs > 0 && offer(Piece(text, differs)))
            return;
        for (int at = NextWordStart(text, 0); at < text.size(); at = NextWordStart(text, at)) {
            if (at != differs && offer(Piece(text, at)))
                return;
        }
    }

    // Where the ends that fit the row begin, the shortest first: at a word,
    // or after a slash within one ("…Tilt Speed" of "Pan/Tilt Speed").
    QList<int> TailStarts(const QString& text) const
    {
        QList<int> tails;
        for (int at = LastWord(text); at > 0 && TailFits(text, at); --at) {
            const QChar before = text.at(at - 1);
            const bool starts = before.isSpace() || before == QLatin1Char('/');
            if (!starts || text.at(at).isSpace())
                continue;
            const int tail = before.isSpace() ? EndStart(text, WordStart(text, at)) : at;
            if ((tails.isEmpty() || tail < tails.last()) && TailFits(text, tail))
                tails << tail;
        }
        return tails;
    }

    // Where the end always kept begins: the last word and the mark.
    int LastWord(const QString& text) const
    {
        const int bodyEnd = IsMarked(text) ? text.size() - mMark.size() : text.size();
        return EndStart(text, WordStart(text, std::max(bodyEnd - 1, 0)));
    }

    bool IsMarked(const QString& text) const
    {
        return !mMark.isEmpty() && text.endsWith(mMark) && text.size() > mMark.size();
    }

    bool TailFits(const QString& text, int tail) const
    {
        return mEllipsisWidth + mMetrics.horizontalAdvance(text.mid(tail)) <= mWidth;
    }

    static int NextWordStart(const QString& text, int at)
    {
        while (at < text.size() && !text.at(at).isSpace())
            ++at;
        while (at < text.size() && text.at(at).isSpace())
            ++at;
        return at;
    }

    // As many letters of text, before limit, as fit room.
    int LettersThatFit(const QString& text, int limit, int room) const
    {
        int length = 0;
        while (length < limit && mMetrics.horizontalAdvance(text.left(length + 1)) <= room)
            ++length;
        return length;
    }

    // The start of text, before limit, that fits room, in whole words or cut
    // after a whole letter, without the blanks and separators that would
    // stand before the ellipsis.
    QString Head(const QString& text, int limit, int room, bool wholeWords) const
    {
        int length = LettersThatFit(text, limit, room);
        if (wholeWords && length < text.size() && !text.at(length).isSpace())
            length = WordStart(text, length);
        return WithoutSeparatorsAtEnd(text.left(length));
    }

    // The start that fits beside an ellipsis and the end from tail on. The
    // three measured together may take a pixel more than each alone: the
    // start then gives way.
    Shown Joined(const QString& text, int tail, bool wholeWords) const
    {
        Shown shown;
        shown.tail = text.mid(tail);
        int room = mWidth - mEllipsisWidth - mMetrics.horizontalAdvance(shown.tail);
        for (;;) {
            shown.head = Head(text, tail, room, wholeWords);
            shown.text = shown.head + cEllipsis + shown.tail;
            const int over = mMetrics.horizontalAdvance(shown.text) - mWidth;
            if (over <= 0 || shown.head.isEmpty())
                return shown;
            room -= over;
        }
    }

    // Cut at its end, as plain elision cuts it (a pixel narrower where
    // plain elision measures it a pixel wider than the row).
    Shown Plain(const QString& text) const
    {
        Shown shown;
        for (int room = mWidth;; --room) {
            shown.text = mMetrics.elidedText(text, Qt::ElideRight, room);
            if (room <= 0 || Fits(shown.text))
                break;
        }
        shown.head = text.left(std::min(CommonPrefix(shown.text, text), std::max(int(shown.text.size()) - 1, 0)));
        return shown;
    }

    // The words from at on, as many letters of them as fit, between two
    // ellipses; nothing where they fit whole (that is an end kept).
    Shown Piece(const QString& text, int at) const
    {
        Shown shown;
        shown.middle = true;
        const QString rest = text.mid(at);
        for (int room = mWidth - mEllipsisWidth; room > 0;) {
            const QString cut = mMetrics.elidedText(rest, Qt::ElideRight, room);
            if (cut == rest)
                return Shown();
            shown.head = rest.left(std::min(CommonPrefix(cut, rest), std::max(int(cut.size()) - 1, 0)));
            shown.text = cEllipsis + cut;
            const int over = mMetrics.horizontalAdvance(shown.text) - mWidth;
            if (over <= 0)
                return shown.head.isEmpty() ? Shown() : shown;
            room -= over;
        }
        return Shown();
    }

    // The whole text cut in its middle, its mark kept whole while the width
    // holds it.
    Shown InTheMiddle(const QString& text) const
    {
        Shown shown;
        shown.text = mMetrics.elidedText(text, Qt::ElideMiddle, mWidth);
        if (IsMarked(text)) {
            const int room = mWidth - mMetrics.horizontalAdvance(mMark);
            const QString body = mMetrics.elidedText(text.left(text.size() - mMark.size()), Qt::ElideMiddle, room);
            if (!body.isEmpty() && room > 0)
                shown.text = body + mMark;
        }
        const int at = shown.text.indexOf(cEllipsis);
        if (at < 0) {
            shown.head = shown.text;
            return shown;
        }
        shown.head = shown.text.left(at);
        shown.tail = shown.text.mid(at + 1);
        return shown;
    }

    const QFontMetrics& mMetrics;
    const int mWidth;
    const QString mMark;
    const int mEllipsisWidth;
};
} // namespace

QString ElideApart(const QString& text, const QStringList& names, const QFontMetrics& metrics, int width,
                   const QString& mark)
{
    return Cutter(metrics, width, mark).Cut(text, names);
}

QStringList ElideList(const QStringList& names, const QFontMetrics& metrics, int width, const QString& mark)
{
    const Cutter cutter(metrics, width, mark);
    QStringList shown;
    shown.reserve(names.size());
    for (const QString& name : names)
        shown << cutter.Cut(name, names);
    return shown;
}
