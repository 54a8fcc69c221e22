#!/usr/bin/env python3
"""Draws the page's home-screen icons (the web app manifest's).

Writes, under assets/Icons/Web/ (beside the desktop icons):
  icon-192.png, icon-512.png   a tank on a rounded dark tile (transparent corners)
  maskable-512.png             the same tank on a full-bleed tile, kept inside the
                               middle 80 % circle a phone's mask always shows
Pure standard library, anti-aliased by 4 x 4 supersampling; the output is repeatable.

    python3 scripts/make_web_icons.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Icons", "Web")


def png(path, size, pixel, ss=4):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    r, g, b, a = pixel((x + (sx + 0.5) / ss) / size, (y + (sy + 0.5) / ss) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / (ss * ss)
            rgb = [acc[i] / acc[3] for i in range(3)] if acc[3] > 0 else [0, 0, 0]
            raw += bytes([int(round(max(0, min(1, c)) * 255)) for c in rgb])
            raw.append(int(round(a * 255)))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def hexc(h):
    return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))


BG_TOP, BG_BOTTOM = hexc("2a3346"), hexc("1d2330")  # the page's theme colour below
HULL, HULL_DARK = hexc("f0a030"), hexc("c67a18")
TRACK, WHEEL = hexc("2b2b2b"), hexc("8a8f99")
BARREL = hexc("d8d8d8")


def rounded_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def tank(x, y):
    """The tank's colour at (x, y) in 0..1 (y down), side view, or None."""
    # Barrel, to the right of the turret.
    if 0.50 <= x <= 0.86 and 0.365 <= y <= 0.425:
        return BARREL if y > 0.38 else hexc("f4f4f4")
    if rounded_rect(x, y, 0.83, 0.345, 0.89, 0.445, 0.015):
        return BARREL
    # Turret: a dome on the hull.
    if (x - 0.46) ** 2 / 0.17 ** 2 + (y - 0.47) ** 2 / 0.13 ** 2 <= 1 and y <= 0.50:
        return HULL if y < 0.44 else HULL_DARK
    # Hull.
    if rounded_rect(x, y, 0.16, 0.49, 0.84, 0.62, 0.04):
        return HULL if y < 0.57 else HULL_DARK
    # Tracks with their wheels.
    if rounded_rect(x, y, 0.13, 0.60, 0.87, 0.78, 0.09):
        for i in range(5):
            wx = 0.23 + i * 0.135
            if (x - wx) ** 2 + (y - 0.69) ** 2 <= 0.05 ** 2:
                return WHEEL
        return TRACK
    return None


def icon(inset, full_bleed):
    """inset: the part of the tile the tank spans (1 = all of it, 0.8 = maskable)."""
    def pixel(x, y):
        if not full_bleed and not rounded_rect(x, y, 0.0, 0.0, 1.0, 1.0, 0.2):
            return (0, 0, 0, 0)
        tx, ty = 0.5 + (x - 0.5) / inset, 0.5 + (y - 0.5) / inset
        c = tank(tx, ty)
        if c is None:
            t = y
            c = tuple(BG_TOP[i] + (BG_BOTTOM[i] - BG_TOP[i]) * t for i in range(3))
        return (*c, 1.0)
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "icon-192.png"), 192, icon(0.95, False))
    png(os.path.join(OUT, "icon-512.png"), 512, icon(0.95, False), ss=3)
    # The tank spans x 0.13..0.89 and y 0.345..0.78: scaled by 0.72 it stays inside the
    # 0.4-radius circle of a maskable icon's safe zone.
    png(os.path.join(OUT, "maskable-512.png"), 512, icon(0.72, True), ss=3)


if __name__ == "__main__":
    main()
