"""Words drawn into pictures (button captions, signs, the how-to pages) as outlines of the game's
font faces, so no picture depends on the fonts installed where it is rasterised."""
import threading

from svg import INK, WHITE, f

_source = None
# Sheets are drawn on two threads; fontTools reads the faces lazily and is not safe to share.
_lock = threading.Lock()


def _outline(s, size, x, y, anchor, spacing):
    global _source
    with _lock:
        if _source is None:
            import font
            _source = font.GlyphSource()
        return _source.svg_path(s, size, x, y, anchor, spacing)


def text(s, size, x, y, fill=WHITE, anchor="middle", outline=INK, ow=None, spacing=0.0):
    """`s` on the baseline y; an outline (drawn under the fill) keeps it readable on any colour."""
    d, _ = _outline(s, size, x, y, anchor, spacing)
    out = []
    if outline:
        out.append('<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>'
                   % (d, outline, outline, f(ow if ow is not None else max(1.2, size * 0.18))))
    out.append('<path d="%s" fill="%s"/>' % (d, fill))
    return "".join(out)


def width(s, size, spacing=0.0):
    return _outline(s, size, 0, 0, "start", spacing)[1]


def fit(s, size, max_w):
    """The largest size up to `size` at which `s` fits in max_w points."""
    w = width(s, size)
    return size if w <= max_w else size * max_w / w


def centred(s, size, cx, cy, **k):
    """Text centred on (cx, cy), taking the baseline a third of the size below the centre."""
    return text(s, size, cx, cy + size * 0.36, **k)


def lines(rows, size, cx, top, gap=1.35, **k):
    return "".join(centred(r, size, cx, top + i * size * gap, **k) for i, r in enumerate(rows))
