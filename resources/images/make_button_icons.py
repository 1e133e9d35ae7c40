#!/usr/bin/env python3
"""Draws the pages' small button icons, 32 x 32 with alpha.

minus, plus: the step buttons beside encoder strips and value fields.
revert: a circular arrow turning back, for the reset buttons.
pause, play: two bars and a triangle.
center: cross hairs in a ring, for the button that sends heads home.
flip-pan, flip-tilt: a double arrow across a dotted mirror line, sideways
and upright, for the axis flips.
Each of the step, revert, pause and play icons comes twice: light for an enabled button, and with the suffix
"-disabled" in the grey of disabled text, so that a disabled button reads as
one at a glance.
The memory editor's buttons come once, light (the toolkit greys them when
disabled): left, right, move-up, move-down (arrows), jump (a triangle to a
bar), random (two crossing arrows), duplicate (two sheets), edit (a pencil).
Only the standard library is used.

Usage: make_button_icons.py <output folder>
"""

import math
import os
import struct
import sys
import zlib

SIZE = 32
SAMPLES = 4
ENABLED = (235, 235, 235)
DISABLED = (110, 106, 107)


def write_png(path, rows, size=SIZE):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def in_box(x, y, left, top, right, bottom, radius=1.5):
    """A rectangle with rounded corners."""
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius and left <= x <= right and top <= y <= bottom


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def minus(x, y):
    return in_box(x, y, 6, 14, 26, 18)


def plus(x, y):
    return in_box(x, y, 6, 14, 26, 18) or in_box(x, y, 14, 6, 18, 26)


def revert(x, y):
    # A ring open at the upper left, its end carrying an arrow head that
    # points back against the clock.
    cx, cy, outer, inner = 16.0, 17.0, 11.0, 7.0
    r = math.hypot(x - cx, y - cy)
    angle = math.degrees(math.atan2(cy - y, x - cx)) % 360.0
    ring = inner <= r <= outer and not (100.0 <= angle <= 160.0)
    # The head at the ring's end at 100 degrees, pointing left.
    end = math.radians(100.0)
    ex, ey = cx + 9.0 * math.cos(end), cy - 9.0 * math.sin(end)
    head = in_triangle(x, y, (ex + 2.0, ey - 7.0), (ex + 2.0, ey + 7.0), (ex - 7.0, ey))
    return ring or head


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def on_stroke(x, y, points, width):
    """A polyline drawn with a round pen."""
    return any(segment_distance(x, y, *points[i], *points[i + 1]) <= width / 2 for i in range(len(points) - 1))


def turned(shape, quarter_turns):
    """The shape turned clockwise about the icon's centre."""
    def inside(x, y):
        for _ in range(quarter_turns):
            x, y = y, SIZE - x
        return shape(x, y)
    return inside


def right(x, y):
    return in_box(x, y, 5, 14, 20, 18) or in_triangle(x, y, (18, 7), (18, 25), (28, 16))


def left(x, y):
    return right(SIZE - x, y)


def move_up(x, y):
    return turned(right, 3)(x, y)


def move_down(x, y):
    return turned(right, 1)(x, y)


def jump(x, y):
    return in_triangle(x, y, (5, 6), (5, 26), (21, 16)) or in_box(x, y, 23, 6, 27, 26)


def random_arrows(x, y):
    cross = on_stroke(x, y, [(4, 9), (10, 9), (20, 23), (23, 23)], 3) or \
        on_stroke(x, y, [(4, 23), (10, 23), (20, 9), (23, 9)], 3)
    heads = in_triangle(x, y, (22, 4), (22, 14), (29, 9)) or in_triangle(x, y, (22, 18), (22, 28), (29, 23))
    return cross or heads


def duplicate(x, y):
    def outline(left_, top, right_, bottom):
        return in_box(x, y, left_, top, right_, bottom) and not in_box(x, y, left_ + 2.5, top + 2.5, right_ - 2.5,
                                                                       bottom - 2.5, 0.5)
    front = outline(11, 11, 27, 28)
    back = outline(5, 4, 21, 21) and not in_box(x, y, 11, 11, 27, 28)
    return front or back


def edit(x, y):
    body = on_stroke(x, y, [(10.5, 21.5), (23, 9)], 6)
    tip = in_triangle(x, y, (5, 27), (6.5, 19.5), (12.5, 25.5))
    cap = segment_distance(x, y, 24.5, 7.5, 26.5, 5.5) <= 3
    return body or tip or cap


def pause(x, y):
    return in_box(x, y, 8, 6, 13, 26) or in_box(x, y, 19, 6, 24, 26)


def play(x, y):
    return in_triangle(x, y, (9, 5), (9, 27), (26, 16))


def center(x, y):
    cx, cy = 16.0, 16.0
    r = math.hypot(x - cx, y - cy)
    ring = 8.5 <= r <= 11.0
    dot = r <= 2.5
    # The hairs stop short of the middle and reach past the ring.
    hairs = (in_box(x, y, 15, 2, 17, 12) or in_box(x, y, 15, 20, 17, 30) or in_box(x, y, 2, 15, 12, 17)
             or in_box(x, y, 20, 15, 30, 17))
    return ring or dot or hairs


def flip_pan(x, y):
    arrows = (in_box(x, y, 7, 15, 25, 17) or in_triangle(x, y, (2, 16), (9, 9), (9, 23))
              or in_triangle(x, y, (30, 16), (23, 9), (23, 23)))
    # The mirror line, dotted.
    mirror = 15 <= x <= 17 and int(y) % 4 < 2 and not (12 <= y <= 20)
    return arrows or mirror


def flip_tilt(x, y):
    return flip_pan(y, x)


def draw(shape, colour):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    if shape(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                        hits += 1
            row.extend(colour + (int(round(255 * hits / (SAMPLES * SAMPLES))),))
        rows.append(row)
    return rows


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, shape in (("minus", minus), ("plus", plus), ("revert", revert), ("pause", pause), ("play", play)):
        write_png(os.path.join(out, name + ".png"), draw(shape, ENABLED))
        write_png(os.path.join(out, name + "-disabled.png"), draw(shape, DISABLED))
    # Never disabled, or greyed by the toolkit.
    for name, shape in (("center", center), ("flip-pan", flip_pan), ("flip-tilt", flip_tilt), ("left", left),
                        ("right", right), ("move-up", move_up), ("move-down", move_down), ("jump", jump),
                        ("random", random_arrows), ("duplicate", duplicate), ("edit", edit)):
        write_png(os.path.join(out, name + ".png"), draw(shape, ENABLED))
