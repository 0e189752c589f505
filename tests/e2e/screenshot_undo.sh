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
build="$(realpath -m "${1:-$root/build/windows}")"
out="$(realpath -m "${2:-/tmp}")"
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
folder="$prefix/drive_c/Undo"

cleanup() {
    for n in 0 1 2; do touch "$folder/menu$n.done" 2>/dev/null || true; done
    [ -n "$driver" ] && wait "$driver" 2>/dev/null || true
    [ -n "$wineserver" ] && WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
    stop_xvfb
    rm -rf "$folder"
    rm -f "$log" "$shot"
}
trap cleanup EXIT

if [ ! -f "$prefix/.orvane-frames" ]; then
    "$root/scripts/wine-run" "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' \
        /v Decorated /d N /f >/dev/null 2>&1
    touch "$prefix/.orvane-frames"
fi
rm -rf "$folder"
mkdir -p "$folder" "$out"

start_xvfb 1024x768

"$root/scripts/wine-run" "$prefix" "$build/tests/e2e/driver.exe" undo_menus_for_screenshot \
    "$build/orvane.exe" "$folder" >"$log" 2>&1 &
driver=$!

for n in 0 1 2; do
    geometry=""
    for _ in $(seq 900); do
        geometry=$(sed -n "s/^MENU$n \([0-9]\+x[0-9]\++[0-9]\++[0-9]\+\).*/\1/p" "$log" | head -n1)
        [ -n "$geometry" ] && break
        kill -0 "$driver" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$geometry" ]; then
        echo "menu $n did not appear on $DISPLAY:" >&2
        cat "$log" >&2
        exit 1
    fi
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
