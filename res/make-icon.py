#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the editor's icon, MAINICON: a 32x32 picture in the 16 colours of
the classic VGA palette (a shield with a quill over a "9"), and writes it as

  mainicon.xpm  - built into the program as a Qt resource,
  mainicon.ico  - for the Windows resource script (4 bits per pixel),
  icons/hicolor/ - installed for desktop menus: a PNG for every common
                   size and a scalable SVG of the same pixels.

Standard library only. Run it from this directory after changing the
picture and commit all the outputs.
"""
import os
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


def to_rgba(img):
    """The palette picture as rows of (r, g, b, a); transparent is (0, 0, 0, 0)."""
    return [[PALETTE[p] + (0xFF,) if p is not None else (0, 0, 0, 0) for p in row]
            for row in img]


def png_bytes(rgba):
    """An 8-bit RGBA PNG with unfiltered rows: the same picture always gives
    the same bytes."""
    height, width = len(rgba), len(rgba[0])
    raw = b"".join(b"\x00" + b"".join(bytes(px) for px in row) for row in rgba)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_png(rgba, path):
    with open(path, "wb") as f:
        f.write(png_bytes(rgba))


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


def enlarge(rgba, factor):
    """Nearest neighbour: every pixel becomes a factor x factor block, so the
    pixel art stays sharp."""
    return [[px for px in row for _ in range(factor)]
            for row in rgba for _ in range(factor)]


def coverage(src_size, dst_size):
    """For each target pixel along one axis, the source pixels under it and
    how much of each: (index, overlap), in units where a source pixel is
    dst_size long and a target pixel src_size long."""
    spans = []
    for j in range(dst_size):
        lo, hi = j * src_size, (j + 1) * src_size
        spans.append([(x, min(hi, (x + 1) * dst_size) - max(lo, x * dst_size))
                      for x in range(lo // dst_size, (hi - 1) // dst_size + 1)])
    return spans


def to_linear(level):
    """An 8-bit sRGB level as light intensity, 0..1."""
    c = level / 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_srgb(light):
    c = light * 12.92 if light <= 0.0031308 else 1.055 * light ** (1 / 2.4) - 0.055
    return min(255, max(0, round(c * 255)))


def box_resize(rgba, size):
    """Area-averaged resize to size x size: each target pixel is the mean of
    the source area it covers. The mean is taken of light, not of sRGB
    levels, so a gold rim blended with its black outline stays as bright as
    it looks at full size instead of turning olive; colours are weighted by
    alpha so the transparent background does not darken the outline."""
    spans = coverage(len(rgba), size)
    area = len(rgba) * len(rgba)
    out = []
    for row_span in spans:
        row = []
        for col_span in spans:
            weight = 0
            light = [0.0, 0.0, 0.0]
            for y, wy in row_span:
                for x, wx in col_span:
                    *rgb, a = rgba[y][x]
                    w = wy * wx * a
                    weight += w
                    for i in range(3):
                        light[i] += w * to_linear(rgb[i])
            if weight == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(to_srgb(v / weight) for v in light) +
                           ((2 * weight + area) // (2 * area),))
        out.append(row)
    return out


def hicolor_picture(rgba, size):
    """The picture at one hicolor size. Multiples of 32 are plain pixel
    enlargements. Other sizes are area-averaged: a thin stroke becomes a
    fainter pixel rather than vanishing or doubling at random, and both sides
    of the shield stay alike, which sampling the nearest pixel would not give.
    For 48 that is the same as tripling and halving with a box filter."""
    if size % SIZE == 0:
        return enlarge(rgba, size // SIZE)
    return box_resize(rgba, size)


def colour_runs(img):
    """Horizontal runs of one colour: (x, y, length, palette index)."""
    for y, row in enumerate(img):
        x = 0
        while x < len(row):
            end = x
            while end < len(row) and row[end] == row[x]:
                end += 1
            if row[x] is not None:
                yield x, y, end - x, row[x]
            x = end


def write_svg(img, path):
    # One rectangle per run, grouped by colour; crispEdges keeps the pixel
    # boundaries sharp at every size instead of blending neighbouring runs.
    groups = {}
    for x, y, length, colour in colour_runs(img):
        groups.setdefault(colour, []).append(
            f'<rect x="{x}" y="{y}" width="{length}" height="1"/>')
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<svg xmlns="http://www.w3.org/2000/svg" version="1.1" '
             f'width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}" '
             f'shape-rendering="crispEdges">']
    for colour in sorted(groups):
        r, g, b = PALETTE[colour]
        lines.append(f'<g fill="#{r:02x}{g:02x}{b:02x}">')
        lines.extend(groups[colour])
        lines.append("</g>")
    lines.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


HICOLOR = "icons/hicolor"
APP_ID = "org.mm9edit.mm9edit"
HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def write_hicolor(img):
    rgba = to_rgba(img)
    for size in HICOLOR_SIZES:
        folder = os.path.join(HICOLOR, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        write_png(hicolor_picture(rgba, size), os.path.join(folder, APP_ID + ".png"))
    folder = os.path.join(HICOLOR, "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    write_svg(img, os.path.join(folder, APP_ID + ".svg"))


if __name__ == "__main__":
    picture = draw()
    write_xpm(picture, "mainicon.xpm")
    write_ico(picture, "mainicon.ico")
    write_hicolor(picture)
