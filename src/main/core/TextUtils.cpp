/*
 * Turns durations, files, firmware names and foreign text into strings for pages and logs. The
 * functions share no state. The firmware search collects names by pattern first and then, on
 * request, drops those whose version ranks below a minimum read from the data folder. A file that
 * cannot be opened raises no error: the reader gives an empty string and the search its unfiltered
 * list.
 */
#include "TextUtils.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

QString FormatTime(unsigned int ms)
{
    const unsigned int minutes = ms / 60000;
    const unsigned int seconds = (ms % 60000) / 1000;
    // Integer division drops the last millisecond digit instead of rounding: 125047 ms gives 2, 5
    // and 4, shown as "2:05.04 min", and 9 ms shows as "0 sec".
    const unsigned int hundredths = (ms % 1000) / 10;

    QString text;
    if (minutes > 0)
        text = QString::number(minutes) + QLatin1Char(':') + QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
    else
        text = QString::number(seconds);
    if (hundredths > 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0'));
    text += minutes > 0 ? QStringLiteral(" min") : QStringLiteral(" sec");
    return text;
}

QString ReadTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&file);
    // Our texts (help pages in eight languages) are UTF-8 whatever the
    // locale the console runs in; a byte-order mark still wins.
    stream.setCodec("UTF-8");
    const QString text = stream.readAll();
    file.close();
    return text;
}

namespace
{
// "3.04" -> 3004. A part that is not a number counts as 0.
int VersionValue(const QString& text)
{
    const int dot = text.indexOf(QLatin1Char('.'));
    const QString major = dot < 0 ? text : text.left(dot);
    const QString minor = dot < 0 ? QString() : text.mid(dot + 1);
    // The minor part counts as a whole number, not as a decimal fraction: "3.4" and "3.04" both
    // give 3004, while "3.10" gives 3010 and ranks above them.
    return 1000 * major.toInt() + minor.toInt();
}
}

QStringList FindFirmwareImage(const QString& folder, bool checkVersion)
{
    const QString prefix = ProductNameLower() + QStringLiteral("_v");
    const QDir dir(folder);
    QStringList images = dir.entryList(QStringList() << prefix + QStringLiteral("*.??*") + QStringLiteral("img"),
                                       QDir::NoFilter, QDir::NoSort);
    if (!checkVersion)
        return images;

    QFile minFile(DataPath() + QStringLiteral("min_version"));
    // Without a readable minimum, or with an empty first line, nothing is filtered and the whole
    // list is returned.
    if (!minFile.exists() || !minFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return images;
    const QString firstLine = QString::fromLatin1(minFile.readLine()).trimmed();
    minFile.close();
    if (firstLine.isEmpty())
        return images;

    const int lowest = VersionValue(firstLine);
    QStringList kept;
    for (const QString& name : qAsConst(images)) {
        QString version = name.mid(prefix.length());
        version.chop(4); // ".img"
        if (VersionValue(version) >= lowest)
            kept << name;
    }
    return kept;
}

QString LogQuote(const QString& text, int maxChars)
{
    QString quoted;
    for (const QChar c : text) {
        // The limit counts escaped output, not input characters, and is tested before each
        // addition. The result can therefore pass maxChars by the rest of one escape plus the
        // three dots, but an escape is never cut in half.
        if (quoted.size() >= maxChars) {
            quoted += QStringLiteral("...");
            break;
        }
        if (c == QLatin1Char('\n'))
            quoted += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            quoted += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            quoted += QStringLiteral("\\t");
        else if (c == QLatin1Char('\\'))
            quoted += QStringLiteral("\\\\");
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                 c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            quoted += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            quoted += c;
    }
    return quoted;
}
