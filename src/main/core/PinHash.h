#pragma once

#include <QString>

// The default-show PIN as the settings file keeps it: a salted PBKDF2 hash,
// never the digits. Older settings files hold the plain digits; Check still
// accepts those.
class PinHash
{
public:
    // "pbkdf2-sha256$<rounds>$<salt hex>$<hash hex>" with a fresh random salt.
    static QString Make(const QString& pin);
    // True when pin matches stored (a hash made by Make, or plain digits),
    // compared in constant time.
    static bool Check(const QString& stored, const QString& pin);
    static bool IsHash(const QString& stored);
};
