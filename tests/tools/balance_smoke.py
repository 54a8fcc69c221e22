#!/usr/bin/env python3
"""Smoke test of scripts/balance: two short level-1 battles played by the bot with the
game binary given, then the report checked: report.md holds the table with its one
row (both battles finished, none failed, none drew a frame) and report.png is a PNG
of the chart's size.

    tests/tools/balance_smoke.py GAME_BINARY OUT_DIR
"""
import os
import re
import shutil
import struct
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def fail(msg):
    print("balance smoke: " + msg)
    sys.exit(1)


def main():
    binary, out = sys.argv[1], sys.argv[2]
    shutil.rmtree(out, ignore_errors=True)
    # Run as scripts/balance (its #!/usr/bin/python3 sees Debian's matplotlib, which
    # a separate python3 on PATH may not).
    p = subprocess.run([os.path.join(ROOT, "scripts", "balance"), "--levels", "1",
                        "--seeds", "2", "--loadout", "starter", "--jobs", "2", "--binary", binary,
                        "--out", out, "--frames", "20000"],
                       capture_output=True, text=True, timeout=240)
    if p.returncode != 0:
        fail(f"scripts/balance exited {p.returncode}:\n{p.stdout}\n{p.stderr}")
    md_path = os.path.join(out, "report.md")
    png_path = os.path.join(out, "report.png")
    if not os.path.exists(md_path) or not os.path.exists(png_path):
        fail(f"no report.md or report.png in {out}:\n{p.stdout}\n{p.stderr}")
    md = open(md_path).read()
    if "2 battles (0 failed runs), seeds 1000..1001" not in md:
        fail("the report does not count two finished battles:\n" + md)
    if "| loadout | level | battles | win rate | battle s (mean, min-max) | destroyed / enemies | unfinished |" not in md:
        fail("the report has no table header:\n" + md)
    rows = [l for l in md.splitlines() if l.startswith("| ") and not l.startswith("| loadout")]
    row = re.fullmatch(r"\| starter \| 1 \| 2 \| (\d+) % \| (\d+) \((\d+)-(\d+)\) \| ([\d.]+) / 2\.0 \| 0 \| (\d+) \|",
                       rows[0]) if len(rows) == 1 else None
    if not row:
        fail("expected one row for starter, level 1, 2 battles:\n" + md)
    win, mean, lo, hi = (int(row.group(i)) for i in range(1, 5))
    if win not in (0, 50, 100) or not lo <= mean <= hi or hi <= 0:
        fail("the row does not add up:\n" + rows[0])
    with open(png_path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        fail("report.png is no PNG")
    w, h = struct.unpack(">II", head[16:24])
    if (w, h) != (900, 960):
        fail(f"report.png is {w} x {h}, not the chart's 900 x 960")
    print("balance smoke: ok\n" + md)


if __name__ == "__main__":
    main()
