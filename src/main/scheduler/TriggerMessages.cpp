/*
 * Translates between message texts and the program's zero-based memory and cue numbers.
 * ParsePlayMemory reads a slash-separated command, checking its shape, then its digits, then its
 * ranges, and writes the caller's fields only when all three hold. CueChange goes the other way,
 * filling a template with one-based numbers.
 */
#include "TriggerMessages.h"

#include "TextUtils.h"

#include <QStringList>

namespace
{
constexpr int cMaxDigits = 9;

// An unsigned decimal number of up to cMaxDigits digits; "" reads as 0.
bool ReadNumber(const QString& digits, quint32* value)
{
    // Nine digits reach at most 999999999, so result cannot overflow 32 bits.
    if (digits.size() > cMaxDigits)
        return false;
    quint32 result = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        result = result * 10 + quint32(c.unicode() - '0');
    }
    *value = result;
    return true;
}
} // namespace

QString TriggerMessages::ReceivedText(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

QString TriggerMessages::LogQuote(const QString& text)
{
    return ::LogQuote(text, cMaxLoggedChars);
}

TriggerMessages::E_OscParse TriggerMessages::ParsePlayMemory(const QString& text, T_PlayMemory* fields)
{
    static const char* const cKeys[] = {"Page=", "Memory=", "Cue=", "Level=", "Fade="};
    const QStringList parts = text.split(QLatin1Char('/'));
    // The leading slash makes part 0 empty, so the name is part 1 and the five fields are parts 2
    // to 6.
    if (parts.size() < 7 || parts.at(1) != QLatin1String("PlayMemory"))
        return eNotPlayMemory;
    // All keys are checked before any number: a wrong key lets matching go on, while a bad number
    // under the right keys is an error.
    for (int i = 0; i < 5; ++i) {
        if (!parts.at(2 + i).startsWith(QLatin1String(cKeys[i])))
            return eNotPlayMemory;
    }
    quint32 value[5] = {};
    for (int i = 0; i < 5; ++i) {
        if (!ReadNumber(parts.at(2 + i).mid(int(qstrlen(cKeys[i]))), &value[i]))
            return eBadPlayMemory;
    }
    const quint32 page = value[0], memory = value[1], cue = value[2], level = value[3], fade = value[4];
    if (page < 1 || page > 30 || memory < 1 || memory > 10 || cue < 1 || cue > 256 || level > 100 ||
        fade > 1800000)
        return eBadPlayMemory;
    // Page 3, memory 4 is stored as 23; CueChange turns it back with 23 / 10 + 1 and 23 % 10 + 1.
    // The range check above keeps these unsigned subtractions from wrapping at 0.
    fields->Memory = WORD((page - 1) * 10 + memory - 1);
    fields->Scene = WORD(cue - 1);
    fields->Level = BYTE(level);
    fields->FadeTime = fade;
    // Any other ending is accepted but leaves the flag false.
    fields->AllCuesOff = parts.size() == 8 && parts.at(7) == QLatin1String("AllOtherCuesOff");
    return ePlayMemory;
}

QByteArray TriggerMessages::CueChange(const QString& pattern, const QString& netName, WORD memNum, WORD sceneIndex,
                                      WORD level, DWORD fadeTime)
{
    QString text = pattern;
    // Replaced first, so a "$p" inside the network name is itself replaced by the next step.
    text.replace(QLatin1String("$n"), netName.isEmpty() ? QStringLiteral("Unknown") : netName);
    text.replace(QLatin1String("$p"), QString::number(memNum / 10 + 1));
    text.replace(QLatin1String("$m"), QString::number(memNum % 10 + 1));
    text.replace(QLatin1String("$c"), QString::number(int(sceneIndex) + 1));
    // Rounds down: 65535 gives 100, 32767 gives 49.
    text.replace(QLatin1String("$l"), QString::number(quint32(level) * 100 / 65535));
    text.replace(QLatin1String("$t"), QString::number(fadeTime));
    QByteArray bytes = text.toLatin1();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}
