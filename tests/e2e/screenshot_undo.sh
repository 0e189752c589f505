#!/usr/bin/env bash
# Takes screenshots of the undo's menus: orvane.exe under Wine in a private Xvfb, driven by
# driver.exe's undo_menus_for_screenshot, which holds each menu open while the screen is
# grabbed with ImageMagick. Three pictures, cut to the dialog and the room its menus take:
#   orvane-undo-menu0.png  the system menu before any run, the item greyed
#   orvane-undo-menu1.png  the system menu after a run
#   orvane-undo-menu2.png  the result list's context menu after a run
#   tests/e2e/screenshot_undo.sh [BUILD_DIR] [OUTPUT_DIR]
# BUILD_DIR is a Windows build (default build/windows); OUTPUT_DIR defaults to /tmp. Like
# screenshot.sh it uses a Wine prefix in which Wine draws the window's frame itself.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(realpath -m "${2:-/tmp}")"
. "$root/scripts/lib/wine_screenshot.sh"
screenshot_prepare "${1:-$root/build/windows}"

log="$(mktemp)"
shot="$(mktemp --suffix=.png)"
driver=""
folder="$prefix/drive_c/Undo"

cleanup() {
    for n in 0 1 2; do touch "$folder/menu$n.done" 2>/dev/null || true; done
    [ -n "$driver" ] && wait "$driver" 2>/dev/null || true
    screenshot_end
    rm -rf "$folder"
    rm -f "$log" "$shot"
}
trap cleanup EXIT

rm -rf "$folder"
mkdir -p "$folder" "$out"

start_xvfb 1024x768

"$root/scripts/wine-run" "$prefix" "$build/tests/e2e/driver.exe" undo_menus_for_screenshot \
    "$build/orvane.exe" "$folder" >"$log" 2>&1 &
driver=$!

for n in 0 1 2; do
    geometry=$(screenshot_geometry "$log" "MENU$n" "$driver")
    # Let the menu finish painting.
    sleep 1
    import -window root "$shot"
    IFS='x+' read -r width height x y <<<"$geometry"
    # The system menu and the context menu reach past the dialog's right edge.
    convert "$shot" -crop "$((width + 220))x$((height + 40))+$x+$y" +repage \
        "$out/orvane-undo-menu$n.png"
    touch "$folder/menu$n.done"
    echo "menu $n with the dialog at $geometry, saved as $out/orvane-undo-menu$n.png"
done
wait "$driver"
driver=""
