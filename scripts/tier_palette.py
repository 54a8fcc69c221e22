"""The ten tier materials of tank parts: (name, colour 0..1, glow 0..1).

One list for the grid's part blocks and the tank's part models, so a tier looks the
same on the board and on the tank.
"""
TIERS = [
    # kraft brown: darker than the cream board tiles it lies on
    ("card", (0.74, 0.55, 0.32), 0.0),
    ("wood", (0.55, 0.36, 0.20), 0.0),
    # warm sandstone grey against cold blue steel: the two greys never mix up
    ("stone", (0.66, 0.62, 0.55), 0.0),
    ("iron", (0.30, 0.40, 0.56), 0.0),
    ("gold", (0.95, 0.75, 0.20), 0.0),
    ("diamond", (0.55, 0.90, 0.98), 0.0),
    ("obsidian", (0.17, 0.12, 0.25), 0.0),
    ("ruby", (0.85, 0.12, 0.22), 0.0),
    ("emerald", (0.10, 0.72, 0.40), 0.0),
    ("plasma", (0.70, 0.35, 1.00), 0.6),
]
