/*
 * Copies an INI show file line by line while bounding the length of its lines and of the values
 * under name keys. Copy drives it: the reader delivers bounded lines, IsNameKey picks the keys
 * whose values are limited, and CutValue shortens those. A cut is no failure; it is only noted in
 * the caller's list, when there is one.
 */
#include "BoundedShowFile.h"

#include "Failure.h"
#include "LineReader.h"
#include "SafePath.h"

#include <QFile>

namespace
{
bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The key of an INI line ("key=value"), or "" for another line.
QString KeyOf(const QByteArray& line)
{
    const int equals = line.indexOf('=');
    return equals > 0 ? QString::fromUtf8(line.left(equals)).trimmed() : QString();
}
} // namespace

bool BoundedShowFile::IsNameKey(const QString& key)
{
    // The underscore counts: "Fixture_Name" is a name key, "FileName" is not.
    return key == QLatin1String("Name") || key.endsWith(QLatin1String("_Name")) ||
           key.endsWith(QLatin1String("_Vendor")) || key.endsWith(QLatin1String("_Make")) ||
           key.endsWith(QLatin1String("_Model"));
}

// Counts characters of the escaped text, not bytes, so that no cut falls inside an escape or a
// UTF-8 sequence. With maxChars 3, "ab\x4e2dz" in its quotes counts a, b and the escape, stops at
// z and comes back as "ab\x4e2d" with the closing quote put back.
QByteArray BoundedShowFile::CutValue(const QByteArray& raw, int maxChars)
{
    int chars = 0;
    bool quoted = false;
    int at = 0;
    while (at < raw.size()) {
        const char c = raw.at(at);
        // Quotes are not counted, and are looked at before the limit: a closing quote right after
        // the last allowed character is still passed, so a value of exactly maxChars comes back
        // unchanged.
        if (c == '"') {
            quoted = !quoted;
            ++at;
            continue;
        }
        if (chars == maxChars)
            break;
        ++chars;
        if (c == '\\') {
            // One character however it is escaped: "\x4e2d", "\n", "\\".
            if (at + 1 < raw.size() && (raw.at(at + 1) == 'x' || raw.at(at + 1) == 'X')) {
                at += 2;
                while (at < raw.size() && IsHexDigit(raw.at(at)))
                    ++at;
            } else {
                // Steps over the escaped character as well, so that an escaped quote does not
                // toggle quoted.
                at += 2;
            }
            continue;
        }
        // A character of several UTF-8 bytes stays whole.
        ++at;
        while (at < raw.size() && (uchar(raw.at(at)) & 0xC0) == 0x80)
            ++at;
    }
    // A lone backslash at the end carries the position one past the size, hence not a plain
    // equality.
    if (at >= raw.size())
        return raw;
    QByteArray cut = raw.left(at);
    if (quoted)
        cut += '"';
    return cut;
}

// On failure the target may hold part of the copy, which is not removed here. readFailed is set
// only for an error while reading lines, not for a source refused at opening or a failed write.
bool BoundedShowFile::Copy(const QString& from, const QString& to, QStringList* cuts, QString* why, bool* readFailed)
{
    if (readFailed)
        *readFailed = false;
    QFile source;
    QString refused;
    if (!SafePath::OpenForReading(source, from, &refused))
        return Fail(why, refused);
    QFile copy(to);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fail(why, QStringLiteral("cannot write ") + to);

    // Serves the messages only; whether a value is cut depends on its key, whatever the section.
    QString section;
    LineReader reader(source, cMaxLineBytes);
    QByteArray line;
    bool longer = false;
    while (reader.Next(&line, &longer)) {
        // Such a line still goes through the name check below, so it can be reported twice.
        if (longer && cuts) {
            // Longer than any line of a whole show: kept as far as the bound.
            const QString key = KeyOf(line);
            *cuts << QStringLiteral("line %1%2 cut to %3 bytes")
                         .arg(reader.LineNumber())
                         .arg(key.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" (%1)").arg(QString(section + QLatin1Char('/') + key).left(80)))
                         .arg(cMaxLineBytes);
        }
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            section = QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2));
        } else {
            const int equals = line.indexOf('=');
            const QString key = KeyOf(line);
            if (!key.isEmpty() && IsNameKey(key)) {
                const QByteArray value = line.mid(equals + 1);
                const QByteArray kept = CutValue(value, cMaxNameLength);
                if (kept.size() != value.size()) {
                    line = line.left(equals + 1) + kept;
                    if (cuts)
                        *cuts << QStringLiteral("%1 cut to %2 characters")
                                     .arg(QString(section + QLatin1Char('/') + key).left(80))
                                     .arg(cMaxNameLength);
                }
            }
        }
        line += '\n';
        if (copy.write(line) != line.size())
            return Fail(why, QStringLiteral("cannot write ") + to);
    }
    // The loop ends the same way at the end of the file and on an error; without this check a
    // partly read show would pass as copied.
    if (reader.Failed()) {
        if (readFailed)
            *readFailed = true;
        return Fail(why, QStringLiteral("read error: ") + reader.Error());
    }
    // Writes are buffered, so a full disk may show only here.
    if (!copy.flush())
        return Fail(why, QStringLiteral("cannot write ") + to);
    return true;
}
