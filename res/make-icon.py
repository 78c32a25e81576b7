#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the editor's icon, MAINICON: a 32x32 picture in the 16 colours of
the classic VGA palette (a shield with a quill over a "9"), and writes it as

  mainicon.xpm  - built into the program as a Qt resource,
  mm9edit.png   - installed for desktop menus,
  mainicon.ico  - for the Windows resource script (4 bits per pixel).

Standard library only. Run it from this directory after changing the
picture and commit all three outputs.
"""
import struct
import zlib

PALETTE = [  # index: (r, g, b)
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
TRANSPARENT = None
SIZE = 32

# Pixel font for the big "9" on the shield, 7 wide and 11 high.
NINE = [
    ".#####.",
    "##...##",
    "##...##",
    "##...##",
    ".######",
    ".....##",
    ".....##",
    ".....##",
    "##...##",
    "##..##.",
    ".####..",
]


def shield_half_width(y):
    """Half the shield's width on row y, or None outside the shield."""
    if y < 2 or y > 30:
        return None
    if y <= 18:
        return 13
    # Rounded point: narrows towards row 30.
    t = (y - 18) / 12.0
    return max(1, round(13 * (1 - t * t)))


def draw():
    img = [[TRANSPARENT] * SIZE for _ in range(SIZE)]
    cx = 15.5
    for y in range(SIZE):
        hw = shield_half_width(y)
        if hw is None:
            continue
        left, right = int(cx - hw + 0.5), int(cx + hw - 0.5)
        for x in range(left, right + 1):
            img[y][x] = 4  # dark blue field
        # Gold rim two pixels wide, black outline outside it.
        for x in (left, right):
            img[y][x] = 0
        for x in (left + 1, right - 1):
            if left + 1 <= right - 1:
                img[y][x] = 11
        if y == 2:
            for x in range(left, right + 1):
                img[y][x] = 0
        if y == 3:
            for x in range(left + 1, right):
                img[y][x] = 11
    # Lower tip outline.
    img[31][15] = 0
    img[31][16] = 0
    # Lighter blue band on the shield's upper left, for some depth.
    for y in range(4, 17):
        for x in range(5, 8):
            if img[y][x] == 4:
                img[y][x] = 12
    # The nine, in yellow with a dark shadow.
    ox, oy = 12, 8
    for r, line in enumerate(NINE):
        for c, ch in enumerate(line):
            if ch == "#":
                if img[oy + r + 1][ox + c + 1] == 4:
                    img[oy + r + 1][ox + c + 1] = 0
    for r, line in enumerate(NINE):
        for c, ch in enumerate(line):
            if ch == "#":
                img[oy + r][ox + c] = 11
    # A white quill across the lower right, nib towards the point.
    for i in range(9):
        x, y = 20 - i, 20 + i
        for dx in (0, 1):
            if img[y][x + dx] == 4:
                img[y][x + dx] = 15 if i < 7 else 7
    for i in range(4):
        x, y = 22 + i // 2, 18 - i
        if img[y][x] == 4:
            img[y][x] = 15
    return img


def write_xpm(img, path):
    chars = "0123456789abcdef"
    used = sorted({p for row in img for p in row if p is not None})
    lines = ["/* XPM */", "static const char *const MAINICON[] = {",
             f'"{SIZE} {SIZE} {len(used) + 1} 1",', '"  c None",']
    for i in used:
        r, g, b = PALETTE[i]
        lines.append(f'"{chars[i]} c #{r:02X}{g:02X}{b:02X}",')
    rows = ['"' + "".join(" " if p is None else chars[p] for p in row) + '"' for row in img]
    lines.append(",\n".join(rows))
    lines.append("};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_png(img, path):
    raw = b""
    for row in img:
        raw += b"\x00"
        for p in row:
            raw += bytes(PALETTE[p]) + b"\xff" if p is not None else b"\x00\x00\x00\x00"

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    png = (b"\x89PNG\r\n\x1a\n" +
           chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def write_ico(img, path):
    # BMP rows bottom-up: 4-bit colour indices, then a 1-bit AND mask.
    xor = b""
    mask = b""
    for row in reversed(img):
        for x in range(0, SIZE, 2):
            a = row[x] if row[x] is not None else 0
            b = row[x + 1] if row[x + 1] is not None else 0
            xor += bytes([(a << 4) | b])
        bits = 0
        for x, p in enumerate(row):
            if p is None:
                bits |= 1 << (SIZE - 1 - x)
        mask += struct.pack(">I", bits)
    palette = b"".join(bytes([b, g, r, 0]) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack(
        "<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + image)


if __name__ == "__main__":
    picture = draw()
    write_xpm(picture, "mainicon.xpm")
    write_png(picture, "mm9edit.png")
    write_ico(picture, "mainicon.ico")
