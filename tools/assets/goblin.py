"""The goblin-like workers and the other figures, drawn in their own point boxes."""
from svg import (INK, SKIN, SKIN_DARK, WHITE, SHIRTS, WOOD, WOOD_DARK, GRAY, DARK, RED, PINK,
                 YELLOW, GOLD, BLUE, ORANGE, PURPLE, TEAL, CREAM, circle, ellipse, path, poly, rect,
                 line, group, f)


def ears(cx, cy, r, skin=SKIN):
    """Pointy ears either side of a head of radius r centred at (cx, cy)."""
    out = []
    for side in (-1, 1):
        bx = cx + side * r * 0.85
        out.append(poly([(bx, cy - r * 0.35), (bx + side * r * 0.75, cy - r * 0.75), (bx, cy + r * 0.25)], skin))
    return out


def face(cx, cy, r, mood="work", blink=False):
    out = []
    ey = cy - r * 0.05
    if mood == "sleep" or blink:
        for side in (-1, 1):
            ex = cx + side * r * 0.38
            out.append(path("M%s %s q%s %s %s 0" % (f(ex - r * 0.2), f(ey), f(r * 0.2), f(r * 0.16), f(r * 0.4)), None, sw=1.3))
    else:
        for side in (-1, 1):
            ex = cx + side * r * 0.38
            out.append(ellipse(ex, ey, r * 0.2, r * 0.24, WHITE, sw=1.1))
            out.append(circle(ex + r * 0.05, ey + r * 0.04, r * 0.1, INK, stroke=None))
    if mood == "sleep":
        out.append(ellipse(cx, cy + r * 0.45, r * 0.12, r * 0.1, DARK, stroke=None))
    elif mood == "smoke":
        out.append(line([(cx - r * 0.2, cy + r * 0.45), (cx + r * 0.25, cy + r * 0.42)], sw=1.2))
    else:
        out.append(path("M%s %s q%s %s %s 0" % (f(cx - r * 0.28), f(cy + r * 0.38), f(r * 0.28), f(r * 0.3), f(r * 0.56)), "#b8433a", sw=1.1))
    # A big nose makes them goblins.
    out.append(ellipse(cx, cy + r * 0.18, r * 0.16, r * 0.13, SKIN_DARK, sw=1.0))
    return out


def hat(kind, cx, cy, r):
    """The accessory that tells the eleven worker types apart."""
    top = cy - r
    if kind == 0:    # basement: dark hood and shades
        return [path("M%s %s a%s %s 0 0 1 %s 0 v%s h-%s z" % (f(cx - r * 1.05), f(cy + r * 0.1), f(r * 1.05), f(r * 1.1), f(r * 2.1), f(r * 0.2), f(r * 0.3)), "#34303f"),
                rect(cx - r * 0.72, cy - r * 0.25, r * 1.44, r * 0.38, "#111", r=r * 0.15, sw=1.0)]
    if kind == 1:    # cap
        return [path("M%s %s a%s %s 0 0 1 %s 0 z" % (f(cx - r * 0.9), f(top + r * 0.55), f(r * 0.9), f(r * 0.75), f(r * 1.8)), ORANGE),
                rect(cx - r * 0.2, top + r * 0.42, r * 1.3, r * 0.22, ORANGE, r=r * 0.1, sw=1.2)]
    if kind == 2:    # beret
        return [ellipse(cx - r * 0.1, top + r * 0.25, r * 0.95, r * 0.35, BLUE), circle(cx - r * 0.1, top - r * 0.12, r * 0.12, BLUE, sw=1.0)]
    if kind == 3:    # bandana
        return [path("M%s %s q%s %s %s 0 v%s h-%s z" % (f(cx - r * 0.95), f(top + r * 0.5), f(r * 0.95), f(-r * 0.9), f(r * 1.9), f(r * 0.25), f(r * 1.9)), RED),
                poly([(cx + r * 0.9, top + r * 0.6), (cx + r * 1.35, top + r * 0.45), (cx + r * 1.25, top + r * 0.85)], RED, sw=1.1)]
    if kind == 4:    # flower
        return [circle(cx + r * 0.55 + dx, top + r * 0.3 + dy, r * 0.2, PINK, sw=1.0) for dx, dy in ((0, -4), (4, 0), (0, 4), (-4, 0))] + [circle(cx + r * 0.55, top + r * 0.3, r * 0.16, YELLOW, sw=1.0)]
    if kind == 5:    # headset
        return [path("M%s %s a%s %s 0 0 1 %s 0" % (f(cx - r * 0.95), f(cy), f(r * 0.95), f(r * 1.05), f(r * 1.9)), None, sw=2.4),
                rect(cx - r * 1.1, cy - r * 0.25, r * 0.35, r * 0.55, DARK, r=2, sw=1.0),
                line([(cx - r * 0.9, cy + r * 0.25), (cx - r * 0.3, cy + r * 0.6)], sw=1.4)]
    if kind == 6:    # red cap with a record dot
        return [path("M%s %s a%s %s 0 0 1 %s 0 z" % (f(cx - r * 0.9), f(top + r * 0.55), f(r * 0.9), f(r * 0.75), f(r * 1.8)), RED),
                circle(cx, top + r * 0.2, r * 0.16, WHITE, sw=1.0)]
    if kind == 7:    # artist's beret and brush
        return [ellipse(cx + r * 0.1, top + r * 0.22, r * 0.95, r * 0.35, PURPLE),
                line([(cx + r * 0.8, top + r * 0.1), (cx + r * 1.3, top - r * 0.4)], stroke=WOOD_DARK, sw=2.0)]
    if kind == 8:    # glasses and a messy tuft
        return [poly([(cx - r * 0.3, top + r * 0.1), (cx - r * 0.1, top - r * 0.35), (cx + r * 0.05, top + r * 0.05), (cx + r * 0.3, top - r * 0.3), (cx + r * 0.35, top + r * 0.15)], "#6b4a2b", sw=1.1),
                circle(cx - r * 0.38, cy - r * 0.05, r * 0.28, None, sw=1.3), circle(cx + r * 0.38, cy - r * 0.05, r * 0.28, None, sw=1.3)]
    if kind == 9:    # slick hair and glasses
        return [path("M%s %s q%s %s %s %s z" % (f(cx - r * 0.9), f(top + r * 0.5), f(r * 0.9), f(-r * 0.9), f(r * 1.8), f(0)), "#2b2b2b", sw=1.1),
                rect(cx - r * 0.7, cy - r * 0.25, r * 0.6, r * 0.38, None, r=2, sw=1.2), rect(cx + r * 0.1, cy - r * 0.25, r * 0.6, r * 0.38, None, r=2, sw=1.2)]
    if kind == 10:   # the guru's golden crown
        return [poly([(cx - r * 0.6, top + r * 0.35), (cx - r * 0.6, top - r * 0.25), (cx - r * 0.3, top + r * 0.05), (cx, top - r * 0.4),
                      (cx + r * 0.3, top + r * 0.05), (cx + r * 0.6, top - r * 0.25), (cx + r * 0.6, top + r * 0.35)], GOLD)]
    return []


def head(kind, cx, cy, r, mood="work", blink=False):
    out = ears(cx, cy, r)
    out.append(ellipse(cx, cy, r, r * 0.92, SKIN))
    out += face(cx, cy, r, mood, blink)
    out += hat(kind, cx, cy, r)
    return out


def worker_at_desk(kind, frame, sleeping):
    """48 x 60 points: a worker behind a desk with a laptop."""
    shirt = SHIRTS[kind]
    out = []
    if sleeping:
        bob = (0, 1.2)[frame % 2]
        out.append(path("M9 46 q15 -20 30 0 z", shirt))                          # hunched back
        out += group(head(kind, 24, 0, 11, "sleep"), 0, 35 + bob, 1, rot=-12)
        out.append(ellipse(13, 44, 6, 3.2, SKIN, sw=1.2))                            # folded arms
        out.append(ellipse(35, 44, 6, 3.2, SKIN, sw=1.2))
        out.append(rect(28, 38, 13, 7, GRAY, r=1, sw=1.2))                          # laptop shut
    else:
        tilt = (0, 2, 0, -2)[frame]
        hands = [(-2, 1), (1, 1), (1, -2), (1, 1)][frame]
        out.append(path("M11 47 v-10 q13 -9 26 0 v10 z", shirt))                    # body
        out.append(poly([(22.5, 30), (25.5, 30), (26.5, 40), (24, 43), (21.5, 40)], "#fff3", sw=1.0))
        out += group(head(kind, 0, 0, 12, "work", blink=(frame == 2)), 24, 19, 1, rot=tilt)
        out.append(rect(14, 30, 20, 15, GRAY, r=1.5))                               # laptop lid
        out.append(circle(24, 37.5, 3, SHIRTS[(kind + 3) % 11], sw=1.0))
        out.append(ellipse(11, 43 + hands[0], 3.6, 3, SKIN, sw=1.2))               # hands on the keys
        out.append(ellipse(37, 43 + hands[1], 3.6, 3, SKIN, sw=1.2))
    out.append(rect(1.5, 46, 45, 12.5, WOOD, r=2))                                    # desk front
    out.append(line([(4, 50), (44, 50)], stroke=WOOD_DARK, sw=1.0))
    return out


def bust(kind, w, h):
    """A large portrait of a worker type for the hire dialog."""
    shirt = SHIRTS[kind]
    cx = w / 2
    out = [rect(2, 2, w - 4, h - 4, "#fdf1d6", r=10, sw=2)]
    out.append(circle(cx, h * 0.58, h * 0.48, shirt, stroke=None, opacity=0.25))
    out.append(path("M%s %s v-%s q%s -%s %s 0 v%s z" % (f(cx - 34), f(h - 2), f(16), f(34), f(26), f(68), f(16)), shirt, sw=2))
    out.append(poly([(cx - 4, h - 24), (cx + 4, h - 24), (cx + 6, h - 8), (cx, h - 3), (cx - 6, h - 8)], "#fff4", sw=1.2))
    out += group(head(kind, 0, 0, 30, "work"), cx, h * 0.43, 1)
    return out


def standing(body, accent, kind, frame, mood="work", prop=None):
    """A full figure about 36 x 44 points; frame 0 or 1 swings the legs."""
    out = []
    leg = (2, -2)[frame % 2]
    out.append(line([(15, 34), (15 - leg, 43)], sw=3.2))
    out.append(line([(21, 34), (21 + leg, 43)], sw=3.2))
    out.append(path("M9 36 v-9 q9 -8 18 0 v9 z", body))
    out.append(poly([(16.5, 22), (19.5, 22), (20, 31), (18, 33), (16, 31)], accent, sw=1.0))
    out += group(head(kind, 0, 0, 10, mood), 18, 13, 1)
    if prop:
        out += prop
    return out


def smoker(frame):
    """Walking (frames 0, 1) and smoking (frames 2, 3) worker in the smoking room."""
    smoking = frame >= 2
    prop = []
    if smoking:
        prop.append(ellipse(27, 27, 3, 2.5, SKIN, sw=1.1))
        prop.append(line([(26, 24.5), (31, 22)], stroke=WHITE, sw=2.2))
        prop.append(circle(31.5, 21.7, 1.2, RED, stroke=None))
        puff = (0, 3)[frame - 2]
        prop.append(circle(31 + puff / 2, 14 - puff, 2.5 + puff / 3, "#eeeeee", sw=0.8, opacity=0.9))
        prop.append(circle(33 - puff / 3, 8 - puff, 1.8, "#eeeeee", sw=0.8, opacity=0.8))
    return standing("#6f8fb0", RED, 8 if frame % 2 else 3, frame % 2, "smoke" if smoking else "work", prop)


def manager(frame):
    """The attendance manager: bald, glasses, brown suit, clipboard."""
    prop = [rect(24, 24, 8, 10, CREAM, r=1, sw=1.1), line([(26, 27), (30, 27)], sw=0.8), line([(26, 30), (30, 30)], sw=0.8)]
    out = standing("#7a5536", RED, -1, frame, "work", prop)
    out.append(circle(14, 12, 2.8, None, sw=1.1))
    out.append(circle(22, 12, 2.8, None, sw=1.1))
    out.append(line([(12, 16.5), (24, 16.5)], sw=1.0))   # stern moustache
    return out


def secretary(frame):
    """The secretary Mary: hair bun, pink suit."""
    out = [circle(18, 1.5, 4, "#6b3b2a", sw=1.2)]
    out += standing(PINK, WHITE, -1, frame, "work")
    out.append(path("M8 10 q10 -12 20 0 q-4 -4 -10 -4 q-6 0 -10 4 z", "#6b3b2a", sw=1.1))
    return out


def cleaner(frame):
    """The cleaning lady who brings the movie ad: headscarf, apron, a film reel."""
    prop = [circle(30, 28, 6, DARK, sw=1.1), circle(30, 28, 1.5, WHITE, stroke=None),
            circle(27.5, 25.5, 1.2, WHITE, stroke=None), circle(32.5, 30.5, 1.2, WHITE, stroke=None)]
    out = standing(TEAL, WHITE, -1, frame, "work", prop)
    out.append(path("M8 12 q10 -14 20 0 l3 2 l-3 0 z", "#f4c542", sw=1.1))
    out.append(rect(12, 28, 12, 8, WHITE, r=1, sw=1.0))
    return out
