#!/usr/bin/env python3
"""Writes the tank part models: assets/Models/{Canon,Head,Body,Wheels}{Starter,0..9}.json.

Each model is a list of low-poly primitives in its part node's local frame (y up,
forward +z, right +x; unit primitives: box 1x1x1, cylinder diameter 1 and height 1
along y, sphere diameter 1). Tier k uses the tier palette (shared with the grid's
part blocks) and grows with k: longer and thicker barrels, more armour plates, bigger
wheels, so a high tier plainly outclasses a low one. "Starter" is the plain part the
display tank shows while its forge slot is empty.

Part node placement on the tank (content/TankTemplate.cpp): bottom (0, 0.5, 0),
wheels (0, 0, 0), head (0, 0.85, 0), canon (0, 0.9, 0.3).

Run from the repository root:  python3 scripts/gen_models_tank.py
"""
import json
import os

import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tier_palette import TIERS  # noqa: E402  (shared with the other part generator)

PALETTE = TIERS
STARTER = (0.72, 0.72, 0.70)
DARK = (0.16, 0.16, 0.18)   # tracks, tyres, barrel bores
GLOW = (1.0, 0.85, 0.55)    # small lights and gems on rich tiers

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Models")


def shade(c, k):
    return tuple(round(min(1.0, max(0.0, v * k)), 3) for v in c)


def part(shape, pos, scale, color, rot=(0, 0, 0), emissive=0.0, **extra):
    p = {
        "shape": shape,
        "position": [round(v, 3) for v in pos],
        "rotation": [round(v, 2) for v in rot],
        "scale": [round(v, 3) for v in scale],
        "color": [round(v, 3) for v in color],
    }
    if emissive > 0:
        p["emissive"] = emissive
    p.update(extra)
    return p


def tier_colors(t):
    if t is None:
        return STARTER, shade(STARTER, 0.75), 0.0
    _, c, e = PALETTE[t]
    return c, shade(c, 0.7 if t != 6 else 1.8), e


# ---------------------------------------------------------------- canon
def canon(t):
    c, d, e = tier_colors(t)
    s = 0.0 if t is None else t / 9.0
    length = 0.6 if t is None else 0.75 + 0.85 * s
    radius = 0.055 if t is None else 0.065 + 0.06 * s
    parts = []
    # mantlet where the barrel leaves the turret
    parts.append(part("roundedBox" if t is not None and t >= 2 else "box",
                      (0, 0, 0.05), (0.32 + 0.2 * s, 0.24 + 0.1 * s, 0.22), d,
                      radius=0.04))
    barrels = [0.0] if t is None or t < 7 else [-0.11 - 0.03 * s, 0.11 + 0.03 * s]
    for x in barrels:
        r = radius if len(barrels) == 1 else radius * 0.8
        parts.append(part("cylinder", (x, 0, 0.1 + length / 2), (2 * r, length, 2 * r), c,
                          rot=(90, 0, 0), emissive=e, segments=12))
        # reinforcement sleeve near the base
        if t is not None and t >= 1:
            parts.append(part("cylinder", (x, 0, 0.25), (2.5 * r, 0.22, 2.5 * r), d,
                              rot=(90, 0, 0), segments=12))
        # muzzle brake
        if t is not None and t >= 3:
            parts.append(part("box" if t < 5 else "cylinder",
                              (x, 0, 0.1 + length - 0.04), (3.2 * r, 0.16 if t >= 5 else 2.2 * r,
                                                            3.2 * r if t >= 5 else 0.16),
                              d, rot=(90, 0, 0) if t >= 5 else (0, 0, 0), segments=10))
        # dark bore
        parts.append(part("cylinder", (x, 0, 0.1 + length + 0.005), (1.2 * r, 0.02, 1.2 * r), DARK,
                          rot=(90, 0, 0), segments=10))
        # energy rings on the richest barrels
        if t is not None and t >= 8:
            for k in range(3 if t == 9 else 2):
                z = 0.45 + k * (length - 0.5) / 3
                parts.append(part("torus", (x, 0, z), (3 * r, 3 * r, 3 * r), GLOW if t == 9 else d,
                                  rot=(90, 0, 0), emissive=0.8 if t == 9 else 0.0, segments=12))
    return parts


# ---------------------------------------------------------------- head (turret)
def head(t):
    c, d, e = tier_colors(t)
    s = 0.0 if t is None else t / 9.0
    w = 0.62 if t is None else 0.7 + 0.3 * s
    h = 0.28 if t is None else 0.3 + 0.15 * s
    l = 0.72 if t is None else 0.8 + 0.3 * s
    y = -0.15 + h / 2
    parts = []
    if t is None or t < 4:
        parts.append(part("box" if t is None or t < 2 else "roundedBox", (0, y, 0), (w, h, l), c,
                          emissive=e, radius=0.06))
    else:
        # low dome on a ring: the rich turrets
        parts.append(part("cylinder", (0, -0.15 + h * 0.3, 0), (w * 1.1, h * 0.6, w * 1.1), c,
                          emissive=e, segments=16))
        parts.append(part("sphere", (0, -0.15 + h * 0.6, -0.02), (w, h * 0.9, l * 0.95), c,
                          emissive=e, segments=16))
    # commander hatch
    parts.append(part("cylinder", (-w * 0.2, -0.15 + h + 0.03, -l * 0.15), (0.22, 0.06, 0.22), d,
                      segments=10))
    # side armour plates, more with the tier
    if t is not None and t >= 1:
        n = 1 + (t >= 3) + (t >= 6)
        for side in (-1, 1):
            for k in range(n):
                z = -l * 0.3 + k * (l * 0.6 / max(1, n - 1)) if n > 1 else 0
                parts.append(part("box", (side * (w / 2 + 0.03), y, z), (0.05, h * 0.75, l * 0.5 / n + 0.08),
                                  d))
    # front wedge
    if t is not None and t >= 2:
        parts.append(part("wedge", (0, y, l / 2 + 0.08), (w * 0.9, h * 0.8, 0.16), d, rot=(0, 0, 0)))
    # antenna and lamp
    if t is not None and t >= 5:
        parts.append(part("cylinder", (w * 0.3, -0.15 + h + 0.3, -l * 0.35), (0.03, 0.6, 0.03), DARK,
                          segments=6))
        parts.append(part("sphere", (w * 0.3, -0.15 + h + 0.62, -l * 0.35), (0.07, 0.07, 0.07), GLOW,
                          emissive=0.8, segments=8))
    # crown spikes on the top tiers
    if t is not None and t >= 7:
        for k in range(5):
            x = -w * 0.35 + k * w * 0.175
            parts.append(part("cone", (x, -0.15 + h * 0.95 + 0.08, l * 0.3), (0.08, 0.16, 0.08), d,
                              segments=6))
    return parts


# ---------------------------------------------------------------- body (hull)
def body(t):
    c, d, e = tier_colors(t)
    s = 0.0 if t is None else t / 9.0
    w = 1.0 if t is None else 1.04 + 0.26 * s
    h = 0.32 if t is None else 0.35 + 0.15 * s
    l = 1.45 if t is None else 1.55 + 0.45 * s
    parts = [part("box" if t is None or t < 2 else "roundedBox", (0, 0, 0), (w, h, l), c,
                  emissive=e, radius=0.05)]
    # sloped glacis at the front, rear deck at the back
    if t is not None and t >= 1:
        parts.append(part("wedge", (0, 0, l / 2 + 0.12), (w * 0.95, h * 0.95, 0.24), c, emissive=e))
    parts.append(part("box", (0, h / 2 + 0.02, -l * 0.32), (w * 0.6, 0.05, l * 0.25), d))
    # mudguard plates over the tracks, more with the tier
    if t is not None and t >= 3:
        n = 2 + (t >= 5) + (t >= 7)
        for side in (-1, 1):
            for k in range(n):
                z = -l * 0.42 + (k + 0.5) * (l * 0.84 / n)
                parts.append(part("box", (side * (w / 2 + 0.12), h * 0.2, z),
                                  (0.06, h * 0.75, l * 0.84 / n - 0.04), d))
    # rivets / studs
    if t is not None and t >= 6:
        for k in range(4):
            x = -w * 0.3 + k * w * 0.2
            parts.append(part("sphere", (x, h / 2 + 0.02, l * 0.3), (0.07, 0.07, 0.07), GLOW if t >= 9 else d,
                              emissive=0.7 if t >= 9 else 0.0, segments=8))
    # headlights
    for side in (-1, 1):
        parts.append(part("cylinder", (side * w * 0.35, h * 0.15, l / 2 + 0.02), (0.1, 0.04, 0.1),
                          GLOW if t is not None and t >= 4 else shade(c, 1.2), rot=(90, 0, 0),
                          emissive=0.5 if t is not None and t >= 4 else 0.0, segments=8))
    # exhaust pipes
    if t is not None and t >= 2:
        for side in (-1, 1):
            parts.append(part("cylinder", (side * w * 0.3, h / 2 + 0.06, -l / 2 + 0.05),
                              (0.08, 0.14, 0.08), DARK, segments=8))
    return parts


# ---------------------------------------------------------------- wheels
def wheels(t):
    c, d, e = tier_colors(t)
    s = 0.0 if t is None else t / 9.0
    r = 0.18 if t is None else 0.2 + 0.12 * s
    width = 0.18 if t is None else 0.2 + 0.08 * s
    n = 3 if t is None else 3 + (t >= 3) + (t >= 6)
    span = 1.45 if t is None else 1.5 + 0.35 * s
    x = 0.68
    parts = []
    for side in (-1, 1):
        # track band under and over the wheels (from tier 2 on; below that plain tyres)
        if t is not None and t >= 2:
            parts.append(part("roundedBox", (side * x, r, 0), (width * 0.95, 2 * r + 0.06, span + 2 * r * 0.6),
                              DARK, radius=r * 0.9))
        for k in range(n):
            z = -span / 2 + k * span / (n - 1)
            rad = r * (0.85 if (t is not None and t >= 2 and 0 < k < n - 1) else 1.0)
            parts.append(part("cylinder", (side * (x + 0.01), r, z), (2 * rad, width, 2 * rad),
                              DARK if t is None or t < 2 else c, rot=(0, 0, 90), emissive=e if t and t >= 2 else 0,
                              segments=14))
            # hub cap in the tier colour
            parts.append(part("cylinder", (side * (x + width / 2 + 0.02), r, z), (rad, 0.04, rad),
                              c if t is None or t < 2 else d, rot=(0, 0, 90), emissive=e, segments=10))
    # axles across the hull
    parts.append(part("box", (0, r, 0), (2 * x, 0.06, 0.06), DARK))
    # spiked rims on the top tiers
    if t is not None and t >= 7:
        for side in (-1, 1):
            for z in (-span / 2, span / 2):
                parts.append(part("cone", (side * (x + width / 2 + 0.08), r, z), (0.08, 0.16, 0.08), GLOW if t == 9 else d,
                                  rot=(0, 0, -90 * side), emissive=0.8 if t == 9 else 0.0, segments=6))
    return parts


# ---------------------------------------------------------------- slot icons
# Flat white silhouettes lying in the slot plate's plane (x right, z up the plate,
# y out of it), about 0.6 across; the slot tints them.
WHITE = (1.0, 1.0, 1.0)


def icon(kind):
    y, th = 0.0, 0.03
    if kind == "Canon":
        return [part("box", (0.05, y, 0.0), (0.58, th, 0.1), WHITE),
                part("box", (-0.26, y, 0.0), (0.16, th, 0.22), WHITE),
                part("box", (0.36, y, 0.0), (0.07, th, 0.17), WHITE)]
    if kind == "Head":
        return [part("roundedBox", (0, y, -0.04), (0.46, th, 0.28), WHITE, radius=0.06),
                part("box", (0.3, y, 0.02), (0.26, th, 0.07), WHITE),
                part("box", (-0.08, y, 0.14), (0.16, th, 0.08), WHITE)]
    if kind == "Body":
        return [part("roundedBox", (0, y, 0.02), (0.62, th, 0.24), WHITE, radius=0.05),
                part("box", (0, y, -0.14), (0.5, th, 0.06), WHITE)]
    # wheels: three wheels on a track
    ps = [part("roundedBox", (0, y, 0), (0.66, th, 0.26), WHITE, radius=0.12)]
    return ps + [part("cylinder", (x, y + 0.02, 0), (0.17, th, 0.17), (0.75, 0.75, 0.75), segments=12)
                 for x in (-0.2, 0.0, 0.2)]


def write(name, parts):
    path = os.path.join(OUT, name + ".json")
    with open(path, "w") as f:
        f.write('{\n  "parts": [\n')
        f.write(",\n".join("    " + json.dumps(p) for p in parts))
        f.write("\n  ]\n}\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    for prefix, fn in (("Canon", canon), ("Head", head), ("Body", body), ("Wheels", wheels)):
        write(prefix + "Starter", fn(None))
        for t in range(10):
            write(f"{prefix}{t}", fn(t))
        write(prefix + "Icon", icon(prefix))


if __name__ == "__main__":
    main()
