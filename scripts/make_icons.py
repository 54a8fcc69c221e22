#!/usr/bin/env python3
"""Draws the game's icon, a gold tank on a blue rounded square, at every size the
desktop asks for: assets/Icons/tankfoundry-<N>.png for N in SIZES. The window icon is
read from there, and `cmake --install` copies each into share/icons/hicolor/NxN/apps/.

Each size is drawn at its own resolution from signed distances (one pixel of soft
edge), not scaled down from the largest, so the small ones stay sharp. Pure Python
(zlib), repeatable: run it again after changing a shape and commit the files."""
import math
import os
import struct
import zlib

SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Icons")


def rgb(h):
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def box(px, py, cx, cy, hx, hy, r):
    """Signed distance to a rounded box centred at (cx, cy), half sizes hx, hy."""
    qx = abs(px - cx) - hx + r
    qy = abs(py - cy) - hy + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def capsule(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - r


def ellipse(px, py, cx, cy, rx, ry):
    return (math.hypot((px - cx) / rx, (py - cy) / ry) - 1.0) * min(rx, ry)


# Shapes back to front: (distance function of (x, y) in 0..1, colour or a function of
# y giving one, opacity). y grows downwards.
WHEELS = [0.25, 0.4167, 0.5833, 0.75]
SHAPES = [
    (lambda x, y: box(x, y, 0.5, 0.5, 0.46, 0.46, 0.1),
     lambda y: tuple(a + (b - a) * y for a, b in zip(rgb("#3A78B0"), rgb("#14304F"))), 1.0),
    (lambda x, y: ellipse(x, y, 0.5, 0.775, 0.37, 0.05), rgb("#08152A"), 0.45),
    (lambda x, y: box(x, y, 0.5, 0.68, 0.34, 0.085, 0.085), rgb("#2A2C31"), 1.0),
]
for wx in WHEELS:
    SHAPES.append((lambda x, y, wx=wx: circle(x, y, wx, 0.68, 0.056), rgb("#737884"), 1.0))
    SHAPES.append((lambda x, y, wx=wx: circle(x, y, wx, 0.68, 0.022), rgb("#3B3E46"), 1.0))
SHAPES += [
    (lambda x, y: capsule(x, y, 0.56, 0.415, 0.87, 0.30, 0.032), rgb("#B97A1E"), 1.0),
    (lambda x, y: box(x, y, 0.5, 0.555, 0.37, 0.07, 0.03), rgb("#E9A634"), 1.0),
    (lambda x, y: box(x, y, 0.5, 0.515, 0.34, 0.014, 0.014), rgb("#FBD77E"), 1.0),
    (lambda x, y: box(x, y, 0.45, 0.425, 0.17, 0.085, 0.075), rgb("#F4BA48"), 1.0),
    (lambda x, y: box(x, y, 0.42, 0.39, 0.09, 0.016, 0.016), rgb("#FFE3A0"), 1.0),
]


def draw(n):
    rows = []
    for j in range(n):
        y = (j + 0.5) / n
        row = bytearray()
        for i in range(n):
            x = (i + 0.5) / n
            r = g = b = a = 0.0
            for dist, colour, opacity in SHAPES:
                cover = max(0.0, min(1.0, 0.5 - dist(x, y) * n)) * opacity
                if cover <= 0:
                    continue
                c = colour(y) if callable(colour) else colour
                # "over", premultiplied
                r = c[0] * cover + r * (1 - cover)
                g = c[1] * cover + g * (1 - cover)
                b = c[2] * cover + b * (1 - cover)
                a = cover + a * (1 - cover)
            if a > 0:
                px = (r / a, g / a, b / a)
            else:
                px = (0, 0, 0)
            row += bytes(int(round(v * 255)) for v in px) + bytes([int(round(a * 255))])
        rows.append(bytes(row))
    return rows


def write_png(path, n, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    os.makedirs(OUT, exist_ok=True)
    for n in SIZES:
        path = os.path.join(OUT, "tankfoundry-%d.png" % n)
        write_png(path, n, draw(n))
        print(os.path.relpath(path))


if __name__ == "__main__":
    main()
