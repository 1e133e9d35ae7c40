/*
 * Converts Wi-Fi settings to the text of the configuration file and back, and stores that text.
 * Format puts the strings in unchecked, so they must already be free of line ends and double
 * quotes: Parse splits at line ends and strips quotes from the name.
 */
#include "WiFiConfigFile.h"

#include <QList>
#include <QSaveFile>

QByteArray WiFiConfigFile::Format(const T_WiFiParams& params)
{
    switch (params.Mode) {
    case eWiFiAccessPoint:
        return QByteArrayLiteral("mode=wap");
    case eWiFiClient: {
        // One arg call fills both places in a single pass, so a network name of "%2" stays as it
        // is instead of taking in the key.
        QString text = QStringLiteral("mode=client\nssid=\"%1\"\npsk=%2\n").arg(params.Ssid, params.Password);
        if (!params.StaticIp.isEmpty())
            text += QStringLiteral("staticip=%1/%2\n").arg(params.StaticIp, params.Netmask);
        // UTF-8: the network name's bytes must be those the key was made
        // from; for ASCII names it is the same as Latin-1.
        return text.toUtf8();
    }
    default:
        return QByteArray();
    }
}

WiFiConfigFile::T_Content WiFiConfigFile::Parse(const QByteArray& text)
{
    T_Content content;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& rawLine : lines) {
        // Files of older consoles may hold Latin-1.
        QString line = QString::fromUtf8(rawLine);
        if (line.contains(QChar::ReplacementCharacter))
            line = QString::fromLatin1(rawLine);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only the first "=" splits, so "psk=a=b" gives "a=b"; without one, indexOf is -1 and the
        // value is the whole line.
        const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1);
        if (line.startsWith(QLatin1String("mode="))) {
            if (value == QLatin1String("wap")) {
                content.HasMode = true;
                content.Mode = eWiFiAccessPoint;
            } else if (value == QLatin1String("client")) {
                content.HasMode = true;
                content.Mode = eWiFiClient;
            }
        } else if (line.startsWith(QLatin1String("ssid="))) {
            content.Ssid = value;
            content.Ssid.remove(QLatin1Char('"'));
        } else if (line.startsWith(QLatin1String("psk="))) {
            content.Key = value;
        } else if (line.startsWith(QLatin1String("staticip"))) {
            // A line without "=" or "/" gives no address or no netmask.
            if (line.contains(QLatin1Char('='))) {
                const int slash = value.indexOf(QLatin1Char('/'));
                content.StaticIp = slash < 0 ? value : value.left(slash);
                content.Netmask = slash < 0 ? QString() : value.mid(slash + 1);
            }
        } else if (line.startsWith(QLatin1String("channel="))) {
            bool ok = false;
            const int channel = value.toInt(&ok);
            // The same range as the BYTE that holds the channel in T_WiFiParams; other numbers
            // leave HasChannel clear.
            if (ok && channel >= 0 && channel <= 255) {
                content.HasChannel = true;
                content.Channel = channel;
            }
        }
    }
    return content;
}

bool WiFiConfigFile::Write(const QString& path, const QByteArray& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before the write, so the key does not go into a file with wider access.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Leaving without commit drops the temporary file and keeps the old one.
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}
