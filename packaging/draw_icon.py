#!/usr/bin/env python3
"""Draws the station's icon as a PNG (tamselgp.png) from the same shapes as tamselgp.svg: a blue tile, a
flash chip with four rows of pins and a green tick for a chip programmed good. Plain Python, no imaging
library: run it again after changing the shapes."""
import struct
import sys
import zlib

SIZE = 128
BLUE = (0x1F, 0x4E, 0x79)
CHIP = (0x2B, 0x2B, 0x2B)
PIN = (0xC8, 0xC8, 0xC8)
GREEN = (0x3C, 0xB3, 0x4A)
DOT = (0x9A, 0x9A, 0x9A)


def in_rounded(x, y, x0, y0, x1, y1, r):
    if not (x0 <= x < x1 and y0 <= y < y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def near_segment(x, y, a, b, width):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / float(dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= (width / 2.0) ** 2


def pixel(x, y):
    # Scaled from the 64-unit drawing of tamselgp.svg.
    u, v = x * 64.0 / SIZE + 0.25, y * 64.0 / SIZE + 0.25
    if not in_rounded(u, v, 2, 2, 62, 62, 10):
        return (0, 0, 0, 0)
    if near_segment(u, v, (27, 33), (33, 40), 5) or near_segment(u, v, (33, 40), (44, 24), 5):
        return GREEN + (255,)
    if 18 <= u < 46 and 18 <= v < 46:
        if (u - 23) ** 2 + (v - 23) ** 2 <= 4:
            return DOT + (255,)
        return CHIP + (255,)
    for k in range(5):
        lo = 20 + 5 * k
        if lo <= u < lo + 3 and (11 <= v < 18 or 46 <= v < 53):
            return PIN + (255,)
        if lo <= v < lo + 3 and (11 <= u < 18 or 46 <= u < 53):
            return PIN + (255,)
    return BLUE + (255,)


def png(path):
    rows = b"".join(b"\0" + bytes(c for x in range(SIZE) for c in pixel(x, y)) for y in range(SIZE))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                  chunk(b"IEND", b""))


if __name__ == "__main__":
    png(sys.argv[1] if len(sys.argv) > 1 else "tamselgp.png")
