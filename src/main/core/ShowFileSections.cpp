#include "ShowFileSections.h"

#include "Failure.h"

#include <QAtomicInt>
#include <QFile>
#include <QMap>

#include <cstdio>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One line of the file as QSettings reads it, from *pos on: [*start,
// *start + *length), and where its "=" is (-1 without one). A quoted value
// runs over line ends, a backslash takes the character after it (a line end
// with it), an unquoted ";" ends the line and a ";" that begins one makes it
// a comment. False at the end of the text; *open tells a quote left open,
// *dangling a backslash that is the text's last byte.
bool NextLine(const QByteArray& data, int* pos, int* start, int* length, int* equals, bool* open, bool* dangling)
{
    const char* d = data.constData();
    const int size = data.size();
    bool quoted = false;
    *equals = -1;
    *dangling = false;
    int lineStart = *pos;
    while (lineStart < size && IsSpace(d[lineStart]))
        ++lineStart;
    int i = lineStart;
    while (i < size) {
        const char ch = d[i++];
        if (ch == '=') {
            if (!quoted && *equals == -1)
                *equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!quoted) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            *dangling = i == size;
            if (i < size) {
                const char next = d[i++];
                if (i < size) {
                    const char after = d[i];
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (ch == ';') {
            if (i == lineStart + 1) {
                while (i < size && d[i] != '\n' && d[i] != '\r')
                    ++i;
                while (i < size && IsSpace(d[i]))
                    ++i;
                lineStart = i;
            } else if (!quoted) {
                --i;
                break;
            }
        }
    }
    *pos = i;
    *start = lineStart;
    *length = i - lineStart;
    *open = quoted;
    return *length > 0;
}

enum class E_Name { Top, Group, Unknown };

// A section's name as QSettings reads it: "General" in any case is the top
// level, "%General" the group "general"; "%XX" and "%UXXXX" stand for a
// character. A name with a slash, a backslash (a slash to QSettings) or an
// escape written any other way is not told apart here.
E_Name SectionName(const QByteArray& raw, QString* name)
{
    name->clear();
    if (raw.compare("general", Qt::CaseInsensitive) == 0)
        return E_Name::Top;
    if (raw.compare("%general", Qt::CaseInsensitive) == 0) {
        *name = QStringLiteral("general");
        return E_Name::Group;
    }
    for (int i = 0; i < raw.size();) {
        const char ch = raw.at(i);
        if (ch == '\\' || ch == '/')
            return E_Name::Unknown;
        if (ch != '%') {
            *name += QLatin1Char(ch);
            ++i;
            continue;
        }
        const bool wide = i + 1 < raw.size() && raw.at(i + 1) == 'U';
        const int first = wide ? i + 2 : i + 1;
        const int digits = wide ? 4 : 2;
        if (first + digits > raw.size())
            return E_Name::Unknown;
        for (int d = first; d < first + digits; ++d) {
            if (!IsHexDigit(raw.at(d)))
                return E_Name::Unknown;
        }
        const QChar decoded(ushort(raw.mid(first, digits).toUInt(nullptr, 16)));
        if (decoded == QLatin1Char('/'))
            return E_Name::Unknown;
        *name += decoded;
        i = first + digits;
    }
    return E_Name::Group;
}

// What ends a line that is moved: a line ending in a line end (one a
// backslash takes, the only way a line can) gets that same character, which
// QSettings never reads as a pair with it; a backslash followed by CR and
// LF, or by LF and CR, would take both, and the next line with them. Any
// other line gets LF.
char LineEnd(char last)
{
    return last == '\r' ? '\r' : '\n';
}

bool WriteFile(const QString& path, const QByteArray& text, QString* why)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush())
        return Fail(why, QStringLiteral("cannot write ") + path);
    return true;
}

// Part files are never named twice in a run: QSettings keeps small parsed
// files by name, and a part of the same size written within the same
// millisecond would read as the one before.
QAtomicInt sSplits;
} // namespace

bool ShowFileSections::Split(const QString& path, const PartOf& partOf, QStringList* parts, QString* why)
{
    parts->clear();
    QByteArray data;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Fail(why, QStringLiteral("cannot read ") + path);
        data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return Fail(why, QStringLiteral("cannot read ") + path);
    }
    if (data.startsWith("\xef\xbb\xbf"))
        return Fail(why, QStringLiteral("a byte-order mark"));

    QByteArray rest;
    rest.reserve(data.size() / 16);
    QMap<int, QByteArray> byKey;
    QByteArray* into = &rest;
    bool top = true;
    int pos = 0;
    int start = 0;
    int length = 0;
    int equals = -1;
    bool open = false;
    bool dangling = false;
    QString name;
    while (NextLine(data, &pos, &start, &length, &equals, &open, &dangling)) {
        // Only the last line can be left open: it runs to the end.
        if (open)
            return Fail(why, QStringLiteral("a quote left open at the end"));
        // It would take the line end put after it, and the next line with it.
        if (dangling)
            return Fail(why, QStringLiteral("a backslash at the end"));
        const char* line = data.constData() + start;
        if (line[0] == '[') {
            const int close = data.indexOf(']', start);
            const int end = close == -1 || close >= start + length ? start + length : close;
            const E_Name kind = SectionName(data.mid(start + 1, end - start - 1).trimmed(), &name);
            if (kind == E_Name::Unknown)
                return Fail(why, QStringLiteral("a section name with a slash or an escape written otherwise"));
            top = kind == E_Name::Top;
            const int key = top ? -1 : partOf(name);
            into = key < 0 ? &rest : &byKey[key];
        } else if (top && equals >= 0) {
            // A key of the top level names a group with a slash, a backslash
            // or an escape: it could reach into a part.
            for (int i = start; i < equals; ++i) {
                const char c = data.at(i);
                if (c == '/' || c == '\\' || c == '%')
                    return Fail(why, QStringLiteral("a top-level key reaching into a group"));
            }
        }
        into->append(line, length);
        into->append(LineEnd(line[length - 1]));
    }
    if (byKey.isEmpty())
        return true;
    data = QByteArray();

    // Each part's file whole before the rest replaces the file: any failure
    // leaves the file as it was.
    const int split = sSplits.fetchAndAddRelaxed(1);
    auto removeParts = [parts] {
        for (const QString& part : qAsConst(*parts))
            QFile::remove(part);
        parts->clear();
    };
    QByteArray text;
    for (auto it = byKey.begin(); it != byKey.end();) {
        text += std::exchange(it.value(), QByteArray());
        ++it;
        if (text.size() < cPartBytes && it != byKey.end())
            continue;
        // One pass over the pattern: a "%" in the folder's name stays as it is.
        const QString part =
            QStringLiteral("%1.%2-%3").arg(path, QString::number(split), QString::number(parts->size()));
        *parts << part;
        if (!WriteFile(part, text, why)) {
            removeParts();
            return false;
        }
        text.clear();
    }
    const QString staged = path + QStringLiteral(".rest");
    if (!WriteFile(staged, rest, why) ||
        std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(staged);
        removeParts();
        return Fail(why, QStringLiteral("cannot write ") + path);
    }
    return true;
}
