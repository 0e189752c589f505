#!/usr/bin/env bash
# Takes a screenshot of the running dialog: orvane.exe under Wine in a private Xvfb, brought
# to the foreground by driver.exe, the screen grabbed with ImageMagick and cut to the window.
#   tests/e2e/screenshot.sh [BUILD_DIR] [OUTPUT]
# BUILD_DIR is a Windows build (default build/windows, configured and built as needed);
# OUTPUT defaults to docs/orvane-dialog.png. The program starts in the folder C:\Photos.
# ORVANE_WINE_LANG gives the system another locale, ORVANE_WINE_DPI (144, 192) the screen
# another resolution, on a screen as much larger (scripts/lib/wine_screenshot.sh).
#
# Xvfb has no window manager to draw the window's frame, so this uses a Wine prefix of its
# own in which Wine draws the caption and the frame itself (scripts/lib/wine_screenshot.sh).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
output="$(realpath -m "${2:-$root/docs/orvane-dialog.png}")"
. "$root/scripts/lib/wine_screenshot.sh"
screenshot_prepare "${1:-$root/build/windows}"

log="$(mktemp)"
shot="$(mktemp --suffix=.png)"
driver=""
folder=""

cleanup() {
    [ -n "$folder" ] && touch "$folder/screenshot.done"
    [ -n "$driver" ] && wait "$driver" 2>/dev/null || true
    screenshot_end
    [ -n "$folder" ] && rm -f "$folder/screenshot.done"
    rm -f "$log" "$shot"
}
trap cleanup EXIT

mkdir -p "$prefix/drive_c/Photos" "$(dirname "$output")"
folder="$prefix/drive_c/Photos"

dpi="${ORVANE_WINE_DPI:-96}"
start_xvfb "$((1024 * dpi / 96))x$((768 * dpi / 96))"

"$root/scripts/wine-run" "$prefix" "$build/tests/e2e/driver.exe" show_for_screenshot \
    "$build/orvane.exe" "$folder" >"$log" 2>&1 &
driver=$!

geometry=$(screenshot_geometry "$log" DIALOG "$driver")
# Let the controls finish painting.
sleep 1
import -window root "$shot"
convert "$shot" -crop "$geometry" +repage "$output"
touch "$folder/screenshot.done"
wait "$driver"
driver=""
echo "dialog at $geometry, saved as $output"
