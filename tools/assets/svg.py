"""Small helpers that write SVG fragments in point units (y grows downwards, as in SVG)."""

# One palette for every picture, so the screens read as one office.
INK = "#3a2f2a"          # outlines
PAPER = "#fffaf0"
CREAM = "#f6ecd9"
WALL = "#efe3cc"
WOOD = "#c99a6b"
WOOD_DARK = "#9c7048"
SKIN = "#8cc56a"         # goblin green
SKIN_DARK = "#6ba34c"
SKY = "#a8dcf5"
GRASS = "#88c96a"
ORANGE = "#ff9f2e"
RED = "#e8503a"
BLUE = "#3f86d8"
YELLOW = "#ffd447"
PURPLE = "#8d6bd1"
PINK = "#f38bb0"
TEAL = "#2fb5a5"
GRAY = "#a7afb8"
DARK = "#4b4f58"
WHITE = "#ffffff"
GOLD = "#f2b632"

# The eleven worker types: shirt colour, by floor number (0 is the basement).
SHIRTS = ["#5b5570", "#f08a4b", "#4fa3e0", "#c9a227", "#e86a9a", "#9b59d0",
          "#e84a4a", "#2fb5a5", "#5f7fe8", "#3a9a5b", "#d9a21b"]

SW = 1.6  # outline width in points


def f(v):
    """A number written compactly and the same way on every machine."""
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def attrs(fill=None, stroke=INK, sw=SW, opacity=None, extra=""):
    a = []
    a.append('fill="%s"' % (fill if fill else "none"))
    if stroke:
        a.append('stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (stroke, f(sw)))
    if opacity is not None:
        a.append('opacity="%s"' % f(opacity))
    if extra:
        a.append(extra)
    return " ".join(a)


def rect(x, y, w, h, fill, r=0, **k):
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (f(x), f(y), f(w), f(h), f(r), attrs(fill, **k))


def circle(cx, cy, r, fill, **k):
    return '<circle cx="%s" cy="%s" r="%s" %s/>' % (f(cx), f(cy), f(r), attrs(fill, **k))


def ellipse(cx, cy, rx, ry, fill, **k):
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (f(cx), f(cy), f(rx), f(ry), attrs(fill, **k))


def poly(points, fill, **k):
    pts = " ".join("%s,%s" % (f(x), f(y)) for x, y in points)
    return '<polygon points="%s" %s/>' % (pts, attrs(fill, **k))


def line(points, stroke=INK, sw=SW, **k):
    pts = " ".join("%s,%s" % (f(x), f(y)) for x, y in points)
    return '<polyline points="%s" %s/>' % (pts, attrs(None, stroke=stroke, sw=sw, **k))


def path(d, fill, **k):
    return '<path d="%s" %s/>' % (d, attrs(fill, **k))


def group(body, tx=0, ty=0, s=1, rot=0, flip=False, opacity=None):
    t = []
    if tx or ty:
        t.append("translate(%s %s)" % (f(tx), f(ty)))
    if rot:
        t.append("rotate(%s)" % f(rot))
    if s != 1:
        t.append("scale(%s)" % f(s))
    if flip:
        t.append("scale(-1 1)")
    op = ' opacity="%s"' % f(opacity) if opacity is not None else ""
    return '<g transform="%s"%s>%s</g>' % (" ".join(t), op, "".join(body) if isinstance(body, list) else body)


def gradient(gid, c1, c2, vertical=True):
    x2, y2 = ("0", "1") if vertical else ("1", "0")
    return ('<defs><linearGradient id="%s" x1="0" y1="0" x2="%s" y2="%s">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient></defs>'
            % (gid, x2, y2, c1, c2))


def document(w, h, body):
    """A whole SVG picture of w x h points."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">%s</svg>'
            % (f(w), f(h), f(w), f(h), "".join(body) if isinstance(body, list) else body))
