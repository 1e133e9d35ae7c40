/*
 * Turns a PIN into one text that carries its own rounds and salt, so that Check can repeat the
 * derivation and compare the results.
 */
#include "PinHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>
#include <QVector>

namespace
{
const QString cScheme = QStringLiteral("pbkdf2-sha256");
// Used for new hashes only; Check takes the count from the stored text.
const int cRounds = 20000;
const int cSaltBytes = 16;
const int cHashBytes = 32;

QByteArray Derive(const QString& pin, const QByteArray& salt, int rounds)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, rounds, cHashBytes);
}

// Time depends only on the lengths, never on where the texts differ.
bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Gathers the differing bits of all bytes; 0 at the end means equal.
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
}

QString PinHash::Make(const QString& pin)
{
    // Four 32-bit words hold the 16 salt bytes; a size not divisible by 4 would read past them.
    QVector<quint32> words(cSaltBytes / 4);
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray salt(reinterpret_cast<const char*>(words.constData()), cSaltBytes);
    return QStringList{cScheme, QString::number(cRounds), QString::fromLatin1(salt.toHex()),
                       QString::fromLatin1(Derive(pin, salt, cRounds).toHex())}
        .join(QLatin1Char('$'));
}

bool PinHash::IsHash(const QString& stored)
{
    return stored.startsWith(cScheme + QLatin1Char('$'));
}

bool PinHash::Check(const QString& stored, const QString& pin)
{
    // Otherwise an empty stored value would match an empty PIN in the plain comparison below.
    if (stored.isEmpty())
        return false;
    if (!IsHash(stored))
        return SameBytes(stored.toUtf8(), pin.toUtf8());
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    // The upper bound keeps a damaged count from holding up the caller for long.
    if (!ok || rounds < 1 || rounds > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != cHashBytes)
        return false;
    return SameBytes(Derive(pin, salt, rounds), expected);
}
