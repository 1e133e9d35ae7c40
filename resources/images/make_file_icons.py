#!/usr/bin/env python3
"""Draws the icons of the show-file pages, with alpha.

32 x 32, each light for an enabled button and, where a button can be
disabled, with the suffix "-disabled" in the grey of disabled text:
new-file    a page with a folded corner and a plus
open        an open folder
save        a storage disk
save-as     a storage disk with a pencil
usb-import  a USB plug with an arrow into the console (down)
usb-export  a USB plug with an arrow out of it (up)
64 x 64, the rows of the file page's list:
directory   a folder, amber
firmware    a chip with its pins, green
spotlight   a lamp with its beam, a show
Shapes are given in unit coordinates (0..1, y down). Only the standard
library is used.

Usage: make_file_icons.py <output folder>
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_button_icons import DISABLED, ENABLED, in_triangle, write_png  # noqa: E402

SAMPLES = 4
AMBER = (230, 170, 60)
GREEN = (120, 190, 60)
WARM = (255, 226, 170)


def box(x, y, left, top, right, bottom):
    return left <= x <= right and top <= y <= bottom


def frame(x, y, left, top, right, bottom, w):
    return box(x, y, left, top, right, bottom) and not box(x, y, left + w, top + w, right - w, bottom - w)


triangle = in_triangle


def segment(x, y, a, b, w):
    """Within w/2 of the line from a to b."""
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy) <= w / 2


def new_file(x, y):
    page = frame(x, y, 0.2, 0.1, 0.7, 0.9, 0.07) and not triangle(x, y, (0.5, 0.1), (0.7, 0.1), (0.7, 0.3))
    fold = segment(x, y, (0.5, 0.1), (0.7, 0.3), 0.07)
    plus = box(x, y, 0.58, 0.7, 0.94, 0.8) or box(x, y, 0.71, 0.57, 0.81, 0.93)
    return page or fold or plus


def folder_back(x, y):
    return box(x, y, 0.08, 0.28, 0.8, 0.84) or box(x, y, 0.08, 0.2, 0.4, 0.3)


def open_folder(x, y):
    back = frame(x, y, 0.08, 0.28, 0.8, 0.84, 0.06) or box(x, y, 0.08, 0.2, 0.4, 0.3)
    front = triangle(x, y, (0.22, 0.46), (0.96, 0.46), (0.8, 0.84)) or triangle(x, y, (0.22, 0.46), (0.8, 0.84),
                                                                              (0.08, 0.84))
    return back or front


def disk(x, y, left=0.12, top=0.12, right=0.88, bottom=0.88):
    w = right - left
    body = frame(x, y, left, top, right, bottom, 0.07 * w / 0.76)
    shutter = box(x, y, left + 0.22 * w, top, left + 0.72 * w, top + 0.3 * w)
    label = frame(x, y, left + 0.15 * w, top + 0.5 * w, right - 0.15 * w, bottom, 0.06 * w / 0.76)
    return body or shutter or label


def save(x, y):
    return disk(x, y)


def save_as(x, y):
    pencil = segment(x, y, (0.55, 0.92), (0.95, 0.5), 0.13)
    clear = segment(x, y, (0.55, 0.92), (0.95, 0.5), 0.25)
    return pencil or (disk(x, y, 0.06, 0.06, 0.72, 0.72) and not clear)


def usb_plug(x, y):
    head = frame(x, y, 0.3, 0.52, 0.7, 0.72, 0.05) or box(x, y, 0.4, 0.58, 0.46, 0.64) or box(x, y, 0.54, 0.58,
                                                                                               0.6, 0.64)
    body = box(x, y, 0.24, 0.72, 0.76, 0.96)
    return head or body


def usb_import(x, y):
    shaft = box(x, y, 0.45, 0.04, 0.55, 0.3)
    head = triangle(x, y, (0.3, 0.28), (0.7, 0.28), (0.5, 0.46))
    return usb_plug(x, y) or shaft or head


def usb_export(x, y):
    shaft = box(x, y, 0.45, 0.2, 0.55, 0.46)
    head = triangle(x, y, (0.3, 0.22), (0.7, 0.22), (0.5, 0.04))
    return usb_plug(x, y) or shaft or head


def directory(x, y):
    return folder_back(x, y)


def firmware(x, y):
    chip = box(x, y, 0.24, 0.24, 0.76, 0.76) and not frame(x, y, 0.34, 0.34, 0.66, 0.66, 0.04)
    pins = False
    for i in range(4):
        c = 0.3 + i * 0.13
        pins = pins or box(x, y, c, 0.1, c + 0.06, 0.24) or box(x, y, c, 0.76, c + 0.06, 0.9)
        pins = pins or box(x, y, 0.1, c, 0.24, c + 0.06) or box(x, y, 0.76, c, 0.9, c + 0.06)
    return chip or pins


def spotlight(x, y):
    lamp = box(x, y, 0.34, 0.06, 0.66, 0.26) or box(x, y, 0.46, 0.0, 0.54, 0.06)
    beam = box(x, y, 0.0, 0.32, 1.0, 0.94) and abs(x - 0.5) <= 0.12 + (y - 0.32) * 0.55
    return lamp or beam


def draw(shape, size, colour):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    if shape((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size):
                        hits += 1
            row.extend(colour + (int(round(255 * hits / (SAMPLES * SAMPLES))),))
        rows.append(row)
    return rows


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    buttons = (("new-file", new_file), ("open", open_folder), ("save", save), ("save-as", save_as),
               ("usb-import", usb_import), ("usb-export", usb_export))
    for name, shape in buttons:
        write_png(os.path.join(out, name + ".png"), draw(shape, 32, ENABLED), 32)
        write_png(os.path.join(out, name + "-disabled.png"), draw(shape, 32, DISABLED), 32)
    for name, shape, colour in (("directory", directory, AMBER), ("firmware", firmware, GREEN),
                                ("spotlight", spotlight, WARM)):
        write_png(os.path.join(out, name + ".png"), draw(shape, 64, colour), 64)
