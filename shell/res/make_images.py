#!/usr/bin/env python3
"""Writes the program's small pictures: the frame's menu glyphs (bitmap 17002), the command images of the
menus and the picture of the splash screen and the about box. Run it from this folder after changing a
picture; the outputs are committed."""
import math
import struct
import zlib

MAGENTA = (255, 0, 255)


def write_bmp(path, width, height, pixel):
    """A 24-bit bottom-up BMP; pixel(x, y) gives (r, g, b) with y counted from the top."""
    row_bytes = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_png(path, width, height, pixel):
    """An 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


def strip_from_art(arts, size, colours):
    """Images side by side from character art: '.' is the mask colour, other characters index colours."""
    def pixel(x, y):
        art = arts[x // size]
        row = art[y] if y < len(art) else ""
        c = row[x % size] if x % size < len(row) else "."
        return MAGENTA if c == "." else colours[c]
    return pixel


GLYPHS = [
    # 0: the check mark
    ["..................", "..................", "..................", "..................",
     "..................", "............##....", "...........###....", "..........###.....",
     "....##...###......", "....###.###.......", ".....#####........", "......###.........",
     ".......#..........", "..................", "..................", "..................",
     "..................", ".................."],
    # 1: the radio mark
    ["..................", "..................", "..................", "..................",
     "..................", "..................", ".......####.......", "......######......",
     "......######......", "......######......", "......######......", ".......####.......",
     "..................", "..................", "..................", "..................",
     "..................", ".................."],
    # 2: the sub-menu arrow
    ["..................", "..................", "..................", "..................",
     "..................", ".......#..........", ".......##.........", ".......###........",
     ".......####.......", ".......###........", ".......##.........", ".......#..........",
     "..................", "..................", "..................", "..................",
     "..................", ".................."],
]

COMMANDS = [
    # 0: exit (a door with an arrow)
    ["................", ".######.........", ".#....#.........", ".#....#.........", ".#....#....#....",
     ".#....#....##...", ".#..#.#.#####...", ".#....#....##...", ".#....#....#....", ".#....#.........",
     ".#....#.........", ".#....#.........", ".######.........", "................", "................",
     "................"],
    # 1: about (an i in a circle)
    ["................", ".....bbbbbb.....", "...bbbbbbbbbb...", "..bbbbbwwbbbbb..", "..bbbbbwwbbbbb..",
     ".bbbbbbbbbbbbbb.", ".bbbbbwwwbbbbbb.", ".bbbbbbwwbbbbbb.", ".bbbbbbwwbbbbbb.", ".bbbbbbwwbbbbbb.",
     "..bbbbbwwbbbbb..", "..bbbbwwwwbbbb..", "...bbbbbbbbbb...", ".....bbbbbb.....", "................",
     "................"],
    # 2: customise keyboard (a keyboard)
    ["................", "................", "................", "................", "#..............#",
     "################", "#w#w#w#w#w#w#w##", "################", "##w#w#w#w#w#w#w#", "################",
     "#w##wwwwwwww##w#", "################", "................", "................", "................",
     "................"],
]


WARNING = [
    # 0: a yellow diamond with a black exclamation mark
    [".......#........", "......#y#.......", ".....#yyy#......", "....#yy#yy#.....", "...#yyy#yyy#....",
     "..#yyyy#yyyy#...", ".#yyyyy#yyyyy#..", "#yyyyyy#yyyyyy#.", ".#yyyyyyyyyyy#..", "..#yyyy#yyyy#...",
     "...#yyyyyyy#....", "....#yyyyy#.....", ".....#yyy#......", "......#y#.......", ".......#........"],
    # 1: empty
    [],
]


def splash(x, y):
    w, h = 480, 300
    t = y / (h - 1)
    base = (int(28 + 30 * t), int(36 + 34 * t), int(58 + 40 * t))
    # A waveform across the picture and a strip of frames along its top.
    wave = h * 0.38 + 34 * math.sin(x / 23.0) * math.sin(x / 97.0)
    d = abs(y - wave)
    if d < 2.5:
        return (120, 200, 255, 255)
    if 22 <= y < 62 and (x // 40) % 2 == 0 and 26 <= y < 58 and 6 <= x % 40 < 34:
        return (70 + x // 8, 90, 140, 255)
    if 18 <= y < 66 and not (26 <= y < 58):
        if (x % 12) in (4, 5, 6, 7) and (y < 22 or y >= 62):
            return (base[0] // 2, base[1] // 2, base[2] // 2, 255)
        return (16, 18, 26, 255)
    return base + (255,)


if __name__ == "__main__":
    write_bmp("frame_glyphs.bmp", 18 * len(GLYPHS), 18, strip_from_art(GLYPHS, 18, {"#": (0, 0, 0)}))
    write_bmp("command_images.bmp", 16 * len(COMMANDS), 16,
              strip_from_art(COMMANDS, 16, {"#": (40, 40, 48), "b": (40, 90, 200), "w": (255, 255, 255)}))
    write_bmp("keymap_marks.bmp", 16 * len(WARNING), 15,
              strip_from_art(WARNING, 16, {"#": (0, 0, 0), "y": (255, 214, 0)}))
    write_png("splash.png", 480, 300, splash)
