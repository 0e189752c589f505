#!/usr/bin/env bash
# Takes a screenshot of the running dialog: orvane.exe under Wine in a private Xvfb, the
# screen grabbed with ImageMagick and cut to the dialog's window.
#   tests/e2e/screenshot.sh [BUILD_DIR] [OUTPUT]
# BUILD_DIR is a Windows build (default build/windows, configured and built if needed);
# OUTPUT defaults to docs/orvane-dialog.png. The program starts in an empty folder of the
# build, so the working folder it shows is that one.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/windows}"
output="${2:-$root/docs/orvane-dialog.png}"
prefix="$build/wineprefix"

if [ ! -f "$build/orvane.exe" ]; then
    cmake --preset windows -S "$root" -B "$build" >/dev/null
    cmake --build "$build" --target orvane
fi

folder="$build/screenshot"
mkdir -p "$folder" "$(dirname "$output")"
displayfile="$(mktemp)"
shot="$(mktemp --suffix=.png)"
xvfb=""
orvane=""

wineserver=$(command -v wineserver || true)
[ -x /usr/lib/wine/wineserver64 ] && wineserver=/usr/lib/wine/wineserver64

cleanup() {
    [ -n "$orvane" ] && kill "$orvane" 2>/dev/null || true
    # Wine's desktop process holds a connection to this display: it goes with the server.
    [ -n "$wineserver" ] && WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -f "$displayfile" "$shot"
}
trap cleanup EXIT

Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$displayfile" 2>/dev/null &
xvfb=$!
for _ in $(seq 200); do [ -s "$displayfile" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$displayfile")"

(cd "$folder" && exec "$root/scripts/wine-run" "$prefix" "$build/orvane.exe") &
orvane=$!

# The dialog's X window carries its title; its geometry is WIDTHxHEIGHT+X+Y.
geometry=""
for _ in $(seq 300); do
    geometry=$(xwininfo -root -tree 2>/dev/null |
        sed -n 's/.*"Orvane Ver[^"]*".* \([0-9]\+x[0-9]\+\)+[-0-9]\++[-0-9]\+ \++\([-0-9]\+\)+\([-0-9]\+\).*/\1+\2+\3/p' |
        head -n1)
    [ -n "$geometry" ] && break
    sleep 0.1
done
if [ -z "$geometry" ]; then
    echo "the dialog did not appear on $DISPLAY" >&2
    exit 1
fi
# Let the controls finish painting.
sleep 2
import -window root "$shot"
convert "$shot" -crop "$geometry" +repage "$output"
echo "dialog at $geometry, saved as $output"
