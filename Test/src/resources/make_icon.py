#!/usr/bin/env python3
"""Draws TessraTest's application icon, main-icon.png (92 x 92, with alpha).

A dark rounded panel with three fader slots (two yellow live handles and a red
playback handle) and a green lamp: the program tests faders, keys and lamps.
Only the standard library is used; edges are smoothed by 4 x 4 supersampling.

Usage: make_icon.py <output.png>
"""

import struct
import sys
import zlib

SIZE = 92
SAMPLES = 4


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


# Shapes, painted in order; each with its colour (r, g, b, a).
SHAPES = [
    (rounded_rect(4, 4, 88, 88, 14), (38, 44, 56, 255)),
    (rounded_rect(7, 7, 85, 85, 11), (52, 60, 76, 255)),
]
for slot_x in (24, 46, 68):
    SHAPES.append((rounded_rect(slot_x - 2.5, 18, slot_x + 2.5, 76, 2.5), (16, 18, 24, 255)))
for slot_x, knob_y, colour in ((24, 56, (240, 208, 40, 255)), (46, 34, (240, 208, 40, 255)),
                               (68, 46, (222, 56, 48, 255))):
    SHAPES.append((rounded_rect(slot_x - 9, knob_y - 5, slot_x + 9, knob_y + 5, 3), colour))
    SHAPES.append((rounded_rect(slot_x - 9, knob_y - 0.8, slot_x + 9, knob_y + 0.8, 0.5), (60, 60, 60, 255)))
SHAPES.append((circle(78, 14, 5.5), (24, 28, 34, 255)))
SHAPES.append((circle(78, 14, 4), (70, 220, 90, 255)))


def pixel(px, py):
    total = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            colour = (0, 0, 0, 0)
            for inside, fill in SHAPES:
                if inside(x, y):
                    colour = fill
            alpha = colour[3] / 255.0
            for i in range(3):
                total[i] += colour[i] * alpha
            total[3] += alpha
    n = SAMPLES * SAMPLES
    coverage = total[3] / n
    if coverage == 0:
        return (0, 0, 0, 0)
    return tuple(int(round(total[i] / total[3])) for i in range(3)) + (int(round(coverage * 255)),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            row.extend(pixel(x, y))
        rows.append(row)
    with open(sys.argv[1], "wb") as out:
        out.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
