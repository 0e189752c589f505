#!/usr/bin/env bash
# Takes a screenshot of the running dialog: orvane.exe under Wine in a private Xvfb, brought
# to the foreground by driver.exe, the screen grabbed with ImageMagick and cut to the window.
#   tests/e2e/screenshot.sh [BUILD_DIR] [OUTPUT]
# BUILD_DIR is a Windows build (default build/windows, configured and built as needed);
# OUTPUT defaults to docs/orvane-dialog.png. The program starts in the folder C:\Photos.
#
# Xvfb has no window manager to draw the window's frame, so this uses a Wine prefix of its
# own in which Wine draws the caption and the frame itself.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${1:-$root/build/windows}")"
output="$(realpath -m "${2:-$root/docs/orvane-dialog.png}")"
prefix="$build/wineprefix-screenshot"
. "$root/scripts/lib/xvfb.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset windows -S "$root" -B "$build" >/dev/null
fi
cmake --build "$build" --target orvane orvane_e2e_driver >/dev/null

wineserver=$(command -v wineserver || true)
[ -x /usr/lib/wine/wineserver64 ] && wineserver=/usr/lib/wine/wineserver64

log="$(mktemp)"
shot="$(mktemp --suffix=.png)"
driver=""
folder=""

cleanup() {
    [ -n "$folder" ] && touch "$folder/screenshot.done"
    [ -n "$driver" ] && wait "$driver" 2>/dev/null || true
    # Wine's desktop process holds a connection to this display: it goes with the server.
    [ -n "$wineserver" ] && WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
    stop_xvfb
    [ -n "$folder" ] && rm -f "$folder/screenshot.done"
    rm -f "$log" "$shot"
}
trap cleanup EXIT

if [ ! -f "$prefix/.orvane-frames" ]; then
    "$root/scripts/wine-run" "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' \
        /v Decorated /d N /f >/dev/null 2>&1
    touch "$prefix/.orvane-frames"
fi
mkdir -p "$prefix/drive_c/Photos" "$(dirname "$output")"
folder="$prefix/drive_c/Photos"

start_xvfb 1024x768

"$root/scripts/wine-run" "$prefix" "$build/tests/e2e/driver.exe" show_for_screenshot \
    "$build/orvane.exe" "$folder" >"$log" 2>&1 &
driver=$!

geometry=""
for _ in $(seq 600); do
    geometry=$(sed -n 's/^DIALOG \([0-9]\+x[0-9]\++[0-9]\++[0-9]\+\).*/\1/p' "$log" | head -n1)
    [ -n "$geometry" ] && break
    kill -0 "$driver" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$geometry" ]; then
    echo "the dialog did not appear on $DISPLAY:" >&2
    cat "$log" >&2
    exit 1
fi
# Let the controls finish painting.
sleep 1
import -window root "$shot"
convert "$shot" -crop "$geometry" +repage "$output"
touch "$folder/screenshot.done"
wait "$driver"
driver=""
echo "dialog at $geometry, saved as $output"
