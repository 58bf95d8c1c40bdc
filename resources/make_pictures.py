#!/usr/bin/env python3
"""Draws the client's small pictures (player icons, emoticons, status overlays,
chat marks) and writes them as PNG files, using only the standard library.

Pictures meant to be colour-keyed have the key colour (255, 16, 255) where
they should come out transparent; the client replaces that exact value, so
the key is never blended into the edges.

    make_pictures.py        the pictures the client and its tests use, with
                            every emoticon 10001..11969 in res/emoticons/ with
                            their own resource file there, emoticons.qrc
    make_pictures.py --qrc  also rewrite resources.qrc for what res/ holds

The emoticons are many, so they stay tiny: 19 x 19, a face in a colour of
the number's own, a few hundred bytes each.
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "res")
KEY = (255, 16, 255, 255)
CLEAR = (0, 0, 0, 0)

FIRST_EMOTICON = 10001
LAST_EMOTICON = 11969
# Player icons the client asks for by number: 0 for headings and groups, a few
# player pictures, and 296 for the "entered chat" line.
PLAYER_ICONS = [0, 1, 2, 3, 4, 5, 6, 7, 8, 296]
EMOTICONS = os.path.join(RES, "emoticons")
# The buttons of the friends window's choice row, by picture name.
ROSTER_ICONS = ["chat", "FAQ", "block", "unblock", "ignore", "unignore", "remove", "xClose"]


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a)."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def canvas(w, h, fill):
    return [[fill for _ in range(w)] for _ in range(h)]


def disc(px, cx, cy, radius, colour):
    for y, row in enumerate(px):
        for x in range(len(row)):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                row[x] = colour


def line(px, x0, y0, x1, y1, colour, width=1.0):
    for y, row in enumerate(px):
        for x in range(len(row)):
            dx, dy = x1 - x0, y1 - y0
            length2 = dx * dx + dy * dy or 1
            t = max(0.0, min(1.0, ((x + 0.5 - x0) * dx + (y + 0.5 - y0) * dy) / length2))
            ex, ey = x0 + t * dx - (x + 0.5), y0 + t * dy - (y + 0.5)
            if ex * ex + ey * ey <= width * width / 4:
                row[x] = colour


def hue(n):
    """A stable, well-spread colour for a number (never the key colour)."""
    angle = (n * 137.508) % 360
    k = lambda m: (m + angle / 60) % 6
    f = lambda m: 1 - max(0, min(k(m), 4 - k(m), 1))
    r, g, b = (int(40 + 180 * f(m)) for m in (5, 3, 1))
    return (r, g, b, 255)


def player_icon(n):
    """A keyed 19 x 19 head-and-shoulders figure in the number's colour."""
    px = canvas(19, 19, KEY)
    if n == 0:
        disc(px, 9.5, 9.5, 6, (90, 90, 90, 255))
        return px
    colour = hue(n)
    disc(px, 9.5, 6.5, 4.2, colour)
    for y in range(12, 19):
        for x in range(3, 16):
            if (x + 0.5 - 9.5) ** 2 / 42 + (y + 0.5 - 19) ** 2 / 50 <= 1:
                px[y][x] = colour
    return px


def emoticon(n):
    """A keyed 19 x 19 face in the number's colour; eyes and mouth vary with
    the number, so neighbours in the picker differ."""
    px = canvas(19, 19, KEY)
    disc(px, 9.5, 9.5, 9, hue(n))
    dark = (60, 40, 0, 255)
    variant = n - FIRST_EMOTICON
    eye = 1.2 + (variant % 3) * 0.4
    disc(px, 6.5, 7, eye, dark)
    disc(px, 12.5, 7, eye, dark)
    curve = [1.5, -1.5, 0.0, 2.5][variant % 4]
    for i in range(9):
        x = 5.5 + i
        y = 13 + curve * (1 - ((x - 9.5) / 4) ** 2)
        disc(px, x, y, 0.8, dark)
    return px


def status_overlay(colour):
    px = canvas(19, 19, CLEAR)
    disc(px, 9.5, 9.5, 6.5, (20, 20, 20, 255))
    disc(px, 9.5, 9.5, 5.5, colour)
    return px


def delimiter():
    """A keyed 8 x 19 chevron that opens each chat line."""
    px = canvas(8, 19, KEY)
    line(px, 1, 4, 6, 9.5, (0, 70, 160, 255), 2)
    line(px, 6, 9.5, 1, 15, (0, 70, 160, 255), 2)
    return px


def checkmark():
    px = canvas(64, 64, CLEAR)
    line(px, 12, 34, 26, 48, (20, 160, 40, 255), 9)
    line(px, 26, 48, 54, 16, (20, 160, 40, 255), 9)
    return px


def corner(expand):
    """Two arrows pointing out of (expand) or into (contract) a 24 x 24 corner."""
    px = canvas(24, 24, CLEAR)
    grey = (70, 70, 70, 255)
    if expand:
        line(px, 6, 18, 18, 6, grey, 2)
        line(px, 12, 6, 18, 6, grey, 2)
        line(px, 18, 6, 18, 12, grey, 2)
    else:
        line(px, 6, 18, 18, 6, grey, 2)
        line(px, 6, 12, 6, 18, grey, 2)
        line(px, 6, 18, 12, 18, grey, 2)
    return px


def roster_icon(kind):
    """A 48 x 48 picture for one button of the friends window's choice row:
    a speech bubble, a question mark, a barred or open circle for blocking,
    a closed or open ear-like ring for ignoring, a minus and a cross."""
    px = canvas(48, 48, CLEAR)
    dark = (40, 40, 40, 255)
    if kind == "chat":
        disc(px, 24, 20, 15, (60, 120, 220, 255))
        line(px, 14, 30, 9, 42, (60, 120, 220, 255), 6)
        for x in (16, 24, 32):
            disc(px, x, 20, 2.5, (255, 255, 255, 255))
    elif kind == "FAQ":
        disc(px, 24, 24, 20, (250, 200, 40, 255))
        for i in range(13):
            a = math.pi * (1.1 - i / 9.0)
            disc(px, 24 + 7 * math.cos(a), 18 - 7 * math.sin(a), 2, dark)
        line(px, 24, 25, 24, 30, dark, 4)
        disc(px, 24, 36, 2.5, dark)
    elif kind in ("block", "unblock"):
        colour = (210, 40, 40, 255) if kind == "block" else (40, 170, 70, 255)
        disc(px, 24, 24, 20, colour)
        disc(px, 24, 24, 14, CLEAR)
        if kind == "block":
            line(px, 12, 12, 36, 36, colour, 6)
    elif kind in ("ignore", "unignore"):
        colour = (110, 110, 110, 255) if kind == "ignore" else (40, 140, 200, 255)
        disc(px, 24, 24, 18, colour)
        disc(px, 24, 24, 10, CLEAR)
        if kind == "ignore":
            line(px, 6, 24, 42, 24, dark, 5)
    elif kind == "remove":
        disc(px, 24, 24, 20, (230, 120, 30, 255))
        line(px, 12, 24, 36, 24, (255, 255, 255, 255), 6)
    else:
        line(px, 10, 10, 38, 38, dark, 7)
        line(px, 38, 10, 10, 38, dark, 7)
    return px


def panel(w, h, colour):
    """A plain message-box background of one colour."""
    return canvas(w, h, colour)


def write_ico(path, px):
    """One 32-bit image in an ICO file (a bottom-up BGRA bitmap and its mask)."""
    h, w = len(px), len(px[0])
    bitmap = bytearray()
    for row in reversed(px):
        for r, g, b, a in row:
            bitmap += bytes((b, g, r, a))
    mask_row = ((w + 31) // 32) * 4
    bitmap += bytes(mask_row * h)
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(bitmap), 0, 0, 0, 0)
    image = header + bytes(bitmap)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + image)


def window_icon():
    """A 32 x 32 card with a heart, for the message boxes' window icon."""
    px = canvas(32, 32, CLEAR)
    for y in range(3, 29):
        for x in range(6, 26):
            px[y][x] = (250, 250, 250, 255)
    disc(px, 13, 13, 4, (200, 20, 40, 255))
    disc(px, 19, 13, 4, (200, 20, 40, 255))
    for i in range(7):
        line(px, 9.5 + i, 15, 16, 22, (200, 20, 40, 255), 2)
        line(px, 22.5 - i, 15, 16, 22, (200, 20, 40, 255), 2)
    return px


# ---- Splash screens and the login background: flat felt and card shapes,
# drawn with bounded loops because these pictures are large.

FELT = (18, 96, 58, 255)
FELT_LIGHT = (30, 120, 74, 255)
CARD = (250, 250, 246, 255)
CARD_EDGE = (40, 40, 40, 255)
SUIT_RED = (200, 24, 40, 255)
SUIT_BLACK = (24, 24, 24, 255)
GOLD = (214, 170, 60, 255)


def fill_rect(px, x0, y0, x1, y1, colour):
    for y in range(max(0, int(y0)), min(len(px), int(y1))):
        row = px[y]
        for x in range(max(0, int(x0)), min(len(row), int(x1))):
            row[x] = colour


def fill_disc(px, cx, cy, radius, colour):
    for y in range(max(0, int(cy - radius)), min(len(px), int(cy + radius) + 1)):
        row = px[y]
        for x in range(max(0, int(cx - radius)), min(len(row), int(cx + radius) + 1)):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                row[x] = colour


def fill_triangle(px, a, b, c, colour):
    xs, ys = (a[0], b[0], c[0]), (a[1], b[1], c[1])

    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    for y in range(max(0, int(min(ys))), min(len(px), int(max(ys)) + 1)):
        row = px[y]
        for x in range(max(0, int(min(xs))), min(len(row), int(max(xs)) + 1)):
            d1, d2, d3 = side(a, b, x + 0.5, y + 0.5), side(b, c, x + 0.5, y + 0.5), side(c, a, x + 0.5, y + 0.5)
            if (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0):
                row[x] = colour


def suit(px, kind, cx, cy, size):
    """One pip of a suit, about size pixels high, centred on (cx, cy)."""
    r = size * 0.27
    if kind == "heart":
        fill_disc(px, cx - r, cy - r * 0.8, r, SUIT_RED)
        fill_disc(px, cx + r, cy - r * 0.8, r, SUIT_RED)
        fill_triangle(px, (cx - 2 * r, cy - r * 0.5), (cx + 2 * r, cy - r * 0.5), (cx, cy + size * 0.5), SUIT_RED)
    elif kind == "diamond":
        fill_triangle(px, (cx - size * 0.38, cy), (cx + size * 0.38, cy), (cx, cy - size * 0.5), SUIT_RED)
        fill_triangle(px, (cx - size * 0.38, cy), (cx + size * 0.38, cy), (cx, cy + size * 0.5), SUIT_RED)
    elif kind == "spade":
        fill_triangle(px, (cx - 2 * r, cy + r * 0.5), (cx + 2 * r, cy + r * 0.5), (cx, cy - size * 0.5), SUIT_BLACK)
        fill_disc(px, cx - r, cy + r * 0.6, r, SUIT_BLACK)
        fill_disc(px, cx + r, cy + r * 0.6, r, SUIT_BLACK)
        fill_triangle(px, (cx, cy + r), (cx - r, cy + size * 0.5), (cx + r, cy + size * 0.5), SUIT_BLACK)
    else:
        fill_disc(px, cx, cy - r, r, SUIT_BLACK)
        fill_disc(px, cx - r * 1.1, cy + r * 0.5, r, SUIT_BLACK)
        fill_disc(px, cx + r * 1.1, cy + r * 0.5, r, SUIT_BLACK)
        fill_triangle(px, (cx, cy), (cx - r, cy + size * 0.5), (cx + r, cy + size * 0.5), SUIT_BLACK)


def card(px, x, y, w, h, kind):
    """A face-up card with rounded corners, an outline and one large pip."""
    corner_r = w * 0.08
    for colour, inset in ((CARD_EDGE, 0), (CARD, 3)):
        r = max(1.0, corner_r - inset)
        fill_rect(px, x + inset + r, y + inset, x + w - inset - r, y + h - inset, colour)
        fill_rect(px, x + inset, y + inset + r, x + w - inset, y + h - inset - r, colour)
        for cx, cy in ((x + inset + r, y + inset + r), (x + w - inset - r, y + inset + r),
                       (x + inset + r, y + h - inset - r), (x + w - inset - r, y + h - inset - r)):
            fill_disc(px, cx, cy, r, colour)
    suit(px, kind, x + w / 2, y + h / 2, w * 0.5)
    suit(px, kind, x + w * 0.18, y + h * 0.14, w * 0.16)
    suit(px, kind, x + w * 0.82, y + h * 0.86, w * 0.16)


def splash(w, h):
    """The start-up picture: felt with a gold rim and four cards; the cards
    run across a landscape picture and down a portrait one."""
    px = canvas(w, h, FELT)
    fill_rect(px, 0, 0, w, 12, GOLD)
    fill_rect(px, 0, h - 12, w, h, GOLD)
    fill_rect(px, 0, 0, 12, h, GOLD)
    fill_rect(px, w - 12, 0, w, h, GOLD)
    fill_rect(px, 24, 24, w - 24, h - 24, FELT_LIGHT)
    fill_rect(px, 36, 36, w - 36, h - 36, FELT)
    kinds = ("spade", "heart", "club", "diamond")
    if w >= h:
        cw, ch = w * 0.16, w * 0.16 * 1.4
        gap = (w - 4 * cw) / 5
        for i, kind in enumerate(kinds):
            card(px, gap + i * (cw + gap), (h - ch) / 2, cw, ch, kind)
    else:
        cw, ch = w * 0.3, w * 0.3 * 1.4
        for i, kind in enumerate(kinds):
            col, rowi = i % 2, i // 2
            x = w / 2 - cw - w * 0.05 + col * (cw + w * 0.1)
            y = h / 2 - ch - h * 0.04 + rowi * (ch + h * 0.08)
            card(px, x, y, cw, ch, kind)
    return px


def login_background():
    """Behind the login banner and the about page: plain felt with a suit in
    each corner, so text over the middle stays easy to read."""
    w, h = 400, 600
    px = canvas(w, h, FELT)
    fill_rect(px, 0, 0, w, 8, GOLD)
    fill_rect(px, 0, h - 8, w, h, GOLD)
    for (cx, cy), kind in zip(((40, 44), (w - 40, 44), (40, h - 44), (w - 40, h - 44)),
                              ("spade", "heart", "diamond", "club")):
        fill_disc(px, cx, cy, 28, CARD)
        suit(px, kind, cx, cy, 34)
    return px


# Pictures the QML and start-up load by a name without extension.
QRC_ALIASES = {"splash.png": "splash", "splashVertical.png": "splashVertical",
               "loginBackground.png": "loginBackground"}


def save(name, px):
    write_png(os.path.join(RES, name), len(px[0]), len(px), px)


BEGIN = "        <!-- pictures: written by make_pictures.py, option qrc -->"
END = "        <!-- end of pictures -->"


def write_qrc():
    """Rewrites the pictures' block of resources.qrc; other entries stay."""
    path = os.path.join(HERE, "resources.qrc")
    names = sorted(f for f in os.listdir(RES) if f.endswith((".png", ".ico")))
    block = [BEGIN] + ['        <file alias="%s">res/%s</file>' % (QRC_ALIASES.get(n, n), n) for n in names] + [END]
    if os.path.exists(path):
        lines = open(path).read().splitlines()
        if BEGIN in lines and END in lines:
            lines[lines.index(BEGIN):lines.index(END) + 1] = block
        else:
            lines[lines.index('    <qresource prefix="/">') + 1:lines.index('    <qresource prefix="/">') + 1] = block
    else:
        lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '    <qresource prefix="/">'] + block
        lines += ['    </qresource>', '</RCC>']
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_emoticons():
    """Every emoticon picture, and beside them the resource file that puts
    each at the resource root under its number (":/10001.png")."""
    os.makedirs(EMOTICONS, exist_ok=True)
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '    <qresource prefix="/">',
             '        <!-- written by make_pictures.py -->']
    for n in range(FIRST_EMOTICON, LAST_EMOTICON + 1):
        px = emoticon(n)
        write_png(os.path.join(EMOTICONS, "%d.png" % n), len(px[0]), len(px), px)
        lines.append('        <file>%d.png</file>' % n)
    lines += ['    </qresource>', '</RCC>']
    with open(os.path.join(EMOTICONS, "emoticons.qrc"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main(argv):
    os.makedirs(RES, exist_ok=True)
    for n in PLAYER_ICONS:
        save("%d.png" % n, player_icon(n))
    write_emoticons()
    save("empty.png", canvas(19, 19, KEY))
    save("Ico__Overlay_Online.png", status_overlay((40, 200, 60, 255)))
    save("Ico__Overlay_Busy.png", status_overlay((240, 160, 20, 255)))
    save("Ico__Overlay_DND.png", status_overlay((220, 30, 30, 255)))
    save("Ico__Overlay_Offline.png", status_overlay((170, 170, 170, 255)))
    save("ico_Nick_Delimiter.png", delimiter())
    save("greenCheckmark-64-icon.png", checkmark())
    save("blankTransparent-64-icon.png", canvas(64, 64, CLEAR))
    save("expandLarge.png", corner(True))
    save("contractLarge.png", corner(False))
    for kind in ROSTER_ICONS:
        save("%s-48-icon.png" % kind, roster_icon(kind))
    # Message boxes: the small background under the style sheet, and the large
    # ones painted over the whole box (normal and error kinds).
    save("messageBoxBackground.png", panel(395, 141, (210, 230, 250, 255)))
    save("messageBoxBackground_Large.png", panel(800, 300, (190, 235, 200, 255)))
    save("errorBoxBackground_Large.png", panel(800, 300, (250, 215, 200, 255)))
    write_ico(os.path.join(RES, "TarrowFriends.ico"), window_icon())
    save("splash.png", splash(932, 513))
    save("splashVertical.png", splash(513, 932))
    save("loginBackground.png", login_background())
    if "--qrc" in argv:
        write_qrc()


if __name__ == "__main__":
    main(sys.argv[1:])
