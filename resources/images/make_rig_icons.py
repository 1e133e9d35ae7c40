#!/usr/bin/env python3
"""Draws the Home page's small icons, on transparent ground:
fade.png (16 x 16): a rising wedge, the mark of a cue whose level fades;
grid.png, zoom_in.png, zoom_out.png, tick.png, close.png (24 x 24): the
rig-edit tool bar (restore the grid, zoom in and out, keep, discard).
Shapes are sampled 4 x 4 per pixel for smooth edges. Only the standard
library is used.

Usage: make_rig_icons.py <output folder>
"""

import math
import os
import struct
import sys
import zlib

LIGHT = (230, 230, 230)
GREEN = (90, 205, 90)
RED = (235, 85, 75)
SAMPLES = 4


def write_png(path, size, pixels):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def stroke(points, width):
    """Inside test of a polyline drawn with a round pen."""
    def inside(x, y):
        return any(segment_distance(x, y, *points[i], *points[i + 1]) <= width / 2 for i in range(len(points) - 1))
    return inside


def ring(cx, cy, radius, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) <= width / 2


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        s = [side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)]
        return all(v >= 0 for v in s) or all(v <= 0 for v in s)
    return inside


def draw(size, shapes, colour):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px, py = x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES
                    if any(shape(px, py) for shape in shapes):
                        hits += 1
            row.append(colour + (int(round(255 * hits / SAMPLES ** 2)),))
        rows.append(row)
    return rows


def magnifier(plus):
    shapes = [ring(10, 10, 6.5, 2.4), stroke([(14.8, 14.8), (21, 21)], 3.4), stroke([(7, 10), (13, 10)], 2.2)]
    if plus:
        shapes.append(stroke([(10, 7), (10, 13)], 2.2))
    return shapes


def main(folder):
    icons = {
        "fade.png": (16, [triangle((1, 14), (15, 14), (15, 2))], LIGHT),
        "grid.png": (24, [box(2 + 7.5 * i, 2 + 7.5 * j, 2 + 7.5 * i + 5, 2 + 7.5 * j + 5)
                          for i in range(3) for j in range(3)], LIGHT),
        "zoom_in.png": (24, magnifier(True), LIGHT),
        "zoom_out.png": (24, magnifier(False), LIGHT),
        "tick.png": (24, [stroke([(3.5, 12.5), (9.5, 18.5), (20.5, 5.5)], 3.6)], GREEN),
        "close.png": (24, [stroke([(5, 5), (19, 19)], 3.4), stroke([(19, 5), (5, 19)], 3.4)], RED),
    }
    for name, (size, shapes, colour) in icons.items():
        write_png(os.path.join(folder, name), size, draw(size, shapes, colour))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
