#include "Encrypt.h"

#include "LinkKey.h"
#include "LinkProtocol.h"
#include "Xxtea.h"

#include <cstring>

quint8* Encrypt::Encode(const quint8* source, quint16 length)
{
    quint8* output = reinterpret_cast<quint8*>(mOutput);
    const int blocks = qMin(int(length), cOutputSize) / LinkProtocol::cBlockSize;
    std::memcpy(output, source, size_t(blocks * LinkProtocol::cBlockSize));
    // The key once per frame, not once per block: it is fetched under a lock.
    const quint32* key = LinkKey::Get().data();
    for (int block = 0; block < blocks; ++block)
        XxteaEncrypt(mOutput + block * LinkProtocol::cBlockWords, LinkProtocol::cBlockWords, key);
    return output;
}

quint8* Encrypt::Decode(quint8* buffer, quint16 length)
{
    const int blocks = length / LinkProtocol::cBlockSize;
    const quint32* key = LinkKey::Get().data();
    for (int block = 0; block < blocks; ++block) {
        quint8* at = buffer + block * LinkProtocol::cBlockSize;
        // Through the aligned work block: the caller's buffer may sit at any
        // address.
        std::memcpy(mBlock, at, sizeof mBlock);
        XxteaDecrypt(mBlock, LinkProtocol::cBlockWords, key);
        std::memcpy(at, mBlock, sizeof mBlock);
    }
    return buffer;
}
