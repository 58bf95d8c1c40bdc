#!/usr/bin/env python3
"""Draws the cribbage table's pictures (table, boards, buttons, marks and the
54 card faces) and writes them as small PNG files into res/, with the
resource list cribbage_pictures.qrc beside them. Standard library only.

Each picture is made at the size the table's layout expects; a picture that
is loaded with a transparent colour carries that exact colour where it should
come out transparent (its corners, or its background), so the colour key
never meets a blended edge.

    make_pictures.py        write res/*.png and cribbage_pictures.qrc
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "res")


def write_png(path, width, height, rows):
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((r, g, b))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def bgr(value):
    """A 0x00BBGGRR colour as (r, g, b)."""
    return (value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF)


# A 3 x 5 font for the few letters the pictures show.
GLYPHS = {
    "A": ["010", "101", "111", "101", "101"], "J": ["001", "001", "001", "101", "010"],
    "Q": ["010", "101", "101", "110", "011"], "K": ["101", "110", "100", "110", "101"],
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["110", "001", "010", "100", "111"], "3": ["110", "001", "010", "001", "110"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "110", "001", "110"],
    "6": ["011", "100", "110", "101", "010"], "7": ["111", "001", "010", "010", "010"],
    "8": ["010", "101", "010", "101", "010"], "9": ["010", "101", "011", "001", "110"],
}
SUITS = {  # 5 x 5 marks: clubs, diamonds, hearts, spades
    0: ["01110", "01110", "11111", "11111", "00100"],
    1: ["00100", "01110", "11111", "01110", "00100"],
    2: ["01010", "11111", "11111", "01110", "00100"],
    3: ["00100", "01110", "11111", "11111", "00100"],
}


class Picture:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                row[x] = colour

    def frame(self, colour, inset=0):
        self.rect(inset, inset, self.w - 1 - inset, inset, colour)
        self.rect(inset, self.h - 1 - inset, self.w - 1 - inset, self.h - 1 - inset, colour)
        self.rect(inset, inset, inset, self.h - 1 - inset, colour)
        self.rect(self.w - 1 - inset, inset, self.w - 1 - inset, self.h - 1 - inset, colour)

    def corners(self, colour, size=2):
        for y in range(size):
            for x in range(size - y):
                for cx, cy in ((x, y), (self.w - 1 - x, y), (x, self.h - 1 - y), (self.w - 1 - x, self.h - 1 - y)):
                    self.px[cy][cx] = colour

    def bitmap(self, rows, x0, y0, scale, colour):
        for j, row in enumerate(rows):
            for i, bit in enumerate(row):
                if bit == "1":
                    self.rect(x0 + i * scale, y0 + j * scale, x0 + (i + 1) * scale - 1, y0 + (j + 1) * scale - 1, colour)

    def text(self, s, x0, y0, scale, colour):
        for k, ch in enumerate(s):
            if ch in GLYPHS:
                self.bitmap(GLYPHS[ch], x0 + k * 4 * scale, y0, scale, colour)

    def save(self, ident):
        write_png(os.path.join(RES, "%d.png" % ident), self.w, self.h, self.px)


WHITE, BLACK = (255, 255, 255), (0, 0, 0)
RED, DARK = (200, 24, 32), (24, 24, 24)
FELT, WOOD = (28, 110, 60), (150, 100, 50)


def card(c):
    """Card byte c (2..53); bytes 0 and 1 get the back of a card."""
    p = Picture(70, 100, WHITE)
    if c < 2:
        p.rect(3, 3, 66, 96, (40, 60, 150) if c == 0 else (150, 40, 40))
        for y in range(6, 94, 6):
            p.rect(6, y, 63, y, (230, 230, 230))
    else:
        rank, suit = (c - 2) // 4 + 1, (c - 2) % 4
        colour = RED if suit in (1, 2) else DARK
        label = {1: "A", 11: "J", 12: "Q", 13: "K"}.get(rank, str(rank))
        p.text(label, 4, 4, 2, colour)
        p.bitmap(SUITS[suit], 4, 16, 2, colour)
        p.bitmap(SUITS[suit], 20, 35, 6, colour)
        p.text(label, 66 - 8 * len(label), 84, 2, colour)
    p.frame(BLACK)
    p.corners(bgr(0x1C7A1C), 3)
    return p


def panel(ident, w, h, key, face):
    """A button, board or mark: a face colour with a frame; the transparent
    colour (when there is one) at the corners."""
    p = Picture(w, h, face)
    p.frame(BLACK)
    if w >= 20 and h >= 10:
        p.text(str(ident % 1000).rjust(3, "0"), 3, 3, 1, WHITE if sum(face) < 380 else BLACK)
    if key is not None:
        p.corners(bgr(key), 2 if min(w, h) >= 8 else 1)
    return p


def table_pictures():
    """id -> (width, height, transparent colour or None, face colour)."""
    pics = {}

    def add(ids, key, size, face):
        for i in ids:
            w, h = size(i) if callable(size) else size
            pics[i] = (w, h, key, face)

    pics[500] = (724, 472, None, FELT)
    sizes = {501: (175, 115), 506: (210, 386), 521: (19, 11), 522: (19, 11), 523: (84, 20), 524: (84, 20),
             527: (84, 30), 528: (84, 30), 529: (84, 30), 535: (65, 25), 536: (59, 27), 537: (90, 27),
             992: (34, 47)}
    for i, s in sizes.items():
        pics[i] = (s[0], s[1], None, (60, 90, 140))
    pics[520] = (182, 386, 0x006600, WOOD)
    # Red for chair 1, green for chair 2: pegs, name plates, match-point boxes.
    pics[530] = (8, 8, 0xABE4EF, (210, 30, 30))
    pics[531] = (8, 8, 0xABE4EF, (30, 170, 40))
    pics[532] = (210, 386, 0x499F79, WOOD)
    fff8 = {502: (68, 27), 505: (68, 27), 503: (89, 27), 504: (89, 27), 507: (89, 27), 517: (146, 30),
            518: (63, 18), 525: (106, 24), 526: (106, 24), 909: (15, 16), 910: (13, 14), 911: (15, 14),
            912: (13, 15), 993: (88, 15), 994: (72, 41), 995: (31, 25), 996: (21, 18), 998: (35, 48),
            999: (70, 100)}
    for i in range(1054, 1064):
        fff8[i] = (31, 75) if i == 1056 else (37, 75)
    for i, s in fff8.items():
        pics[i] = (s[0], s[1], 0xFFFFF8, (90, 70, 160))
    add([508, 509], 0xFFFFFF, (15, 16), (200, 60, 60))
    pics[991] = (69, 100, 0xFFFFFF, (40, 60, 150))
    add([513, 514], 0x1A2B77, (26, 24), (230, 180, 30))
    add([515, 516], 0x1A2B77, (24, 25), (230, 180, 30))
    add([533, 534], 0x1A2B77, (15, 15), (230, 180, 30))
    pics[510] = (155, 47, 0x000005, (70, 120, 70))
    pics[519] = (37, 25, 0x000005, (70, 120, 70))
    add([905, 906], 0x000005, (121, 22), (70, 120, 70))
    add([511, 512], 0x061D61, (34, 34), (200, 200, 200))
    pics[900] = (344, 33, 0x011449, (170, 30, 30))
    pics[901] = (344, 33, 0x011449, (60, 170, 70))
    pics[907] = (72, 27, 0x011449, (170, 30, 30))
    pics[908] = (72, 27, 0x011449, (60, 170, 70))
    return pics


def main():
    os.makedirs(RES, exist_ok=True)
    ids = []
    for ident, (w, h, key, face) in sorted(table_pictures().items()):
        panel(ident, w, h, key, face).save(ident)
        ids.append(ident)
    for c in range(54):
        card(c).save(1000 + c)
        ids.append(1000 + c)
    with open(os.path.join(HERE, "cribbage_pictures.qrc"), "w") as f:
        f.write("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n    <!-- written by make_pictures.py -->\n")
        f.write("    <qresource prefix=\"/res\">\n")
        for ident in sorted(ids):
            f.write("        <file alias=\"%d\">res/%d.png</file>\n" % (ident, ident))
        f.write("    </qresource>\n</RCC>\n")
    print("%d pictures" % len(ids))


if __name__ == "__main__":
    main()
