#include "ShowFileWriter.h"

#include "Failure.h"

#include <QDateTime>
#include <QIODevice>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

namespace
{
// Written to the device a block at a time; the lines are kept in blocks of
// the same size (a larger one for a line that needs it).
const int cBlock = 1 << 20;

int DecimalDigits(qint64 value)
{
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// QSettings' key normalisation: no slash at either end, none doubled.
QString NormalizedKey(const QString& key)
{
    QString result;
    result.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('/') && (result.isEmpty() || result.endsWith(QLatin1Char('/'))))
            continue;
        result += c;
    }
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

// A key or group name as QSettings writes it to an INI file: letters,
// digits, '_', '-' and '.' as they are, '/' as '\', any other character as
// %XX, or %UXXXX beyond Latin-1 (upper-case hex). At most six bytes a
// character, written from out on; returns the end, and whether every
// character went as it is.
char* EscapeKey(char* out, const QString& key, bool* plain = nullptr)
{
    static const char cHex[] = "0123456789ABCDEF";
    bool asItIs = true;
    for (const QChar c : key) {
        uint ch = c.unicode();
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
            ch == '-' || ch == '.') {
            *out++ = char(ch);
            continue;
        }
        asItIs = false;
        if (ch == '/') {
            *out++ = '\\';
        } else if (ch <= 0xFF) {
            *out++ = '%';
            *out++ = cHex[ch / 16];
            *out++ = cHex[ch % 16];
        } else {
            *out++ = '%';
            *out++ = 'U';
            for (int i = 3; i >= 0; --i)
                out[i] = cHex[(ch >> (4 * (3 - i))) % 16];
            out += 4;
        }
    }
    if (plain)
        *plain = asItIs;
    return out;
}

const int cMostPerChar = 6;

void AppendEscapedKey(QByteArray& out, const QString& key)
{
    const int start = out.size();
    out.resize(start + cMostPerChar * key.size());
    out.resize(int(EscapeKey(out.data() + start, key) - out.constData()));
}

// QSettings' escaping of a value's text, fed a character at a time: control
// and non-ASCII characters as \xhh (lower-case hex, a hex digit right after
// one escaped too), quotes and backslashes escaped, and the whole in quotes
// when it holds ';', ',' or '=' or begins or ends with a blank. Written from
// at on, which has room for every character fed escaped at worst
// (cMostPerChar bytes) and the two quotes.
class ValueEscaper
{
public:
    explicit ValueEscaper(char*& at)
        : mAt(at)
        , mStart(at)
    {
    }

    void Feed(uint ch)
    {
        if (ch == ';' || ch == ',' || ch == '=')
            mQuotes = true;
        if (mEscapeDigit && ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))) {
            AppendHex(ch);
            return;
        }
        mEscapeDigit = false;
        char escaped = 0;
        switch (ch) {
        case '\0':
            escaped = '0';
            mEscapeDigit = true;
            break;
        case '\a':
            escaped = 'a';
            break;
        case '\b':
            escaped = 'b';
            break;
        case '\f':
            escaped = 'f';
            break;
        case '\n':
            escaped = 'n';
            break;
        case '\r':
            escaped = 'r';
            break;
        case '\t':
            escaped = 't';
            break;
        case '\v':
            escaped = 'v';
            break;
        case '"':
        case '\\':
            escaped = char(ch);
            break;
        default:
            if (ch <= 0x1F || ch >= 0x7F) {
                AppendHex(ch);
                mEscapeDigit = true;
            } else {
                *mAt++ = char(ch);
            }
            return;
        }
        *mAt++ = '\\';
        *mAt++ = escaped;
    }

    void Feed(const QString& text)
    {
        for (const QChar c : text)
            Feed(c.unicode());
    }

    void FeedLatin1(const char* text, int length)
    {
        for (int i = 0; i < length; ++i)
            Feed(uchar(text[i]));
    }

    void Finish()
    {
        if (mQuotes || (mStart < mAt && (*mStart == ' ' || mAt[-1] == ' '))) {
            std::memmove(mStart + 1, mStart, size_t(mAt - mStart));
            *mStart = '"';
            ++mAt;
            *mAt++ = '"';
        }
    }

private:
    void AppendHex(uint ch)
    {
        *mAt++ = '\\';
        *mAt++ = 'x';
        mAt = std::to_chars(mAt, mAt + 4, ch, 16).ptr;
    }

    char*& mAt;
    char* const mStart;
    bool mQuotes = false;
    bool mEscapeDigit = false;
};

// The most digits (and sign) of any integer written.
const int cMostDigits = 20;

template <typename T>
void AppendNumber(QByteArray& out, T value)
{
    char digits[cMostDigits];
    out.append(digits, int(std::to_chars(digits, digits + cMostDigits, value).ptr - digits));
}

// The order of QString (UTF-16 code units) over keys held as Latin-1 bytes
// (length >= 0) or as UTF-16 (-length units).
int CompareKeys(const char* a, int aLength, const char* b, int bLength)
{
    if (aLength >= 0 && bLength >= 0) {
        const int byBytes = std::memcmp(a, b, size_t(std::min(aLength, bLength)));
        return byBytes != 0 ? byBytes : aLength - bLength;
    }
    const auto unit = [](const char* key, bool wide, int i) -> uint {
        if (!wide)
            return uchar(key[i]);
        ushort u;
        std::memcpy(&u, key + 2 * i, 2);
        return u;
    };
    const bool aWide = aLength < 0;
    const bool bWide = bLength < 0;
    aLength = std::abs(aLength);
    bLength = std::abs(bLength);
    const int common = std::min(aLength, bLength);
    for (int i = 0; i < common; ++i) {
        const uint x = unit(a, aWide, i);
        const uint y = unit(b, bWide, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return aLength - bLength;
}

// The text QSettings makes of a value of the types it writes as text.
bool IsTextType(int type)
{
    switch (type) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QKeySequence:
        return true;
    default:
        return false;
    }
}
} // namespace

ShowFileWriter::ShowFileWriter()
    : mStreamBuffer(&mStreamed)
{
    mStreamBuffer.open(QIODevice::WriteOnly);
    mStream.setDevice(&mStreamBuffer);
}

ShowFileWriter::~ShowFileWriter() = default;

void ShowFileWriter::beginGroup(const QString& prefix)
{
    const QString name = NormalizedKey(prefix);
    mGroupLengths.append(name.size());
    if (!name.isEmpty())
        mPrefix += name + QLatin1Char('/');
    mGroupSection = -1;
}

void ShowFileWriter::endGroup()
{
    if (mGroupLengths.isEmpty())
        return;
    const int length = mGroupLengths.takeLast();
    if (length > 0)
        mPrefix.chop(length + 1);
    mGroupSection = -1;
}

ShowFileWriter::T_Section& ShowFileWriter::SectionNamed(const QString& name)
{
    auto found = mSectionIndex.constFind(name);
    if (found == mSectionIndex.constEnd()) {
        found = mSectionIndex.insert(name, int(mSections.size()));
        mSections.push_back(T_Section{name, {}});
    }
    return mSections[size_t(found.value())];
}

void ShowFileWriter::setValue(const QString& key, const QVariant& value)
{
    // As QSettings: an empty key writes nothing.
    if (key.isEmpty())
        return;
    T_Section* section = nullptr;
    QString inSection;
    if (mGroupSection < 0) {
        const int slash = mPrefix.indexOf(QLatin1Char('/'));
        mOneLevelGroup = slash < 0 || slash == mPrefix.size() - 1;
        if (mOneLevelGroup)
            mGroupSection = int(&SectionNamed(mPrefix.left(slash)) - mSections.data());
    }
    if (mOneLevelGroup && !key.contains(QLatin1Char('/'))) {
        section = &mSections[size_t(mGroupSection)];
        inSection = key;
    } else {
        // A key below its group's first level: the section is the first
        // level, the rest of the path is the key.
        const QString full = mPrefix + NormalizedKey(key);
        const int slash = full.indexOf(QLatin1Char('/'));
        section = &SectionNamed(slash < 0 ? QString() : full.left(slash));
        inSection = slash < 0 ? full : full.mid(slash + 1);
    }
    mLineStart = mAt;
    Room(qint64(cMostPerChar) * inSection.size() + 1);
    bool plain = false;
    mAt = EscapeKey(mAt, inSection, &plain);
    *mAt++ = '=';
    AppendValue(value);
    Room(1);
    *mAt++ = '\n';
    T_Entry entry{mLineStart, mLineStart, int(mAt - mLineStart), int(inSection.size())};
    if (!plain) {
        entry.key = KeepWide(inSection);
        entry.keyLength = -int(inSection.size());
    }
    section->entries.push_back(entry);
    mSettled = false;
}

void ShowFileWriter::Room(qint64 most)
{
    if (mBlockEnd - mAt >= most)
        return;
    const qint64 begun = mAt - mLineStart;
    // Each block twice the last, up to eight times the first: few of them,
    // and little left unused at the end.
    const qint64 size = std::max<qint64>(qint64(cBlock) << std::min<size_t>(mBlocks.size(), 3), begun + most);
    mBlocks.emplace_back(new char[size_t(size)]);
    char* block = mBlocks.back().get();
    if (begun > 0)
        std::memcpy(block, mLineStart, size_t(begun));
    mLineStart = block;
    mAt = block + begun;
    mBlockEnd = block + size;
}

void ShowFileWriter::AppendRaw(const char* bytes, int length)
{
    Room(length);
    std::memcpy(mAt, bytes, size_t(length));
    mAt += length;
}

const char* ShowFileWriter::KeepWide(const QString& key)
{
    const qint64 bytes = 2 * qint64(key.size());
    mLineStart = mAt;
    Room(bytes + 1);
    // Aligned for QChar, which KeyOf reads it as.
    mAt += reinterpret_cast<quintptr>(mAt) % 2;
    char* kept = mAt;
    std::memcpy(kept, key.utf16(), size_t(bytes));
    mAt += bytes;
    return kept;
}

QString ShowFileWriter::KeyOf(const T_Entry& entry)
{
    if (entry.keyLength >= 0)
        return QString::fromLatin1(entry.key, entry.keyLength);
    return QString(reinterpret_cast<const QChar*>(entry.key), -entry.keyLength);
}

int ShowFileWriter::Compare(const T_Entry& a, const T_Entry& b)
{
    return CompareKeys(a.key, a.keyLength, b.key, b.keyLength);
}

void ShowFileWriter::remove(const QString& key)
{
    // As QSettings: an empty key is the group itself, and the key goes with
    // every key below it.
    const QString normalized = NormalizedKey(key);
    RemoveFull(normalized.isEmpty() ? NormalizedKey(mPrefix) : mPrefix + normalized);
}

void ShowFileWriter::RemoveFull(const QString& full)
{
    if (full.isEmpty()) {
        for (T_Section& section : mSections)
            section.entries.clear();
        return;
    }
    const int slash = full.indexOf(QLatin1Char('/'));
    const QString sectionName = slash < 0 ? QString() : full.left(slash);
    const QString inSection = slash < 0 ? full : full.mid(slash + 1);
    const QString below = inSection + QLatin1Char('/');
    if (mSectionIndex.contains(sectionName)) {
        auto& entries = SectionNamed(sectionName).entries;
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&inSection, &below](const T_Entry& e) {
                                         const QString key = KeyOf(e);
                                         return key == inSection || key.startsWith(below);
                                     }),
                      entries.end());
    }
    if (slash < 0 && mSectionIndex.contains(full))
        SectionNamed(full).entries.clear();
    mSettled = false;
}

void ShowFileWriter::AppendValue(const QVariant& value)
{
    const int type = value.userType();
    switch (type) {
    case QMetaType::Int:
        Room(cMostDigits);
        mAt = std::to_chars(mAt, mAt + cMostDigits, value.toInt()).ptr;
        return;
    case QMetaType::UInt:
        Room(cMostDigits);
        mAt = std::to_chars(mAt, mAt + cMostDigits, value.toUInt()).ptr;
        return;
    case QMetaType::LongLong:
        Room(cMostDigits);
        mAt = std::to_chars(mAt, mAt + cMostDigits, value.toLongLong()).ptr;
        return;
    case QMetaType::ULongLong:
        Room(cMostDigits);
        mAt = std::to_chars(mAt, mAt + cMostDigits, value.toULongLong()).ptr;
        return;
    case QMetaType::Bool:
        if (value.toBool())
            AppendRaw("true", 4);
        else
            AppendRaw("false", 5);
        return;
    default:
        break;
    }
    // A list of other than one value is written as its values' texts, each
    // escaped on its own, joined by ", "; an empty one as "@Invalid()".
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        const QVariantList list = value.toList();
        if (list.isEmpty()) {
            AppendRaw("@Invalid()", 10);
            return;
        }
        for (int i = 0; i < list.size(); ++i) {
            if (i != 0)
                AppendRaw(", ", 2);
            AppendVariantBytes(list.at(i));
        }
        return;
    }
    AppendVariantBytes(value);
}

void ShowFileWriter::AppendEscapedText(const char* before, const QString& text, const char* after)
{
    const int beforeLength = int(std::strlen(before));
    const int afterLength = int(std::strlen(after));
    Room(qint64(cMostPerChar) * (beforeLength + text.size() + afterLength) + 2);
    ValueEscaper escaper(mAt);
    escaper.FeedLatin1(before, beforeLength);
    escaper.Feed(text);
    escaper.FeedLatin1(after, afterLength);
    escaper.Finish();
}

void ShowFileWriter::AppendEscapedLatin1(const char* before, const char* text, int length, const char* after)
{
    const int beforeLength = int(std::strlen(before));
    const int afterLength = int(std::strlen(after));
    Room(qint64(cMostPerChar) * (beforeLength + length + afterLength) + 2);
    ValueEscaper escaper(mAt);
    escaper.FeedLatin1(before, beforeLength);
    escaper.FeedLatin1(text, length);
    escaper.FeedLatin1(after, afterLength);
    escaper.Finish();
}

void ShowFileWriter::AppendVariantBytes(const QVariant& value)
{
    const int type = value.userType();
    if (type == QMetaType::UnknownType) {
        AppendEscapedLatin1("@Invalid()", "", 0, "");
    } else if (type == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        AppendEscapedLatin1("@ByteArray(", bytes.constData(), bytes.size(), ")");
    } else if (IsTextType(type)) {
        const QString text = value.toString();
        if (text.contains(QChar::Null))
            AppendEscapedText("@String(", text, ")");
        else
            AppendEscapedText(text.startsWith(QLatin1Char('@')) ? "@" : "", text, "");
    } else if (type == QMetaType::QRect) {
        const QRect r = value.toRect();
        AppendEscapedText("", QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height()), "");
    } else if (type == QMetaType::QSize) {
        const QSize s = value.toSize();
        AppendEscapedText("", QString::asprintf("@Size(%d %d)", s.width(), s.height()), "");
    } else if (type == QMetaType::QPoint) {
        const QPoint p = value.toPoint();
        AppendEscapedText("", QString::asprintf("@Point(%d %d)", p.x(), p.y()), "");
    } else if (type == QMetaType::QPointF) {
        // Every channel of every cue has a position, mostly the one before:
        // the last one's text is kept (the same bits, the same bytes).
        const QPointF point = value.toPointF();
        if (!mPointText.isEmpty() && std::memcmp(&point, &mPoint, sizeof point) == 0) {
            AppendRaw(mPointText.constData(), mPointText.size());
            return;
        }
        const qint64 from = mAt - mLineStart;
        AppendStreamed(value);
        mPoint = point;
        mPointText = QByteArray(mLineStart + from, int(mAt - mLineStart - from));
    } else {
        AppendStreamed(value);
    }
}

void ShowFileWriter::AppendStreamed(const QVariant& value)
{
    const bool dateTime = value.userType() == QMetaType::QDateTime;
    mStream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
    mStreamBuffer.seek(0);
    mStream << value;
    const int length = int(mStreamBuffer.pos());
    AppendEscapedLatin1(dateTime ? "@DateTime(" : "@Variant(", mStreamed.constData(), length, ")");
}

void ShowFileWriter::SetEndMarker(const QString& group, const QString& key)
{
    mEndGroup = NormalizedKey(group);
    mEndKey = NormalizedKey(key);
    mSettled = false;
}

qint64 ShowFileWriter::EndMarkerSize(qint64 provisionalLength)
{
    // Settles on the fixed point: the length that holds its own digits.
    qint64 size = provisionalLength;
    for (int round = 0; round < 4; ++round) {
        const qint64 next = provisionalLength - 1 + DecimalDigits(size);
        if (next == size)
            break;
        size = next;
    }
    return size;
}

QByteArray ShowFileWriter::EndMarkerLine(qint64 size) const
{
    QByteArray line;
    AppendEscapedKey(line, mEndKey);
    line += '=';
    AppendNumber(line, size);
    line += '\n';
    return line;
}

namespace
{
QByteArray SectionHeader(const QString& name, bool first)
{
    QByteArray header;
    if (!first)
        header += '\n';
    QByteArray escaped;
    AppendEscapedKey(escaped, name);
    if (escaped.isEmpty())
        header += "[General]";
    else if (qstricmp(escaped.constData(), "general") == 0)
        header += "[%General]";
    else
        header += '[' + escaped + ']';
    header += '\n';
    return header;
}
} // namespace

void ShowFileWriter::Settle()
{
    if (mSettled)
        return;
    // The marker is a key of its section like any other; it replaces a
    // value set under its name, and its line is made once the length is
    // known.
    if (!mEndKey.isEmpty()) {
        const QString full = mEndGroup.isEmpty() ? mEndKey : mEndGroup + QLatin1Char('/') + mEndKey;
        RemoveFull(full);
        const int slash = full.indexOf(QLatin1Char('/'));
        T_Section& section = SectionNamed(slash < 0 ? QString() : full.left(slash));
        const QString key = slash < 0 ? full : full.mid(slash + 1);
        section.entries.push_back(T_Entry{nullptr, KeepWide(key), 0, -int(key.size())});
        mGroupSection = -1;
    }

    mProvisional = 0;
    mOrder.clear();
    // The cues of a show set the same keys in the same order, a section
    // each: the order found for one section serves every next one that
    // matches it key for key, with no sort.
    std::vector<T_Entry> lastSet;
    std::vector<int> lastKept;
    std::vector<T_Entry> settled;
    const auto sameKey = [](const T_Entry& a, const T_Entry& b) {
        // Keys of different lengths, both as they are, at a glance.
        if (a.keyLength >= 0 && b.keyLength >= 0 && a.keyLength != b.keyLength)
            return false;
        return Compare(a, b) == 0;
    };
    for (size_t i = 0; i < mSections.size(); ++i) {
        auto& entries = mSections[i].entries;
        if (entries.size() != lastSet.size() ||
            !std::equal(entries.begin(), entries.end(), lastSet.begin(), sameKey)) {
            lastSet = entries;
            std::vector<int> order(entries.size());
            std::iota(order.begin(), order.end(), 0);
            // Equal keys stay in the order they were set, so the last one
            // wins.
            std::stable_sort(order.begin(), order.end(),
                             [&lastSet](int a, int b) { return Compare(lastSet[size_t(a)], lastSet[size_t(b)]) < 0; });
            lastKept.clear();
            for (size_t n = 0; n < order.size(); ++n) {
                if (n + 1 < order.size() && sameKey(lastSet[size_t(order[n + 1])], lastSet[size_t(order[n])]))
                    continue;
                lastKept.push_back(order[n]);
            }
        }
        settled.clear();
        for (const int n : lastKept)
            settled.push_back(entries[size_t(n)]);
        entries.swap(settled);
        if (!entries.empty())
            mOrder.push_back(int(i));
    }
    std::sort(mOrder.begin(), mOrder.end(),
              [this](int a, int b) { return mSections[size_t(a)].name < mSections[size_t(b)].name; });

    for (size_t n = 0; n < mOrder.size(); ++n) {
        const T_Section& section = mSections[size_t(mOrder[n])];
        mProvisional += SectionHeader(section.name, n == 0).size();
        for (const T_Entry& entry : section.entries)
            mProvisional += entry.line ? entry.length : EndMarkerLine(0).size();
    }
    mSettled = true;
}

qint64 ShowFileWriter::Size()
{
    Settle();
    return mEndKey.isEmpty() ? mProvisional : EndMarkerSize(mProvisional);
}

bool ShowFileWriter::WriteTo(QIODevice& device, QString* why)
{
    const qint64 size = Size();
    QByteArray block;
    block.reserve(cBlock + 4096);
    qint64 written = 0;
    const auto flush = [&]() {
        if (block.isEmpty())
            return true;
        if (device.write(block) != block.size())
            return false;
        written += block.size();
        block.resize(0);
        return true;
    };
    for (size_t n = 0; n < mOrder.size(); ++n) {
        const T_Section& section = mSections[size_t(mOrder[n])];
        block += SectionHeader(section.name, n == 0);
        for (const T_Entry& entry : section.entries) {
            if (entry.line)
                block.append(entry.line, entry.length);
            else
                block += EndMarkerLine(size);
            if (block.size() >= cBlock && !flush())
                return Fail(why, QStringLiteral("cannot write the show file: ") + device.errorString());
        }
    }
    if (!flush())
        return Fail(why, QStringLiteral("cannot write the show file: ") + device.errorString());
    if (written != size)
        return Fail(why, QStringLiteral("the show file came out %1 bytes long, not %2").arg(written).arg(size));
    return true;
}
