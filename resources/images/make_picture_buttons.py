#!/usr/bin/env python3
"""Draws the picture buttons of the programming pages, 96 x 96 with alpha.

The buttons they sit on are 80 x 80, so every picture keeps its drawing
inside the middle 72 x 72 and leaves the rim transparent. The pictures are
drawn with ImageMagick's own drawing commands (no SVG delegate needed):

colour_pick   a colour wheel of six hues
sliders       three faders with red, green and blue knobs
position      a pan/tilt cross with its four arrows in a circle
gobo          a light disc with a gobo's cut-outs
shapes        an ellipse path with the moving point on it
animate       three steps rising to the right, an arrow below
animate-pressed  the same on a lit face, for the selected state
trash         a waste bin

Usage: make_picture_buttons.py <output folder>
"""

import math
import os
import subprocess
import sys

ACCENT = "#35a7df"
LIGHT = "#e6e6e6"
GREY = "#8c888a"
WARM = "#ffb84a"


def draw(path, commands):
    args = ["convert", "-size", "96x96", "xc:none"] + commands
    args += ["-depth", "8", "PNG32:" + path]
    subprocess.run(args, check=True)


def stroke(colour, width):
    return ["-fill", "none", "-stroke", colour, "-strokewidth", str(width)]


def fill(colour):
    return ["-stroke", "none", "-fill", colour]


def mvg(text):
    return ["-draw", text]


def colour_pick():
    hues = ["#ff3030", "#ffd21e", "#3cdc3c", "#28d2e6", "#3264ff", "#e632e6"]
    cx, cy, r = 48, 48, 34
    commands = []
    for i, hue in enumerate(hues):
        a0 = math.radians(i * 60 - 90)
        a1 = math.radians((i + 1) * 60 - 90)
        x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
        x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
        commands += fill(hue)
        commands += mvg("path 'M %d,%d L %.1f,%.1f A %d,%d 0 0,1 %.1f,%.1f Z'" % (cx, cy, x0, y0, r, r, x1, y1))
    commands += fill(LIGHT) + mvg("circle 48,48 48,58")
    return commands


def sliders():
    commands = stroke(GREY, 4)
    for x in (28, 48, 68):
        commands += mvg("line %d,16 %d,80" % (x, x))
    for x, y, colour in ((28, 60, "#ff3c3c"), (48, 32, "#3cdc3c"), (68, 48, "#4678ff")):
        commands += fill(colour) + mvg("roundrectangle %d,%d %d,%d 3,3" % (x - 9, y - 6, x + 9, y + 6))
    return commands


def position():
    commands = stroke(GREY, 3) + mvg("circle 48,48 48,18")
    commands += stroke(LIGHT, 4) + mvg("line 48,22 48,74") + mvg("line 22,48 74,48")
    commands += fill(LIGHT)
    commands += mvg("polygon 48,12 40,24 56,24") + mvg("polygon 48,84 40,72 56,72")
    commands += mvg("polygon 12,48 24,40 24,56") + mvg("polygon 84,48 72,40 72,56")
    commands += fill(ACCENT) + mvg("circle 48,48 48,41")
    return commands


def gobo():
    commands = fill(LIGHT) + mvg("circle 48,48 48,14")
    commands += fill("#231f20")
    for i in range(6):
        a = math.radians(i * 60)
        x, y = 48 + 20 * math.cos(a), 48 + 20 * math.sin(a)
        commands += mvg("circle %.1f,%.1f %.1f,%.1f" % (x, y, x, y + 6))
    commands += mvg("circle 48,48 48,56")
    return commands


def shapes():
    commands = stroke(ACCENT, 4) + mvg("ellipse 48,48 34,22 0,360")
    commands += fill(LIGHT) + mvg("circle 78,39 78,31")
    commands += fill(WARM) + mvg("polygon 44,20 54,26 44,32")
    return commands


def animate(pressed):
    colour = "#231f20" if pressed else WARM
    commands = []
    if pressed:
        commands += fill(WARM) + mvg("roundrectangle 12,12 84,84 10,10")
    commands += fill(colour)
    for i, height in enumerate((14, 26, 38)):
        x = 22 + i * 18
        commands += mvg("rectangle %d,%d %d,62" % (x, 62 - height, x + 14))
    commands += stroke(colour, 4) + mvg("line 22,72 68,72")
    commands += fill(colour) + mvg("polygon 76,72 66,66 66,78")
    return commands


def trash():
    commands = fill(LIGHT)
    commands += mvg("roundrectangle 40,14 56,22 2,2")
    commands += mvg("roundrectangle 22,20 74,28 3,3")
    commands += mvg("polygon 27,32 69,32 65,82 31,82")
    commands += stroke("#231f20", 4)
    for x in (38, 48, 58):
        commands += mvg("line %d,40 %d,74" % (x, x))
    return commands


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    pictures = {
        "colour_pick": colour_pick(),
        "sliders": sliders(),
        "position": position(),
        "gobo": gobo(),
        "shapes": shapes(),
        "animate": animate(False),
        "animate-pressed": animate(True),
        "trash": trash(),
    }
    for name, commands in pictures.items():
        draw(os.path.join(folder, name + ".png"), commands)


if __name__ == "__main__":
    main()
