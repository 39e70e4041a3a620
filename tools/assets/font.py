"""The game's heavy font, built from Debian's font packages.

M PLUS 1 Black gives the look (Japanese kana, kanji, Latin); the simplified Chinese characters it
lacks come from WenQuanYi Zen Hei, scaled to the same em and thickened, so a label mixing both
stays even. Everything is redrawn as TrueType (quadratic) outlines into one new face: fontTools'
merger wants one outline kind and one em size, and a fresh face also lets us name it our own.
"""
import datetime

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont

MPLUS = "/usr/share/fonts/opentype/mplus/Mplus1-Black.otf"
ZENHEI = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
UPM = 1000
# How far the fallback face is stamped sideways and up to match the black weight (font units).
EMBOLDEN = 44
FAMILY = "Zentri Gothic Heavy"
FILE_NAME = "mplus-1c-heavy.ttf"  # the name the game's labels ask for
# A fixed date, so the same sources give the same bytes.
STAMP = int((datetime.datetime(2024, 1, 1) - datetime.datetime(1904, 1, 1)).total_seconds())


class _Face:
    def __init__(self, font, emboldened):
        self.font = font
        self.cmap = font.getBestCmap()
        self.glyphs = font.getGlyphSet()
        self.scale = UPM / font["head"].unitsPerEm
        self.emboldened = emboldened
        self.cubic = "CFF " in font

    def advance(self, name):
        return self.font["hmtx"][name][0] * self.scale + (EMBOLDEN if self.emboldened else 0)

    def draw(self, name, pen):
        """Draws glyph `name` in the shared em; the fallback face is drawn four times, offset."""
        offsets = [(0, 0)]
        if self.emboldened:
            d = EMBOLDEN
            offsets = [(0, 0), (d, 0), (0, d), (d, d)]
        for dx, dy in offsets:
            t = TransformPen(pen, (self.scale, 0, 0, self.scale, dx, dy - (EMBOLDEN / 2 if self.emboldened else 0)))
            self.glyphs[name].draw(t)


class GlyphSource:
    """Finds every character in the first face that has it."""

    def __init__(self):
        self.faces = [
            _Face(TTFont(MPLUS, lazy=True), False),
            _Face(TTCollection(ZENHEI, lazy=True).fonts[0], True),
        ]
        self.metrics = self.faces[0].font["hhea"]

    def find(self, ch):
        cp = ord(ch)
        for face in self.faces:
            if cp in face.cmap:
                return face, face.cmap[cp]
        return None, None

    def svg_path(self, text, size, x, y, anchor="middle", spacing=0.0):
        """An SVG path of `text` on the baseline y, `size` points high; anchor start, middle or end."""
        k = size / UPM
        total = 0.0
        parts = []
        for ch in text:
            face, name = self.find(ch)
            if face is None:
                raise KeyError("no face has %r" % ch)
            parts.append((face, name, total))
            total += face.advance(name) + spacing * UPM
        total -= spacing * UPM if text else 0
        start = {"start": 0, "middle": -total / 2, "end": -total}[anchor]
        d = []
        for face, name, off in parts:
            pen = SVGPathPen(None, ntos=lambda v: ("%.1f" % v).rstrip("0").rstrip("."))
            face.draw(name, TransformPen(pen, (k, 0, 0, -k, x + (start + off) * k, y)))
            d.append(pen.getCommands())
        return " ".join(d), total * k


def build_font(chars, out_path):
    """Writes a TrueType face with `chars` (plus .notdef and space) to out_path."""
    src = GlyphSource()
    codepoints = sorted(set(ord(c) for c in chars if ord(c) >= 0x20) | set(range(0x20, 0x7F)))
    order = [".notdef"]
    cmap, glyf, hmtx = {}, {}, {}

    pen = TTGlyphPen(None)
    for (x0, y0, x1, y1) in [(50, 0, 450, 700), (100, 50, 400, 650)]:
        pts = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)] if x0 == 50 else [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
        pen.moveTo(pts[0])
        for p in pts[1:]:
            pen.lineTo(p)
        pen.closePath()
    glyf[".notdef"] = pen.glyph()
    hmtx[".notdef"] = (500, 50)

    for cp in codepoints:
        face, name = src.find(chr(cp))
        if face is None:
            raise KeyError("no face has U+%04X" % cp)
        gname = "uni%04X" % cp if cp <= 0xFFFF else "u%05X" % cp
        order.append(gname)
        cmap[cp] = gname
        pen = TTGlyphPen(None)
        face.draw(name, Cu2QuPen(pen, max_err=1.0, reverse_direction=True) if face.cubic else pen)
        g = pen.glyph()
        glyf[gname] = g
        hmtx[gname] = (int(round(face.advance(name))), 0)

    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyf)
    gl = fb.font["glyf"]
    metrics = {}
    for name in order:
        g = gl[name]
        g.recalcBounds(gl)
        metrics[name] = (hmtx[name][0], getattr(g, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    asc, desc = src.metrics.ascent, src.metrics.descent
    fb.setupHorizontalHeader(ascent=asc, descent=desc)
    fb.setupNameTable({"familyName": FAMILY, "styleName": "Regular",
                       "uniqueFontIdentifier": FAMILY.replace(" ", "") + "-1.0",
                       "fullName": FAMILY, "psName": FAMILY.replace(" ", ""),
                       "version": "Version 1.000",
                       "licenseDescription": "Outlines from M+ FONTS (M+ FONTS license) and WenQuanYi Zen Hei "
                                             "(GPLv2 with font embedding exception)."})
    fb.setupOS2(sTypoAscender=asc, sTypoDescender=desc, usWinAscent=asc, usWinDescent=-desc,
                usWeightClass=900, fsType=0)
    fb.setupPost()
    fb.setupHead(unitsPerEm=UPM, created=STAMP, modified=STAMP)
    fb.font.recalcTimestamp = False
    fb.font.save(out_path, reorderTables=True)
    return len(codepoints)
