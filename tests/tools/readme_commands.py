#!/usr/bin/env python3
"""Every command README.md shows, run as a reader would paste it, or else named with
the test that runs it. A README edit that shows a new command fails here until the
command is given a rule below; a command whose rule runs it must exit 0.

    readme_commands.py SOURCE_DIR BUILD_DIR

Commands are the lines of the README's indented and ```sh blocks that start like a
command, and the `inline` spans that do (scripts/..., python3 ..., build/..., a
binary, VAR=value before one). Commands run in a sandbox: a folder with copies of
scripts/ and assets/ (generators write there, never into the tree), src/ and
README.md linked, build/dev, build/release and build/play pointing at BUILD_DIR, and
a HOME, data and state folder of its own; no display."""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile

SRC = os.path.abspath(sys.argv[1])
BUILD = os.path.abspath(sys.argv[2])
README = os.path.join(SRC, "README.md")

COMMAND_START = re.compile(
    r"^([A-Z_][A-Z0-9_]*=\S+\s+)*(scripts/|python3 |build/|tankfoundry(\s|$)|\./tankfoundry|sqlite3 |cmake |sudo |ctest )")


def strip_comment(line):
    m = re.search(r"\s#\s", line)
    return (line[:m.start()] if m else line).strip()


def shown_commands():
    """(line number, command, block) for every command the README shows; `block` is the
    index of its ```sh block (run as one script) or None."""
    out = []
    lines = open(README, encoding="utf-8").read().split("\n")
    fence = None
    fences = 0
    prev_blank = True
    in_block = False
    for n, line in enumerate(lines, 1):
        if line.startswith("```"):
            if fence is None:
                fence = line[3:].strip()
                fences += 1
            else:
                fence = None
            continue
        if fence is not None:
            if fence in ("sh", "bash") and line.strip():
                out.append((n, strip_comment(line), fences))
            continue
        if line.startswith("    ") and line.strip() and (prev_blank or in_block):
            in_block = True
            text = line.strip()
            if COMMAND_START.match(text):
                out.append((n, strip_comment(text), None))
        else:
            in_block = False
            for span in re.findall(r"`([^`]+)`", line):
                if COMMAND_START.match(span):
                    out.append((n, span.strip(), None))
        prev_blank = not line.strip()
    return out


# ---- the rules: (pattern, what to do). The first match decides. ----
# "ran by X": another test or step runs it; "run": run here (see run()); "path": a file
# or folder the README names, not a command; "usage": a synopsis with placeholders,
# whose options must all be in the program's --help.
RULES = [
    (r"^scripts/test( (native|web|dev|release|asan))?$", "ran by CI: .ci/run runs scripts/test"),
    (r"^scripts/test-web( --bench)?$", "ran by scripts/test (its last step)"),
    (r"^scripts/(build-web|web-deps|web-fonts)$", "ran by scripts/test-web (it builds the page)"),
    (r"^scripts/play --web( \[PORT\])?( \[--host ADDRESS\])?( \[--https CERT KEY\])?$",
     "ran by scripts/test-web (the page scripts/play --web serves)"),
    (r"^scripts/play --web \d+ --https cert\.pem key\.pem$",
     "ran by scripts/test-web (--https with a throwaway certificate)"),
    (r"^scripts/serve-web$", "ran by scripts/test-web (its encodings, --host and --https)"),
    (r"^scripts/play$", "ran by scripts/test (scripts/play, headless, after the dev tests)"),
    (r"^scripts/package$", "ran by scripts/test (after scripts/play)"),
    (r"^sudo apt (install \./build/play/tankfoundry_\S+\.deb|remove tankfoundry)$",
     "ran by ctest DebPackage (install, run, remove)"),
    (r"^scripts/setup( (play|test|web))*$", "ran by scripts/play, scripts/test and CI"),
    (r"^scripts/fuzz( \[SECONDS\] \[HARNESS\.\.\.\])?$", "ran by scripts/test (every harness, 20 s each)"),
    (r"^build/fuzz/fuzz/fuzz_<harness> FILE$", "ran by scripts/fuzz (replays its findings the same way)"),
    (r"^build/asan/tf_tests$", "ran by scripts/test (the whole asan binary, by scripts/test-shards)"),
    (r"^scripts/check_format$", "ran by scripts/test (its first step)"),
    (r"^scripts/test-shards$", "ran by scripts/test (the asan binary as a few processes of whole suites)"),
    (r"^scripts/bench( --quick)?$", "ran by nobody in CI: a measurement of minutes, not a test; "
                                    "every build/release/bench_* it runs is run here"),
    (r"^build/release/bench_<name>$", "usage"),
    (r"^build/(balance|web|web-test)/\S*$", "path"),
    (r"^build/\w+/tankfoundry$", "path"),
    (r"^build/play/tankfoundry_<version>_amd64\.deb$", "path"),
    (r"^tankfoundry( <version>)?$", "path"),
    (r"^cmake --install$", "usage"),
    (r"^build/fuzz/findings/", "path"),
    (r"^build/dev/tankfoundry-collector$", "run"),
    (r"^build/release/bench_\w+$", "run"),
    (r"^tankfoundry \[", "usage"),
    (r"^tankfoundry --script FILE$", "usage"),
    (r"^tankfoundry --headless --dev --script FILE$", "ran by ctest ReadmeScripts (every tfscript example)"),
    (r"^tankfoundry --headless --autoplay --frames N$", "run"),
    (r".", "run"),
]


def rule_for(cmd):
    for pattern, what in RULES:
        if re.search(pattern, cmd):
            return what
    return None


def same_pixels(diff_line):
    """Whether a `diff -q` line names two PNGs with the same size and pixels (Debian's
    python3 with Pillow decodes them; without it they count as different)."""
    m = re.match(r"^Files (\S+\.png) and (\S+\.png) differ$", diff_line)
    if not m:
        return False
    check = ("import sys\nfrom PIL import Image\n"
             "a, b = (Image.open(p).convert('RGBA') for p in sys.argv[1:3])\n"
             "sys.exit(0 if a.size == b.size and a.tobytes() == b.tobytes() else 1)\n")
    r = subprocess.run(["/usr/bin/python3", "-c", check, m.group(1), m.group(2)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return r.returncode == 0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Sandbox:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="tf-readme-")
        for name in ("scripts", "assets"):
            shutil.copytree(os.path.join(SRC, name), os.path.join(self.dir, name), symlinks=True)
        for name in ("src", "README.md", "LICENSE", "CMakeLists.txt", "CMakePresets.json", "cmake",
                     "dist", "tests", "tools", "bench", "fuzz"):
            if os.path.exists(os.path.join(SRC, name)):
                os.symlink(os.path.join(SRC, name), os.path.join(self.dir, name))
        os.makedirs(os.path.join(self.dir, "build"))
        for preset in ("dev", "release", "play"):
            os.symlink(BUILD, os.path.join(self.dir, "build", preset))
        self.home = os.path.join(self.dir, "home")
        os.makedirs(self.home)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                 "XDG_CONFIG_HOME", "TF_ASSETS", "LANG", "LC_ALL", "LC_MESSAGES")}
        self.env.update(HOME=self.home, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null")

    def sh(self, script, timeout=600):
        try:
            r = subprocess.run(["bash", "-c", "set -e\n" + script], cwd=self.dir, env=self.env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               timeout=timeout)
        except subprocess.TimeoutExpired as e:
            out = e.stdout.decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
            return 124, out + f"\n(still running after {timeout} s)"
        return r.returncode, r.stdout

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def game_cmd(cmd):
    """The README's game command as the sandbox runs it: the built binary."""
    cmd = re.sub(r"(^|\s)\./tankfoundry\b", r"\1build/dev/tankfoundry", cmd)
    cmd = re.sub(r"^((?:[A-Z_][A-Z0-9_]*=\S+\s+)*)tankfoundry\b", r"\1build/dev/tankfoundry", cmd)
    return cmd


def run_block(sb, cmds):
    """A ```sh block as one reader's session: on a free port instead of the README's,
    the build the block makes is the tree under test, and the game cut to 30 s of game
    time (a bot's two battles take minutes in a debug build)."""
    port = str(free_port())
    script = []
    for c in cmds:
        m = re.match(r"^cmake --preset \w+ >/dev/null && cmake --build --preset \w+ (--target .*)$", c)
        if m:
            script.append(f"cmake --build '{BUILD}' {m.group(1)} >/dev/null")
            continue
        c = game_cmd(c).replace("8090", port)
        if re.search(r"build/dev/tankfoundry\s", c) and "--frames" not in c:
            c += " --frames 1800"
        script.append(c)
        if c.endswith("&"):
            script.append(f"for i in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/{port}) 2>/dev/null && break; sleep 0.1; done")
    # A server the block leaves running (a reader stops it with Ctrl-C) is stopped.
    return sb.sh("\n".join(script) + "\nkill $(jobs -p) 2>/dev/null || true\nwait || true",
                 timeout=300) + ("the whole block, on a free port",)


def run(sb, cmd):
    """Runs one command; returns (status, output, how)."""
    if cmd.startswith("scripts/balance"):
        # The README's run, cut to one short battle per loadout (the last value wins).
        return sb.sh(cmd + " --levels 1 --seeds 1 --jobs 2 --frames 900 --out build/readme-balance") + (
            "cut to one battle per loadout",)
    if re.match(r"^build/release/bench_\w+$", cmd):
        return sb.sh(cmd + " --benchmark_list_tests=true") + ("listing its benchmarks",)
    if cmd == "build/dev/tankfoundry-collector":
        return sb.sh(cmd + " --help") + ("with --help",)
    if cmd.startswith("sqlite3 ~/.local/share/tankfoundry/"):
        # A save to look into: the game run once on the player's default folder.
        return sb.sh("build/dev/tankfoundry --headless --frames 5 >/dev/null\n" + cmd) + (
            "after a first start",)
    if cmd.startswith("cmake --install"):
        st, out = sb.sh(cmd)
        if st == 0:
            # The installed game runs from its prefix, with no source tree beside it.
            st, more = sb.sh("cd / && " + os.path.join(sb.home, ".local/bin/tankfoundry") +
                             " --headless --frames 10 --data-dir " + sb.dir + "/installed-data")
            out += more
            if st == 0 and ".local/share/tankfoundry/assets" not in more:
                return 1, out + "\nthe installed game did not read its share folder", "then running it"
        return st, out, "then running the installed game"
    if "--frames N" in cmd:
        cmd = cmd.replace("--frames N", "--frames 120")
    # Files the README sends to /tmp land in the sandbox.
    cmd = cmd.replace("/tmp/", sb.dir + "/tmp/")
    return sb.sh(game_cmd(cmd)) + ("",)


def main():
    commands = shown_commands()
    failures, ran, accounted = [], 0, 0
    sb = Sandbox()
    blocks_done = set()
    help_text = subprocess.run([os.path.join(BUILD, "tankfoundry"), "--help"], stdout=subprocess.PIPE,
                               text=True).stdout
    try:
        for n, cmd, block in commands:
            where = f"README.md:{n}: {cmd}"
            if block is not None:
                if block in blocks_done:
                    continue
                blocks_done.add(block)
                cmds = [c for _, c, b in commands if b == block]
                st, out, how = run_block(sb, cmds)
                where = f"README.md:{n}: the block of {len(cmds)} commands starting '{cmd}'"
            else:
                what = rule_for(cmd)
                if what is None:
                    failures.append(f"{where}: no rule says how this command is tested "
                                    "(tests/tools/readme_commands.py)")
                    continue
                if what.startswith("ran by") or what == "path":
                    accounted += 1
                    print(f"ok   {where}  ({what})", flush=True)
                    continue
                if what == "usage":
                    missing = [o for o in re.findall(r"--[a-z][a-z-]*", cmd) if o not in help_text]
                    if missing and cmd.startswith("tankfoundry"):
                        failures.append(f"{where}: --help does not know {', '.join(missing)}")
                    print(f"ok   {where}  (a synopsis; its options are in --help)", flush=True)
                    accounted += 1
                    continue
                st, out, how = run(sb, cmd)
            ran += 1
            if st != 0:
                failures.append(f"{where}: exit status {st}\n" + "\n".join(out.splitlines()[-25:]))
            else:
                print(f"ran  {where}" + (f"  ({how})" if how else ""), flush=True)
        # Generators are repeatable: what they wrote is what the tree holds.
        # Pictures are compared by their pixels: the PNG encoder's bytes may differ.
        diff = subprocess.run(["diff", "-r", "-q", os.path.join(SRC, "assets"), os.path.join(sb.dir, "assets")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        changed = [l for l in diff.stdout.splitlines() if not same_pixels(l)]
        if changed:
            failures.append("the README's generators changed the committed assets:\n" +
                            "\n".join(changed)[:2000])
    finally:
        sb.close()
    print(f"readme_commands: {ran} run, {accounted} run elsewhere or not commands")
    if failures:
        print("\n".join("FAIL " + f for f in failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
