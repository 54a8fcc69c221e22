"""The ten tier materials of tank parts: (name, colour 0..1, glow 0..1).

One list for the grid's part blocks and the tank's part models, so a tier looks the
same on the board and on the tank.
"""
TIERS = [
    ("card", (0.80, 0.68, 0.50), 0.0),
    ("wood", (0.55, 0.36, 0.20), 0.0),
    ("stone", (0.55, 0.56, 0.58), 0.0),
    ("iron", (0.42, 0.45, 0.50), 0.0),
    ("gold", (0.95, 0.75, 0.20), 0.0),
    ("diamond", (0.55, 0.90, 0.98), 0.0),
    ("obsidian", (0.17, 0.12, 0.25), 0.0),
    ("ruby", (0.85, 0.12, 0.22), 0.0),
    ("emerald", (0.10, 0.72, 0.40), 0.0),
    ("plasma", (0.70, 0.35, 1.00), 0.6),
]
