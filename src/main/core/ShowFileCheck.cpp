#include "ShowFileCheck.h"

#include "Failure.h"
#include "LineReader.h"
#include "SafePath.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QStringList>

namespace ShowFileCheck
{
namespace
{
// No line the check needs is longer; longer ones (names, lists) are passed
// over without being held in memory.
const int cLongestLine = 256;

QString Unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

// The values the check asks for ("Version", "ZZ_FileEnd/Size", ...), read
// line by line as the INI file holds them: a show of any length is looked
// at in a few hundred bytes of memory.
// readError gets why a read failed; the keys read before it are no whole
// file's.
QHash<QString, QString> ReadKeys(QIODevice& device, const QStringList& wanted, QString* readError)
{
    QHash<QString, QString> found;
    QString section;
    QByteArray line;
    bool longer = false;
    LineReader reader(device, cLongestLine);
    while (reader.Next(&line, &longer)) {
        // Names and lists: no line the check needs.
        if (longer)
            continue;
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
            continue;
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
            section = text.mid(1, text.size() - 2);
            if (section == QLatin1String("General"))
                section.clear();
            continue;
        }
        const int equals = text.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = text.left(equals).trimmed();
        const QString path = section.isEmpty() ? key : section + QLatin1Char('/') + key;
        if (wanted.contains(path))
            found.insert(path, Unquoted(text.mid(equals + 1)));
    }
    if (reader.Failed())
        *readError = reader.Error();
    return found;
}

bool Judge(QIODevice& device, qint64 fileLength, QString* why, bool* readFailed)
{
    const QString endKey = QLatin1String(cEndGroup) + QLatin1Char('/') + QLatin1String(cEndKey);
    const QStringList wanted{QStringLiteral("Version"), endKey, QStringLiteral("Network/IsDhcp"),
                             QStringLiteral("RigView/Zoom")};
    QString readError;
    const QHash<QString, QString> keys = ReadKeys(device, wanted, &readError);
    if (readFailed)
        *readFailed = !readError.isEmpty();
    if (!readError.isEmpty())
        return Fail(why, QStringLiteral("read error: ") + readError);
    QString version = keys.value(QStringLiteral("Version"));
    if (version.isEmpty())
        return Fail(why, QStringLiteral("no show version"));
    if (version.startsWith(QLatin1Char('v')))
        version.remove(0, 1);
    const qint64 build = version.toLongLong();  // not a number: 0
    if (build >= cFirstBuildWithEndMarker) {
        const qint64 marked = keys.value(endKey).toLongLong();
        if (marked != fileLength)
            return Fail(why, QStringLiteral("end marker %1 for %2 bytes").arg(marked).arg(fileLength));
        return true;
    }
    const QString dhcp = keys.value(QStringLiteral("Network/IsDhcp"));
    const bool networkWhole = dhcp == QLatin1String("false") || dhcp == QLatin1String("true");
    bool zoomRead = false;
    const int zoom = keys.value(QStringLiteral("RigView/Zoom")).toInt(&zoomRead);
    const bool rigViewWhole = zoomRead && zoom != -1;
    if (!(networkWhole && rigViewWhole))
        return Fail(why, QStringLiteral("an older show without its last groups"));
    return true;
}
} // namespace

bool IsWhole(const QString& path, qint64 fileLength, QString* why, bool* readFailed)
{
    if (readFailed)
        *readFailed = false;
    QFile file;
    QString refused;
    if (!SafePath::OpenForReading(file, path, &refused))
        return Fail(why, refused);
    return Judge(file, fileLength, why, readFailed);
}

bool IsWholeData(const QByteArray& data, QString* why)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return Judge(buffer, data.size(), why, nullptr);
}
}  // namespace ShowFileCheck
