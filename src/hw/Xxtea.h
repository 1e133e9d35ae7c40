#pragma once

#include <QString>
#include <QtGlobal>

// XXTEA (corrected Block TEA) with the link key, in place, on n little-endian
// 32-bit words. Arrays of fewer than two words are left as they are.
void xxtea_encrypt(quint32* words, quint32 n);
void xxtea_decrypt(quint32* words, quint32 n);

// The same with an explicit key (four words).
void XxteaEncrypt(quint32* words, quint32 n, const quint32 key[4]);
void XxteaDecrypt(quint32* words, quint32 n, const quint32 key[4]);

// Enciphers (encrypt true) or deciphers a whole file in chunks of 102400
// bytes, each chunk one XXTEA block; the 1 to 3 bytes beyond a chunk's last
// whole word pass unchanged. False when a file cannot be opened, or when a
// read or write fails; why then names the file and the system's reason.
bool CryptFile(bool encrypt, const QString& source, const QString& destination, QString* why = nullptr);
bool DecryptFile(const QString& source, const QString& destination, QString* why = nullptr);
