#!/usr/bin/env python3
"""Draws the pictures of the help and language pages.

Flags (64 x 64, with alpha), into <resources>/flags: the eight help
languages' national flags, each drawn from its plain design at the flag's
own proportions, centred on a clear square with a thin edge, and once more
greyed as the "off" picture a flag button shows while unchecked. The file
names are the resource aliases the language page uses ("GemanyOffFlag"
spelt as the page spells it).

Key pictures (32 x 32, with alpha), into <resources>/help/Icons and
<resources>/images: the surface keys the help texts point at, drawn as a
grey key cap with its sign: Page (two sheets), Back (an arrow to the left),
Record (a red dot), Select (a pointer), Undo (a turning-back arrow) and
View (an eye).

Only the standard library is used.

Usage: make_help_pictures.py <resources folder>
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "images"))
from make_images import write_png  # noqa: E402

SAMPLES = 4
FLAG_SIZE = 64
KEY_SIZE = 32
EDGE = (60, 60, 60)


def inside_polygon(points, px, py):
    """Whether (px, py) lies inside the polygon (even-odd rule)."""
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def star(px, py, cx, cy, outer, turn):
    """Whether (px, py) lies in a five-pointed star centred at (cx, cy)
    with one point at angle turn (radians, 0 = up)."""
    inner = outer * 0.382
    points = []
    for i in range(10):
        radius = outer if i % 2 == 0 else inner
        angle = turn + i * math.pi / 5
        points.append((cx + radius * math.sin(angle), cy - radius * math.cos(angle)))
    return inside_polygon(points, px, py)


def stripes(colours, vertical):
    def colour(u, v):
        t = u if vertical else v
        return colours[min(len(colours) - 1, int(t * len(colours)))]
    return colour


def union(u, v):
    # On a 60 x 30 grid: the diagonals, their red bands counterchanged, then
    # the upright cross.
    blue, white, red = (1, 33, 105), (255, 255, 255), (200, 16, 46)
    x, y = u * 60, v * 30
    if abs(x - 30) < 3 or abs(y - 15) < 3:
        return red
    if abs(x - 30) < 5 or abs(y - 15) < 5:
        return white
    norm = math.hypot(60, 30)
    falling = (x * 30 - y * 60) / norm  # top left to bottom right
    rising = (x * 30 + y * 60 - 1800) / norm  # bottom left to top right
    left = x < 30
    if (left and -2 < falling <= 0) or (not left and 0 <= falling < 2):
        return red
    if (left and 0 <= rising < 2) or (not left and -2 < rising <= 0):
        return red
    if abs(falling) < 3 or abs(rising) < 3:
        return white
    return blue


def denmark(u, v):
    x, y = u * 37, v * 28
    if 12 <= x < 16 or 12 <= y < 16:
        return (255, 255, 255)
    return (200, 16, 46)


def china(u, v):
    x, y = u * 30, v * 20
    yellow, red = (255, 222, 0), (238, 28, 37)
    if star(x, y, 5, 5, 3, 0):
        return yellow
    for sx, sy in ((10, 2), (12, 4), (12, 7), (10, 9)):
        # Each small star points one tip at the large one.
        turn = math.atan2(5 - sx, -(5 - sy))
        if star(x, y, sx, sy, 1, turn):
            return yellow
    return red


def japan(u, v):
    x, y = u * 3, v * 2
    return (188, 0, 45) if math.hypot(x - 1.5, y - 1) < 0.6 else (255, 255, 255)


# (file name of the colour picture, of the grey one, width : height, design)
FLAGS = [
    ("UKflag", "UKoffFlag", 2.0, union),
    ("FranceFlag", "FranceOffFlag", 1.5, stripes([(0, 35, 149), (255, 255, 255), (237, 41, 57)], True)),
    ("GermanFlag", "GemanyOffFlag", 5 / 3, stripes([(0, 0, 0), (221, 0, 0), (255, 206, 0)], False)),
    ("ItalyFlag", "ItalyOffFlag", 1.5, stripes([(0, 146, 70), (255, 255, 255), (206, 43, 55)], True)),
    ("DenmarkFlag", "DenmarkOff", 37 / 28, denmark),
    ("China", "ChinaOff", 1.5, china),
    ("Netherlands", "NetherlandsOff", 1.5, stripes([(174, 28, 40), (255, 255, 255), (33, 70, 139)], False)),
    ("Japan", "JapanOff", 1.5, japan),
]


def greyed(colour):
    grey = 0.3 * colour[0] + 0.59 * colour[1] + 0.11 * colour[2]
    level = int(round(70 + grey * 0.4))
    return (level, level, level)


def flag(path, aspect, design, grey):
    width = FLAG_SIZE - 2
    height = int(round(width / aspect))
    left = (FLAG_SIZE - width) // 2
    top = (FLAG_SIZE - height) // 2
    rows = []
    for py in range(FLAG_SIZE):
        row = []
        for px in range(FLAG_SIZE):
            if not (left <= px < left + width and top <= py < top + height):
                row += [0, 0, 0, 0]
                continue
            if px in (left, left + width - 1) or py in (top, top + height - 1):
                row += list(EDGE) + [255]
                continue
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    u = (px - left + (sx + 0.5) / SAMPLES) / width
                    v = (py - top + (sy + 0.5) / SAMPLES) / height
                    colour = design(u, v)
                    if grey:
                        colour = greyed(colour)
                    total = [t + c for t, c in zip(total, colour)]
            row += [int(round(t / SAMPLES ** 2)) for t in total] + [255]
        rows.append(row)
    write_png(path, FLAG_SIZE, FLAG_SIZE, rows, True)


# --- Key pictures ----------------------------------------------------------

CAP = (88, 86, 90)
CAP_EDGE = (150, 148, 152)
SIGN = (240, 240, 240)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def polyline(points, half):
    def sign(x, y):
        return any(segment_distance(x, y, *a, *b) <= half for a, b in zip(points, points[1:]))
    return sign


def page_sign(x, y):
    # Two sheets, the front one over the back one.
    def sheet(left, top):
        inside = left <= x <= left + 11 and top <= y <= top + 14
        border = inside and (x < left + 1.6 or x > left + 9.4 or y < top + 1.6 or y > top + 12.4)
        return inside, border
    front, front_border = sheet(12, 11)
    back, back_border = sheet(8, 7)
    if front:
        return front_border
    return back_border


back_sign = polyline([(23, 16), (9, 16)], 1.6)
back_head = polyline([(15, 10), (9, 16), (15, 22)], 1.6)


def select_sign(x, y):
    # A pointer arrow with its tail.
    arrow = [(11, 8), (11, 23), (15, 19.5), (18, 25), (20.5, 24), (17.5, 18.5), (22.5, 18.5)]
    return inside_polygon(arrow, x, y)


def undo_sign(x, y):
    # A ring open at its lower left, its left end turned into a head
    # pointing down: the way back.
    r = math.hypot(x - 16, y - 17)
    angle = math.degrees(math.atan2(y - 17, x - 16))
    on_ring = abs(r - 6.5) <= 1.6 and not (100 <= angle <= 180)
    head = polyline([(5.5, 13.5), (9.5, 18.5), (13.5, 13.5)], 1.5)(x, y)
    return on_ring or head


def view_sign(x, y):
    # An eye: two arcs meeting at its corners, and the pupil.
    upper = abs(math.hypot(x - 16, y - 29) - 16) <= 1.3 and y <= 16.5
    lower = abs(math.hypot(x - 16, y - 3) - 16) <= 1.3 and y >= 15.5
    return upper or lower or math.hypot(x - 16, y - 16) <= 3.5


def record_sign(x, y):
    return math.hypot(x - 16, y - 16) <= 6.5


def key(path, sign, colour=SIGN):
    rows = []
    for py in range(KEY_SIZE):
        row = []
        for px in range(KEY_SIZE):
            hits = {"edge": 0, "cap": 0, "sign": 0}
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    # A rounded square key cap with a lighter rim.
                    dx = max(0.0, abs(x - 16) - 10)
                    dy = max(0.0, abs(y - 16) - 10)
                    corner = math.hypot(dx, dy)
                    if corner > 5:
                        continue
                    if corner > 4:
                        hits["edge"] += 1
                    elif sign(x, y):
                        hits["sign"] += 1
                    else:
                        hits["cap"] += 1
            total = SAMPLES ** 2
            covered = hits["edge"] + hits["cap"] + hits["sign"]
            if covered == 0:
                row += [0, 0, 0, 0]
                continue
            mixed = [
                (hits["edge"] * e + hits["cap"] * c + hits["sign"] * s) / covered
                for e, c, s in zip(CAP_EDGE, CAP, colour)
            ]
            row += [int(round(m)) for m in mixed] + [int(round(255 * covered / total))]
        rows.append(row)
    write_png(path, KEY_SIZE, KEY_SIZE, rows, True)


def main(resources):
    flags = os.path.join(resources, "flags")
    icons = os.path.join(resources, "help", "Icons")
    images = os.path.join(resources, "images")
    for folder in (flags, icons):
        os.makedirs(folder, exist_ok=True)
    for on, off, aspect, design in FLAGS:
        flag(os.path.join(flags, on + ".png"), aspect, design, False)
        flag(os.path.join(flags, off + ".png"), aspect, design, True)
    key(os.path.join(icons, "PageIcon.png"), page_sign)
    key(os.path.join(icons, "BackIcon.png"), lambda x, y: back_sign(x, y) or back_head(x, y))
    key(os.path.join(icons, "RecordIcon.png"), record_sign, (230, 30, 30))
    key(os.path.join(icons, "SelectIcon.png"), select_sign)
    key(os.path.join(icons, "UndoIcon.png"), undo_sign)
    key(os.path.join(images, "ViewIcon.png"), view_sign)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
