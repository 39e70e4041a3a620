"""Pictures other than the worker figures: buttons, panels, rooms, buildings and scenes."""
import goblin
import icons
from svg import (INK, WHITE, CREAM, WALL, WOOD, WOOD_DARK, SKY, GRASS, ORANGE, RED, BLUE, YELLOW, GOLD,
                 PURPLE, PINK, TEAL, GRAY, DARK, PAPER, SHIRTS, SKIN, circle, ellipse, rect, poly, path, line,
                 group, gradient, f)
from text import centred, fit, lines, text

# ---- buttons and small parts ------------------------------------------------------------------

BUTTON_COLOURS = {"green": ("#5cc15a", "#3c8f3b"), "orange": (ORANGE, "#c86f10"), "gray": ("#b9bec4", "#7d848c"),
                  "blue": (BLUE, "#2a5f9e"), "red": (RED, "#a8301f"), "teal": (TEAL, "#1e7d72"),
                  "sky": ("#55b6ea", "#2f81b0"), "pink": (PINK, "#c25b82"), "gold": (GOLD, "#b57f12"),
                  "purple": (PURPLE, "#5f45a0"), "brown": ("#b98555", "#7d5530")}


def button(w, h, colour, label, size=None, pressed=False, icon=None):
    """A rounded button with a darker lip; `pressed` drops it onto its lip and darkens it."""
    top, lip = BUTTON_COLOURS[colour]
    drop = 3 if pressed else 0
    out = [rect(1.5, 4, w - 3, h - 5.5, lip, r=h * 0.28)]
    out.append(rect(1.5, 1.5 + drop, w - 3, h - 6.5, lip if pressed else top, r=h * 0.28))
    out.append(rect(6, 4 + drop, w - 12, (h - 10) * 0.3, WHITE, r=(h - 10) * 0.15, stroke=None, opacity=0.28))
    cx = w / 2
    if icon:
        s = h * 0.62
        out.append(icons.motif(icon, 4 + s / 2 + 4, (h - 5) / 2 + drop + 1, s))
        cx = (8 + s + w) / 2
    if label:
        room = w - 16 - (h * 0.62 + 6 if icon else 0)
        sz = fit(label, size or h * 0.45, room)
        out.append(centred(label, sz, cx, (h - 5) / 2 + drop))
    return out


def tab(label, icon, colour, pressed):
    """One of the office screen's four buttons, 76 x 50."""
    top, lip = BUTTON_COLOURS[colour]
    drop = 3 if pressed else 0
    out = [rect(2, 5, 72, 43, lip, r=10), rect(2, 2 + drop, 72, 43, lip if pressed else top, r=10)]
    out.append(circle(38, 17 + drop, 12.5, WHITE, stroke=None, opacity=0.85))
    out.append(icons.motif(icon, 38, 17 + drop, 20))
    out.append(centred(label, fit(label, 11, 66), 38, 37 + drop, ow=2.2))
    return out


def badge():
    return [circle(10, 10, 8.5, RED, sw=1.6), centred("!", 12, 10, 10, outline=None)]


def close_x():
    return [circle(16, 16, 14, RED, sw=2), path("M10 10 l12 12 M22 10 l-12 12", None, stroke=WHITE, sw=3.6)]


def padlock():
    return group(icons._m("lock"), 14, 17, 0.75)


def stamp():
    return [rect(2, 2, 44, 20, WHITE, r=4, stroke=RED, sw=2.2, opacity=0.92), centred("已购买", 11, 24, 12, fill=RED, outline=None)]


def question():
    return [rect(3, 3, 58, 58, "#cfd3d8", r=10, sw=2), rect(8, 8, 48, 48, "#e4e7ea", r=7, stroke=None),
            centred("?", 36, 32, 32, fill=WHITE, ow=3)]


def coin():
    return [circle(12, 12, 10.5, GOLD, sw=1.5), circle(12, 12, 7, YELLOW, sw=1), centred("円", 9, 12, 12, fill="#b57f12", outline=None)]


def arrow_up():
    return [poly([(20, 2), (38, 22), (27, 22), (27, 46), (13, 46), (13, 22), (2, 22)], RED, sw=2.2),
            poly([(20, 8), (31, 19), (20, 19)], WHITE, stroke=None, opacity=0.35)]


def plus_button():
    return [circle(22, 23.5, 19, "#3c8f3b", sw=2), circle(22, 21, 19, "#5cc15a", sw=2),
            path("M22 11 v20 M12 21 h20", None, stroke=WHITE, sw=5.5), path("M22 11 v20 M12 21 h20", None, stroke=INK, sw=0.01)]


def zz(big):
    out = [path("M4 3 q8 -2 16 0 q4 6 0 13 q-8 2 -16 0 q-4 -6 0 -13 z", WHITE, sw=1.2)]
    out.append(centred("Zzz" if big else "zz", 9 if big else 10, 12, 9.5, fill=BLUE, outline=None))
    return out


def shadow():
    return [ellipse(15, 5, 14, 4.5, "#000000", stroke=None, opacity=0.3)]


def bonus_item():
    return [circle(16, 16, 14, GOLD, sw=1.8), circle(16, 16, 10, YELLOW, sw=1),
            poly([(16, 6), (23, 14), (19, 14), (19, 23), (13, 23), (13, 14), (9, 14)], RED, sw=1.2),
            centred("UP", 6.5, 16, 27, fill=WHITE, ow=1.4)]


def toggle(on):
    colour = "#5cc15a" if on else "#b9bec4"
    out = [rect(2, 3, 76, 30, colour, r=15, sw=2)]
    out.append(circle(63 if on else 17, 18, 12, WHITE, sw=1.8))
    out.append(centred("ON" if on else "OFF", 12, 30 if on else 50, 18))
    return out


# ---- panels -----------------------------------------------------------------------------------

def card(x, y, w, h, fill=PAPER, border=WOOD_DARK, r=10):
    return [rect(x + 1, y + 3, w, h, "#000000", r=r, stroke=None, opacity=0.12), rect(x, y, w, h, fill, r=r, stroke=border, sw=2.2)]


def header_bar():
    # The money box holds both lines the game writes into it: the money (centred 32 points from
    # the top) and the income below it (centred at 46), so it reaches down over the orange rule.
    out = [rect(0, 0, 320, 54, CREAM, stroke=None), rect(0, 50, 320, 4, ORANGE, stroke=None)]
    out += [rect(62, 20, 178, 33, WHITE, r=8, stroke=WOOD_DARK, sw=1.6)]
    out.append(circle(282, 30, 15, GOLD, sw=1.8))
    out.append(circle(282, 30, 10.5, YELLOW, sw=1.2))
    out.append(centred("円", 13, 282, 30, fill="#b57f12", outline=None))
    return out


def notice_board():
    return [rect(1, 1, 318, 46, WOOD_DARK, r=6, sw=1.6), rect(6, 5, 308, 38, "#d9b382", r=3, sw=1.2),
            circle(12, 10, 2.2, RED, stroke=None), circle(308, 10, 2.2, BLUE, stroke=None)]


def dialog_box():
    out = card(3, 3, 226, 306, PAPER, ORANGE, 16)
    out.append(rect(3, 3, 226, 46, ORANGE, r=16, stroke=None))
    out.append(rect(3, 33, 226, 16, PAPER, stroke=None))
    out.append(rect(3, 3, 226, 306, None, r=16, stroke=INK, sw=2.4))
    out.append(rect(14, 12, 204, 28, "#ffe7b8", r=9, stroke=None))
    # No rule between the picture and the text: the investment's "结果是・・・" is written
    # right across where one would run.
    return out


def management_pill(top):
    """The pill of the title "经营技能道具", centred 108 points above the bottom of the 106-point
    management panel whose top lies `top` points down this picture: it straddles the seam
    between that panel and the special panel above it, each of which draws its own half."""
    return rect(80, top - 15, 160, 26, "#ffe7b8", r=12, stroke=WOOD_DARK, sw=1.4)


def equipment_panel(kind):
    """The equipment screen's backgrounds: 2 special (320 x 231), 1 management (106), 0 floor (171), b strip (21)."""
    if kind == "b":
        return [rect(0, 0, 320, 21, WOOD, stroke=None), rect(0, 0, 320, 4, WOOD_DARK, stroke=None)]
    h = {"2": 231, "1": 106, "0": 171}[kind]
    out = card(5, 3, 310, h - 7, PAPER, WOOD_DARK, 12)
    if kind == "2":
        for i in range(10):
            out.append(path("M%s 3 h32 v22 q-16 12 -32 0 z" % f(5 + 31 * i), (RED, WHITE)[i % 2], stroke=None))
        out.append(rect(5, 3, 310, h - 7, None, r=12, stroke=WOOD_DARK, sw=2.2))
        out.append(rect(90, 58, 140, 26, "#ffe7b8", r=12, stroke=None))
        # The upper half of the management panel's title pill, which sits across the seam.
        out.append(management_pill(h))
    if kind == "1":
        out.append(management_pill(0))
    if kind == "0":
        out.append(rect(5, 3, 310, 18, "#ffe7b8", r=12, stroke=WOOD_DARK, sw=1.4))
        out.append(line([(20, 110), (300, 110)], stroke="#e9dcc0", sw=1.5))
    return out


def item_icon(floor, k, size=64):
    """The 64 x 64 icon of a floor item (floor 11 is the basement, 0 the tap-power items)."""
    back = icons.ITEM_BACKS[(k - 1) % 4]
    out = [rect(3, 3, size - 6, size - 6, back, r=12, sw=2)]
    out.append(icons.motif(icons.ITEMS[floor][k - 1], size / 2, size / 2 - 3, size * 0.6))
    out.append(rect(size - 24, size - 20, 18, 14, WHITE, r=4, sw=1.2))
    out.append(centred(str(k), 10, size - 15, size - 13, fill=INK, outline=None))
    return out


def item_picture(floor, k, w=140, h=100):
    """The dialog picture of an item: its motif large on a little stage."""
    back = icons.ITEM_BACKS[(k - 1) % 4]
    out = [rect(2, 2, w - 4, h - 4, back, r=12, sw=2)]
    for i in range(6):
        out.append(circle(14 + i * 23, 16 + (i % 2) * 8, 2.5, WHITE, stroke=None, opacity=0.8))
    out.append(ellipse(w / 2, h - 16, 44, 8, WOOD, sw=1.4))
    out.append(icons.motif(icons.ITEMS[floor][k - 1], w / 2, h / 2 - 4, 62))
    return out


def person_picture(who, w=140, h=100):
    """The manager or the secretary, larger, for their dialogs."""
    back = "#d9e8f7" if who == "kanri" else "#fde0ea"
    fig = goblin.manager(0) if who == "kanri" else goblin.secretary(0)
    return [rect(2, 2, w - 4, h - 4, back, r=12, sw=2), ellipse(w / 2, h - 12, 36, 6, "#000000", stroke=None, opacity=0.15),
            group(fig, w / 2 - 18 * 2.1, 2, 2.1)]


def small_button_person(who):
    """140 x 44 buttons of the anti-smoking and anti-sleep items."""
    colour, label = ("brown", "勤怠管理") if who == "kanri" else ("pink", "美人秘书")
    out = button(140, 44, colour, None)
    fig = goblin.manager(0) if who == "kanri" else goblin.secretary(0)
    out.append(group(fig, 6, 0, 0.85))
    out.append(centred(label, 15, 88, 19.5))
    return out


# ---- the company building ---------------------------------------------------------------------

# width, storeys, wall, window, roof kind, extra. The walls are dark enough for the white figure
# of a tap, which rises over the building, to be read on them (at least 3 : 1).
BUILDINGS = {
    1: (0.62, 1, "#b4733f", "#ffe9a0", "house", None),
    2: (0.7, 2, "#b07a4a", SKY, "flat", "stairs"),
    3: (0.46, 4, "#a7896c", SKY, "flat", "signs"),
    4: (0.5, 5, "#e0588a", "#fff0a0", "flat", "signs"),
    5: (0.56, 7, "#7193af", "#d9f0ff", "flat", None),
    6: (0.44, 10, "#7392ae", "#cfe9ff", "slant", None),
    7: (0.4, 12, "#7f8fa6", "#d6ecff", "spire", None),
    8: (0.7, 7, "#7190b4", SKY, "ring", None),
    9: (0.82, 8, "#5f7fa0", "#bfe3ff", "flat", "logo"),
    10: (0.94, 3, "#8a9098", SKY, "campus", "palms"),
}


def building(stage, w, h, ground=True):
    """The company building of a growth stage, standing on the bottom edge of a w x h box."""
    frac, storeys, wall, win, roof, extra = BUILDINGS[stage]
    bw = w * frac
    x0 = (w - bw) / 2
    base = h - (4 if ground else 1)
    top = h * 0.08 if roof in ("spire",) else h * 0.05
    tall = {1: 0.5, 2: 0.38, 3: 0.55, 4: 0.62, 5: 0.7, 6: 0.84, 7: 0.8, 8: 0.66, 9: 0.86, 10: 0.45}[stage]
    body_top = base - (base - top) * tall
    out = []
    if ground:
        out.append(ellipse(w / 2, base + 1, bw * 0.62, 4, "#000000", stroke=None, opacity=0.18))
    if roof == "spire":
        out.append(poly([(w / 2 - 2, top), (w / 2 + 2, top), (w / 2 + 5, body_top), (w / 2 - 5, body_top)], GRAY, sw=1.2))
    out.append(rect(x0, body_top, bw, base - body_top, wall, r=2))
    if roof == "house":
        out.append(poly([(x0 - bw * 0.1, body_top + 2), (w / 2, body_top - h * 0.3), (x0 + bw * 1.1, body_top + 2)], RED))
        out.append(rect(w / 2 - bw * 0.12, base - (base - body_top) * 0.55, bw * 0.24, (base - body_top) * 0.55, WOOD_DARK, r=1.5))
        for side in (-1, 1):
            cx = w / 2 + side * bw * 0.3
            out.append(rect(cx - bw * 0.1, body_top + (base - body_top) * 0.2, bw * 0.2, bw * 0.16, win, sw=1.4))
        return out
    if roof == "slant":
        out.append(poly([(x0, body_top), (x0 + bw, body_top - h * 0.08), (x0 + bw, body_top)], wall))
    if roof == "ring":
        out.append(circle(w / 2, body_top - h * 0.02, bw * 0.17, "#b9c6d6", sw=1.6))
        out.append(rect(w / 2 - bw * 0.1, body_top - h * 0.02, bw * 0.2, 6, wall, sw=1))
    if roof == "campus":
        out.append(rect(x0 - 2, body_top - 6, bw + 4, 8, "#bfc7cf", r=2))
    rows = storeys
    cols = max(2, int(bw / 14))
    gh = (base - body_top - 8) / rows
    gw = (bw - 6) / cols
    for r_ in range(rows):
        for c_ in range(cols):
            if roof == "campus" and r_ == rows - 1 and abs(c_ - cols / 2 + 0.5) < 1:
                continue
            out.append(rect(x0 + 3 + c_ * gw + gw * 0.15, body_top + 4 + r_ * gh + gh * 0.18, gw * 0.7, gh * 0.6, win, sw=0.9))
    out.append(rect(w / 2 - 7, base - min(16, gh * 1.2), 14, min(16, gh * 1.2), "#6d7b8a", r=1, sw=1.2))
    if extra == "signs":
        for i, c in enumerate([RED, YELLOW, TEAL]):
            out.append(rect(x0 + bw - 2, body_top + 10 + i * (base - body_top) * 0.25, 9, (base - body_top) * 0.18, c, r=1.5, sw=1))
    if extra == "stairs":
        out.append(path("M%s %s l10 -%s" % (f(x0 + bw - 2), f(base), f((base - body_top) / 2)), None, sw=1.6))
    if extra == "logo":
        out.append(circle(w / 2, body_top + 12, 8, SKIN, sw=1.4))
        out.append(poly([(w / 2 - 8, body_top + 8), (w / 2 - 13, body_top + 4), (w / 2 - 7, body_top + 12)], SKIN, sw=1))
        out.append(poly([(w / 2 + 8, body_top + 8), (w / 2 + 13, body_top + 4), (w / 2 + 7, body_top + 12)], SKIN, sw=1))
    if extra == "palms":
        for px in (x0 + 6, x0 + bw - 6):
            out.append(line([(px, base), (px + 2, base - h * 0.4)], stroke=WOOD_DARK, sw=3))
            for a in (-1, 1):
                out.append(path("M%s %s q%s -8 %s 2" % (f(px + 2), f(base - h * 0.4), f(a * 10), f(a * 18)), None, stroke="#3c8f3b", sw=3))
    return out


def backdrop(stage):
    """320 x 200: the sky, the town and the ground behind the building of a stage."""
    # Deep enough for the white figure of a tap, which rises into the sky, to be read: 3 : 1 at
    # the top, 2.5 : 1 at the horizon.
    skies = ["#259fd4", "#269ed9", "#309dda", "#dc7b38", "#319ddb", "#439cd9", "#db7c35", "#429bdc", "#489bdc", "#be8b22"]
    horizons = ["#53add4", "#5aadd6", "#5facd7", "#d89464", "#60acd7", "#65aad8", "#d89461", "#68aad9", "#6ba9da", "#cc9b35"]
    sky = skies[stage - 1]
    out = [gradient("sky%d" % stage, sky, horizons[stage - 1]),
           rect(0, 0, 320, 200, "url(#sky%d)" % stage, stroke=None)]
    # The sun keeps to the sides, off the figures rising over the building.
    out.append(circle(48 if stage % 2 else 272, 34, 14, "#fff6c2" if stage not in (4, 7) else "#ffd08a", stroke=None, opacity=0.9))
    for i in range(3):
        cx = (60 + i * 110 + stage * 17) % 320
        out.append(ellipse(cx, 30 + (i * 13) % 25, 26, 9, WHITE, stroke=None, opacity=0.85))
    import random
    rnd = random.Random(stage)
    skyline = min(10, stage + 1)
    for i in range(skyline * 3):
        bw = rnd.randint(14, 30)
        bh = rnd.randint(20, 30 + stage * 9)
        x = rnd.randint(-10, 320)
        shade = 190 - stage * 8 + rnd.randint(-10, 10)
        col = "#%02x%02x%02x" % (shade, shade + 10, min(255, shade + 30))
        out.append(rect(x, 170 - bh, bw, bh + 4, col, stroke=None))
    if stage == 10:
        for x in range(10, 320, 45):
            out.append(line([(x, 172), (x + 2, 130)], stroke=WOOD_DARK, sw=2.4))
            out.append(path("M%s 130 q-9 -5 -16 3 M%s 130 q9 -5 16 3" % (f(x + 2), f(x + 2)), None, stroke="#3c8f3b", sw=2.6))
    out.append(rect(0, 168, 320, 32, GRASS if stage < 4 or stage == 10 else "#c4c9ce", stroke=None))
    out.append(rect(0, 188, 320, 12, "#8a8f96", stroke=None))
    out.append(line([(0, 194), (320, 194)], stroke=WHITE, sw=1.4, extra='stroke-dasharray="10 8"'))
    return out


def room(floor):
    """320 x 140: one floor of the office seen from the front (floor 0 is the basement)."""
    wall = ["#6d6a7a", "#f6e7cf", "#e3f1fb", "#f1e6d6", "#fbe3ec", "#ece2fb", "#fde4dc", "#e1f7ef", "#e6e9fb", "#e4f3df", "#fbf0cf"][floor]
    out = [rect(0, 0, 320, 140, wall, stroke=None)]
    out.append(rect(0, 0, 320, 6, "#00000022", stroke=None))
    # The back wall: windows (or pipes in the basement) and a poster of the floor's trade.
    if floor == 0:
        out.append(line([(0, 14), (320, 14)], stroke="#8d8a99", sw=5))
        out.append(line([(0, 24), (320, 24)], stroke="#7d7a89", sw=3))
        out.append(rect(262, 30, 34, 22, "#49465a", r=2, sw=1.4))
        out.append(circle(279, 41, 5, RED, stroke=None, opacity=0.8))
    else:
        for x in (24, 214):
            out.append(rect(x, 12, 82, 40, SKY, r=3, stroke=WOOD_DARK, sw=2))
            out.append(line([(x + 41, 12), (x + 41, 52)], stroke=WOOD_DARK, sw=1.6))
            out.append(path("M%s 44 l14 -12 l10 8 l18 -16 l20 20" % f(x + 2), None, stroke=WHITE, sw=1.6, opacity=0.7))
    out.append(rect(140, 14, 40, 34, WHITE, r=3, sw=1.6))
    out.append(icons.motif(icons.ITEMS[floor if floor else 11][0], 160, 31, 26))
    out.append(rect(0, 58, 320, 4, "#00000018", stroke=None))
    # The floor, in a little perspective.
    floor_col = "#5a5766" if floor == 0 else WOOD
    out.append(poly([(0, 62), (320, 62), (320, 140), (0, 140)], floor_col, stroke=None))
    for i in range(1, 6):
        y = 62 + i * i * 2.6
        out.append(line([(0, y), (320, y)], stroke="#00000022", sw=1))
    out.append(rect(0, 136, 320, 4, WOOD_DARK if floor else "#3f3d49", stroke=None))
    # A plant at each end.
    for x in (10, 300):
        out.append(rect(x - 6, 104, 12, 14, "#c8653f", r=2, sw=1.2))
        out.append(ellipse(x, 98, 9, 11, "#4ea34a", sw=1.2))
    return out


def room_locked():
    out = [rect(0, 0, 320, 140, "#55535e", stroke=None)]
    for i in range(8):
        out.append(rect(-10 + i * 44, 20 + (i % 2) * 40, 40, 12, "#6b6876", r=1, stroke=None, opacity=0.6))
    out.append(poly([(0, 62), (320, 62), (320, 140), (0, 140)], "#47454f", stroke=None))
    for x in (40, 250):
        out.append(path("M%s 20 l30 30 M%s 20 l-30 30" % (f(x), f(x + 30)), None, stroke="#f2b632", sw=5, opacity=0.8))
    out.append(group(icons._m("lock"), 160, 70, 1.2))
    return out


def floor_strip():
    """320 x 42: the slab between floors that carries the floor's labels: white ones and a pure red
    one, which needs a slab this dark to be read (4.6 : 1)."""
    return [rect(0, 0, 320, 42, "#101217", stroke=None), rect(0, 0, 320, 5, "#08090c", stroke=None),
            rect(0, 38, 320, 4, "#3a4150", stroke=None)]


def tower_top():
    """320 x 173: the roof of the tower with the company's sign."""
    out = [gradient("roofsky", "#8fd0f2", "#d5effb"), rect(0, 0, 320, 173, "url(#roofsky)", stroke=None)]
    for cx, cy in ((50, 30), (250, 50), (150, 18)):
        out.append(ellipse(cx, cy, 30, 10, WHITE, stroke=None, opacity=0.85))
    out.append(rect(0, 150, 320, 23, "#c5cbd3", stroke=None))
    out.append(rect(0, 146, 320, 6, "#8a939f", stroke=None))
    out.append(line([(50, 146), (50, 96)], sw=3))
    out.append(line([(270, 146), (270, 96)], sw=3))
    out.append(rect(30, 62, 260, 44, ORANGE, r=8, sw=2.4))
    out.append(centred("新戈布族股份有限公司", 20, 168, 84))
    out.append(group(goblin.head(10, 0, 0, 14, "work"), 48, 84))
    for x in range(10, 320, 26):
        out.append(line([(x, 146), (x, 132)], stroke="#6d7784", sw=2))
    out.append(line([(0, 132), (320, 132)], stroke="#6d7784", sw=2))
    return out


# ---- scenes -----------------------------------------------------------------------------------

def scene_back(w, h, colour):
    return [rect(2, 2, w - 4, h - 4, colour, r=12, sw=2)]


def dialog_building(stage, w=180, h=110):
    return scene_back(w, h, "#d8eefa") + [rect(4, h - 18, w - 8, 14, GRASS, r=4, stroke=None)] + \
        [group(building(stage, 150, 96), (w - 150) / 2, h - 100)]


def small_building(stage):
    return [rect(3, 3, 58, 58, "#d8eefa", r=10, sw=2), rect(5, 50, 54, 9, GRASS, r=3, stroke=None),
            group(building(stage, 52, 50), 6, 5)]


def investment(kind, w=180, h=110):
    out = scene_back(w, h, {"plan": "#fff1c9", "win": "#fff4a8", "lose": "#d9dde6"}[kind])
    if kind == "plan":
        out.append(group(icons._m("chart"), 130, 50, 1.7))
        out.append(group(goblin.bust(9, 140, 100)[2:], 6, 14, 0.6))
    elif kind == "win":
        for i in range(9):
            out.append(group(icons._m("money"), 20 + i * 18, 20 + (i * 37) % 60, 0.5, rot=(i * 40) % 90 - 45))
        out.append(group(goblin.bust(10, 140, 100)[2:], 48, 12, 0.65))
        out.append(centred("大成功", 16, 90, 98, fill=YELLOW))
    else:
        out.append(path("M20 30 l30 20 l25 -8 l30 30 l40 20", None, stroke=BLUE, sw=4))
        out.append(group(goblin.bust(0, 140, 100)[2:], 40, 18, 0.65))
        out.append(ellipse(73, 56, 2.5, 6, "#7fc8ff", sw=0.8))
        out.append(ellipse(107, 56, 2.5, 6, "#7fc8ff", sw=0.8))
    return out


def reward_picture(w=180, h=110):
    out = scene_back(w, h, "#e0f4ef")
    out.append(rect(96, 18, 70, 50, DARK, r=4))
    out.append(rect(101, 23, 60, 40, SKY, r=2, sw=1))
    out.append(poly([(124, 33), (124, 53), (140, 43)], WHITE, sw=1.2))
    out.append(group(goblin.cleaner(0), 24, 20, 1.9))
    return out


def review_picture(w=180, h=110):
    out = scene_back(w, h, "#ffe7f0")
    for i, x in enumerate((40, 65, 90, 115, 140)):
        out.append(group(icons._m("star"), x, 24, 0.55))
    out.append(group(goblin.bust(1, 140, 100)[2:], 44, 24, 0.65))
    out.append(group(icons._m("heart"), 150, 80, 0.6))
    return out


def hand(x, y, s=1.0):
    """A pointing hand, fingertip at (x, y)."""
    return group([path("M0 0 q4 -1 4 4 v14 q8 -3 12 2 q4 5 2 14 q-3 10 -14 10 q-10 0 -12 -8 l-4 -14 q-1 -4 3 -4 l3 4 v-18 q0 -4 4 -4 z",
                       WHITE, sw=1.8)], x - 4 * s, y, s)


def tutorial(step, w=180, h=110):
    out = scene_back(w, h, "#eef6e2")
    if step == 1:
        out.append(group(building(3, 90, 90), 45, 12))
        out.append(hand(96, 58))
        out.append(group(icons._m("coin"), 140, 30, 0.6))
        out.append(group(icons._m("coin"), 154, 52, 0.45))
    elif step == 2:
        out.append(group(room(2), 10, 14, 0.5))
        out.append(group(plus_button(), 130, 30, 1.1))
        out.append(hand(155, 58))
    else:
        out.append(group(goblin.worker_at_desk(5, 0, True), 50, 20, 1.3))
        out.append(group(zz(True), 100, 20, 1.2))
        out.append(hand(86, 62))
    return out


def movie_picture(w=180, h=110):
    out = scene_back(w, h, "#f3e8ff")
    out.append(rect(50, 36, 80, 52, DARK, r=4))
    out.append(poly([(50, 36), (130, 36), (126, 20), (54, 20)], WHITE))
    for i in range(4):
        out.append(poly([(58 + i * 18, 21), (66 + i * 18, 21), (62 + i * 18, 35), (54 + i * 18, 35)], INK, stroke=None))
    out.append(centred("MOVIE", 14, 90, 62))
    return out


def opening_back():
    """320 x 568: a night town under stars, dark enough for the white story text."""
    out = [gradient("night", "#10173a", "#3a2b5e"), rect(0, 0, 320, 568, "url(#night)", stroke=None)]
    import random
    rnd = random.Random(1)
    for _ in range(70):
        out.append(circle(rnd.uniform(0, 320), rnd.uniform(0, 420), rnd.uniform(0.5, 1.6), WHITE, stroke=None, opacity=rnd.uniform(0.4, 0.9)))
    out.append(circle(258, 78, 26, "#fff3c4", stroke=None))
    out.append(circle(270, 70, 24, "#1a2147", stroke=None))
    for i in range(16):
        bw = rnd.randint(22, 44)
        bh = rnd.randint(60, 210)
        x = rnd.randint(-10, 310)
        out.append(rect(x, 568 - bh, bw, bh, "#1c2240", stroke=None, opacity=0.95))
        for j in range(int(bh / 16)):
            if rnd.random() < 0.5:
                out.append(rect(x + 4 + (j % 2) * 10, 568 - bh + 6 + j * 16, 5, 6, "#ffd86b", stroke=None, opacity=0.75))
    return out


def smoking_room():
    """320 x 568: the smoking room, its doorway cut out so figures behind it show through."""
    out = []
    # The back wall, 54..182 from the top; the header covers what lies above.
    out.append(rect(0, 0, 320, 186, "#9fb3a8", stroke=None))
    for y in range(20, 186, 22):
        out.append(line([(0, y), (320, y)], stroke="#8ea397", sw=1.2))
    out.append(rect(0, 176, 320, 10, "#6f8378", stroke=None))
    # The floor: a checkerboard down to the bottom edge.
    out.append(rect(0, 186, 320, 382, "#d8d2c4", stroke=None))
    for r_ in range(12):
        for c_ in range(8):
            if (r_ + c_) % 2:
                out.append(rect(c_ * 40, 186 + r_ * 32, 40, 32, "#c7bfae", stroke=None))
    out.append(rect(0, 186, 320, 4, "#00000022", stroke=None))
    # Ashtray stands and a bench.
    for x in (40, 280):
        out.append(rect(x - 3, 380, 6, 40, GRAY, sw=1.2))
        out.append(ellipse(x, 380, 16, 5, "#c8ccd2", sw=1.4))
        out.append(ellipse(x, 420, 10, 3, DARK, stroke=None))
    out.append(rect(110, 440, 100, 12, WOOD, r=3))
    out.append(rect(118, 452, 6, 16, WOOD_DARK, stroke=None))
    out.append(rect(196, 452, 6, 16, WOOD_DARK, stroke=None))
    # Haze.
    for cx, cy, r_ in ((70, 230, 40), (240, 260, 50), (160, 330, 60), (90, 470, 45)):
        out.append(circle(cx, cy, r_, WHITE, stroke=None, opacity=0.12))
    # The door frame and the sign; the opening itself is left empty by the mask below.
    out.append(rect(124, 92, 62, 96, WOOD_DARK, r=4, sw=2))
    out.append(rect(96, 60, 118, 24, DARK, r=5, sw=1.8))
    out.append(centred("抽烟室", 14, 155, 72, fill=YELLOW, outline=None))
    body = "".join(out)
    doorway = '<path d="M130 188 V112 q0 -14 14 -14 h22 q14 0 14 14 V188 z" fill="black"/>'
    return ['<defs><mask id="door" maskUnits="userSpaceOnUse" x="0" y="0" width="320" height="568">'
            '<rect x="0" y="0" width="320" height="568" fill="white"/>%s</mask></defs>' % doorway,
            '<g mask="url(#door)">%s</g>' % body]


def status_back():
    """320 x 678: the status screen's background cards.

    The screen writes its title centred 20 points from the top of this picture and its ten
    statistics one every 20 points, the first centred at 50; their letters sit 2 points below
    those centres (from 6 above to 10 below). Each row's stripe is centred on its letters, and
    the card round the rows leaves the first and the last a margin inside its border. The top
    4 points lie under the game's header while the screen is scrolled to its top: the title's
    card starts where the header ends.
    """
    out = [rect(0, 0, 320, 678, "#f4ead6", stroke=None)]
    out.append(rect(10, 4, 300, 33, ORANGE, r=10, sw=2))
    out += card(10, 40, 300, 205)
    for i in range(10):
        out.append(rect(18, 52 + i * 20 - 9, 284, 18, "#f3ead8" if i % 2 else PAPER, r=3, stroke=None))
    out += card(10, 248, 300, 100)
    out += card(10, 360, 300, 300)
    out.append(rect(90, 372, 140, 26, "#ffe7b8", r=12, stroke=None))
    return out


def how_to_page(n):
    """239 x 319: one page of the guide, with its words drawn in."""
    titles = ["点击公司赚钱", "录取新戈布族", "叫醒偷懒的人", "购买设备道具", "事业投资"]
    rows = [["点击大楼就能得到钱。", "连续点击的话", "收入会增加!"],
            ["点击各楼层的＋键", "录取新戈布族。", "他们会自动赚钱。"],
            ["睡觉的人点击叫醒，", "抽烟室的人", "点击送回公司!"],
            ["在设备画面购买道具，", "楼层的收入", "会大幅提升。"],
            ["投资成功资金会大增，", "失败的话新戈布族", "会离开。小心!"]]
    out = card(3, 3, 233, 313, PAPER, ORANGE, 14)
    out.append(rect(3, 3, 233, 40, ORANGE, r=14, stroke=None))
    out.append(rect(3, 30, 233, 13, PAPER, stroke=None))
    out.append(rect(3, 3, 233, 313, None, r=14, stroke=INK, sw=2.2))
    out.append(centred("%d. %s" % (n, titles[n - 1]), 16, 119.5, 22))
    pic = [lambda: [group(building(4, 120, 120), 60, 50), hand(128, 118), group(icons._m("coin"), 180, 80, 0.7)],
           lambda: [group(room(1), 20, 70, 0.62), group(goblin.worker_at_desk(1, 0, False), 40, 100), group(plus_button(), 170, 80), hand(192, 112)],
           lambda: [group(goblin.worker_at_desk(6, 0, True), 40, 80, 1.4), group(zz(True), 92, 76, 1.3), group(goblin.smoker(2), 150, 84, 1.6), hand(70, 150)],
           lambda: [group(item_icon(4, 3), 36, 70), group(item_icon(7, 2), 136, 70), group(small_button_person("kanri"), 50, 150)],
           lambda: [group(investment("plan"), 30, 70)]][n - 1]()
    out += pic
    out.append(lines(rows[n - 1], 13, 119.5, 232, fill=INK, outline=None))
    return out


def dots(active):
    out = []
    for i in range(5):
        on = (i + 1) == active
        out.append(circle(12 + i * 14, 7, 5 if on else 4, ORANGE if on else WHITE, sw=1.4))
    return out


def tweet_picture(n, w, h):
    """The pictures sent with a tweet: the company and its goblins."""
    out = [rect(0, 0, w, h, ["#ffe7b8", "#d8eefa", "#e7f6dc", "#fde0ea", "#ece2fb"][n - 1], stroke=None)]
    out.append(group(building(min(10, n * 2), 140, 150), w - 160, h - 160))
    out.append(group(goblin.bust(n * 2 % 11, 140, 100)[2:], 10, h - 112, 1.1))
    out.append(text("新戈布族股份有限公司", 18, 14, 32, fill=WHITE, anchor="start"))
    return out


def bubble():
    return [circle(16, 16, 14, "#bfe8ff", stroke=WHITE, sw=2, opacity=0.75), circle(11, 10, 4, WHITE, stroke=None, opacity=0.9)]
