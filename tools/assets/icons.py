"""Small motifs drawn in a 40 x 40 box centred on the origin, scaled and placed by the caller."""
from svg import (INK, WHITE, RED, BLUE, YELLOW, GOLD, ORANGE, PURPLE, PINK, TEAL, GRAY, DARK, CREAM,
                 WOOD, WOOD_DARK, SKIN, GRASS, SKY, rect, circle, ellipse, poly, path, line, group)


def _m(name):
    if name == "phone":
        return [rect(-10, -17, 20, 34, DARK, r=4), rect(-7.5, -13, 15, 24, SKY, r=1, sw=1), circle(0, 14, 1.5, WHITE, stroke=None)]
    if name == "clipboard":
        return [rect(-12, -15, 24, 31, WOOD, r=3), rect(-9, -11, 18, 24, WHITE, r=1, sw=1), rect(-5, -18, 10, 6, GRAY, r=2, sw=1.2),
                line([(-6, -5), (6, -5)], sw=1.3), line([(-6, 0), (6, 0)], sw=1.3), line([(-6, 5), (3, 5)], sw=1.3)]
    if name == "gift":
        return [rect(-14, -6, 28, 20, RED), rect(-16, -12, 32, 8, RED), rect(-2.5, -12, 5, 26, YELLOW, sw=1.2),
                path("M0 -12 q-10 -12 -12 -2 z", YELLOW, sw=1.2), path("M0 -12 q10 -12 12 -2 z", YELLOW, sw=1.2)]
    if name == "coin":
        return [circle(0, 0, 15, GOLD), circle(0, 0, 10.5, YELLOW, sw=1.2), path("M-4 -6 l4 6 l4 -6 M0 0 v8 M-4 2 h8", None, sw=1.8)]
    if name == "star":
        return [poly([(0, -17), (5, -6), (17, -5), (8, 3), (11, 15), (0, 9), (-11, 15), (-8, 3), (-17, -5), (-5, -6)], YELLOW)]
    if name == "megaphone":
        return [poly([(-14, -5), (8, -15), (8, 15), (-14, 5)], ORANGE), rect(-18, -6, 6, 12, GRAY, r=1.5, sw=1.2),
                path("M12 -6 q5 6 0 12", None, sw=1.6), path("M15 -10 q9 10 0 20", None, sw=1.6)]
    if name == "trophy":
        return [path("M-11 -15 h22 v8 q0 13 -11 13 q-11 0 -11 -13 z", GOLD), rect(-3, 6, 6, 6, GOLD, sw=1.2), rect(-9, 12, 18, 5, WOOD_DARK, r=1),
                path("M-11 -11 q-7 0 -5 6 q2 4 6 4", None, sw=1.6), path("M11 -11 q7 0 5 6 q-2 4 -6 4", None, sw=1.6)]
    if name == "scales":
        return [line([(0, -15), (0, 14)], sw=2), line([(-14, -10), (14, -10)], sw=2), rect(-8, 13, 16, 4, WOOD_DARK, r=1),
                path("M-20 0 l6 -10 l6 10 z", CREAM, sw=1.2), path("M8 3 l6 -13 l6 13 z", CREAM, sw=1.2)]
    if name == "book":
        return [rect(-14, -16, 28, 32, BLUE, r=2), rect(-10, -16, 3, 32, "#2c5fa0", sw=1), rect(-4, -10, 14, 8, WHITE, r=1, sw=1)]
    if name == "shirt":
        return [poly([(-8, -15), (-18, -8), (-13, 0), (-9, -3), (-9, 16), (9, 16), (9, -3), (13, 0), (18, -8), (8, -15), (4, -11), (-4, -11)], PINK)]
    if name == "figure":
        return [rect(-12, 11, 24, 6, DARK, r=1), circle(0, -9, 7, SKIN), poly([(-7, -2), (7, -2), (9, 11), (-9, 11)], RED),
                line([(-7, 0), (-14, -8)], sw=2.2), line([(7, 0), (14, -10)], sw=2.2)]
    if name == "plane":
        return [path("M-18 2 l30 -14 q6 -2 5 4 l-29 16 z", WHITE), poly([(-4, -2), (-10, -14), (-4, -14), (6, -6)], BLUE, sw=1.2),
                poly([(-2, 6), (0, 16), (6, 15), (6, 3)], BLUE, sw=1.2)]
    if name == "cart":
        return [path("M-18 -12 h6 l5 18 h18 l4 -13 h-25", None, sw=2.2), rect(-8, -8, 18, 10, ORANGE, r=1, sw=1.2),
                circle(-5, 11, 3, DARK, sw=1), circle(9, 11, 3, DARK, sw=1)]
    if name == "magnifier":
        return [circle(-3, -3, 11, SKY, sw=2.4), line([(5, 5), (15, 15)], sw=4.5), path("M-9 -6 q3 -6 9 -5", None, stroke=WHITE, sw=2)]
    if name == "thumbsup":
        return [path("M-14 -2 h7 v16 h-7 z", BLUE), path("M-7 -2 l6 -12 q4 -3 5 2 l-2 7 h9 q4 0 3 5 l-3 10 q-1 4 -5 4 h-13 z", SKIN)]
    if name == "broadcast":
        return [circle(0, -4, 4, RED), path("M-9 -13 q-7 9 0 18 M9 -13 q7 9 0 18", None, sw=2), path("M-15 -18 q-11 14 0 28 M15 -18 q11 14 0 28", None, sw=2),
                poly([(-4, 0), (4, 0), (8, 17), (-8, 17)], GRAY, sw=1.4)]
    if name == "fire":
        return [path("M0 17 q-15 0 -14 -13 q1 -9 7 -14 q0 7 5 9 q-2 -10 6 -16 q2 9 8 14 q5 6 2 12 q-3 8 -14 8 z", ORANGE),
                path("M0 15 q-7 0 -6 -7 q1 -5 5 -8 q1 6 5 8 q3 5 -4 7 z", YELLOW, sw=1)]
    if name == "mic":
        return [rect(-6, -17, 12, 20, GRAY, r=6), path("M-10 -3 q0 11 10 11 q10 0 10 -11", None, sw=2), line([(0, 8), (0, 15)], sw=2), line([(-7, 16), (7, 16)], sw=2.2)]
    if name == "note":
        return [path("M-6 10 v-24 l16 -4 v24", None, sw=2.4), ellipse(-10, 10, 5, 4, PURPLE), ellipse(6, 6, 5, 4, PURPLE)]
    if name == "gamepad":
        return [path("M-14 -7 h28 q7 0 7 10 q0 10 -6 10 q-4 0 -7 -5 h-16 q-3 5 -7 5 q-6 0 -6 -10 q0 -10 7 -10 z", DARK),
                path("M-11 -1 v6 M-14 2 h6", None, stroke=WHITE, sw=2), circle(9, -1, 2, RED, stroke=None), circle(13, 3, 2, YELLOW, stroke=None)]
    if name == "smile":
        return [circle(0, 0, 16, YELLOW), ellipse(-5, -4, 2, 3, INK, stroke=None), ellipse(5, -4, 2, 3, INK, stroke=None),
                path("M-9 3 q9 12 18 0 z", RED, sw=1.4)]
    if name == "bolt":
        return [poly([(4, -18), (-11, 3), (-1, 3), (-5, 18), (11, -4), (1, -4)], YELLOW)]
    if name == "box":
        return [poly([(-15, -6), (0, -13), (15, -6), (15, 11), (0, 17), (-15, 11)], WOOD), line([(-15, -6), (0, 1), (15, -6)], sw=1.4), line([(0, 1), (0, 17)], sw=1.4)]
    if name == "brush":
        return [line([(12, -14), (-2, 4)], stroke=WOOD_DARK, sw=5), path("M-2 4 q-6 -2 -10 4 q-4 6 -8 8 q10 2 16 -2 q4 -4 2 -10 z", RED)]
    if name == "tablet":
        return [rect(-17, -12, 34, 24, DARK, r=3), rect(-13, -9, 26, 18, WHITE, r=1, sw=1), path("M-8 5 q6 -14 16 -6", None, stroke=PURPLE, sw=2),
                line([(10, 10), (19, -6)], stroke=GRAY, sw=2.5)]
    if name == "cat":
        return [poly([(-14, -4), (-12, -17), (-4, -10)], ORANGE), poly([(14, -4), (12, -17), (4, -10)], ORANGE), ellipse(0, 2, 16, 13, ORANGE),
                circle(-5, 0, 1.8, INK, stroke=None), circle(5, 0, 1.8, INK, stroke=None), path("M-3 5 q3 3 6 0", None, sw=1.2)]
    if name == "monitor":
        return [rect(-17, -14, 34, 22, DARK, r=2), rect(-14, -11, 28, 16, PINK, r=1, sw=1), rect(-3, 8, 6, 5, GRAY, sw=1), rect(-9, 13, 18, 3, GRAY, r=1, sw=1)]
    if name == "puzzle":
        return [path("M-14 -14 h10 q0 -6 5 -6 q5 0 5 6 h8 v9 q6 0 6 5 q0 5 -6 5 v9 h-28 z", TEAL)]
    if name == "apps":
        return [rect(-15 + 11 * (i % 3), -15 + 11 * (i // 3), 8, 8, c, r=2, sw=1) for i, c in enumerate([RED, ORANGE, YELLOW, GRASS, TEAL, BLUE, PURPLE, PINK, GOLD])]
    if name == "camera":
        return [rect(-16, -9, 32, 22, DARK, r=3), rect(-7, -14, 12, 6, DARK, r=1.5), circle(0, 2, 7.5, SKY, sw=1.8), circle(10, -5, 1.5, YELLOW, stroke=None)]
    if name == "people":
        return [circle(-8, -6, 6, SKIN), circle(8, -6, 6, SKIN), path("M-17 14 q0 -12 9 -12 q9 0 9 12 z", BLUE), path("M-1 14 q0 -12 9 -12 q9 0 9 12 z", ORANGE)]
    if name == "chart":
        return [rect(-16, -15, 32, 30, WHITE, r=2), line([(-12, 8), (-4, 0), (2, 4), (12, -10)], stroke=RED, sw=2.6), poly([(12, -10), (6, -9), (11, -4)], RED, sw=1)]
    if name == "rocket":
        return [path("M0 -18 q9 8 7 22 h-14 q-2 -14 7 -22 z", WHITE), circle(0, -5, 3, SKY, sw=1.2), poly([(-7, 2), (-13, 10), (-6, 8)], RED, sw=1.2),
                poly([(7, 2), (13, 10), (6, 8)], RED, sw=1.2), path("M-4 5 l4 12 l4 -12 z", ORANGE, sw=1.2)]
    if name == "dice":
        return [rect(-14, -14, 28, 28, WHITE, r=5), circle(-6, -6, 2.4, RED, stroke=None), circle(0, 0, 2.4, INK, stroke=None), circle(6, 6, 2.4, INK, stroke=None)]
    if name == "lock":
        return [path("M-8 -3 v-6 q0 -8 8 -8 q8 0 8 8 v6", None, sw=3), rect(-12, -3, 24, 19, GOLD, r=3), circle(0, 5, 2.5, INK, stroke=None), rect(-1, 5, 2, 6, INK, stroke=None)]
    if name == "speech":
        return [path("M-16 -12 q0 -4 4 -4 h24 q4 0 4 4 v14 q0 4 -4 4 h-14 l-8 8 v-8 h-2 q-4 0 -4 -4 z", WHITE),
                path("M-8 2 l4 -11 l4 11 M-6 -3 h4 M5 -9 v11", None, stroke=BLUE, sw=1.8)]
    if name == "weight":
        return [rect(-15, -4, 30, 18, GRAY, r=3), rect(-9, 0, 18, 8, WHITE, r=1, sw=1), line([(0, 7), (4, 2)], stroke=RED, sw=1.6),
                path("M-6 -14 h12 l4 10 h-20 z", PINK)]
    if name == "heart":
        return [path("M0 15 q-18 -12 -16 -22 q2 -9 10 -8 q4 1 6 6 q2 -5 6 -6 q8 -1 10 8 q2 10 -16 22 z", PINK)]
    if name == "moneybag":
        return [path("M-6 -13 h12 l-3 5 q14 5 12 17 q-1 8 -15 8 q-14 0 -15 -8 q-2 -12 12 -17 z", GOLD), path("M-3 0 h6 M0 -3 v11 M-3 4 h6", None, sw=1.7)]
    if name == "globe":
        return [circle(0, 0, 16, SKY), path("M-10 -8 q6 -2 8 4 q-4 4 0 8 q-5 3 -9 -2 z M4 -12 q8 2 8 8 q-6 2 -8 -3 z M2 6 q6 -2 9 3 q-4 6 -9 4 z", GRASS, sw=1.2)]
    if name == "link":
        return [rect(-17, -6, 20, 12, None, r=6, sw=3.2), rect(-3, -6, 20, 12, None, r=6, sw=3.2)]
    if name == "scroll":
        return [rect(-12, -14, 24, 28, CREAM), circle(-12, -14, 3, WOOD, sw=1.2), circle(12, 14, 3, WOOD, sw=1.2),
                line([(-6, -6), (6, -6)], sw=1.3), line([(-6, 0), (6, 0)], sw=1.3), line([(-6, 6), (4, 6)], sw=1.3), circle(6, 8, 4, RED, sw=1)]
    if name == "school":
        return [poly([(-18, -6), (0, -14), (18, -6), (0, 2)], DARK), path("M-10 -2 v8 q10 6 20 0 v-8", DARK), line([(14, -5), (14, 8)], stroke=GOLD, sw=1.6)]
    if name == "podium":
        return [rect(-10, 0, 20, 16, WOOD), circle(0, -10, 6, SKIN), rect(-6, -4, 12, 5, BLUE, sw=1), line([(6, -2), (12, -10)], sw=1.6), circle(12, -11, 2, DARK, stroke=None)]
    if name == "building":
        return [rect(-12, -16, 24, 32, GRAY)] + [rect(-8 + 9 * (i % 2), -12 + 7 * (i // 2), 6, 4, SKY, sw=0.8) for i in range(8)]
    if name == "money":
        return [rect(-17, -9, 34, 18, "#9fd48a", r=2), circle(0, 0, 5, "#6fb457", sw=1.2)]
    raise KeyError(name)


def motif(name, cx, cy, size):
    """Motif `name` centred on (cx, cy), size points across."""
    return group(_m(name), cx, cy, size / 40.0)


# The floor items by floor (1..10, then 11 for the basement) and item 1..4; the tap-power items are floor 0.
ITEMS = {
    0: ["school", "people", "book", "podium"],
    1: ["phone", "clipboard", "gift", "coin"],
    2: ["star", "megaphone", "trophy", "scales"],
    3: ["book", "shirt", "figure", "plane"],
    4: ["cart", "megaphone", "magnifier", "thumbsup"],
    5: ["broadcast", "fire", "mic", "note"],
    6: ["gamepad", "smile", "bolt", "box"],
    7: ["brush", "tablet", "cat", "monitor"],
    8: ["puzzle", "apps", "camera", "people"],
    9: ["chart", "rocket", "dice", "lock"],
    10: ["speech", "weight", "heart", "moneybag"],
    11: ["globe", "heart", "link", "scroll"],
}
ITEM_BACKS = ["#ffe3a8", "#cfe8ff", "#ffd1dc", "#d8f2c4"]
