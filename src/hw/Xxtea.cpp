/*
 * Enciphers and deciphers arrays of 32-bit words in place, and whole files chunk by chunk.
 * CryptFile reads a chunk, passes its whole words through the link-key wrappers and writes the
 * same number of bytes. Decryption undoes the rounds of encryption in exactly the reverse order,
 * so any change to one must be mirrored in the other.
 */
#include "Xxtea.h"

#include "LinkKey.h"

#include <QFile>

#include <cstring>
#include <vector>

namespace
{
const quint32 cDelta = 0x9E3779B9u;
// Both directions must cut a file at the same places, so files enciphered with one chunk size
// cannot be read with another. A full chunk is 25600 words.
const qint64 cFileChunk = 102400;

inline quint32 Mx(quint32 sum, quint32 y, quint32 z, quint32 p, quint32 e, const quint32 key[4])
{
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

// The words are little-endian in memory; on a big-endian host they would
// need swapping, which the console's boards and hosts never are.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the link cipher assumes a little-endian host");
}

void XxteaEncrypt(quint32* v, quint32 n, const quint32 key[4])
{
    if (n < 2)
        return;
    // Short arrays get more rounds: 32 for 2 words, 11 for 10, and 6 from 53 words on.
    quint32 rounds = 6 + 52 / n;
    quint32 sum = 0;
    quint32 z = v[n - 1];
    quint32 y;
    do {
        sum += cDelta;
        const quint32 e = (sum >> 2) & 3;
        quint32 p;
        for (p = 0; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += Mx(sum, y, z, p, e, key);
        }
        y = v[0];
        // The loop leaves p at n - 1, which Mx needs to pick the key word; the last word has the
        // first as its neighbour.
        z = v[n - 1] += Mx(sum, y, z, p, e, key);
    } while (--rounds);
}

void XxteaDecrypt(quint32* v, quint32 n, const quint32 key[4])
{
    if (n < 2)
        return;
    quint32 rounds = 6 + 52 / n;
    // Starts from the sum that encryption ended with, wrapping at 32 bits, and counts down to its
    // first.
    quint32 sum = rounds * cDelta;
    quint32 y = v[0];
    quint32 z;
    do {
        const quint32 e = (sum >> 2) & 3;
        quint32 p;
        for (p = n - 1; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= Mx(sum, y, z, p, e, key);
        }
        z = v[n - 1];
        y = v[0] -= Mx(sum, y, z, p, e, key);
        sum -= cDelta;
    } while (--rounds);
}

void xxtea_encrypt(quint32* words, quint32 n)
{
    XxteaEncrypt(words, n, LinkKey::Get().data());
}

void xxtea_decrypt(quint32* words, quint32 n)
{
    XxteaDecrypt(words, n, LinkKey::Get().data());
}

bool CryptFile(bool encrypt, const QString& source, const QString& destination, QString* why)
{
    const auto fail = [why](const QFile& file, const char* what) {
        if (why)
            *why = QStringLiteral("%1 %2: %3").arg(QLatin1String(what), file.fileName(), file.errorString());
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in, "cannot open");
    // Opened after the source, so a source that cannot be opened leaves an existing destination
    // untouched.
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(out, "cannot create");

    std::vector<quint32> words(cFileChunk / 4);
    char* buffer = reinterpret_cast<char*>(words.data());
    for (;;) {
        const qint64 got = in.read(buffer, cFileChunk);
        if (got < 0)
            return fail(in, "cannot read");
        const quint32 wordCount = quint32(got / 4);
        if (encrypt)
            xxtea_encrypt(words.data(), wordCount);
        else
            xxtea_decrypt(words.data(), wordCount);
        if (out.write(buffer, got) != got)
            return fail(out, "cannot write");
        // A short read ends the file. A length that is an exact multiple of the chunk takes one
        // more pass with 0 bytes, which changes nothing.
        if (got != cFileChunk)
            break;
    }
    // QFile buffers its writes, so a full disk may show only here.
    if (!out.flush())
        return fail(out, "cannot write");
    return true;
}

bool DecryptFile(const QString& source, const QString& destination, QString* why)
{
    return CryptFile(false, source, destination, why);
}
