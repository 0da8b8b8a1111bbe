#!/usr/bin/env python3
"""Draws the small images of the document root (webroot/): the button caps,
the gender icons, the tree markers, the warning sign, the construction
notice's sign, the help icon and the seeding page's break markers.

Run once from the repository root; the images are committed.  GIF and PNG
files are written here with the standard library; the JPEGs go through
ImageMagick's convert (Debian package imagemagick)."""

import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "webroot")
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


class Image:
    def __init__(self, w, h, fill=None):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]  # None = transparent

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]


def lzw_encode(indices, min_code_size):
    """GIF LZW: variable code width from min_code_size + 1 up to 12 bits."""
    clear = 1 << min_code_size
    end = clear + 1
    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    width = min_code_size + 1
    out = bytearray()
    bits = 0
    nbits = 0

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    emit(clear)
    prefix = ()
    for idx in indices:
        candidate = prefix + (idx,)
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code - 1 == (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            width = min_code_size + 1
        prefix = (idx,)
    if prefix:
        emit(table[prefix])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def write_gif(path, img):
    colours = []
    for row in img.px:
        for c in row:
            if c is not None and c not in colours:
                colours.append(c)
    transparent = any(c is None for row in img.px for c in row)
    size_bits = 1
    while (1 << size_bits) < len(colours) + (1 if transparent else 0):
        size_bits += 1
    palette = colours + [WHITE] * ((1 << size_bits) - len(colours))
    tindex = len(colours) if transparent else 0
    indices = [tindex if c is None else colours.index(c) for row in img.px for c in row]
    min_code = max(2, size_bits)
    data = lzw_encode(indices, min_code)
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", img.w, img.h, 0x80 | (size_bits - 1), 0, 0)
    for c in palette:
        out += bytes(c)
    if transparent:
        out += bytes([0x21, 0xF9, 4, 0x01, 0, 0, tindex, 0])
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, img.w, img.h, 0)
    out.append(min_code)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out += b"\x00\x3b"
    with open(path, "wb") as f:
        f.write(out)


def write_png(path, img):
    raw = bytearray()
    for row in img.px:
        raw.append(0)
        for c in row:
            raw += bytes(c) + b"\xff" if c is not None else b"\x00\x00\x00\x00"

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", img.w, img.h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_jpg(path, img):
    with tempfile.NamedTemporaryFile(suffix=".ppm", delete=False) as f:
        f.write(b"P6 %d %d 255\n" % (img.w, img.h))
        for row in img.px:
            for c in row:
                f.write(bytes(c if c is not None else WHITE))
        ppm = f.name
    try:
        subprocess.run(["/usr/bin/convert", ppm, "-strip", "-quality", "90", path], check=True)
    finally:
        os.unlink(ppm)


def shade(c, k):
    """c lightened towards white by k (63 at the edges, about 158 in the middle)."""
    return tuple(int((v - 255) / 255.0 * k + 255) for v in c)


# Button styles by letter: the next step, done, not yet, printed, the page's own.
BUTTON_COLOURS = {
    "t": (0x20, 0x50, 0xC0),
    "d": (0x20, 0x90, 0x30),
    "n": (0x90, 0x90, 0x90),
    "r": (0x80, 0x30, 0x90),
    "c": (0xE0, 0x80, 0x10),
}
BUTTON_H = 22
CAP_W = 8


def button_row_colour(face, y):
    k = (y * 765) // (4 * BUTTON_H) + 63 if y <= BUTTON_H // 2 else ((BUTTON_H - y) * 765) // (4 * BUTTON_H) + 63
    return shade(face, 255 - k + 63)


def draw_buttons():
    for letter, face in BUTTON_COLOURS.items():
        centre = Image(1, BUTTON_H)
        for y in range(BUTTON_H):
            centre.set(0, y, button_row_colour(face, y))
        write_gif(os.path.join(ROOT, "Images", "b_%sc.GIF" % letter), centre)
        for side in "lr":
            cap = Image(CAP_W, BUTTON_H)
            for y in range(BUTTON_H):
                inset = int(CAP_W - CAP_W * math.sin(math.pi * (y + 0.5) / BUTTON_H) ** 0.5)
                for x in range(CAP_W):
                    xx = x if side == "l" else CAP_W - 1 - x
                    if xx >= inset:
                        cap.set(x, y, button_row_colour(face, y))
            write_gif(os.path.join(ROOT, "Images", "b_%s%s.GIF" % (letter, side)), cap)


def disc(img, cx, cy, r, c):
    for y in range(img.h):
        for x in range(img.w):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                img.set(x, y, c)


def draw_person(img, colour, skirt, x0=0, x1=16):
    """A figure within columns x0..x1: head, body, and a skirt or legs."""
    head = Image(16, 16)
    disc(head, 8, 3.5, 2.6, colour)
    for y in range(16):
        for x in range(x0, x1):
            c = head.get(x, y)
            if c is not None:
                img.set(x, y, c)
    for y in range(7, 16):
        for x in range(x0, x1):
            if skirt:
                half = 1.5 + (y - 7) * 0.55 if y < 13 else 0
                legs = y >= 13 and x in (6, 9)
                if abs(x + 0.5 - 8) <= half or legs:
                    img.set(x, y, colour)
            else:
                body = y < 12 and 5 <= x <= 10
                legs = y >= 12 and x in (6, 7, 8, 9) and x != 8 - (0 if x < 8 else 0) and x not in (7, 8)
                if body or legs:
                    img.set(x, y, colour)


def draw_gender_icons():
    pink = (0xE0, 0x40, 0x90)
    blue = (0x20, 0x50, 0xD0)
    girl = Image(16, 16)
    draw_person(girl, pink, True)
    write_gif(os.path.join(ROOT, "Images", "girl.gif"), girl)
    boy = Image(16, 16)
    draw_person(boy, blue, False)
    write_gif(os.path.join(ROOT, "Images", "boy.gif"), boy)
    coed = Image(16, 16)
    draw_person(coed, pink, True, 0, 8)
    draw_person(coed, blue, False, 8, 16)
    write_gif(os.path.join(ROOT, "Images", "coed.gif"), coed)


def draw_tree_markers():
    grey = (0x80, 0x80, 0x80)
    for name, plus in (("+.gif", True), ("-.gif", False)):
        img = Image(9, 9, WHITE)
        for i in range(9):
            for (x, y) in ((i, 0), (i, 8), (0, i), (8, i)):
                img.set(x, y, grey)
        for i in range(2, 7):
            img.set(i, 4, BLACK)
            if plus:
                img.set(4, i, BLACK)
        write_gif(os.path.join(ROOT, "Images", name), img)


# 3 x 5 glyphs for the icons' marks.
GLYPHS = {
    "?": ["###", "..#", ".##", "...", ".#."],
    "!": [".#.", ".#.", ".#.", "...", ".#."],
}


def draw_glyph(img, ch, x0, y0, scale, c):
    for gy, row in enumerate(GLYPHS[ch]):
        for gx, bit in enumerate(row):
            if bit == "#":
                for dy in range(scale):
                    for dx in range(scale):
                        img.set(x0 + gx * scale + dx, y0 + gy * scale + dy, c)


def draw_warning():
    img = Image(20, 20, WHITE)
    yellow = (0xF8, 0xD0, 0x20)
    for y in range(2, 19):
        half = (y - 2) * 9.5 / 16
        for x in range(20):
            if abs(x + 0.5 - 10) <= half + 0.5:
                img.set(x, y, BLACK if abs(x + 0.5 - 10) > half - 1 or y == 18 else yellow)
    draw_glyph(img, "!", 7, 7, 2, BLACK)
    write_jpg(os.path.join(ROOT, "Images", "warning.jpg"), img)


def draw_construction():
    """The notice of pages not built yet: an orange diamond road sign with a
    black rim and a striped barrier, drawn like the warning sign."""
    size = 96
    img = Image(size, size, WHITE)
    orange = (0xF0, 0x8C, 0x10)
    c = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            d = abs(x - c) + abs(y - c)
            if d <= c:
                img.set(x, y, BLACK if d > c - 4 or (c - 8 < d <= c - 6) else orange)
    # The barrier: two posts and a board of black and white stripes.
    for y in range(34, 66):
        for x in (30, 31, 32, 63, 64, 65):
            img.set(x, y, BLACK)
    for y in range(40, 52):
        for x in range(24, 72):
            edge = y in (40, 51) or x in (24, 71)
            stripe = ((x - y) // 6) % 2 == 0
            img.set(x, y, BLACK if edge or stripe else WHITE)
    for x in range(26, 70):
        img.set(x, 66, BLACK)
    write_jpg(os.path.join(ROOT, "Images", "construction.jpg"), img)


def draw_help_icon():
    img = Image(16, 16)
    disc(img, 8, 8, 7.5, (0x20, 0x60, 0xC0))
    draw_glyph(img, "?", 5, 3, 2, WHITE)
    write_png(os.path.join(ROOT, "help16x16.png"), img)


def write_bmp(path, img):
    """A 24-bit uncompressed BMP, bottom row first; transparent is white."""
    stride = (img.w * 3 + 3) & ~3
    data = bytearray()
    for y in range(img.h - 1, -1, -1):
        row = bytearray()
        for x in range(img.w):
            r, g, b = img.px[y][x] or WHITE
            row += bytes((b, g, r))
        data += row + bytes(stride - len(row))
    head = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, img.w, img.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(head + info + data)


def draw_break_markers():
    """24 x 12 arrows pointing right at the gap between two competitors:
    blank, hollow (none or computed), solid (heat break), seeded (blue) and
    scratch (red)."""
    def arrow(colour, solid):
        img = Image(24, 12, WHITE)
        cy = 5.5
        for y in range(12):
            for x in range(24):
                d = abs(y - cy)
                shaft = 2 <= x <= 13 and d <= 1.5
                head = 13 <= x <= 21 and d <= (21 - x) * 0.6
                if not (shaft or head):
                    continue
                edge = (shaft and (x == 2 or d > 0.6) and not head) or (head and (d > (21 - x) * 0.6 - 1.2 or x == 13))
                if solid or edge:
                    img.set(x, y, colour)
        return img
    images = os.path.join(ROOT, "Images")
    write_bmp(os.path.join(images, "Blank.bmp"), Image(24, 12, WHITE))
    write_bmp(os.path.join(images, "HollowArrow.bmp"), arrow((0x80, 0x80, 0x80), False))
    write_bmp(os.path.join(images, "SolidArrow.bmp"), arrow(BLACK, True))
    write_bmp(os.path.join(images, "SeededArrow.bmp"), arrow((0x00, 0x40, 0xC0), True))
    write_bmp(os.path.join(images, "ScratchArrow.bmp"), arrow((0xC8, 0x00, 0x00), True))


def main():
    os.makedirs(os.path.join(ROOT, "Images"), exist_ok=True)
    draw_buttons()
    draw_gender_icons()
    draw_tree_markers()
    draw_warning()
    draw_construction()
    draw_help_icon()
    draw_break_markers()
    return 0


if __name__ == "__main__":
    sys.exit(main())
