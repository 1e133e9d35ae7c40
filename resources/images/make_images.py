#!/usr/bin/env python3
"""Draws the console's splash picture and window icon.

splash-valmora.png (800 x 480): the dark console background with three
beams of light falling from lamps on a truss onto a stage edge, in the style
sheet's accent blue and a warm white.
main-icon.png (92 x 92, with alpha): a dark rounded panel with one blue beam.
link.png (32 x 32, with alpha): two chain links across the diagonal, the
sign of universes that follow each other.
search.png (24 x 24, with alpha): a magnifying glass, the sign at the
leading edge of a search field.
Only the standard library is used.

Usage: make_images.py <output folder>
"""

import math
import os
import struct
import sys
import zlib

BACKGROUND = (35, 31, 32)
ACCENT = (53, 167, 223)
WARM = (255, 226, 170)


def write_png(path, width, height, rows, alpha):
    colour_type = 6 if alpha else 2
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def mix(base, colour, amount):
    amount = max(0.0, min(1.0, amount))
    return tuple(int(round(b + (c - b) * amount)) for b, c in zip(base, colour))


def beam_strength(x, y, top_x, top_y, bottom_y, half_width, lean):
    """How much light of one beam falls on (x, y): a widening cone."""
    if y < top_y or y > bottom_y:
        return 0.0
    t = (y - top_y) / (bottom_y - top_y)
    centre = top_x + lean * t
    width = 6 + half_width * t
    d = abs(x - centre) / width
    if d >= 1.0:
        return 0.0
    return (1.0 - d * d) * (0.25 + 0.35 * t)


def splash(folder):
    width, height = 800, 480
    truss_y, stage_y = 70, 380
    beams = [(220, 150, 140, ACCENT), (400, 150, 0, WARM), (580, 150, -140, ACCENT)]
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            colour = BACKGROUND
            for top_x, half, lean, tint in beams:
                colour = mix(colour, tint, beam_strength(x, y, top_x, truss_y, stage_y, half, lean))
            if truss_y - 8 <= y <= truss_y - 4 and 120 <= x <= 680:
                colour = (90, 86, 87)
            for top_x, _, _, tint in beams:
                if math.hypot(x - top_x, y - (truss_y + 2)) <= 9:
                    colour = mix((60, 56, 57), tint, 0.8)
            if stage_y <= y <= stage_y + 3:
                colour = mix(colour, (200, 200, 200), 0.6)
            row.extend(colour)
        rows.append(row)
    write_png(os.path.join(folder, "splash-valmora.png"), width, height, rows, False)


def icon(folder):
    size, samples = 92, 4
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            inside = 0
            light = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    px = x + (sx + 0.5) / samples
                    py = y + (sy + 0.5) / samples
                    cx = min(max(px, 14), 78)
                    cy = min(max(py, 14), 78)
                    if (px - cx) ** 2 + (py - cy) ** 2 <= 12 * 12 and 2 <= px <= 90 and 2 <= py <= 90:
                        inside += 1
                        light += beam_strength(px, py, 46, 18, 76, 26, 0) * 2.2
            coverage = inside / (samples * samples)
            colour = mix(BACKGROUND, ACCENT, light / max(inside, 1))
            row.extend(colour + (int(round(255 * coverage)),))
        rows.append(row)
    write_png(os.path.join(folder, "main-icon.png"), size, size, rows, True)


def draw_sign(folder, name, size, colour, covers, samples=4):
    """A square sign in one colour whose alpha is the share of each pixel's
    sample points that covers(px, py) hits."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    if covers(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                        hits += 1
            row.extend(colour + (int(round(255 * hits / (samples * samples))),))
        rows.append(row)
    write_png(os.path.join(folder, name), size, size, rows, True)


def on_segment(px, py, ax, ay, bx, by):
    """Distance of (px, py) from the segment a-b."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def link(folder):
    def ring(px, py, ax, ay, bx, by, radius, half):
        """Whether (px, py) lies on the outline of a capsule from a to b."""
        return abs(on_segment(px, py, ax, ay, bx, by) - radius) <= half

    draw_sign(folder, "link.png", 32, (230, 230, 230),
              lambda px, py: ring(px, py, 7, 25, 14, 18, 5, 1.4) or ring(px, py, 18, 14, 25, 7, 5, 1.4))


def search(folder):
    def on_glass(px, py):
        """The lens ring at the top left and the handle towards the corner."""
        return abs(math.hypot(px - 10, py - 10) - 6) <= 1.3 or on_segment(px, py, 14.5, 14.5, 20.5, 20.5) <= 1.8

    draw_sign(folder, "search.png", 24, (200, 200, 200), on_glass)


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    splash(out)
    icon(out)
    link(out)
    search(out)
