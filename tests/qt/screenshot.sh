#!/usr/bin/env bash
# Takes a screenshot of the native Linux window: orvane (Qt 6) in a private Xvfb with a small
# window manager (IceWM, which honours the window's request for no minimise or maximise
# button) to draw its frame, the screen grabbed with ImageMagick and cut to
# the window.
#   tests/qt/screenshot.sh [BUILD_DIR] [OUTPUT] [SCALE]
# BUILD_DIR is a linux-qt build (default build/linux-qt, configured and built as needed);
# OUTPUT defaults to docs/orvane-linux.png; SCALE (default 1) is QT_SCALE_FACTOR, to see the
# window on a HiDPI screen. The program starts in the folder ~/Photos of a scratch home.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${1:-$root/build/linux-qt}")"
output="$(realpath -m "${2:-$root/docs/orvane-linux.png}")"
scale="${3:-1}"
. "$root/scripts/lib/xvfb.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset linux-qt -S "$root" -B "$build" >/dev/null
fi
cmake --build "$build" --target orvane >/dev/null

shot="$(mktemp --suffix=.png)"
home="$(mktemp -d /tmp/orvane.XXXX)"
wm="" program=""
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    stop_xvfb
    rm -rf "$shot" "$home"
}
trap cleanup EXIT

start_xvfb 1600x1200

if command -v icewm >/dev/null; then
    HOME="$home" icewm >/dev/null 2>&1 &
    wm=$!
    sleep 1
fi

mkdir -p "$home/Photos"
(cd "$home/Photos" && HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_CONFIG_DIRS="$home/.config-dirs" QT_QPA_PLATFORM=xcb \
    QT_SCALE_FACTOR="$scale" exec "$build/orvane") >/dev/null 2>&1 &
program=$!

# The window is there when the window manager knows it by its title.
for _ in $(seq 100); do
    if xwininfo -root -tree 2>/dev/null | grep '"Orvane Ver' >/dev/null; then break; fi
    sleep 0.1
done
sleep 1
id="$(xwininfo -root -tree | grep '"Orvane Ver' | head -n1 | awk '{print $1}')"
[ -n "$id" ] || { echo "the window did not show" >&2; exit 1; }
# The frame the window manager put around it, if any: the window's top-level parent.
frame="$id"
if [ -n "$wm" ]; then
    parent="$(xwininfo -children -id "$id" | awk '/Parent window id:/ {print $4}')"
    while [ -n "$parent" ] && [ "$parent" != "$(xwininfo -root | awk '/Window id:/ {print $4}')" ]; do
        frame="$parent"
        parent="$(xwininfo -children -id "$frame" | awk '/Parent window id:/ {print $4}')"
    done
fi
import -window root "$shot"
read -r x y w h < <(xwininfo -id "$frame" | awk '
    /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage "$output"
echo "Wrote $output (${w}x${h})"
