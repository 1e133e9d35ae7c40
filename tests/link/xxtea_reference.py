#!/usr/bin/env python3
"""Independent XXTEA for checking the console's cipher.

usage: xxtea_reference.py encrypt|decrypt KEYHEX HEXWORDS
KEYHEX is 32 hex digits (key bytes in storage order); HEXWORDS the data bytes
in hex. Prints the result bytes in hex.
"""
import struct
import sys

DELTA = 0x9E3779B9
MASK = 0xFFFFFFFF


def mx(total, y, z, p, e, k):
    return ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((total ^ y) + (k[(p & 3) ^ e] ^ z))) & MASK


def encrypt(v, k):
    n = len(v)
    if n < 2:
        return v
    rounds = 6 + 52 // n
    total = 0
    z = v[n - 1]
    while rounds:
        total = (total + DELTA) & MASK
        e = (total >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            v[p] = (v[p] + mx(total, y, z, p, e, k)) & MASK
            z = v[p]
        rounds -= 1
    return v


def decrypt(v, k):
    n = len(v)
    if n < 2:
        return v
    rounds = 6 + 52 // n
    total = (rounds * DELTA) & MASK
    y = v[0]
    while rounds:
        e = (total >> 2) & 3
        for p in range(n - 1, -1, -1):
            z = v[(p - 1) % n]
            v[p] = (v[p] - mx(total, y, z, p, e, k)) & MASK
            y = v[p]
        total = (total - DELTA) & MASK
        rounds -= 1
    return v


def main():
    mode, key_hex, data_hex = sys.argv[1], sys.argv[2], sys.argv[3]
    key = list(struct.unpack("<4I", bytes.fromhex(key_hex)))
    data = bytes.fromhex(data_hex)
    words = list(struct.unpack("<%dI" % (len(data) // 4), data))
    words = encrypt(words, key) if mode == "encrypt" else decrypt(words, key)
    sys.stdout.write(struct.pack("<%dI" % len(words), *words).hex())


if __name__ == "__main__":
    main()
