#!/usr/bin/env python3
"""Writes the arena maps assets/Maps/Map0.json .. Map7.json (format: src/content/ArenaBuilder.h).

Each arena has a theme, cover and trees placed by a seeded draw that keeps clear of the
spawn points and of the enemies' routes, four spawn points, and more enemies as the map
number (its difficulty) grows. Re-running writes the same files.
"""
import json, math, os, random, sys

OUT = os.environ.get("OUT", os.path.join(os.path.dirname(__file__), "..", "assets", "Maps"))
HALF = 28  # the floor is 56 x 56 m

SPAWNS = [([-21, -21], 45), ([21, -21], -45), ([-21, 21], 135), ([21, 21], -135)]

def loop(cx, cz, r, n, phase=0.0):
    return [[round(cx + r * math.cos(phase + 2 * math.pi * k / n), 2),
             round(cz + r * math.sin(phase + 2 * math.pi * k / n), 2)] for k in range(n)]

def seg_dist(p, a, b):
    ax, az = a; bx, bz = b; px, pz = p
    dx, dz = bx - ax, bz - az
    L = dx * dx + dz * dz
    t = 0 if L == 0 else max(0, min(1, ((px - ax) * dx + (pz - az) * dz) / L))
    return math.hypot(px - (ax + t * dx), pz - (az + t * dz))

class Arena:
    def __init__(self, num, title, seed, routes):
        self.num, self.title, self.rng = num, title, random.Random(seed)
        self.routes = routes
        self.props, self.trees = [], []
        self.taken = []  # (x, z, radius) of placed things

    def clear(self, x, z, r):
        if abs(x) > HALF - 1.5 - r or abs(z) > HALF - 1.5 - r:
            return False
        for (sx, sz), _ in SPAWNS:
            if math.hypot(x - sx, z - sz) < 5 + r:
                return False
        for route in self.routes:
            for i in range(len(route)):
                if seg_dist((x, z), route[i], route[(i + 1) % len(route)]) < 3.2 + r:
                    return False
        for tx, tz, tr in self.taken:
            if math.hypot(x - tx, z - tz) < tr + r + 0.6:
                return False
        return True

    def spot(self, r, tries=200, box=HALF):
        for _ in range(tries):
            x, z = self.rng.uniform(-box, box), self.rng.uniform(-box, box)
            if self.clear(x, z, r):
                self.taken.append((x, z, r))
                return round(x, 2), round(z, 2)
        return None

    def prop(self, shape, pos, scale, color, rot=(0, 0, 0), **extra):
        p = {"shape": shape, "position": [round(v, 2) for v in pos],
             "rotation": [round(v, 1) for v in rot], "scale": [round(v, 2) for v in scale],
             "color": [round(c, 3) for c in color]}
        p.update(extra)
        self.props.append(p)

    def scatter_props(self, n, r, make):
        for _ in range(n):
            s = self.spot(r)
            if s: make(*s)

    def scatter_trees(self, n, kinds, smin=0.85, smax=1.2):
        for _ in range(n):
            s = self.spot(1.0)
            if s:
                self.trees.append({"kind": self.rng.choice(kinds), "position": list(s),
                                   "scale": round(self.rng.uniform(smin, smax), 2)})

    def lone_trees(self, kind):
        # A tree 10 m ahead of each spawn point: the first thing in the turret's sights.
        for (sx, sz), h in SPAWNS:
            x = sx + 10 * math.sin(math.radians(h))
            z = sz + 10 * math.cos(math.radians(h))
            if self.clear(x, z, 1.0):
                self.taken.append((x, z, 1.0))
                self.trees.append({"kind": kind, "position": [round(x, 2), round(z, 2)], "scale": 1.0})

    def write(self, ground, wall, enemies, sky=None, sun=None):
        heads = [0, 90, 180, 270, 45, 135]
        data = {"name": f"Map{self.num}", "title": self.title, "difficulty": self.num,
                "size": [2 * HALF, 2 * HALF], "ground": ground, "wall": wall}
        if sky: data["sky"] = sky
        if sun: data["sun"] = {"color": sun[0], "intensity": sun[1]}
        data["props"] = self.props
        data["trees"] = self.trees
        data["spawnPoints"] = [{"position": p, "heading": h} for p, h in SPAWNS]
        data["enemies"] = [{"position": r[0], "heading": heads[i % len(heads)], "wayPoints": r}
                           for i, r in enumerate(self.routes[:enemies])]
        path = os.path.join(OUT, f"Map{self.num}.json")
        with open(path, "w") as f:
            f.write(json.dumps(data, indent=1) + "\n")
        print(path, len(self.props), "props", len(self.trees), "trees", enemies, "enemies")

ROUTES = [loop(0, 8, 7, 5), loop(-10, -6, 6, 4, 0.4), loop(11, -4, 6, 4, 1.1),
          loop(0, -14, 6, 5, 0.2), loop(-12, 12, 5, 4, 0.7), loop(13, 13, 5, 4, 0.3)]

def jitter(rng, c, a=0.06):
    return [max(0, min(1, v + rng.uniform(-a, a))) for v in c]

def meadow():
    a = Arena(0, "Meadow", 100, ROUTES[:2])
    rng = a.rng
    a.lone_trees("round")
    a.scatter_props(7, 1.0, lambda x, z: a.prop("cylinder", (x, 0.6, z), (1.4, 1.2, 1.4),
                                                jitter(rng, [0.92, 0.78, 0.35]), (0, 0, 90), name="HayBale"))
    a.scatter_props(6, 1.2, lambda x, z: a.prop("sphere", (x, 0.35, z), (1.8, 1.1, 1.6),
                                                jitter(rng, [0.6, 0.6, 0.58]), (0, rng.uniform(0, 360), 0), name="Rock"))
    for i, (x, z, ry) in enumerate([(-24, 2, 90), (24, -2, 90), (2, 24, 0), (-2, -24, 0)]):
        a.prop("box", (x, 0.5, z), (7, 1.0, 0.25), [0.62, 0.42, 0.24], (0, ry, 0), name="Fence")
    a.scatter_trees(14, ["round", "birch", "round"])
    a.scatter_props(10, 0.4, lambda x, z: a.prop("sphere", (x, 0.15, z), (0.5, 0.3, 0.5),
                                                 rng.choice([[0.98, 0.9, 0.3], [0.95, 0.5, 0.7], [1, 1, 1]]),
                                                 solid=False, name="Flowers"))
    a.write([0.47, 0.72, 0.33], [0.58, 0.42, 0.26], 2, [[0.36, 0.62, 0.95], [0.85, 0.93, 1.0]], [[1.0, 0.95, 0.85], 0.85])

def desert():
    a = Arena(1, "Desert", 101, ROUTES[:3])
    rng = a.rng
    a.lone_trees("cactus")
    a.scatter_props(6, 2.2, lambda x, z: a.prop("roundedBox", (x, 1.3, z), (rng.uniform(3, 4.5), 2.6, rng.uniform(3, 4.5)),
                                                jitter(rng, [0.78, 0.5, 0.3]), (0, rng.uniform(0, 90), 0), name="Mesa"))
    s = a.spot(3.2)
    if s:
        a.prop("cylinder", (s[0], 0.02, s[1]), (6, 0.05, 6), [0.25, 0.6, 0.85], solid=False, name="Oasis")
        for k in range(3):
            ang = k * 2.1
            a.trees.append({"kind": "palm", "position": [round(s[0] + 3.6 * math.cos(ang), 2), round(s[1] + 3.6 * math.sin(ang), 2)], "scale": 1.0})
    a.scatter_props(8, 0.9, lambda x, z: a.prop("sphere", (x, 0.3, z), (1.4, 0.8, 1.2),
                                                jitter(rng, [0.72, 0.56, 0.4]), name="Boulder"))
    a.scatter_trees(12, ["cactus", "cactus", "dead"])
    a.write([0.93, 0.8, 0.55], [0.75, 0.55, 0.35], 3, [[0.45, 0.7, 0.95], [1.0, 0.92, 0.75]], [[1.0, 0.9, 0.7], 1.0])

def snow():
    a = Arena(2, "Snowfield", 102, ROUTES[:3])
    rng = a.rng
    a.lone_trees("snowpine")
    a.scatter_props(7, 1.3, lambda x, z: a.prop("roundedBox", (x, 0.8, z), (2.2, 1.6, 1.6),
                                                jitter(rng, [0.7, 0.87, 0.97], 0.04), (0, rng.uniform(0, 90), 0), name="IceBlock"))
    def snowman(x, z):
        a.prop("sphere", (x, 0.55, z), (1.2, 1.1, 1.2), [0.97, 0.98, 1.0], name="Snowman")
        a.prop("sphere", (x, 1.4, z), (0.8, 0.75, 0.8), [0.97, 0.98, 1.0], solid=False, name="SnowmanHead")
        a.prop("cone", (x, 1.45, z + 0.45), (0.12, 0.35, 0.12), [1.0, 0.5, 0.1], (90, 0, 0), solid=False, name="Carrot")
    a.scatter_props(3, 0.8, snowman)
    a.scatter_trees(16, ["snowpine", "snowpine", "pine"])
    a.write([0.9, 0.94, 0.98], [0.62, 0.7, 0.8], 3, [[0.55, 0.7, 0.9], [0.92, 0.95, 1.0]], [[0.85, 0.92, 1.0], 0.8])

def forest():
    a = Arena(3, "Deep Forest", 103, ROUTES[:4])
    rng = a.rng
    a.lone_trees("pine")
    a.scatter_props(6, 1.6, lambda x, z: a.prop("cylinder", (x, 0.45, z), (0.9, 3.2, 0.9),
                                                [0.45, 0.3, 0.18], (90, rng.uniform(0, 180), 0), name="Log"))
    a.scatter_props(6, 1.2, lambda x, z: a.prop("sphere", (x, 0.5, z), (2.0, 1.4, 1.8),
                                                jitter(rng, [0.45, 0.5, 0.45]), name="MossRock"))
    a.scatter_trees(30, ["pine", "pine", "round"], 0.9, 1.35)
    a.scatter_props(8, 0.5, lambda x, z: a.prop("cylinder", (x, 0.2, z), (0.35, 0.4, 0.35),
                                                [0.9, 0.2, 0.15], solid=False, name="Mushroom"))
    a.write([0.27, 0.48, 0.24], [0.34, 0.26, 0.18], 4, [[0.3, 0.5, 0.6], [0.7, 0.82, 0.78]], [[0.9, 1.0, 0.85], 0.7])

def ruins():
    a = Arena(4, "Old Ruins", 104, ROUTES[:4])
    rng = a.rng
    a.lone_trees("dead")
    def pillar(x, z):
        h = rng.choice([1.2, 2.2, 3.4])
        a.prop("cylinder", (x, h / 2, z), (0.9, h, 0.9), jitter(rng, [0.78, 0.74, 0.66], 0.03), name="Pillar")
    a.scatter_props(10, 0.7, pillar)
    a.scatter_props(6, 2.0, lambda x, z: a.prop("box", (x, 0.9, z), (4, 1.8, 0.7),
                                                jitter(rng, [0.7, 0.66, 0.58], 0.03), (0, rng.choice([0, 90, 30]), 0), name="WallPiece"))
    a.scatter_props(6, 0.8, lambda x, z: a.prop("box", (x, 0.35, z), (1.1, 0.7, 1.1),
                                                [0.66, 0.62, 0.55], (0, rng.uniform(0, 90), 8), name="Block"))
    a.scatter_trees(10, ["dead", "round"])
    a.write([0.72, 0.68, 0.52], [0.55, 0.5, 0.44], 4, [[0.5, 0.62, 0.78], [0.95, 0.88, 0.78]], [[1.0, 0.92, 0.8], 0.85])

def canyon():
    routes = [loop(0, 0, 6, 4, 0.3), loop(-13, -10, 5, 4), loop(13, 10, 5, 4), loop(-13, 11, 5, 4, 0.5),
              loop(13, -11, 5, 4, 0.2)]
    a = Arena(5, "Red Canyon", 105, routes)
    rng = a.rng
    a.lone_trees("dead")
    def cliff(x, z):
        a.prop("roundedBox", (x, 2.2, z), (rng.uniform(3, 5), 4.4, rng.uniform(2.5, 4)),
               jitter(rng, [0.72, 0.35, 0.22]), (0, rng.uniform(0, 60), 0), name="Cliff")
    a.scatter_props(12, 2.0, cliff)
    a.scatter_props(6, 1.0, lambda x, z: a.prop("sphere", (x, 0.4, z), (1.5, 1.0, 1.3),
                                                jitter(rng, [0.6, 0.32, 0.22]), name="Boulder"))
    a.scatter_trees(10, ["dead", "cactus"])
    a.write([0.8, 0.48, 0.32], [0.55, 0.3, 0.2], 5, [[0.85, 0.55, 0.4], [1.0, 0.85, 0.65]], [[1.0, 0.8, 0.6], 0.95])

def island():
    a = Arena(6, "Palm Island", 106, ROUTES[:5])
    rng = a.rng
    a.lone_trees("palm")
    # shallows around the sand: a flat ring of water on the floor's rim
    for x, z, sx, sz in [(0, 25.5, 56, 5), (0, -25.5, 56, 5), (25.5, 0, 5, 46), (-25.5, 0, 5, 46)]:
        a.prop("box", (x, 0.02, z), (sx, 0.06, sz), [0.25, 0.68, 0.85], solid=False, name="Shallows")
    def hut(x, z):
        a.prop("box", (x, 0.9, z), (2.4, 1.8, 2.4), [0.7, 0.52, 0.3], (0, rng.uniform(0, 90), 0), name="Hut")
        a.prop("cone", (x, 2.4, z), (3.4, 1.3, 3.4), [0.85, 0.72, 0.38], solid=False, name="HutRoof")
    a.scatter_props(4, 1.8, hut)
    a.scatter_props(6, 0.8, lambda x, z: a.prop("roundedBox", (x, 0.45, z), (1.0, 0.9, 1.0),
                                                [0.6, 0.42, 0.25], (0, rng.uniform(0, 90), 0), name="Crate"))
    a.scatter_trees(16, ["palm", "palm", "round"])
    a.write([0.96, 0.87, 0.62], [0.45, 0.65, 0.75], 5, [[0.3, 0.7, 1.0], [0.8, 0.95, 1.0]], [[1.0, 0.97, 0.88], 0.95])

def dusk():
    a = Arena(7, "Dusk Outpost", 107, ROUTES[:6])
    rng = a.rng
    a.lone_trees("autumn")
    def lamp(x, z):
        a.prop("cylinder", (x, 1.3, z), (0.25, 2.6, 0.25), [0.2, 0.2, 0.24], name="LampPost")
        a.prop("sphere", (x, 2.75, z), (0.6, 0.6, 0.6), [1.0, 0.8, 0.4], solid=False, emissive=1.0, name="Lamp")
    a.scatter_props(6, 0.5, lamp)
    a.scatter_props(8, 1.0, lambda x, z: a.prop("roundedBox", (x, 0.6, z), (1.3, 1.2, 1.3),
                                                jitter(rng, [0.45, 0.32, 0.4]), (0, rng.uniform(0, 90), 0), name="Crate"))
    a.scatter_props(4, 2.0, lambda x, z: a.prop("box", (x, 1.0, z), (4.5, 2.0, 0.8),
                                                [0.35, 0.3, 0.42], (0, rng.choice([0, 90]), 0), name="Barrier"))
    a.scatter_trees(12, ["autumn", "dead", "autumn"])
    a.write([0.42, 0.34, 0.48], [0.3, 0.24, 0.36], 6, [[0.32, 0.22, 0.5], [1.0, 0.55, 0.35]], [[1.0, 0.6, 0.4], 0.9])

if __name__ == "__main__":
    for f in [meadow, desert, snow, forest, ruins, canyon, island, dusk]:
        f()
