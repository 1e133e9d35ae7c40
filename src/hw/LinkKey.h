#pragma once

#include <QtGlobal>

#include <array>

// The 128-bit XXTEA key shared by the board frames, the fixture-library
// update file and the remote protocol's enciphered field, as four 32-bit
// words. The boards must use the same key, so its default is fixed; an
// installation can set another one as 32 hex digits under "Settings/LinkKey"
// in the console settings file. The key never goes to the log.
class LinkKey
{
public:
    using Words = std::array<quint32, 4>;

    // The key in use: read from the settings file on first use.
    static const Words& Get();
    // The built-in default.
    static Words Default();
    // Parses 32 hex digits (the 16 key bytes in storage order); false and no
    // change for anything else.
    static bool FromHex(const QByteArray& hex, Words& words);
    // Forgets the cached key, so that the next Get() reads the settings again.
    static void Reload();
};
