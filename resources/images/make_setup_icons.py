#!/usr/bin/env python3
"""Draws the 32 x 32 icons of the setup pages' picture buttons, light with
alpha, with the shapes and drawing of make_file_icons.py:

remote-control   a handheld remote with its keys and a signal arc
schedule         a clock face
language         a globe with its meridian and parallels
import-fixtures  a lamp with an arrow into it
settings         a gear wheel
wifi             three arcs over a dot

Usage: make_setup_icons.py <output folder>
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_button_icons import ENABLED, write_png  # noqa: E402
from make_file_icons import box, draw, frame, segment, triangle  # noqa: E402


def ring(x, y, cx, cy, outer, inner):
    r = math.hypot(x - cx, y - cy)
    return inner <= r <= outer


def arc(x, y, cx, cy, outer, inner, low, high):
    angle = math.degrees(math.atan2(cy - y, x - cx)) % 360.0
    return ring(x, y, cx, cy, outer, inner) and low <= angle <= high


def remote_control(x, y):
    body = frame(x, y, 0.3, 0.3, 0.7, 0.96, 0.06)
    keys = box(x, y, 0.42, 0.42, 0.58, 0.52) or box(x, y, 0.42, 0.62, 0.48, 0.68) or box(x, y, 0.52, 0.62, 0.58,
                                                                                          0.68)
    signal = arc(x, y, 0.5, 0.3, 0.28, 0.22, 45, 135) or arc(x, y, 0.5, 0.3, 0.16, 0.1, 45, 135)
    return body or keys or signal


def schedule(x, y):
    face = ring(x, y, 0.5, 0.5, 0.44, 0.37)
    hands = segment(x, y, (0.5, 0.5), (0.5, 0.22), 0.07) or segment(x, y, (0.5, 0.5), (0.7, 0.6), 0.07)
    return face or hands


def language(x, y):
    globe = ring(x, y, 0.5, 0.5, 0.44, 0.38)
    meridian = (ring(x, y, 0.5, 0.5, 0.44, 0.0) and
                abs(math.hypot((x - 0.5) / 0.2, (y - 0.5) / 0.44) - 1.0) < 0.15)
    lines = ring(x, y, 0.5, 0.5, 0.4, 0.0) and (abs(y - 0.5) < 0.03 or abs(y - 0.33) < 0.03 or abs(y - 0.67) < 0.03)
    return globe or meridian or lines


def import_fixtures(x, y):
    lamp = box(x, y, 0.3, 0.56, 0.7, 0.72) or triangle(x, y, (0.3, 0.72), (0.7, 0.72), (0.5, 0.96))
    shaft = box(x, y, 0.45, 0.04, 0.55, 0.32)
    head = triangle(x, y, (0.3, 0.3), (0.7, 0.3), (0.5, 0.5))
    return lamp or shaft or head


def settings(x, y):
    r = math.hypot(x - 0.5, y - 0.5)
    angle = math.atan2(y - 0.5, x - 0.5)
    teeth = 0.4 if math.cos(8 * angle) > 0.3 else 0.32
    return 0.14 <= r <= teeth


def wifi(x, y):
    arcs = any(arc(x, y, 0.5, 0.82, outer, outer - 0.09, 45, 135) for outer in (0.26, 0.46, 0.66))
    dot = ring(x, y, 0.5, 0.82, 0.07, 0.0)
    return arcs or dot


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, shape in (("remote-control", remote_control), ("schedule", schedule), ("language", language),
                        ("import-fixtures", import_fixtures), ("settings", settings), ("wifi", wifi)):
        write_png(os.path.join(out, name + ".png"), draw(shape, 32, ENABLED), 32)
