#include "Encrypt.h"

#include "LinkProtocol.h"
#include "Xxtea.h"

#include <cstring>

quint8* Encrypt::Encode(const quint8* source, quint16 length)
{
    quint8* output = reinterpret_cast<quint8*>(mOutput);
    const int blocks = qMin(int(length), cOutputSize) / LinkProtocol::cBlockSize;
    std::memcpy(output, source, size_t(blocks * LinkProtocol::cBlockSize));
    for (int block = 0; block < blocks; ++block)
        xxtea_encrypt(mOutput + block * LinkProtocol::cBlockWords, LinkProtocol::cBlockWords);
    return output;
}

quint8* Encrypt::Decode(quint8* buffer, quint16 length)
{
    const int blocks = length / LinkProtocol::cBlockSize;
    for (int block = 0; block < blocks; ++block) {
        quint8* at = buffer + block * LinkProtocol::cBlockSize;
        // Through the aligned work block: the caller's buffer may sit at any
        // address.
        std::memcpy(mBlock, at, sizeof mBlock);
        xxtea_decrypt(mBlock, LinkProtocol::cBlockWords);
        std::memcpy(at, mBlock, sizeof mBlock);
    }
    return buffer;
}
