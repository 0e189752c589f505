# shellcheck shell=bash
# Sourced by the scripts that photograph the Windows program under Wine
# (tests/e2e/screenshot.sh, tests/e2e/screenshot_undo.sh); sources xvfb.sh. Set `root` to the
# source tree first.
#   screenshot_prepare BUILD   the Windows build BUILD configured and built as needed (the
#                              program and the driver), and a Wine prefix of its own,
#                              $BUILD/wineprefix-screenshot, in which Wine draws the window's
#                              caption and frame itself: Xvfb has no window manager to draw
#                              them. Sets `build`, `prefix` and `wineserver`. With
#                              ORVANE_WINE_LANG (scripts/wine-run) the system is of that
#                              locale, in a prefix of its own: wineprefix-screenshot-en_US...;
#                              with ORVANE_WINE_DPI (144 for 150 %, 192 for 200 %) the
#                              screen has that resolution (scripts/wine-run), in a prefix of
#                              its own too: wineprefix-screenshot-dpi144...
#   screenshot_geometry LOG TAG PID
#                              waits for the driver (process PID, writing LOG) to report the
#                              line "TAG WxH+X+Y" and prints WxH+X+Y; returns 1, with the log
#                              on stderr, when the driver ended without it or after 90 s.
#   screenshot_end             ends Wine in the prefix (its desktop process holds a
#                              connection to the display) and then the Xvfb.

. "$root/scripts/lib/xvfb.sh"

build=""
prefix=""
wineserver=""

screenshot_prepare() {
    build="$(realpath -m "$1")"
    prefix="$build/wineprefix-screenshot"
    if [ -n "${ORVANE_WINE_LANG:-}" ]; then
        prefix="$prefix-${ORVANE_WINE_LANG%%.*}"
    fi
    if [ -n "${ORVANE_WINE_DPI:-}" ]; then
        prefix="$prefix-dpi$ORVANE_WINE_DPI"
    fi
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake --preset windows -S "$root" -B "$build" >/dev/null
    fi
    cmake --build "$build" --target orvane orvane_e2e_driver >/dev/null
    wineserver=$(command -v wineserver || true)
    [ -x /usr/lib/wine/wineserver64 ] && wineserver=/usr/lib/wine/wineserver64
    if [ ! -f "$prefix/.orvane-frames" ]; then
        "$root/scripts/wine-run" "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' \
            /v Decorated /d N /f >/dev/null 2>&1
        touch "$prefix/.orvane-frames"
    fi
    # The setting started Wine without a display: it must be gone before the program starts,
    # or the program finds a desktop with no screen and ends.
    [ -n "$wineserver" ] && WINEPREFIX="$prefix" "$wineserver" -w 2>/dev/null || true
}

screenshot_geometry() {
    local log="$1" tag="$2" pid="$3" geometry=""
    for _ in $(seq 900); do
        geometry=$(sed -n "s/^$tag \([0-9]\+x[0-9]\++[0-9]\++[0-9]\+\).*/\1/p" "$log" | head -n1)
        [ -n "$geometry" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$geometry" ]; then
        echo "$tag did not appear on $DISPLAY:" >&2
        cat "$log" >&2
        return 1
    fi
    echo "$geometry"
}

screenshot_end() {
    [ -n "$wineserver" ] && WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
    stop_xvfb
}
