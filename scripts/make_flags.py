#!/usr/bin/python3
"""Draws the language flags shown by the settings panel's language button.

Writes assets/Sprites/I18n/<CODE>.png (96 x 64, RGBA) for every language the game
ships a table for. Each pixel is coloured by a small shape test; Pillow
(python3-pil) writes the PNG.

    python3 scripts/make_flags.py
"""
import math
import os

from PIL import Image

W, H = 96, 64
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Sprites", "I18n")


def rgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def stripes_h(colors, weights=None):
    weights = weights or [1] * len(colors)
    total = sum(weights)

    def f(x, y):
        acc = 0
        for c, w in zip(colors, weights):
            acc += w
            if y < H * acc / total:
                return c
        return colors[-1]
    return f


def stripes_v(colors):
    def f(x, y):
        return colors[min(len(colors) - 1, int(x * len(colors) / W))]
    return f


def star_points(cx, cy, r, rot=-math.pi / 2):
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * 0.382
        a = rot + i * math.pi / 5
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def inside(poly, x, y):
    c = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            c = not c
        j = i
    return c


def china(x, y):
    u = W / 30.0  # the flag's grid: 30 x 20 units
    big = star_points(5 * u, 5 * u, 3 * u)
    small = []
    for sx, sy in ((10, 2), (12, 4), (12, 7), (10, 9)):
        ang = math.atan2(5 - sy, 5 - sx)  # each small star points at the big one
        small.append(star_points(sx * u, sy * u, 1 * u, ang))
    if inside(big, x, y) or any(inside(s, x, y) for s in small):
        return rgb("FFDE00")
    return rgb("DE2910")


def union(x, y):
    blue, white, red = rgb("012169"), rgb("FFFFFF"), rgb("C8102E")
    nx, ny = x / W, y / H
    d1 = abs(ny - nx)          # diagonal top-left to bottom-right
    d2 = abs(ny - (1 - nx))    # diagonal bottom-left to top-right
    cross_w = abs(nx - 0.5) < 0.1 or abs(ny - 0.5) < 0.167
    cross_r = abs(nx - 0.5) < 0.06 or abs(ny - 0.5) < 0.1
    if cross_r:
        return red
    if cross_w:
        return white
    if min(d1, d2) < 0.045:
        return red
    if min(d1, d2) < 0.11:
        return white
    return blue


FLAGS = {
    "EN": union,
    "FR": stripes_v([rgb("002395"), rgb("FFFFFF"), rgb("ED2939")]),
    "DE": stripes_h([rgb("000000"), rgb("DD0000"), rgb("FFCE00")]),
    "ES": stripes_h([rgb("AA151B"), rgb("F1BF00"), rgb("AA151B")], [1, 2, 1]),
    "RU": stripes_h([rgb("FFFFFF"), rgb("0039A6"), rgb("D52B1E")]),
    "ZH": china,
}


def png(path, pixel):
    raw = bytearray()
    for y in range(H):
        for x in range(W):
            r, g, b = pixel(x + 0.5, y + 0.5)
            raw += bytes((r, g, b, 255))
    Image.frombytes("RGBA", (W, H), bytes(raw)).save(path, optimize=True)


def main():
    os.makedirs(ROOT, exist_ok=True)
    for code, fn in FLAGS.items():
        png(os.path.join(ROOT, code + ".png"), fn)
    print("wrote", len(FLAGS), "flags to", os.path.normpath(ROOT))


if __name__ == "__main__":
    main()
