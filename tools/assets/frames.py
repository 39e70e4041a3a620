"""Every sprite frame the game names: its sheet, its size in points and how it is drawn."""
import goblin

SHEETS = ["facility", "facilityLayer", "character", "game", "trouble", "status", "base",
          "subFrame1", "subFrame2", "howTo"]


class Frame:
    def __init__(self, name, sheet, w, h, draw):
        self.name, self.sheet, self.w, self.h, self.draw = name, sheet, w, h, draw


FRAMES = []


def add(name, sheet, w, h, draw):
    assert sheet in SHEETS, sheet
    FRAMES.append(Frame(name, sheet, w, h, draw))


def floor_number(kind):
    return kind  # 0 is the basement, 1..10 the floors


for kind in range(11):
    for i in range(1, 5):
        add("chara%d_%d.png" % (kind, i), "character", 48, 60,
            lambda k=kind, i=i: goblin.worker_at_desk(k, i - 1, False))
    for i in range(1, 3):
        add("chara_%d_%d.png" % (kind, i), "character", 48, 60,
            lambda k=kind, i=i: goblin.worker_at_desk(k, i - 1, True))
    add("gobu%d.png" % kind, "character", 140, 100, lambda k=kind: goblin.bust(k, 140, 100))


import art  # noqa: E402

# ---- facility: the floors of the office ----
for n in range(1, 11):
    add("stage%d.png" % n, "facility", 320, 140, lambda n=n: art.room(n))
add("stage00.png", "facility", 320, 140, lambda: art.room(0))
add("stage_lock.png", "facility", 320, 140, art.room_locked)
add("room_aida.png", "facility", 320, 42, art.floor_strip)
add("plus_btn.png", "facility", 44, 44, art.plus_button)
for i in (1, 2):
    add("jama1_%d.png" % i, "facility", 36, 44, lambda i=i: goblin.manager(i - 1))
    add("jama2_%d.png" % i, "facility", 36, 44, lambda i=i: goblin.secretary(i - 1))
    add("reward1_%d.png" % i, "facility", 36, 44, lambda i=i: goblin.cleaner(i - 1))
add("zz.png", "facility", 24, 20, lambda: art.zz(False))
add("zzz.png", "facility", 24, 20, lambda: art.zz(True))

# ---- game: the office screen around the floors ----
add("stage_header.png", "game", 320, 173, art.tower_top)
for n in range(1, 11):
    add("stage_%02dbg.png" % n, "game", 320, 200, lambda n=n: art.backdrop(n))
add("coin.png", "game", 24, 24, art.coin)
add("yajirushi.png", "game", 40, 48, art.arrow_up)

# ---- status: the status screen, and the building of every stage ----
add("status_bg.png", "status", 320, 678, art.status_back)
add("sound_on.png", "status", 80, 36, lambda: art.toggle(True))
add("sound_off.png", "status", 80, 36, lambda: art.toggle(False))
add("status_wall.png", "status", 140, 44, lambda: art.button(140, 44, "purple", "推荐应用", icon="apps"))
add("howto_b.png", "status", 140, 44, lambda: art.button(140, 44, "teal", "玩法说明", icon="book"))
for n in range(1, 11):
    add("dialog_buil_%ds.png" % n, "status", 64, 64, lambda n=n: art.small_building(n))
    add("stage_%02d.png" % n, "status", 220, 196, lambda n=n: art.building(n, 220, 196))

# ---- facilityLayer: the equipment screen ----
for k in ("2", "1", "0", "b"):
    h = {"2": 231, "1": 106, "0": 171, "b": 21}[k]
    add("item_bg_%s.png" % k, "facilityLayer", 320, h, lambda k=k: art.equipment_panel(k))
add("toushi_b.png", "facilityLayer", 240, 56, lambda: art.button(240, 56, "red", "事业投资", icon="chart"))
add("shea_b.png", "facilityLayer", 110, 50, lambda: art.button(110, 50, "sky", "分享", icon="speech"))
add("wall_b.png", "facilityLayer", 110, 50, lambda: art.button(110, 50, "purple", "推荐", icon="apps"))
for k in range(1, 5):
    add("item0_%ds.png" % k, "facilityLayer", 64, 64, lambda k=k: art.item_icon(0, k))
    for fl in range(1, 11):
        add("item%d_%ds.png" % (fl, k), "facilityLayer", 64, 64, lambda fl=fl, k=k: art.item_icon(fl, k))
    add("itemb1_%ds.png" % k, "facilityLayer", 64, 64, lambda k=k: art.item_icon(11, k))
add("kanri_b.png", "facilityLayer", 140, 44, lambda: art.small_button_person("kanri"))
add("hisho_b.png", "facilityLayer", 140, 44, lambda: art.small_button_person("hisho"))
add("zumi.png", "facilityLayer", 48, 24, art.stamp)
add("hatena.png", "facilityLayer", 64, 64, art.question)

# ---- trouble: the smoking room ----
add("smorkroom.png", "trouble", 320, 568, art.smoking_room)
for i in range(1, 5):
    add("smork_%d.png" % i, "trouble", 36, 44, lambda i=i: goblin.smoker(i - 1))
add("kage.png", "trouble", 30, 10, art.shadow)
add("toushi_up_item.png", "trouble", 32, 32, art.bonus_item)

# ---- base: header, tab bar, dialog frame and buttons, the opening ----
add("headder.png", "base", 320, 54, art.header_bar)
add("keijiban.png", "base", 320, 48, art.notice_board)
for name, label, icon, colour in (("sns", "生意兴隆", "rocket", "gold"), ("setsubi", "设备", "cart", "orange"),
                                  ("smoke", "抽烟室", "fire", "teal"), ("status", "能力", "chart", "blue")):
    add("%s_on.png" % name, "base", 76, 50, lambda l=label, i=icon, c=colour: art.tab(l, i, c, False))
    add("%s_off.png" % name, "base", 76, 50, lambda l=label, i=icon, c=colour: art.tab(l, i, c, True))
add("smork_back_on.png", "base", 300, 44, lambda: art.button(300, 44, "blue", "返回公司", size=18))
add("smork_back_off.png", "base", 300, 44, lambda: art.button(300, 44, "blue", "返回公司", size=18, pressed=True))
add("bach.png", "base", 20, 20, art.badge)
add("dialog_box.png", "base", 234, 315, art.dialog_box)
add("batu.png", "base", 32, 32, art.close_x)
add("lock.png", "base", 28, 32, lambda: [art.padlock()])
for name, colour, label in (("saiyou", "green", "采用"), ("buy_b", "orange", "购买"), ("fusoku_b", "gray", "资金不足"),
                            ("ok_b", "blue", "OK"), ("toushi_button", "red", "投资"),
                            ("dialog_insurance_b", "teal", "保险"), ("dialog_shea_b", "sky", "分享"),
                            ("dialog_review_b", "pink", "评价")):
    # 30 points high: centred 24 points above the dialog's bottom, a button stays below the
    # line of text centred at 48 (11 points, in a line 16 points high).
    add(name + ".png", "base", 120, 30, lambda c=colour, l=label: art.button(120, 30, c, l, size=16))
add("op_bg.png", "base", 320, 568, art.opening_back)
# Narrow enough, centred at x 290, for the story's widest line to scroll past its left edge.
add("skip_b.png", "base", 40, 28, lambda: art.button(40, 28, "gray", "SKIP", size=12))

# ---- subFrame1: pictures of the purchase dialogs ----
for k in range(1, 5):
    add("dialogItem0_%d.png" % k, "subFrame1", 140, 100, lambda k=k: art.item_picture(0, k))
    for fl in range(1, 11):
        add("dialogItem%d_%d.png" % (fl, k), "subFrame1", 140, 100, lambda fl=fl, k=k: art.item_picture(fl, k))
    add("dialogItemb1_%d.png" % k, "subFrame1", 140, 100, lambda k=k: art.item_picture(11, k))
add("kanri.png", "subFrame1", 140, 100, lambda: art.person_picture("kanri"))
add("hisho.png", "subFrame1", 140, 100, lambda: art.person_picture("hisho"))

# ---- subFrame2: the other dialog pictures ----
for n in range(1, 11):
    add("dialog_buil_%d.png" % n, "subFrame2", 180, 110, lambda n=n: art.dialog_building(n))
add("toushi.png", "subFrame2", 180, 110, lambda: art.investment("plan"))
add("toushi_win.png", "subFrame2", 180, 110, lambda: art.investment("win"))
add("toushi_lose.png", "subFrame2", 180, 110, lambda: art.investment("lose"))
add("dialog_reward.png", "subFrame2", 180, 110, art.reward_picture)
add("dialog_review.png", "subFrame2", 180, 110, art.review_picture)
for n in (1, 2, 3):
    add("tutorial%d.png" % n, "subFrame2", 180, 110, lambda n=n: art.tutorial(n))
add("movie_pr.png", "subFrame2", 180, 110, art.movie_picture)

# ---- howTo: the guide pages, only while the guide is open ----
for n in range(1, 6):
    add("howto%d.png" % n, "howTo", 239, 319, lambda n=n: art.how_to_page(n))
for n in range(0, 6):
    add("how_dot%d.png" % n, "howTo", 80, 14, lambda n=n: art.dots(n))
