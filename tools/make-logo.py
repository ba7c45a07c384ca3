#!/usr/bin/env python3
"""Draws Zerdo's logo for xboard's engine list: data/zerdo.png, 100 x 50
pixels as the logos of Debian's other engines, the name in block letters
over two rows of board squares. Plain Python (zlib), no image library.

    tools/make-logo.py [OUTPUT]      (default: data/zerdo.png of this tree)
"""

import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 100, 50
BACKGROUND = (244, 236, 216)
INK = (40, 52, 96)
LIGHT_SQUARE = (222, 196, 150)
DARK_SQUARE = (128, 84, 52)

# 5 x 7 letters, "#" is ink.
LETTERS = {
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
}
SCALE = 3
LETTER_GAP = 3
TEXT_TOP = 9
SQUARE = 5
BOARD_TOP = 40


def draw():
    pixels = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]
    word = "ZERDO"
    text_width = len(word) * 5 * SCALE + (len(word) - 1) * LETTER_GAP
    left = (WIDTH - text_width) // 2
    for index, letter in enumerate(word):
        x0 = left + index * (5 * SCALE + LETTER_GAP)
        for row, bits in enumerate(LETTERS[letter]):
            for column, bit in enumerate(bits):
                if bit != "#":
                    continue
                for dy in range(SCALE):
                    for dx in range(SCALE):
                        pixels[TEXT_TOP + row * SCALE + dy][x0 + column * SCALE + dx] = INK
    for y in range(BOARD_TOP, BOARD_TOP + 2 * SQUARE):
        for x in range(WIDTH):
            dark = (x // SQUARE + (y - BOARD_TOP) // SQUARE) % 2 == 1
            pixels[y][x] = DARK_SQUARE if dark else LIGHT_SQUARE
    return pixels


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in pixels)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    output = argv[0] if argv else os.path.join(here, "..", "data", "zerdo.png")
    with open(output, "wb") as out:
        out.write(png(draw()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
