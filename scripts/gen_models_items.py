#!/usr/bin/env python3
"""Writes the grid items' part-block models, assets/Models/Item0.json .. Item9.json,
and the board pieces ItemTile.json (a slot tile) and ItemTrashBin.json.

Every item is a chunky block in its tier's material with a tier-specific crown on
top, so the tier reads at a glance from colour and shape; the game writes the tier
number beside each part on the screen (a label that stays readable while the part
spins). Models sit on y = 0, about one unit wide.
Run from the repository root:
    python3 scripts/gen_models_items.py
"""
import json
import math
import os

import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tier_palette import TIERS  # noqa: E402  (shared with the other part generator)


def shade(c, k):
    return [round(min(1.0, max(0.0, v * k)), 3) for v in c]


def mix(c, d, t):
    return [round(a + (b - a) * t, 3) for a, b in zip(c, d)]


def part(shape, pos, scale, color, rot=(0, 0, 0), **extra):
    if shape == "roundedBox":
        extra.setdefault("segments", 1)  # a chamfer: low-poly look, few triangles
    p = {
        "shape": shape,
        "position": [round(v, 3) for v in pos],
        "rotation": [round(v, 3) for v in rot],
        "scale": [round(v, 3) for v in scale],
        "color": list(color),
    }
    p.update(extra)
    return p


def crown(tier, c, s, top):
    """The tier's own decoration standing on the block's top face at height `top`."""
    dark, light = shade(c, 0.7), shade(c, 1.25)
    if tier == 0:  # cardboard box: open flaps and a tape strip
        return [
            part("box", (0, top + 0.005, 0), (s * 0.22, 0.02, s * 1.01), shade(c, 0.85)),
            # A wedge is full height at its back (-z) and slopes to its front (+z): turned
            # a quarter each way, both flaps stand high at the outer edges.
            part("wedge", (-s * 0.28, top + 0.06, 0), (s * 0.9, 0.12, s * 0.42), light, (0, 90, 0)),
            part("wedge", (s * 0.28, top + 0.06, 0), (s * 0.9, 0.12, s * 0.42), light, (0, -90, 0)),
        ]
    if tier == 1:  # crate: dark slats across the top and corners
        out = [part("box", (0, top + 0.03, z), (s * 1.02, 0.06, 0.12), dark) for z in (-0.25, 0.25)]
        out.append(part("box", (0, top + 0.03, 0), (0.12, 0.06, s * 1.02), dark))
        return out
    if tier == 2:  # stone: a couple of rough chunks
        return [
            part("roundedBox", (-0.15, top + 0.09, -0.05), (0.36, 0.2, 0.34), light, (8, 20, 5), radius=0.05),
            part("roundedBox", (0.18, top + 0.06, 0.1), (0.26, 0.14, 0.24), dark, (-6, -30, 4), radius=0.04),
        ]
    if tier == 3:  # iron plate: rivets at the corners and a raised plate
        out = [part("roundedBox", (0, top + 0.04, 0), (s * 0.7, 0.08, s * 0.7), light, radius=0.03)]
        for x in (-1, 1):
            for z in (-1, 1):
                out.append(part("cylinder", (x * s * 0.38, top + 0.02, z * s * 0.38), (0.1, 0.06, 0.1), dark, segments=6))
        return out
    if tier == 4:  # gold: a stacked ingot
        return [
            part("roundedBox", (0, top + 0.09, 0), (s * 0.7, 0.18, s * 0.42), light, radius=0.04),
            part("roundedBox", (0, top + 0.25, 0), (s * 0.5, 0.14, s * 0.3), shade(c, 1.1), radius=0.04),
        ]
    if tier in (5, 7):  # diamond, ruby: a cut gem on a setting
        setting = (0.95, 0.75, 0.20) if tier == 7 else (0.85, 0.88, 0.92)
        return [
            part("cylinder", (0, top + 0.03, 0), (0.5, 0.06, 0.5), list(setting), segments=8),
            part("cone", (0, top + 0.2, 0), (0.5, 0.28, 0.5), light, (180, 0, 0), segments=8),
            part("cone", (0, top + 0.44, 0), (0.5, 0.2, 0.5), shade(c, 1.1), segments=8),
        ]
    if tier == 6:  # obsidian: a cluster of shards
        return [
            part("cone", (0, top + 0.25, 0), (0.26, 0.5, 0.26), light, (0, 0, 0), segments=5),
            part("cone", (-0.2, top + 0.16, 0.08), (0.2, 0.34, 0.2), shade(c, 1.6), (0, 0, 18), segments=5),
            part("cone", (0.2, top + 0.14, -0.06), (0.18, 0.3, 0.18), shade(c, 1.4), (0, 0, -20), segments=5),
        ]
    if tier == 8:  # emerald: a step-cut stone
        return [
            part("roundedBox", (0, top + 0.1, 0), (s * 0.62, 0.2, s * 0.46), light, radius=0.06),
            part("roundedBox", (0, top + 0.24, 0), (s * 0.42, 0.1, s * 0.28), shade(c, 1.45), radius=0.04),
        ]
    # plasma: a glowing core inside two rings
    glow = [0.85, 0.6, 1.0]
    return [
        part("sphere", (0, top + 0.28, 0), (0.34, 0.34, 0.34), glow, segments=10, emissive=0.9),
        part("torus", (0, top + 0.28, 0), (0.62, 0.62, 0.62), light, (90, 0, 0), segments=10, radius=0.08, emissive=0.6),
        part("torus", (0, top + 0.28, 0), (0.52, 0.52, 0.52), light, (90, 60, 0), segments=10, radius=0.06, emissive=0.6),
    ]


def item_model(tier):
    name, c, emissive = TIERS[tier]
    s = 0.82 + 0.018 * tier  # higher tiers are a little bigger
    h = 0.5 + 0.012 * tier
    extra = {"emissive": emissive} if emissive else {}
    parts = [
        part("roundedBox", (0, h / 2, 0), (s, h, s), list(c), radius=0.1, **extra),
        # a darker skirt so the block reads as sitting on the tile
        part("roundedBox", (0, 0.05, 0), (s * 1.04, 0.1, s * 1.04), shade(c, 0.6), radius=0.04),
    ]
    parts += trim(tier, s, h)
    crowned = crown(tier, c, s, h)
    if tier >= 5:  # the precious tiers' decorations glow, more with every tier
        for p in crowned:
            p["emissive"] = max(p.get("emissive", 0), round(0.25 + 0.1 * (tier - 5), 2))
    parts += crowned
    return "Item%d" % tier, {"parts": parts}


def trim(tier, s, h):
    """Metal trim that tells value at a glance: none on the plain tiers (card, wood,
    stone), a silver band round the top edge from iron, gold from diamond, and from
    ruby on a glowing gold band and a halo on the tile round the block."""
    if tier < 3:
        return []
    metal = (0.86, 0.89, 0.93) if tier < 5 else (1.0, 0.8, 0.28)
    glow = {"emissive": 0.35} if tier >= 7 else {}
    out = [part("roundedBox", (0, h - 0.04, 0), (s * 1.03, 0.07, s * 1.03), list(metal), radius=0.08, **glow)]
    if tier >= 7:
        out.append(part("cylinder", (0, 0.012, 0), (s * 1.16, 0.02, s * 1.16), [1.0, 0.86, 0.45], segments=24, emissive=0.7))
    return out


def tile_model():
    base = (0.93, 0.86, 0.74)
    return "ItemTile", {
        "parts": [
            part("roundedBox", (0, -0.06, 0), (1.04, 0.12, 1.04), shade(base, 0.78), radius=0.08),
            part("roundedBox", (0, 0.005, 0), (0.94, 0.03, 0.94), list(base), radius=0.1),
        ],
    }


def trash_model():
    body, rim = (0.32, 0.36, 0.42), (0.22, 0.25, 0.3)
    parts = [
        part("cylinder", (0, 0.55, 0), (1.0, 1.1, 1.0), list(body), segments=16),
        part("torus", (0, 1.1, 0), (1.06, 1.06, 1.06), list(rim), segments=20, radius=0.06),
        part("cylinder", (0, 1.08, 0), (0.9, 0.04, 0.9), [0.1, 0.1, 0.12], segments=16),
    ]
    for i in range(8):  # vertical ribs
        a = i * math.pi / 4
        parts.append(part("box", (math.sin(a) * 0.5, 0.55, math.cos(a) * 0.5), (0.07, 0.9, 0.07), list(rim), (0, math.degrees(a), 0)))
    # a red recycling-style badge on the front
    parts.append(part("cylinder", (0, 0.6, 0.51), (0.36, 0.03, 0.36), [0.85, 0.2, 0.2], (90, 0, 0), segments=12))
    parts.append(part("box", (0, 0.6, 0.53), (0.22, 0.05, 0.02), [1, 1, 1], (0, 0, 45)))
    parts.append(part("box", (0, 0.6, 0.53), (0.22, 0.05, 0.02), [1, 1, 1], (0, 0, -45)))
    return "ItemTrashBin", {"parts": parts}


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Models")
    os.makedirs(root, exist_ok=True)
    models = [item_model(t) for t in range(len(TIERS))] + [tile_model(), trash_model()]
    for name, m in models:
        with open(os.path.join(root, name + ".json"), "w") as f:
            # one part per line: readable diffs when a model changes
            lines = ",\n    ".join(json.dumps(p, separators=(", ", ": ")) for p in m["parts"])
            f.write('{ "parts": [\n    %s\n] }\n' % lines)
    print("wrote %d models to %s" % (len(models), os.path.normpath(root)))


if __name__ == "__main__":
    main()
