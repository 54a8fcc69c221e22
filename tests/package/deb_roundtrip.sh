#!/usr/bin/env bash
# The .deb end to end, as a player's machine sees it: packs the build folder's game
# with CPack, installs the package with apt, checks its desktop entry and metainfo,
# runs the installed game headless from / (no source tree, no TF_ASSETS) with a data
# folder of its own, then removes the package and checks nothing of it is left.
#   deb_roundtrip.sh BUILD_DIR
# Needs root (CI runs as root); anyone else gets exit status 77 (skipped).
set -euo pipefail
build="$(cd "$1" && pwd)"
if [ "$(id -u)" -ne 0 ]; then
  echo "deb_roundtrip: not root: skipped (CI runs it as root)"
  exit 77
fi
work="$(mktemp -d)"
trap 'apt-get remove --purge -y -q tankfoundry >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() { echo "deb_roundtrip: FAILED: $*" >&2; exit 1; }
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q "$@"; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pack" >/dev/null
deb=$(ls "$work"/pack/tankfoundry_*.deb)
depends=$(dpkg-deb --field "$deb" Depends)
echo "deb_roundtrip: $(basename "$deb"): Depends: $depends"
# The libraries the game opens itself or needs to draw at all, which no scanner sees.
for d in libcurl4 libsdl2-2.0-0 libopenal1 libbullet3 libsqlite3-0 libegl-mesa0 \
         libgl1-mesa-dri fonts-dejavu-core fonts-wqy-microhei; do
  case ", $depends" in *", $d"*) ;; *) fail "Depends lacks $d" ;; esac
done

apt_get install "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt install"; }
dpkg-query -W -f='${Status}\n' tankfoundry | grep -q "install ok installed" || fail "not installed"
for f in /usr/bin/tankfoundry /usr/share/tankfoundry/assets/MergeDatas.json \
         /usr/share/tankfoundry/GlyphAtlas.bin \
         /usr/share/applications/com.quavel.tankfoundry.desktop \
         /usr/share/metainfo/com.quavel.tankfoundry.metainfo.xml \
         /usr/share/icons/hicolor/48x48/apps/com.quavel.tankfoundry.png \
         /usr/share/icons/hicolor/256x256/apps/com.quavel.tankfoundry.png \
         /usr/share/doc/tankfoundry/copyright /usr/share/doc/tankfoundry/LICENSE; do
  [ -e "$f" ] || fail "$f is not installed"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate /usr/share/applications/com.quavel.tankfoundry.desktop || fail "desktop entry"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net /usr/share/metainfo/com.quavel.tankfoundry.metainfo.xml \
    >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "metainfo"; }
fi
# Nothing of the build or source tree is baked into the installed binary.
if grep -q -a -F "$build" /usr/bin/tankfoundry; then fail "the binary names the build folder"; fi

# The installed game, headless, in an empty folder, with a data and a state folder
# of its own.
mkdir -p "$work/run"
status=0
(cd "$work/run" && env -u TF_ASSETS -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen \
   ALSOFT_DRIVERS=null XDG_STATE_HOME="$work/state" \
   /usr/bin/tankfoundry --headless --frames 90 --data-dir "$work/data" \
   --screenshot "$work/run/shot.png") >"$work/run.log" 2>&1 || status=$?
cat "$work/run.log"
[ "$status" -eq 0 ] || fail "the installed game exited with $status"
[ -s "$work/run/shot.png" ] || fail "no screenshot"
[ -f "$work/data/prefs.sqlite3" ] || fail "no save in its own data folder"
grep -q "assets in /usr/share/tankfoundry/assets" "$work/run.log" || fail "assets not read from the share folder"

apt_get remove --purge tankfoundry >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "apt remove"; }
if dpkg-query -W -f='${Status}\n' tankfoundry 2>/dev/null | grep -q "ok installed"; then
  fail "still installed"
fi
for f in /usr/bin/tankfoundry /usr/share/tankfoundry /usr/share/applications/com.quavel.tankfoundry.desktop \
         /usr/share/icons/hicolor/48x48/apps/com.quavel.tankfoundry.png /usr/share/doc/tankfoundry; do
  [ ! -e "$f" ] || fail "$f is left after removal"
done
echo "deb_roundtrip: installed, ran and removed cleanly"
