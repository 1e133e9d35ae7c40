/*
 * Checks network names and pass phrases and derives the WPA key from them. WpaKey hashes whatever
 * it is given, so text that IsHexKey accepts is a finished key and must not go through it again.
 */
#include "WiFiRules.h"

#include "Failure.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>

namespace
{
const int cMaxSsidBytes = 32;
const int cMinPassphrase = 8;
const int cMaxPassphrase = 63;
const int cHexKeyLength = 64;
const int cWpaRounds = 4096;
const int cWpaKeyBytes = 32;
} // namespace

bool WiFiRules::IsUsableSsid(const QString& ssid, QString* why)
{
    if (ssid.isEmpty())
        return Fail(why, QStringLiteral("The network name is empty."));
    // Counted in bytes, not characters: 17 letters "é" take 34 bytes and are refused.
    if (ssid.toUtf8().size() > cMaxSsidBytes)
        return Fail(why, QStringLiteral("The network name is longer than 32 bytes."));
    for (const QChar c : ssid) {
        if (c.category() == QChar::Other_Control)
            return Fail(why, QStringLiteral("The network name holds a control character."));
        if (c == QLatin1Char('"'))
            return Fail(why, QStringLiteral("The network name holds a double quote."));
        // The board's Wi-Fi start script reads wlan.conf as root: a value
        // without these cannot turn into a command or an escape there.
        if (c == QLatin1Char('$') || c == QLatin1Char('`') || c == QLatin1Char('\\'))
            return Fail(why, QStringLiteral("The network name holds \"%1\"; $, ` and \\ are not allowed.").arg(c));
    }
    return true;
}

bool WiFiRules::IsHexKey(const QString& text)
{
    if (text.size() != cHexKeyLength)
        return false;
    for (const QChar c : text) {
        // The range test comes first because isxdigit is defined only for unsigned char values and
        // EOF.
        if (c.unicode() > 0x7f || !isxdigit(c.unicode()))
            return false;
    }
    return true;
}

bool WiFiRules::IsUsablePassphrase(const QString& passphrase, QString* why)
{
    // Ahead of the length test, which would refuse 64 characters.
    if (IsHexKey(passphrase))
        return true;
    if (passphrase.size() < cMinPassphrase || passphrase.size() > cMaxPassphrase)
        return Fail(why, QStringLiteral("The pass phrase must have 8 to 63 characters, or be a key of 64 hex digits."));
    for (const QChar c : passphrase) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return Fail(why, QStringLiteral("The pass phrase may hold only printable ASCII characters."));
    }
    return true;
}

QString WiFiRules::WpaKey(const QString& ssid, const QString& passphrase)
{
    // Latin-1 loses nothing for the printable ASCII that IsUsablePassphrase admits; characters
    // outside Latin-1 would be replaced and give a different key. The 32 bytes become 64 hex
    // digits, which IsHexKey accepts.
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, passphrase.toLatin1(),
                                                              ssid.toUtf8(), cWpaRounds, cWpaKeyBytes);
    return QString::fromLatin1(key.toHex());
}
