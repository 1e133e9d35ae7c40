#!/usr/bin/env python3
"""Writes the golden Art-Net and sACN packets the codec tests compare with.

Built field by field from the packet layouts, independently of the C++
codecs. Run it only when a layout changes on purpose, then review the diff.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ART_ID = b"Art-Net\x00"


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def art_poll():
    return ART_ID + struct.pack("<H", 0x2000) + bytes([0, 14]) + bytes([0x02, 0])


def art_dmx(universe, sequence, data):
    length = 2 if not data else len(data) + (len(data) & 1)
    body = data + bytes(length - len(data))
    return (ART_ID + struct.pack("<H", 0x5000) + bytes([0, 14, sequence, 0, universe & 0xFF, universe >> 8])
            + struct.pack(">H", length) + body)


def art_poll_reply(ip, mac):
    p = bytearray(239)
    p[0:8] = ART_ID
    p[8:10] = bytes([0x00, 0x21])
    p[10:14] = bytes(int(x) for x in ip.split("."))
    p[14:16] = bytes([0x36, 0x19])
    p[16:18] = bytes([4, 0x20])
    p[20:22] = bytes([0x00, 0xFF])          # OEM code, high byte first
    p[23] = 0xF0
    p[24:26] = bytes([0xF0, 0x7F])          # ESTA code 0x7FF0, low byte first
    short = b"Valmora"
    long_name = b"ORV Control Systems - Valmora ArtNet"
    p[26:26 + len(short)] = short
    p[44:44 + len(long_name)] = long_name
    p[172:174] = bytes([0, 1])
    p[174:178] = bytes([0x80] * 4)
    p[190:194] = bytes([0, 1, 2, 3])
    p[201:207] = bytes(int(x, 16) for x in mac.split(":"))
    return bytes(p)


def e131(universe_word, sequence, data, cid, options=0, name=b"ORV Control Systems - sACN"):
    n = len(data)
    total = 126 + n

    def flags(length):
        return struct.pack(">H", 0x7000 | length)

    p = bytearray()
    p += struct.pack(">HH", 0x0010, 0)
    p += b"ASC-E1.17\x00\x00\x00"
    p += flags(total - 16) + struct.pack(">I", 4) + cid
    p += flags(total - 38) + struct.pack(">I", 2)
    p += name + bytes(64 - len(name))
    p += bytes([universe_word >> 24]) + struct.pack(">H", 0) + bytes([sequence, options])
    p += struct.pack(">H", universe_word & 0xFFFF)
    p += flags(total - 115) + bytes([2, 0xA1]) + struct.pack(">HHH", 0, 1, n + 1) + bytes([0])
    p += data
    assert len(p) == total
    return bytes(p)


if __name__ == "__main__":
    cid = bytes(range(16))
    write("artpoll.bin", art_poll())
    write("artpollreply-2.0.0.1.bin", art_poll_reply("2.0.0.1", "02:00:00:00:00:01"))
    # Universe 0x0105 is outside the preset table: its first sequence is 0.
    write("artdmx-0105-seq0.bin", art_dmx(0x0105, 0, bytes([1, 2, 3]) + bytes(509)))
    write("artdmx-0-seq1.bin", art_dmx(0, 1, bytes(i & 0xFF for i in range(512))))
    write("e131-258-p100-seq0.bin", e131(0x64000102, 0, bytes(i & 0xFF for i in range(512)), cid))
    write("e131-1-empty-seq1.bin", e131(0x64000001, 1, b"", cid))
    # Two other consoles sending universe 11: A at priority 100 (every slot
    # 100), B at priority 200 (every slot 200), B's stream-terminated packet
    # (options bit 0x40), and C at A's priority (every slot 150).
    cid_a = bytes([0xA0 + i for i in range(16)])
    cid_b = bytes([0xB0 + i for i in range(16)])
    cid_c = bytes([0xC0 + i for i in range(16)])
    write("e131-11-source-a-p100.bin", e131(0x6400000B, 5, bytes([100] * 8), cid_a, name=b"Source A"))
    write("e131-11-source-b-p200.bin", e131(0xC800000B, 9, bytes([200] * 8), cid_b, name=b"Source B"))
    write("e131-11-source-b-terminated.bin", e131(0xC800000B, 10, bytes([200] * 8), cid_b, 0x40, b"Source B"))
    write("e131-11-source-a-terminated.bin", e131(0x6400000B, 6, bytes([100] * 8), cid_a, 0x40, b"Source A"))
    write("e131-11-source-c-p100.bin", e131(0x6400000B, 1, bytes([150] * 8), cid_c, name=b"Source C"))
