#!/usr/bin/python3
"""Draws the pictures of the result screens and the home header's rank badge.

Writes, under assets/Sprites/:
  Ranks/Rank0.png .. Rank9.png  the rank badges, one per rank in order (256 x 256):
                                a shield whose metal, rim and stars grow with the rank
                                (bronze, silver, gold, emerald, ruby, diamond, ...)
  Trophy.png                    the cup of the trophy rows (160 x 160)
  Glow.png                      the rays behind the win screen's rank (256 x 256)
Anti-aliased by 4 x 4 supersampling; Pillow (python3-pil) writes the PNGs; the
output is repeatable.

    python3 scripts/make_badges.py
"""
import math
import os

from PIL import Image

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Sprites")


def png(path, w, h, pixel, ss=4):
    raw = bytearray()
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    r, g, b, a = pixel((x + (sx + 0.5) / ss) / w, (y + (sy + 0.5) / ss) / h)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = ss * ss
            a = acc[3] / n
            if a > 0:
                rgb = [acc[i] / acc[3] for i in range(3)]
            else:
                rgb = [0, 0, 0]
            raw += bytes([int(round(max(0, min(1, c)) * 255)) for c in rgb])
            raw.append(int(round(a * 255)))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    Image.frombytes("RGBA", (w, h), bytes(raw)).save(path, optimize=True)


def hexc(h):
    return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def shield(x, y):
    """Signed-ish test: inside the shield outline (x, y in 0..1, y down)."""
    cx = 0.5
    top, bottom = 0.12, 0.92
    if y < top or y > bottom:
        return False
    # Flat top with rounded shoulders, sides curving into a point.
    t = (y - top) / (bottom - top)
    half = 0.36 if t < 0.45 else 0.36 * math.cos((t - 0.45) / 0.55 * math.pi / 2) ** 0.8
    if t < 0.08:
        half = 0.36 - (0.08 - t) * 1.2
    return abs(x - cx) <= half


def star(x, y, cx, cy, r, rot=-math.pi / 2):
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * 0.45
        a = rot + i * math.pi / 5
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


# Rank metals in order: body colour, rim colour, number of stars.
RANKS = [
    ("b87333", "6e3f1c", 1),   # bronze
    ("c08a4d", "7a4a20", 2),
    ("b9c3cc", "66717c", 1),   # silver
    ("d3dde6", "6f7d8a", 2),
    ("f2c230", "a0700e", 1),   # gold
    ("ffd84a", "b07a10", 2),
    ("2fbf71", "126b3c", 3),   # emerald
    ("e0364f", "7d1424", 3),   # ruby
    ("5ad1f5", "1f6f9c", 3),   # diamond
    ("9b5cf0", "4a1f8c", 3),   # champion
]


def rank_pixel(body, rim, stars, level):
    body, rim = hexc(body), hexc(rim)
    light = mix(body, (1, 1, 1), 0.35)

    def f(x, y):
        if not shield(x, y):
            return (0, 0, 0, 0)
        # Rim: the outline shrunk inwards.
        inner = shield(0.5 + (x - 0.5) / 0.84, 0.52 + (y - 0.52) / 0.84)
        if not inner:
            return rim + (1,)
        # A diagonal sheen across the metal.
        t = max(0.0, min(1.0, (x + (1 - y)) - 0.6))
        c = mix(body, light, 0.5 * t)
        # Stars in a row across the middle.
        for i in range(stars):
            sx = 0.5 + (i - (stars - 1) / 2) * 0.2
            if star(x, y, sx, 0.42, 0.085 if stars > 1 else 0.12):
                return (1, 0.97, 0.85, 1)
        # Chevrons under the stars, one more every two ranks.
        for k in range((level // 2) + 1):
            cy = 0.6 + k * 0.07
            d = abs(x - 0.5)
            if d < 0.22 and abs((y - cy) - (0.22 - d) * -0.35 + 0.04) < 0.018:
                return mix(rim, (0, 0, 0), 0.2) + (1,)
        return c + (1,)
    return f


def trophy(x, y):
    gold, dark = hexc("ffcc33"), hexc("b8860b")
    cx = 0.5
    # Cup bowl: a half ellipse.
    if 0.14 <= y <= 0.55:
        t = (y - 0.14) / 0.41
        half = 0.30 * math.sqrt(max(0.0, 1 - t * t)) if t > 0 else 0.3
        if abs(x - cx) <= half:
            shade = 0.25 if x > cx + half * 0.35 else 0.0
            return mix(gold, dark, shade) + (1,)
        # Handles: rings either side.
        for hx in (0.2, 0.8):
            d = math.hypot((x - hx) / 0.9, (y - 0.28))
            if 0.07 <= d <= 0.11 and abs(x - cx) > 0.25:
                return dark + (1,)
    if 0.55 < y <= 0.7 and abs(x - cx) <= 0.06:
        return dark + (1,)
    if 0.7 < y <= 0.78 and abs(x - cx) <= 0.18:
        return gold + (1,)
    if 0.78 < y <= 0.88 and abs(x - cx) <= 0.25:
        return dark + (1,)
    return (0, 0, 0, 0)


def glow(x, y):
    dx, dy = x - 0.5, y - 0.5
    r = math.hypot(dx, dy)
    if r > 0.5:
        return (1, 1, 1, 0)
    a = math.atan2(dy, dx)
    rays = 0.5 + 0.5 * math.cos(a * 12)
    fade = max(0.0, 1 - r / 0.5)
    core = max(0.0, 1 - r / 0.22)
    alpha = min(1.0, fade * (0.55 * rays ** 3 + 0.2) + core * 0.6)
    return (1, 1, 1, alpha)


def main():
    for i, (body, rim, stars) in enumerate(RANKS):
        png(os.path.join(ROOT, "Ranks", "Rank%d.png" % i), 256, 256, rank_pixel(body, rim, stars, i))
    png(os.path.join(ROOT, "Trophy.png"), 160, 160, trophy)
    png(os.path.join(ROOT, "Glow.png"), 256, 256, glow, ss=2)


if __name__ == "__main__":
    main()
