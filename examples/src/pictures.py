#!/usr/bin/env python3
"""Draws the example's side picture and shortcuts-page icon as 24-bit
Windows bitmaps:

  python3 examples/src/pictures.py examples/files

side.bmp (164 x 314): a blue gradient with a notebook, shown on the welcome
and finish pages. shortcuts.bmp (32 x 32): an arrow on a blue tile, on black,
which the wizard's icon boxes show through."""

import struct
import sys
from pathlib import Path


def write_bmp(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b), y counted from the top."""
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + b"\0" * (stride - width * 3))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    Path(path).write_bytes(header + info + data)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def inside_rounded(x, y, left, top, right, bottom, radius):
    if not (left <= x < right and top <= y < bottom):
        return False
    cx = min(max(x, left + radius), right - 1 - radius)
    cy = min(max(y, top + radius), bottom - 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def side(x, y):
    top, bottom = (24, 62, 120), (96, 160, 220)
    colour = mix(top, bottom, y / 313)
    # A notebook: a white page with ruled lines and a spiral along its left.
    left, right, upper, lower = 47, 121, 88, 184
    if inside_rounded(x, y, left + 4, upper + 4, right + 4, lower + 4, 6):
        colour = mix(colour, (0, 0, 0), 0.35)  # its shadow
    if inside_rounded(x, y, left, upper, right, lower, 6):
        colour = (250, 250, 246)
        if left + 16 <= x < right - 8 and (y - upper - 22) % 12 == 0 and upper + 22 <= y < lower - 8:
            colour = (150, 180, 215)
        if left + 11 <= x <= left + 12 and upper + 4 <= y < lower - 4:
            colour = (220, 120, 120)  # the margin
    for ring in range(upper + 10, lower - 6, 12):
        if (x - left) ** 2 + (y - ring) ** 2 <= 9:
            colour = (70, 70, 80)
    return colour


def shortcuts(x, y):
    if not inside_rounded(x, y, 2, 2, 30, 30, 5):
        return (0, 0, 0)
    colour = mix((70, 130, 210), (30, 80, 160), y / 31)
    # A white arrow pointing up and right.
    on_shaft = abs((x - 9) - (22 - y)) <= 1 and 9 <= x <= 21
    on_head = (12 <= x <= 22 and 9 <= y <= 10) or (21 <= x <= 22 and 9 <= y <= 19)
    return (255, 255, 255) if on_shaft or on_head else colour


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "examples/files")
    write_bmp(folder / "side.bmp", 164, 314, side)
    write_bmp(folder / "shortcuts.bmp", 32, 32, shortcuts)


if __name__ == "__main__":
    main()
