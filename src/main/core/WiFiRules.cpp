#include "WiFiRules.h"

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
}

QString WiFiRules::SsidError(const QString& ssid)
{
    if (ssid.isEmpty())
        return QStringLiteral("The network name is empty.");
    if (ssid.toUtf8().size() > cMaxSsidBytes)
        return QStringLiteral("The network name is longer than 32 bytes.");
    for (const QChar c : ssid) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("The network name holds a control character.");
        if (c == QLatin1Char('"'))
            return QStringLiteral("The network name holds a double quote.");
        // The board's Wi-Fi start script reads wlan.conf as root: a value
        // without these cannot turn into a command or an escape there.
        if (c == QLatin1Char('$') || c == QLatin1Char('`') || c == QLatin1Char('\\'))
            return QStringLiteral("The network name holds \"%1\"; $, ` and \\ are not allowed.").arg(c);
    }
    return QString();
}

bool WiFiRules::IsHexKey(const QString& text)
{
    if (text.size() != cHexKeyLength)
        return false;
    for (const QChar c : text) {
        if (c.unicode() > 0x7f || !isxdigit(c.unicode()))
            return false;
    }
    return true;
}

QString WiFiRules::PassphraseError(const QString& passphrase)
{
    if (IsHexKey(passphrase))
        return QString();
    if (passphrase.size() < cMinPassphrase || passphrase.size() > cMaxPassphrase)
        return QStringLiteral("The pass phrase must have 8 to 63 characters, or be a key of 64 hex digits.");
    for (const QChar c : passphrase) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return QStringLiteral("The pass phrase may hold only printable ASCII characters.");
    }
    return QString();
}

QString WiFiRules::WpaKey(const QString& ssid, const QString& passphrase)
{
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, passphrase.toLatin1(),
                                                              ssid.toUtf8(), cWpaRounds, cWpaKeyBytes);
    return QString::fromLatin1(key.toHex());
}
