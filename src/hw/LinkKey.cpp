/*
 * Keeps one process-wide key behind a mutex: the first Get(), or the first after Reload(), starts
 * from the default and lets a well-formed setting replace it.
 */
#include "LinkKey.h"

#include "ConsoleSettingsFile.h"
#include "LinkProtocol.h"

#include <QMutex>
#include <QMutexLocker>

namespace
{
const char cDefaultKeyHex[] = "5b2e9c07d41a6e83b7c05f2a98e14d36";

QMutex sKeyMutex;
bool sKeyLoaded = false;
LinkKey::Words sKey{};
}

bool LinkKey::FromHex(const QByteArray& hex, Words& words)
{
    if (hex.size() != 32)
        return false;
    // QByteArray::fromHex skips characters that are not hex digits, so a bad one would otherwise
    // yield fewer than 16 bytes.
    for (char c : hex) {
        if (!isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    const QByteArray bytes = QByteArray::fromHex(hex);
    const BYTE* b = reinterpret_cast<const BYTE*>(bytes.constData());
    // Bytes combine little-endian: digits 01020304 become the word 0x04030201.
    for (int word = 0; word < 4; ++word)
        words[word] = LinkProtocol::GetU32(b + 4 * word);
    return true;
}

LinkKey::Words LinkKey::Default()
{
    Words words{};
    FromHex(QByteArray(cDefaultKeyHex), words);
    return words;
}

const LinkKey::Words& LinkKey::Get()
{
    QMutexLocker lock(&sKeyMutex);
    if (!sKeyLoaded) {
        sKey = Default();
        const ConsoleSettingsFile settings(ConsoleSettingsFile::eRead);
        const QByteArray configured = settings.value(QStringLiteral("Settings/LinkKey")).toByteArray().trimmed();
        // FromHex leaves sKey alone on malformed text, so the default stands.
        if (!configured.isEmpty())
            FromHex(configured, sKey);
        sKeyLoaded = true;
    }
    return sKey;
}

void LinkKey::Reload()
{
    QMutexLocker lock(&sKeyMutex);
    sKeyLoaded = false;
}
