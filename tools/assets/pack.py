"""Packs frames into a sheet (skyline, bottom-left) and writes the sprite-sheet plist (format 2)."""
import plistlib

MAX_SIDE = 2048
MARGIN = 2  # pixels around each frame; the inner one repeats the frame's edge


def _skyline_place(sizes, width):
    """Places (w, h) boxes on a skyline of `width`; returns positions and the height used, or None."""
    sky = [(0, 0, width)]  # segments: x, y, length
    placed = []
    for w, h in sizes:
        best = None
        for i in range(len(sky)):
            x = sky[i][0]
            if x + w > width:
                break
            # The box rests on the highest segment it spans.
            y, span, j = 0, 0, i
            while span < w:
                y = max(y, sky[j][1])
                span += sky[j][2]
                j += 1
            if best is None or (y + h, x) < (best[1] + h, best[0]):
                best = (x, y, i)
        if best is None:
            return None
        x, y, i = best
        placed.append((x, y))
        # Raise the skyline under the box.
        new = [(x, y + h, w)]
        rest = []
        for sx, sy, sl in sky:
            end = sx + sl
            if end <= x or sx >= x + w:
                rest.append((sx, sy, sl))
            else:
                if sx < x:
                    rest.append((sx, sy, x - sx))
                if end > x + w:
                    rest.append((x + w, sy, end - x - w))
        sky = sorted(rest + new)
        merged = []
        for seg in sky:
            if merged and merged[-1][1] == seg[1] and merged[-1][0] + merged[-1][2] == seg[0]:
                merged[-1] = (merged[-1][0], merged[-1][1], merged[-1][2] + seg[2])
            else:
                merged.append(seg)
        sky = merged
    height = max(y + h for (x, y), (w, h) in zip(placed, sizes)) if sizes else 0
    return placed, height


def pack(frames):
    """frames: list of (name, w, h) in pixels. Returns (sheet w, sheet h, {name: (x, y)}).

    Tries each width and keeps the smallest sheet; the order (tallest first, then by name) does not
    depend on anything but the frames, so the same frames always pack the same way."""
    order = sorted(frames, key=lambda t: (-t[2], -t[1], t[0]))
    sizes = [(w + 2 * MARGIN, h + 2 * MARGIN) for _, w, h in order]
    best = None
    for width in range(256, MAX_SIDE + 1, 64):
        if any(w > width for w, _ in sizes):
            continue
        got = _skyline_place(sizes, width)
        if got is None:
            continue
        placed, height = got
        height = (height + 3) // 4 * 4
        if height > MAX_SIDE:
            continue
        key = (width * height, width)
        if best is None or key < best[0]:
            best = (key, width, height, placed)
    if best is None:
        raise ValueError("frames do not fit in %d x %d" % (MAX_SIDE, MAX_SIDE))
    _, width, height, placed = best
    pos = {name: (x + MARGIN, y + MARGIN) for (name, _, _), (x, y) in zip(order, placed)}
    return width, height, pos


def plist_bytes(texture_name, sheet_w, sheet_h, rects):
    """rects: {name: (x, y, w, h)} in pixels. Format 2, untrimmed and unrotated."""
    frames = {}
    for name in sorted(rects):
        x, y, w, h = rects[name]
        frames[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": "{{0,0},{%d,%d}}" % (w, h),
            "sourceSize": "{%d,%d}" % (w, h),
        }
    doc = {
        "frames": frames,
        "metadata": {
            "format": 2,
            "realTextureFileName": texture_name,
            "size": "{%d,%d}" % (sheet_w, sheet_h),
            "textureFileName": texture_name,
        },
    }
    return plistlib.dumps(doc, fmt=plistlib.FMT_XML, sort_keys=True)
