#include "ShowFileWriter.h"

#include "Failure.h"

#include <QDateTime>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <algorithm>
#include <charconv>

namespace
{
// Written to the device a block at a time.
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
// %XX, or %UXXXX beyond Latin-1 (upper-case hex).
void AppendEscapedKey(QByteArray& out, const QString& key)
{
    static const char cHex[] = "0123456789ABCDEF";
    for (const QChar c : key) {
        uint ch = c.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                   ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += cHex[ch / 16];
            out += cHex[ch % 16];
        } else {
            out += "%U";
            char code[4];
            for (int i = 3; i >= 0; --i) {
                code[i] = cHex[ch % 16];
                ch >>= 4;
            }
            out.append(code, 4);
        }
    }
}

// QSettings' escaping of a value's text, fed a character at a time: control
// and non-ASCII characters as \xhh (lower-case hex, a hex digit right after
// one escaped too), quotes and backslashes escaped, and the whole in quotes
// when it holds ';', ',' or '=' or begins or ends with a blank.
class ValueEscaper
{
public:
    explicit ValueEscaper(QByteArray& out)
        : mOut(out)
        , mStart(out.size())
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
        switch (ch) {
        case '\0':
            mOut += "\\0";
            mEscapeDigit = true;
            break;
        case '\a':
            mOut += "\\a";
            break;
        case '\b':
            mOut += "\\b";
            break;
        case '\f':
            mOut += "\\f";
            break;
        case '\n':
            mOut += "\\n";
            break;
        case '\r':
            mOut += "\\r";
            break;
        case '\t':
            mOut += "\\t";
            break;
        case '\v':
            mOut += "\\v";
            break;
        case '"':
        case '\\':
            mOut += '\\';
            mOut += char(ch);
            break;
        default:
            if (ch <= 0x1F || ch >= 0x7F) {
                AppendHex(ch);
                mEscapeDigit = true;
            } else {
                mOut += char(ch);
            }
        }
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
        if (mQuotes || (mStart < mOut.size() && (mOut.at(mStart) == ' ' || mOut.at(mOut.size() - 1) == ' '))) {
            mOut.insert(mStart, '"');
            mOut += '"';
        }
    }

private:
    void AppendHex(uint ch)
    {
        char digits[8];
        const auto end = std::to_chars(digits, digits + sizeof digits, ch, 16).ptr;
        mOut += "\\x";
        mOut.append(digits, int(end - digits));
    }

    QByteArray& mOut;
    const int mStart;
    bool mQuotes = false;
    bool mEscapeDigit = false;
};

template <typename T>
void AppendNumber(QByteArray& out, T value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, int(end - digits));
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
    const qint64 offset = mLines.size();
    AppendEscapedKey(mLines, inSection);
    mLines += '=';
    AppendValue(value);
    mLines += '\n';
    section->entries.push_back(T_Entry{inSection, offset, int(mLines.size() - offset)});
    mSettled = false;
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
                                     [&](const T_Entry& e) { return e.key == inSection || e.key.startsWith(below); }),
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
        AppendNumber(mLines, value.toInt());
        return;
    case QMetaType::UInt:
        AppendNumber(mLines, value.toUInt());
        return;
    case QMetaType::LongLong:
        AppendNumber(mLines, value.toLongLong());
        return;
    case QMetaType::ULongLong:
        AppendNumber(mLines, value.toULongLong());
        return;
    case QMetaType::Bool:
        mLines += value.toBool() ? "true" : "false";
        return;
    default:
        break;
    }
    // A list of other than one value is written as its values' texts, each
    // escaped on its own, joined by ", "; an empty one as "@Invalid()".
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        const QVariantList list = value.toList();
        if (list.isEmpty()) {
            mLines += "@Invalid()";
            return;
        }
        for (int i = 0; i < list.size(); ++i) {
            if (i != 0)
                mLines += ", ";
            AppendVariantBytes(list.at(i));
        }
        return;
    }
    AppendVariantBytes(value);
}

void ShowFileWriter::AppendVariantBytes(const QVariant& value)
{
    ValueEscaper escaper(mLines);
    const int type = value.userType();
    if (type == QMetaType::UnknownType) {
        escaper.FeedLatin1("@Invalid()", 10);
    } else if (type == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        escaper.FeedLatin1("@ByteArray(", 11);
        escaper.FeedLatin1(bytes.constData(), bytes.size());
        escaper.Feed(')');
    } else if (IsTextType(type)) {
        const QString text = value.toString();
        if (text.contains(QChar::Null)) {
            escaper.FeedLatin1("@String(", 8);
            escaper.Feed(text);
            escaper.Feed(')');
        } else {
            if (text.startsWith(QLatin1Char('@')))
                escaper.Feed('@');
            escaper.Feed(text);
        }
    } else if (type == QMetaType::QRect) {
        const QRect r = value.toRect();
        escaper.Feed(QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height()));
    } else if (type == QMetaType::QSize) {
        const QSize s = value.toSize();
        escaper.Feed(QString::asprintf("@Size(%d %d)", s.width(), s.height()));
    } else if (type == QMetaType::QPoint) {
        const QPoint p = value.toPoint();
        escaper.Feed(QString::asprintf("@Point(%d %d)", p.x(), p.y()));
    } else {
        // Any other type goes as QSettings streams it.
        const bool dateTime = type == QMetaType::QDateTime;
        mStream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        mStreamBuffer.seek(0);
        mStream << value;
        const int length = int(mStreamBuffer.pos());
        if (dateTime)
            escaper.FeedLatin1("@DateTime(", 10);
        else
            escaper.FeedLatin1("@Variant(", 9);
        escaper.FeedLatin1(mStreamed.constData(), length);
        escaper.Feed(')');
    }
    escaper.Finish();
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
        section.entries.push_back(T_Entry{slash < 0 ? full : full.mid(slash + 1), -1, 0});
        mGroupSection = -1;
    }

    mProvisional = 0;
    mOrder.clear();
    for (size_t i = 0; i < mSections.size(); ++i) {
        auto& entries = mSections[i].entries;
        // Equal keys stay in the order they were set, so the last one wins.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const T_Entry& a, const T_Entry& b) { return a.key < b.key; });
        auto kept = entries.begin();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            auto next = it + 1;
            if (next != entries.end() && next->key == it->key)
                continue;
            *kept++ = std::move(*it);
        }
        entries.erase(kept, entries.end());
        if (!entries.empty())
            mOrder.push_back(int(i));
    }
    std::sort(mOrder.begin(), mOrder.end(),
              [this](int a, int b) { return mSections[size_t(a)].name < mSections[size_t(b)].name; });

    for (size_t n = 0; n < mOrder.size(); ++n) {
        const T_Section& section = mSections[size_t(mOrder[n])];
        mProvisional += SectionHeader(section.name, n == 0).size();
        for (const T_Entry& entry : section.entries)
            mProvisional += entry.offset < 0 ? EndMarkerLine(0).size() : entry.length;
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
            if (entry.offset < 0)
                block += EndMarkerLine(size);
            else
                block.append(mLines.constData() + entry.offset, entry.length);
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
