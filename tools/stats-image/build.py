#!/usr/bin/python3
"""Writes engine/director/internal/StatsImage.cpp: the PNG the Director's statistics labels draw from.

One row of 12 x 32 cells, white letters on transparent ground, the characters from '.' (0x2E) to
'~' (0x7E) in ASCII order: 972 x 32 pixels and nothing more, since every byte of it is decoded,
converted and uploaded each time the Director makes the labels. A character before '.' (the
space of "GL calls:") maps past the row, where sampling clamps to the cells' bottom edge, which
is empty: it lands on nothing.

    /usr/bin/python3 tools/stats-image/build.py
"""
import io
import os

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
CELL_W, CELL_H = 12, 32
FIRST = 0x2E
LAST = 0x7E
WIDTH, HEIGHT = CELL_W * (LAST - FIRST + 1), CELL_H
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "engine", "director", "internal", "StatsImage.cpp")


def render():
    image = Image.new("RGBA", (WIDTH, HEIGHT), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    font = ImageFont.truetype(FONT, 19)
    for code in range(FIRST, LAST + 1):
        cell = code - FIRST
        x = cell * CELL_W + CELL_W / 2
        draw.text((x, CELL_H / 2), chr(code), font=font, fill=(255, 255, 255, 255), anchor="mm")
    out = io.BytesIO()
    image.save(out, "PNG", optimize=True)
    return out.getvalue()


def main():
    png = render()
    lines = []
    for start in range(0, len(png), 20):
        lines.append("    " + ", ".join("0x%02x" % b for b in png[start:start + 20]) + ",")
    text = (
        "// Written by tools/stats-image/build.py; do not edit.\n"
        '#include "director/internal/StatsImage.h"\n\n'
        "namespace kaze {\n\n"
        "const unsigned char kStatsImagePng[] = {\n" + "\n".join(lines) + "\n};\n\n"
        "const unsigned long kStatsImagePngSize = sizeof(kStatsImagePng);\n\n"
        "} // namespace kaze\n"
    )
    with open(OUT, "w") as f:
        f.write(text)
    print("%s: %d bytes of PNG" % (os.path.normpath(OUT), len(png)))


if __name__ == "__main__":
    main()
