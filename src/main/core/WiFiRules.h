#pragma once

#include <QByteArray>
#include <QString>

// What a Wi-Fi network name and pass phrase may hold, and the WPA key made
// from them. The key is computed here rather than by an outside tool, so the
// name and pass phrase never reach a command line or a script file.
class WiFiRules
{
public:
    // False, with the reason in why, when ssid cannot be used: it must be 1..32 bytes
    // (UTF-8) without control characters or double quotes, which would break
    // the lines of the configuration file, and without "$", "`" and "\",
    // which a shell reading the file would take for commands or escapes.
    static bool IsUsableSsid(const QString& ssid, QString* why = nullptr);
    // False, with the reason in why, when passphrase cannot be used: 8..63
    // printable ASCII characters, or a key of exactly 64 hex digits.
    static bool IsUsablePassphrase(const QString& passphrase, QString* why = nullptr);
    static bool IsHexKey(const QString& text);

    // The 64 lower-case hex digits of the WPA key: PBKDF2-HMAC-SHA1 of the
    // pass phrase with the SSID as salt, 4096 rounds, 32 bytes.
    static QString WpaKey(const QString& ssid, const QString& passphrase);
};
