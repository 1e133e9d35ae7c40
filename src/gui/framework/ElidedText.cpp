#include "ElidedText.h"

#include <QFontMetrics>

#include <algorithm>
#include <functional>

namespace
{
const QChar cEllipsis(0x2026);

// Where a piece may end and keep its words whole: anywhere but between two
// letters or digits ("Function (Head…", "Base v1…").
bool IsBreak(QChar c)
{
    return !c.isLetterOrNumber();
}

// Where an end or a middle piece may begin: after a blank, a slash, an
// underscore or a comma ("…Tilt Speed" of "Pan/Tilt Speed", "…v1.kvt",
// "…rotating" of "index,rotating").
bool StartsWord(const QString& text, int at)
{
    if (at <= 0 || at >= text.size() || text.at(at).isSpace())
        return false;
    const QChar before = text.at(at - 1);
    return before.isSpace() || before == QLatin1Char('/') || before == QLatin1Char('_') || before == QLatin1Char(',');
}

// Where the word that holds position at begins.
int WordStart(const QString& text, int at)
{
    while (at > 0 && !StartsWord(text, at))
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
    return c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char(',') || c == QLatin1Char(':') ||
           c == QLatin1Char('_') || c == QLatin1Char('/');
}

bool HasWord(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !IsSeparator(c); });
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
    while (!head.isEmpty() && (IsSeparator(head.back()) || head.back() == QLatin1Char('(')))
        head.chop(1);
    return head;
}

// Whether the first length letters of text may stand before an ellipsis: a
// cut at a break keeps whole words; a cut inside a word keeps three letters
// of it or more ("Rotating G…" reads as "Rotating Gobo" and "Rotating Green"
// alike, "LE…" as nothing).
bool MayEndPiece(const QString& text, int length)
{
    if (length <= 0 || length >= text.size())
        return length > 0;
    if (IsBreak(text.at(length)) || IsBreak(text.at(length - 1)))
        return true;
    int from = length;
    while (from > 0 && !IsBreak(text.at(from - 1)))
        --from;
    return length - from >= 3;
}

// Whether a start kept before a piece of the middle may end at length: on a
// letter or digit, at the end of its word or three letters into it.
bool MayEndHead(const QString& text, int length)
{
    return length > 0 && !IsBreak(text.at(length - 1)) && MayEndPiece(text, length);
}

// A name as a row shows it: what it keeps of its start, an ellipsis, a piece
// of its middle followed by a second ellipsis, and what it keeps of its
// end. Any of the three may be empty; the first ellipsis always shows.
struct Reading
{
    QString head;
    QString middle;
    QString tail;

    QString Text() const
    {
        return middle.isEmpty() ? head + cEllipsis + tail : head + cEllipsis + middle + cEllipsis + tail;
    }

    // Whether a reader could take the reading for name: name holds its
    // pieces in their order and place, and something where each ellipsis
    // stands. A piece after an ellipsis is never taken for a start.
    bool ReadsAs(const QString& name) const
    {
        if (!name.startsWith(head) || !name.endsWith(tail))
            return false;
        const int from = head.size() + 1;
        const int to = name.size() - tail.size();
        if (middle.isEmpty())
            return to >= from;
        const int at = name.indexOf(middle, from);
        return at >= 0 && at + middle.size() + 1 <= to;
    }
};

// How the names of one list are cut to one width.
class Cutter
{
public:
    Cutter(const QFontMetrics& metrics, int width, const QString& mark, bool keepEnd = false)
        : mMetrics(metrics)
        , mWidth(width)
        , mMark(mark)
        , mKeepEnd(keepEnd)
        , mEllipsisWidth(metrics.horizontalAdvance(cEllipsis))
    {
    }

    bool Fits(const QString& text) const { return mMetrics.horizontalAdvance(text) <= mWidth; }

    // The text a row of the width shows for text among names: the first
    // reading that no other name of the list can be taken for, else the
    // name cut at its end as plain elision cuts it.
    QString Cut(const QString& text, const QStringList& names) const
    {
        if (Fits(text))
            return text;
        const QString apart = Apart(text, names);
        return apart.isNull() ? LastResort(text, names) : apart;
    }

private:
    // The first reading of text that no other name of the list can be
    // taken for; a null string when none fits.
    QString Apart(const QString& text, const QStringList& names) const
    {
        QString apart;
        Readings(text, names, [&](const Reading& reading) {
            if (std::any_of(names.cbegin(), names.cend(),
                            [&](const QString& other) { return other != text && reading.ReadsAs(other); }))
                return false;
            apart = reading.Text();
            return true;
        });
        return apart;
    }

    // Offers take the readings of text that fit the row, the one to prefer
    // first, until it takes one: the start; the start and the end; the
    // start and a piece of the middle; then the end alone and a piece of
    // the middle alone. A marked name is offered only readings that keep
    // its mark: those that show its end.
    void Readings(const QString& text, const QStringList& names, const std::function<bool(const Reading&)>& take) const
    {
        const auto offer = [&](const Reading& reading) {
            return (!reading.head.isEmpty() || !reading.middle.isEmpty() || !reading.tail.isEmpty()) &&
                   Fits(reading.Text()) && take(reading);
        };
        const bool marked = mKeepEnd || IsMarked(text);
        if (!marked && offer(Start(text)))
            return;
        const QList<int> tails = TailStarts(text);
        for (const int tail : tails) {
            const Reading reading = StartAndEnd(text, tail);
            if (!reading.head.isEmpty() && offer(reading))
                return;
        }
        const QList<int> middles = MiddleStarts(text, names);
        if (!marked) {
            for (const int middle : middles) {
                for (int head = middle - 1; head > 0; --head) {
                    if (!MayEndHead(text, head))
                        continue;
                    const Reading reading = StartAndMiddle(text, head, middle);
                    if (!reading.head.isEmpty() && !reading.middle.isEmpty() && offer(reading))
                        return;
                }
            }
        }
        // The start, a piece of the middle and the end.
        const QList<int> shortTails = tails.mid(0, 2);
        if (!marked) {
            for (const int middle : middles) {
                for (const int tail : shortTails) {
                    for (int head = middle - 1; head > 0; --head) {
                        if (!MayEndHead(text, head))
                            continue;
                        const Reading reading = StartAndMiddle(text, head, middle, tail);
                        if (!reading.head.isEmpty() && !reading.middle.isEmpty() && offer(reading))
                            return;
                    }
                }
            }
        }
        if (!tails.isEmpty()) {
            Reading end;
            end.tail = text.mid(tails.last());
            if (offer(end))
                return;
        }
        if (marked)
            return;
        for (const int middle : middles) {
            for (const int tail : shortTails) {
                if (offer(MiddleAlone(text, middle, tail)))
                    return;
            }
        }
        for (const int middle : middles) {
            if (offer(MiddleAlone(text, middle)))
                return;
        }
    }

    // As many letters of text, before limit, as fit room.
    int LettersThatFit(const QString& text, int limit, int room) const
    {
        int low = 0; // fits
        int high = limit + 1; // does not
        while (high - low > 1) {
            const int mid = (low + high) / 2;
            if (mMetrics.horizontalAdvance(text.left(mid)) <= room)
                low = mid;
            else
                high = mid;
        }
        return low;
    }

    // The longest piece of text, before limit, that fits room and may stand
    // before an ellipsis, without the separators that would stand there.
    QString Piece(const QString& text, int limit, int room) const
    {
        int length = LettersThatFit(text, limit, room);
        while (length > 0 && !MayEndPiece(text, length))
            --length;
        return WithoutSeparatorsAtEnd(text.left(length));
    }

    // Builds a reading with room for what is cut to fit and, where the
    // pieces measured together take a pixel more than each alone, gives
    // the cut piece less room.
    Reading Fitted(int room, const std::function<Reading(int)>& build) const
    {
        for (;;) {
            const Reading reading = build(room);
            const int over = mMetrics.horizontalAdvance(reading.Text()) - mWidth;
            if (over <= 0 || room <= 0)
                return reading;
            room -= over;
        }
    }

    Reading Start(const QString& text) const
    {
        return Fitted(mWidth - mEllipsisWidth, [&](int room) {
            Reading reading;
            reading.head = Piece(text, text.size(), room);
            return reading;
        });
    }

    Reading StartAndEnd(const QString& text, int tail) const
    {
        const QString end = text.mid(tail);
        return Fitted(mWidth - mEllipsisWidth - mMetrics.horizontalAdvance(end), [&](int room) {
            Reading reading;
            reading.tail = end;
            reading.head = Piece(text, tail, room);
            // The ellipsis stands for a word at least.
            if (!HasWord(text.mid(reading.head.size(), tail - reading.head.size())))
                reading.head.clear();
            return reading;
        });
    }

    // The start up to head, whole, as much of the middle from middle on as
    // the row leaves, and the end from tail on, if any.
    Reading StartAndMiddle(const QString& text, int head, int middle, int tail = -1) const
    {
        Reading reading;
        reading.head = WithoutSeparatorsAtEnd(text.left(head));
        if (reading.head.isEmpty() || !HasWord(text.mid(reading.head.size(), middle - reading.head.size())))
            return Reading();
        return WithMiddle(text, reading, middle, tail);
    }

    Reading MiddleAlone(const QString& text, int middle, int tail = -1) const
    {
        if (!HasWord(text.left(middle)))
            return Reading();
        return WithMiddle(text, Reading(), middle, tail);
    }

    Reading WithMiddle(const QString& text, const Reading& start, int middle, int tail) const
    {
        Reading reading = start;
        const int end = tail < 0 ? text.size() : tail;
        if (end <= middle)
            return Reading();
        reading.tail = tail < 0 ? QString() : text.mid(tail);
        const int used =
            mMetrics.horizontalAdvance(reading.head) + 2 * mEllipsisWidth + mMetrics.horizontalAdvance(reading.tail);
        return Fitted(mWidth - used, [&](int room) {
            Reading fitted = reading;
            fitted.middle = MiddlePiece(text.left(end), middle, room);
            return fitted;
        });
    }

    // The piece of text from at on that fits room and leaves a word after
    // it for the second ellipsis.
    QString MiddlePiece(const QString& text, int at, int room) const
    {
        const QString rest = text.mid(at);
        QString piece = Piece(rest, rest.size() - 1, room);
        while (!piece.isEmpty() && !HasWord(rest.mid(piece.size()))) {
            piece = Piece(rest, piece.size() - 1, room);
        }
        return piece;
    }

    // Where the ends that fit the row begin, the shortest first: the last
    // word and the mark, then a word more each, back towards the start;
    // where the last word alone is wider than the row, as many of its
    // letters as fit, three at least.
    QList<int> TailStarts(const QString& text) const
    {
        QList<int> tails;
        const int last = LastWord(text);
        for (int at = last; at > 0 && TailFits(text, at); at = WordStart(text, at - 1)) {
            const int tail = EndStart(text, at);
            if (tail > 0 && (tails.isEmpty() || tail < tails.last()))
                tails << tail;
        }
        if (tails.isEmpty()) {
            const int bodyEnd = BodyEnd(text);
            // About half the row, as a cut in the middle would leave it.
            int at = last + 1;
            while (at < bodyEnd - 3 && !TailFits(text, at, mWidth / 2))
                ++at;
            if (at <= bodyEnd - 3 && TailFits(text, at, mWidth / 2))
                tails << at;
        }
        return tails;
    }

    // Where a piece of the middle may begin, the word where the name leaves
    // the others that start as it does first.
    static QList<int> MiddleStarts(const QString& text, const QStringList& names)
    {
        int alike = 0;
        for (const QString& other : names) {
            if (other != text)
                alike = std::max(alike, CommonPrefix(text, other));
        }
        QList<int> starts;
        const int differs = WordStart(text, std::min(alike, int(text.size()) - 1));
        if (differs > 0)
            starts << differs;
        for (int at = 1; at < text.size(); ++at) {
            if (at != differs && StartsWord(text, at))
                starts << at;
        }
        return starts;
    }

    int BodyEnd(const QString& text) const { return IsMarked(text) ? text.size() - mMark.size() : text.size(); }

    // Where the end always kept begins: the last word and the mark.
    int LastWord(const QString& text) const
    {
        return EndStart(text, WordStart(text, std::max(BodyEnd(text) - 1, 0)));
    }

    bool IsMarked(const QString& text) const
    {
        return !mMark.isEmpty() && text.endsWith(mMark) && text.size() > mMark.size();
    }

    bool TailFits(const QString& text, int tail, int width = -1) const
    {
        return mEllipsisWidth + mMetrics.horizontalAdvance(text.mid(tail)) <= (width < 0 ? mWidth : width);
    }

    // Cut at its end, as plain elision cuts it (a pixel narrower where
    // plain elision measures it a pixel wider than the row).
    QString Plain(const QString& text) const
    {
        for (int room = mWidth;; --room) {
            const QString shown = mMetrics.elidedText(text, Qt::ElideRight, room);
            if (room <= 0 || Fits(shown))
                return shown;
        }
    }

    // Plain elision's text without the first letters of a word it cuts
    // after fewer than three ("Left Derby…", not "Left Derby Co…"); the
    // first word keeps what fits.
    static QString WithoutStub(const QString& text, const QString& plain)
    {
        int length = int(plain.size()) - 1;
        if (!plain.endsWith(cEllipsis) || !text.startsWith(plain.left(length)))
            return plain;
        while (length > 0 && !MayEndPiece(text, length))
            --length;
        const QString head = WithoutSeparatorsAtEnd(text.left(length));
        return head.isEmpty() ? plain : head + cEllipsis;
    }

    // The last resort: the name cut at its end, without a stub unless
    // another name of the list, cut that way as well, would then read the
    // same though plain elision reads the two apart ("Focus (C…" and
    // "Focus (F…" both keep their letter).
    QString LastResort(const QString& text, const QStringList& names) const
    {
        const QString plain = Plain(text);
        const QString shown = WithoutStub(text, plain);
        if (shown == plain)
            return shown;
        for (const QString& other : names) {
            if (other == text || Fits(other))
                continue;
            const QString otherPlain = Plain(other);
            if (otherPlain != plain && WithoutStub(other, otherPlain) == shown && Apart(other, names).isNull())
                return plain;
        }
        return shown;
    }

    const QFontMetrics& mMetrics;
    const int mWidth;
    const QString mMark;
    const bool mKeepEnd;
    const int mEllipsisWidth;
};
} // namespace

QString ElideApart(const QString& text, const QStringList& names, const QFontMetrics& metrics, int width,
                   const QString& mark)
{
    return Cutter(metrics, width, mark).Cut(text, names);
}

QString ElideKeepingEnd(const QString& text, const QFontMetrics& metrics, int width, const QString& mark)
{
    return Cutter(metrics, width, mark, true).Cut(text, {});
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
