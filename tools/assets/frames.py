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
