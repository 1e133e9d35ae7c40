#pragma once

#include <QtGlobal>

// The frame cipher of one device: XXTEA with the link key over 64-byte
// blocks, each block on its own (no chaining), so equal plain blocks give
// equal cipher blocks. Encode works in its own output buffer, Decode in
// place; neither allocates.
class Encrypt
{
public:
    static constexpr int cOutputSize = 1024;

    // Copies the length/64 whole blocks of source (at most 1024 bytes) into
    // the output buffer, enciphers them there and returns the buffer. The
    // source is not changed; a remainder shorter than a block is ignored.
    quint8* Encode(const quint8* source, quint16 length);
    // Deciphers the length/64 whole blocks of buffer in place and returns it;
    // a trailing part shorter than a block is left as it is.
    quint8* Decode(quint8* buffer, quint16 length);

private:
    quint32 mOutput[cOutputSize / 4] = {};
    quint32 mBlock[16] = {};
};
