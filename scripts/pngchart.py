"""A small PNG bar-chart writer with no dependencies (zlib and a 5 x 7 pixel font),
for the balance report. Panels stack vertically; each shows one value per level as
grouped bars, one colour per series."""
import struct
import zlib

FONT = {  # 5 x 7, rows top to bottom, '#' = ink
    "0": ".###.#...##..###.#.###..##...#.###.", "1": "..#...##....#....#....#....#...###.",
    "2": ".###.#...#....#...#...#...#...#####", "3": "####.....#....#.###.....#....#####.",
    "4": "...#...##..#.#.#..#.#####...#....#.", "5": "######....####.....#....##...#.###.",
    "6": "..##..#...#....####.#...##...#.###.", "7": "#####....#...#...#...#....#....#...",
    "8": ".###.#...##...#.###.#...##...#.###.", "9": ".###.#...##...#.####....#...#..##..",
    "A": ".###.#...##...#######...##...##...#", "B": "####.#...##...#####.#...##...#####.",
    "C": ".###.#...##....#....#....#...#.###.", "D": "###..#..#.#...##...##...##..#.###..",
    "E": "######....#....####.#....#....#####", "F": "######....#....####.#....#....#....",
    "G": ".###.#...##....#.####...##...#.####", "H": "#...##...##...#######...##...##...#",
    "I": ".###...#....#....#....#....#...###.", "J": "..###...#....#....#....#.#..#..##..",
    "K": "#...##..#.#.#..##...#.#..#..#.#...#", "L": "#....#....#....#....#....#....#####",
    "M": "#...###.###.#.##.#.##...##...##...#", "N": "#...##...###..##.#.##..###...##...#",
    "O": ".###.#...##...##...##...##...#.###.", "P": "####.#...##...#####.#....#....#....",
    "Q": ".###.#...##...##...##.#.##..#..##.#", "R": "####.#...##...#####.#.#..#..#.#...#",
    "S": ".####.....#.....###.....#....#####.", "T": "#####..#....#....#....#....#....#..",
    "U": "#...##...##...##...##...##...#.###.", "V": "#...##...##...##...##...#.#.#...#..",
    "W": "#...##...##...##.#.##.#.##.#.#.#.#.", "X": "#...##...#.#.#...#...#.#.#...##...#",
    "Y": "#...##...#.#.#...#....#....#....#..", "Z": "#####....#...#...#...#...#....#####",
    "%": "##...##..#...#...#...#...#..##...##", "(": "...#...#...#....#....#.....#.....#.",
    ")": ".#.....#.....#....#....#...#...#...", "-": "................###................",
    ".": "..............................##...", ":": "......##...##........##...##.......",
    "/": "....#....#...#...#...#...#....#....", " ": "." * 35, ",": "...........................#...#...",
}

SERIES_COLOURS = [(234, 120, 40), (60, 130, 220), (90, 170, 90), (180, 80, 160)]


class Chart:
    def __init__(self, width, height, title):
        self.w, self.h, self.title = width, height, title
        self.px = bytearray([255] * (width * height * 3))
        self.panels = []

    def rect(self, x0, y0, x1, y1, c):
        x0, x1 = max(0, int(x0)), min(self.w, int(x1))
        y0, y1 = max(0, int(y0)), min(self.h, int(y1))
        row = bytes(c) * max(0, x1 - x0)
        for y in range(y0, y1):
            i = (y * self.w + x0) * 3
            self.px[i:i + len(row)] = row

    def text(self, x, y, s, c=(40, 40, 40), scale=2, centre=False):
        s = str(s).upper()
        if centre:
            x -= len(s) * 6 * scale // 2
        for ch in s:
            g = FONT.get(ch, FONT[" "])
            for r in range(7):
                for col in range(5):
                    if g[r * 5 + col] == "#":
                        self.rect(x + col * scale, y + r * scale, x + (col + 1) * scale, y + (r + 1) * scale, c)
            x += 6 * scale

    def add_panel(self, name, levels, series, values, top, fmt):
        self.panels.append((name, levels, series, values, top, fmt))

    def plot(self, levels, series, values):  # one panel: win rate
        self.add_panel("win rate", levels, series, values, 1.0, lambda v: f"{v * 100:.0f}%")

    def _draw(self):
        self.text(self.w // 2, 12, self.title, scale=2, centre=True)
        for i, s in enumerate(self.panels[0][2] if self.panels else []):
            self.rect(20 + i * 200, 40, 36 + i * 200, 56, SERIES_COLOURS[i % 4])
            self.text(44 + i * 200, 42, s)
        n = len(self.panels)
        ph = (self.h - 70) // max(n, 1)
        for k, (name, levels, series, values, top, fmt) in enumerate(self.panels):
            y0 = 70 + k * ph
            left, right, bottom = 70, self.w - 20, y0 + ph - 40
            ptop = y0 + 44  # room for the panel name and a full bar's value above it
            self.text(left, y0 + 4, name)
            for q in range(5):
                y = bottom - (bottom - ptop) * q / 4
                self.rect(left, y, right, y + 1, (220, 220, 220))
                self.text(8, int(y) - 6, fmt(top * q / 4), scale=1)
            self.rect(left, bottom, right, bottom + 2, (80, 80, 80))
            gw = (right - left) / max(len(levels), 1)
            bw = gw * 0.7 / max(len(series), 1)
            for li, lv in enumerate(levels):
                gx = left + gw * li + gw * 0.15
                self.text(int(left + gw * li + gw / 2), bottom + 8, lv, scale=2, centre=True)
                for si, s in enumerate(series):
                    v = values.get(s, {}).get(lv)
                    if v is None:
                        continue
                    hgt = (bottom - ptop) * min(v / top, 1.0) if top > 0 else 0
                    self.rect(gx + si * bw, bottom - hgt, gx + (si + 1) * bw - 2, bottom, SERIES_COLOURS[si % 4])
                    self.text(int(gx + si * bw + bw / 2), int(bottom - hgt) - 10, fmt(v), scale=1, centre=True)

    def save(self, path):
        self._draw()
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 3:(y + 1) * self.w * 3]) for y in range(self.h))

        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)
