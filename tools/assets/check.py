#!/usr/bin/python3
"""Checks of the generated assets that belong to the generator rather than to the engine.

  check.py font          the committed font covers every text the game shows, in TrueType outlines
  check.py reproducible  regenerating from the sources gives exactly the committed bytes
  check.py rooms         every room the pictures name (a sign or caption ending in 室) is named
                         so in the game's own texts
Exits 1 with a list of problems when a check fails.
"""
import filecmp
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
ASSETS = os.path.join(REPO, "assets")


def check_font():
    from fontTools.ttLib import TTFont
    sys.path.insert(0, HERE)
    import font
    face = TTFont(os.path.join(ASSETS, "for_iOS", font.FILE_NAME))
    problems = []
    if "glyf" not in face:
        problems.append("the font has no TrueType outlines")
    cmap = face.getBestCmap()
    with open(os.path.join(ASSETS, "src", "game-text.txt"), encoding="utf-8") as fh:
        for number, line in enumerate(fh, 1):
            if line.startswith("#"):
                continue
            missing = sorted(set(c for c in line.rstrip("\n") if ord(c) >= 0x20 and ord(c) not in cmap))
            if missing:
                problems.append("game-text.txt:%d lacks %s" % (number, " ".join("U+%04X" % ord(c) for c in missing)))
    for cp in range(0x20, 0x7F):
        if cp not in cmap:
            problems.append("ASCII U+%04X is missing" % cp)
    return problems


def check_reproducible():
    problems = []
    sys.path.insert(0, HERE)
    import sources
    if sources.fingerprint() != sources.recorded():
        problems.append("assets/sources.sha256 is not the fingerprint of the sources: run tools/assets/build")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, os.path.join(HERE, "build.py"), "--root", tmp, "--contact", ""],
                       check=True, stdout=subprocess.DEVNULL)
        fresh = os.path.join(tmp, "for_iOS")
        committed = os.path.join(ASSETS, "for_iOS")
        for base, _, files in os.walk(fresh):
            for name in sorted(files):
                rel = os.path.relpath(os.path.join(base, name), fresh)
                other = os.path.join(committed, rel)
                if not os.path.exists(other):
                    problems.append("%s is generated but not committed" % rel)
                elif not filecmp.cmp(os.path.join(base, name), other, shallow=False):
                    problems.append("%s differs from a fresh build: run tools/assets/build" % rel)
        for base, _, files in os.walk(committed):
            for name in sorted(files):
                rel = os.path.relpath(os.path.join(base, name), committed)
                if not os.path.exists(os.path.join(fresh, rel)):
                    problems.append("%s is committed but no longer generated" % rel)
    return problems


def drawn_words():
    """Every text the pictures draw, as the sources ask for it (nothing is rasterised)."""
    sys.path.insert(0, HERE)
    import text
    words = set()
    real = text._outline

    def record(s, size, x, y, anchor, spacing):
        words.add(s)
        return "M0 0", 0.0

    text._outline = record
    try:
        import frames
        for frame in frames.FRAMES:
            frame.draw()
    finally:
        text._outline = real
    return words


def check_rooms():
    with open(os.path.join(ASSETS, "src", "game-text.txt"), encoding="utf-8") as fh:
        game = "".join(line for line in fh if not line.startswith("#"))
    return ["the pictures name the room %s, which the game's texts never do" % word
            for word in sorted(drawn_words()) if word.endswith("室") and word not in game]


def main():
    checks = {"font": check_font, "reproducible": check_reproducible, "rooms": check_rooms}
    if len(sys.argv) != 2 or sys.argv[1] not in checks:
        print(__doc__)
        return 2
    problems = checks[sys.argv[1]]()
    for p in problems:
        print(p)
    print("%s: %s" % (sys.argv[1], "%d problem(s)" % len(problems) if problems else "ok"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
