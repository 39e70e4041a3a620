#!/usr/bin/python3
"""Regenerates the game's assets from the sources in this folder.

Writes, under the asset root (default: the repository's assets/):
  for_iOS/retina/<sheet>.png|.plist  the ten sprite sheets at 2x, and bubble.png
  for_iOS/normal/<sheet>.png|.plist  the same at 1x
  for_iOS/bubble.plist, gobu_tweet_pop1..5.png, the sounds (.mp3) and the font
and a contact sheet of every frame at 1x (default: build/assets/contact-sheet.png).
The same sources always give the same bytes: no clock, no unseeded randomness, sorted output.
"""
import argparse
import io
import os
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import frames as frames_mod  # noqa: E402
import pack  # noqa: E402
import svg  # noqa: E402

SCALES = {"retina": 2, "normal": 1}


def rasterise(svg_text, width, height):
    """Renders an SVG document to an RGBA image of exactly width x height pixels."""
    out = subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-f", "png"],
                         input=svg_text.encode("utf-8"), stdout=subprocess.PIPE, check=True).stdout
    im = Image.open(io.BytesIO(out)).convert("RGBA")
    im.load()
    return im


def save_png(im, path):
    """PIL writes no time chunk; compression is fixed so the bytes only follow the pixels."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    buf = io.BytesIO()
    im.save(buf, "PNG", optimize=True)
    data = buf.getvalue()
    if os.path.exists(path):
        with open(path, "rb") as fh:
            if fh.read() == data:
                return
    with open(path, "wb") as fh:
        fh.write(data)


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, "rb") as fh:
            if fh.read() == data:
                return
    with open(path, "wb") as fh:
        fh.write(data)


def extrude(sheet, x, y, w, h):
    """Repeats a frame's edge pixels one pixel outwards, so filtering never pulls in a neighbour."""
    px = sheet.load()
    for i in range(w):
        px[x + i, y - 1] = px[x + i, y]
        px[x + i, y + h] = px[x + i, y + h - 1]
    for j in range(-1, h + 1):
        jj = min(max(j, 0), h - 1)
        px[x - 1, y + j] = px[x, y + jj]
        px[x + w, y + j] = px[x + w - 1, y + jj]


def build_sheet(sheet_name, frames, scale, out_dir):
    """Packs and draws one sheet; returns {name: cropped frame image} and the fill ratio."""
    sized = [(fr.name, fr.w * scale, fr.h * scale) for fr in frames]
    sw, sh, pos = pack.pack(sized)
    body = []
    for fr in frames:
        x, y = pos[fr.name]
        body.append('<svg x="%d" y="%d" width="%d" height="%d" viewBox="0 0 %s %s" overflow="hidden">%s</svg>'
                    % (x, y, fr.w * scale, fr.h * scale, svg.f(fr.w), svg.f(fr.h), "".join(fr.draw())))
    doc = '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">%s</svg>' % (sw, sh, "".join(body))
    image = rasterise(doc, sw, sh)
    crops = {}
    rects = {}
    used = 0
    for fr in frames:
        x, y = pos[fr.name]
        w, h = fr.w * scale, fr.h * scale
        crops[fr.name] = image.crop((x, y, x + w, y + h))
        extrude(image, x, y, w, h)
        rects[fr.name] = (x, y, w, h)
        used += w * h
    save_png(image, os.path.join(out_dir, sheet_name + ".png"))
    write_bytes(os.path.join(out_dir, sheet_name + ".plist"),
                pack.plist_bytes(sheet_name + ".png", sw, sh, rects))
    return crops, (sw, sh, used / float(sw * sh))


def build_art(root, contact_path, report):
    by_sheet = {}
    for fr in frames_mod.FRAMES:
        by_sheet.setdefault(fr.sheet, []).append(fr)
    crops_1x = {}
    jobs = []
    with ThreadPoolExecutor(max_workers=2) as pool:
        for res, scale in SCALES.items():
            for name in frames_mod.SHEETS:
                if name in by_sheet:
                    jobs.append((res, name, pool.submit(build_sheet, name, by_sheet[name], scale,
                                                        os.path.join(root, "for_iOS", res))))
        for res, name, job in jobs:
            crops, stats = job.result()
            report.append("%-7s %-14s %4d x %-4d fill %.0f%%" % (res, name, stats[0], stats[1], stats[2] * 100))
            if res == "normal":
                crops_1x[name] = crops
    if contact_path:
        contact_sheet(crops_1x, contact_path)


def contact_sheet(crops_by_sheet, path):
    """Every frame at 1x with its name under it, sheet by sheet, on a checkerboard."""
    cell_w, label_h, width = 170, 12, 1360
    items = [(sheet, name, im) for sheet in frames_mod.SHEETS for name, im in sorted(crops_by_sheet.get(sheet, {}).items())]
    rows, x, y, row_h, last_sheet = [], 0, 0, 0, None
    for sheet, name, im in items:
        w = max(cell_w, im.width + 10)
        if sheet != last_sheet or x + w > width:
            y += row_h + (22 if sheet != last_sheet else 0)
            x, row_h = 0, 0
        if sheet != last_sheet:
            rows.append(("title", sheet, 4, y - 18))
            last_sheet = sheet
        rows.append(("frame", (name, im), x, y))
        x += w
        row_h = max(row_h, im.height + label_h + 8)
    height = y + row_h + 10
    out = Image.new("RGBA", (width, height), (255, 255, 255, 255))
    draw = ImageDraw.Draw(out)
    for kind, what, x, y in rows:
        if kind == "title":
            draw.text((x, y), "sheet: " + what, fill=(200, 40, 40, 255))
            continue
        name, im = what
        for cy in range(0, im.height, 8):
            for cx in range(0, im.width, 8):
                if (cx // 8 + cy // 8) % 2:
                    draw.rectangle((x + cx, y + cy, x + min(cx + 7, im.width - 1), y + min(cy + 7, im.height - 1)), fill=(222, 222, 222, 255))
        out.alpha_composite(im, (x, y))
        draw.text((x, y + im.height + 2), name, fill=(0, 0, 0, 255))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    out.convert("RGB").save(path, "PNG")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=os.path.join(REPO, "assets"), help="asset root to write into")
    ap.add_argument("--contact", default=os.path.join(REPO, "build", "assets", "contact-sheet.png"),
                    help="where the contact sheet goes ('' for none)")
    ap.add_argument("--only", choices=["art", "sound", "font", "extra"], action="append",
                    help="build only these parts (default: all)")
    args = ap.parse_args()
    parts = args.only or ["font", "art", "extra", "sound"]
    report = []
    start = time.time()
    shared = os.path.join(args.root, "for_iOS")
    if "font" in parts:
        import font
        with open(os.path.join(REPO, "assets", "src", "game-text.txt"), encoding="utf-8") as fh:
            text = "".join(l for l in fh if not l.startswith("#"))
        path = os.path.join(shared, font.FILE_NAME)
        tmp = path + ".tmp"
        os.makedirs(shared, exist_ok=True)
        count = font.build_font(text, tmp)
        with open(tmp, "rb") as fh:
            write_bytes(path, fh.read())
        os.remove(tmp)
        report.append("font    %s: %d characters" % (font.FILE_NAME, count))
    if "art" in parts:
        build_art(args.root, args.contact, report)
    if "extra" in parts:
        import extras
        extras.build_extras(args.root, rasterise, save_png, write_bytes)
    if "sound" in parts:
        import sound
        for name, secs in sorted(sound.build_sounds(shared, write_bytes).items()):
            report.append("sound   %-10s %5.2f s" % (name, secs))
    # A full build into the repository's own assets records the sources it was made from.
    if not args.only and os.path.abspath(args.root) == os.path.join(REPO, "assets"):
        import sources
        sources.record(sources.fingerprint())
    for line_ in report:
        print(line_)
    print("assets: %s in %.1f s" % (", ".join(parts), time.time() - start))


if __name__ == "__main__":
    main()
