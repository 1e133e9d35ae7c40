/*
 * Converts between the remote protocol's bytes and the console's values without keeping any state
 * between calls. A received datagram is cut into fields by SplitDatagram(), and payload lines are
 * taken apart by SplitPayloadLine(), on which ParseSysInfo() relies. In the other direction the
 * payload builders join PayloadLine() results into one text, and JoinDatagram() turns fields into
 * bytes. Wi-Fi passwords take an extra step through a fixed block, which CryptBlock() enciphers or
 * deciphers in place and the hex functions carry as text.
 */
#include "RemoteCodec.h"

#include "Xxtea.h"

#include <QtEndian>

#include <cstring>

namespace RemoteCodec
{
namespace
{
const int cLogExcerpt = 80;

// Pads to eight lower-case digits, so 0x1a2b becomes "00001a2b"; ReadVersion() needs the leading
// zeros because it takes its pairs by position.
QString Hex8(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

// "AppVer" and "BootVer": the first 8 characters as four hex pairs, high
// pair first; a pair that is not hex counts 0.
quint32 ReadVersion(const QString& value)
{
    // "01020304" gives 0x01020304: pair 0 is shifted by 24 bits, pair 3 by 0. A short text leaves
    // its last pairs empty and these count 0, so "0102" gives 0x01020000.
    quint32 result = 0;
    for (int pair = 0; pair < 4; ++pair) {
        bool ok = false;
        const uint byte = value.mid(pair * 2, 2).toUInt(&ok, 16);
        result |= quint32(ok ? byte & 0xFF : 0) << (24 - 8 * pair);
    }
    return result;
}

// Works in place on a block that must hold at least cPasswordBlockBytes bytes, since its size is
// not checked here. The 64 bytes are handled as 16 words, read and written back as little-endian,
// so that the same password gives the same bytes whatever the byte order of the machine.
void CryptBlock(QByteArray& block, bool encipher)
{
    quint32 words[cPasswordBlockBytes / 4];
    for (int i = 0; i < cPasswordBlockBytes / 4; ++i)
        words[i] = qFromLittleEndian<quint32>(block.constData() + 4 * i);
    if (encipher)
        xxtea_encrypt(words, cPasswordBlockBytes / 4);
    else
        xxtea_decrypt(words, cPasswordBlockBytes / 4);
    for (int i = 0; i < cPasswordBlockBytes / 4; ++i)
        qToLittleEndian<quint32>(words[i], block.data() + 4 * i);
}
}  // namespace

QStringList SplitDatagram(const QByteArray& datagram)
{
    const int zero = datagram.indexOf('\0');
    const QByteArray text = zero < 0 ? datagram : datagram.left(zero);
    return QString::fromLatin1(text).split(cSeparator, Qt::KeepEmptyParts);
}

QByteArray JoinDatagram(const QStringList& fields)
{
    QByteArray bytes = fields.join(cSeparator).toLatin1();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

bool IsProtocolMessage(const QStringList& fields)
{
    return fields.size() >= 2 && fields.at(0) == cProduct;
}

QString LogExcerpt(const QString& text)
{
    if (text.size() <= cLogExcerpt)
        return text;
    return text.left(cLogExcerpt) + QStringLiteral("...");
}

QString PayloadLine(const QString& key, const QString& value)
{
    return key + QStringLiteral(" = ") + value + QLatin1Char('\n');
}

bool SplitPayloadLine(const QString& line, QString* key, QString* value)
{
    // The separator includes both spaces. "SSID = " gives a key and an empty value, while a value
    // that itself contains " = " makes three parts and the line is refused, with key and value
    // left untouched.
    const QStringList parts = line.split(QStringLiteral(" = "), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return false;
    *key = parts.at(0);
    *value = parts.at(1);
    return true;
}

QString ToHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

bool FromHex(const QString& text, QByteArray* bytes)
{
    if (text.size() % 2 != 0)
        return false;
    // Empty text passes the even check and gives empty bytes with true. A bad pair does not stop
    // the loop: "4g1f" becomes the bytes 00 1f.
    bytes->resize(text.size() / 2);
    for (int i = 0; i < bytes->size(); ++i) {
        bool ok = false;
        const uint byte = text.midRef(2 * i, 2).toUInt(&ok, 16);
        (*bytes)[i] = char(ok ? byte : 0);
    }
    return true;
}

QString NetworkPayload(const T_NetParams& params)
{
    return PayloadLine(QStringLiteral("IsDhcp"), params.IsDhcp ? QStringLiteral("true") : QStringLiteral("false")) +
           PayloadLine(QStringLiteral("Address"), params.Address) +
           PayloadLine(QStringLiteral("Netmask"), params.Netmask) +
           PayloadLine(QStringLiteral("NetName"), params.NetName);
}

QString TimePayload(const T_TimeSettings& time, const QDateTime& utcNow, float latitude, float longitude)
{
    // The clock goes out in UTC with the seconds after a dot: 14:07:09 on 5 March 2024 is
    // "202403051407.09". The coordinates keep six significant digits, so 123.456789 is sent as
    // "123.457".
    return PayloadLine(QStringLiteral("TimeZone"), time.TimeZone) +
           PayloadLine(QStringLiteral("NtpAddress"), time.NtpAddress) +
           PayloadLine(QStringLiteral("DstStart"), time.DstStart) +
           PayloadLine(QStringLiteral("DstEnd"), time.DstEnd) +
           PayloadLine(QStringLiteral("CurrentTime"), utcNow.toUTC().toString(QStringLiteral("yyyyMMddhhmm.ss"))) +
           PayloadLine(QStringLiteral("Latitude"), QString::number(latitude, 'g', 6)) +
           PayloadLine(QStringLiteral("Longitude"), QString::number(longitude, 'g', 6));
}

QString WiFiPayload(const T_WiFiParams& params, const QString& password)
{
    // A peer deciphers whatever it gets: an empty field would come out as
    // 64 bytes of garbage, the block of "" comes out as "".
    QString block;
    // A refused password leaves block empty; the second call cannot be refused, because an empty
    // password always fits.
    if (!EncipherPassword(password, &block))
        EncipherPassword(QString(), &block);
    return PayloadLine(QStringLiteral("Mode"), QString::number(params.Mode)) +
           PayloadLine(QStringLiteral("SSID"), params.Ssid) + PayloadLine(QStringLiteral("Password"), block) +
           PayloadLine(QStringLiteral("StaticIp"), params.StaticIp) +
           PayloadLine(QStringLiteral("Netmask"), params.Netmask) +
           PayloadLine(QStringLiteral("Channel"), QString::number(params.Channel));
}

QString SysInfoPayload(const SysInfoRecord& record, const QString& ethIp, const QString& wlanIp)
{
    // The number bases must agree with ParseSysInfo(): HwRev is decimal, while the versions, RdmId
    // and UsbPid are hex.
    return PayloadLine(QStringLiteral("AppVer"), Hex8(record.AppVer)) +
           PayloadLine(QStringLiteral("BootVer"), Hex8(record.BootVer)) +
           PayloadLine(QStringLiteral("HwRev"), QString::number(record.HwRev)) +
           PayloadLine(QStringLiteral("RdmId"), Hex8(record.RdmId)) +
           PayloadLine(QStringLiteral("UsbPid"), QStringLiteral("%1").arg(record.UsbPid, 4, 16, QLatin1Char('0'))) +
           PayloadLine(QStringLiteral("RPiModel"), record.RPiModel) +
           PayloadLine(QStringLiteral("TessraVexaVer"), record.TessraVexaVer) +
           PayloadLine(QStringLiteral("TessraVexaDbVer"), record.TessraVexaDbVer) +
           PayloadLine(QStringLiteral("EthIp"), ethIp) + PayloadLine(QStringLiteral("WlanIp"), wlanIp);
}

SysInfoRecord ParseSysInfo(const QStringList& lines, const SysInfoRecord& base)
{
    // Starting from base means that a key absent from the lines keeps its old value. Unknown keys
    // and lines that do not split are skipped, and when a key comes twice the later line wins.
    SysInfoRecord record = base;
    for (const QString& line : lines) {
        QString key, value;
        if (!SplitPayloadLine(line, &key, &value))
            continue;
        bool ok = false;
        if (key == QLatin1String("AppVer")) {
            record.AppVer = ReadVersion(value);
        } else if (key == QLatin1String("BootVer")) {
            record.BootVer = ReadVersion(value);
        } else if (key == QLatin1String("HwRev")) {
            // Only the low byte is kept, so "300" is stored as 44; text that is not a number gives
            // 0.
            record.HwRev = quint16(value.toInt(&ok) & 0xFF);
        } else if (key == QLatin1String("RdmId")) {
            const int id = value.toInt(&ok, 16);
            record.RdmId = ok ? quint32(id) : 0;
        } else if (key == QLatin1String("UsbPid")) {
            record.UsbPid = quint16(value.toUInt(&ok, 16));
        } else if (key == QLatin1String("RPiModel")) {
            record.RPiModel = value;
        } else if (key == QLatin1String("TessraVexaVer")) {
            record.TessraVexaVer = value;
        } else if (key == QLatin1String("TessraVexaDbVer")) {
            record.TessraVexaDbVer = value;
        } else if (key == QLatin1String("EthIp")) {
            record.EthIp = value;
        } else if (key == QLatin1String("WlanIp")) {
            record.WlanIp = value;
        }
    }
    return record;
}

bool EncipherPassword(const QString& password, QString* hex)
{
    const QByteArray bytes = password.toLatin1();
    // The limit keeps the copy below inside the block. A password of exactly 64 bytes is accepted
    // and leaves no zero byte at its end.
    if (bytes.size() > cPasswordBlockBytes)
        return false;
    QByteArray block(cPasswordBlockBytes, '\0');
    std::memcpy(block.data(), bytes.constData(), size_t(bytes.size()));
    CryptBlock(block, true);
    *hex = ToHex(block);
    return true;
}

bool DecipherPassword(const QString& hex, QString* password)
{
    QByteArray bytes;
    // 128 digits decode to 64 bytes, so this check must pass before the copy into the block. Fewer
    // digits are allowed, and the rest of the block stays zero before deciphering.
    if (hex.size() > 2 * cPasswordBlockBytes || !FromHex(hex, &bytes))
        return false;
    QByteArray block(cPasswordBlockBytes, '\0');
    std::memcpy(block.data(), bytes.constData(), size_t(bytes.size()));
    CryptBlock(block, false);
    // The zero fill marks where the password ends; without a zero byte the password takes up all
    // 64 bytes.
    const int zero = block.indexOf('\0');
    *password = QString::fromLatin1(zero < 0 ? block : block.left(zero));
    return true;
}

QStringList DecipherWiFiLines(const QStringList& lines)
{
    const QString prefix = QStringLiteral("Password = ");
    QStringList result = lines;
    for (int i = 0; i < result.size(); ++i) {
        // Only the first line with this prefix is handled, as each path after the match returns.
        // The prefix is compared exactly, with its case and both spaces.
        if (!result.at(i).startsWith(prefix))
            continue;
        const QString value = result.at(i).mid(prefix.size());
        QString password;
        if (value.isEmpty() || !DecipherPassword(value, &password))
            return result;
        // Changing the list inside the loop is harmless because the function returns straight
        // after it.
        result.removeAt(i);
        result.append(prefix + password);
        return result;
    }
    return result;
}

QString JoinList(const QStringList& names)
{
    return names.join(cListSeparator);
}
}  // namespace RemoteCodec
