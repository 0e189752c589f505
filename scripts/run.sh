#!/usr/bin/env bash
# Builds and starts Orvane:
#   scripts/run.sh              the native Linux program (Qt 6), build/run-linux/orvane
#   scripts/run.sh --windows    orvane.exe, cross-compiled with mingw-w64, under Wine with
#                               code page 932, build/run-windows/orvane.exe
# Each builds only the program, without the tests, in a build folder of its own (the presets'
# folders keep theirs), so it needs only what scripts/deps.sh --run or --run-windows installs.
# Without a display either one starts a private Xvfb and says so. Installs what it needs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
here="$(pwd)"
. "$root/scripts/lib/xvfb.sh"

windows=0
case "${1:-}" in
--windows) windows=1 ;;
"") ;;
*)
    echo "usage: $0 [--windows]" >&2
    exit 2
    ;;
esac

if [ "$windows" = 1 ]; then
    "$root/scripts/deps.sh" --run-windows
    build="$root/build/run-windows"
    cmake --preset windows -S "$root" -B "$build" \
        -DORVANE_TESTS=OFF -DORVANE_BENCH=OFF >/dev/null
    cmake --build "$build" --target orvane
else
    "$root/scripts/deps.sh" --run
    build="$root/build/run-linux"
    cmake --preset linux-qt -S "$root" -B "$build" \
        -DORVANE_TESTS=OFF -DORVANE_BENCH=OFF >/dev/null
    cmake --build "$build" --target orvane
fi

cleanup() {
    [ -n "${runtime:-}" ] && rm -rf "$runtime"
    if [ -n "$xvfb_pid" ] && [ -n "${prefix:-}" ]; then
        # Wine's desktop process outlives the program by a few seconds and holds a
        # connection to the private display: it goes first, with the prefix's wineserver.
        wineserver=$(command -v wineserver || true)
        [ -x /usr/lib/wine/wineserver64 ] && wineserver=/usr/lib/wine/wineserver64
        [ -n "$wineserver" ] && WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
        [ -n "$wineserver" ] && WINEPREFIX="$prefix" "$wineserver" -w 2>/dev/null || true
    fi
    stop_xvfb
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && { [ "$windows" = 1 ] || [ -z "${WAYLAND_DISPLAY:-}" ]; }; then
    start_xvfb 1024x768
    echo "No display: started Xvfb on $DISPLAY (take a screenshot with:" \
        "DISPLAY=$DISPLAY import -window root shot.png)"
fi
# Outside a desktop session (a root shell, ssh, a container) Qt wants a runtime folder of
# the user's own and says so on every start.
if [ "$windows" = 0 ] && [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    runtime="$(mktemp -d)"
    export XDG_RUNTIME_DIR="$runtime"
fi

# Runs the program and waits for it. On a private Xvfb nobody can click its window, so it
# says how to end it: Ctrl+C here reaches it too.
run_program() {
    "$@" &
    program=$!
    trap 'kill "$program" 2>/dev/null || true' INT TERM
    if [ -n "$xvfb_pid" ]; then
        echo "Running as process $program on the private display $DISPLAY: end it with" \
            "Ctrl+C here, or with: kill $program"
    fi
    while :; do
        wait "$program" && status=0 || status=$?
        kill -0 "$program" 2>/dev/null || break
    done
    trap - INT TERM
}

cd "$here"
status=0
if [ "$windows" = 1 ]; then
    # A prefix of its own, apart from the tests'. Without a window manager (a private Xvfb)
    # Wine draws the caption and frame itself.
    prefix="$build/wineprefix"
    decorated=Y
    [ -n "$xvfb_pid" ] && decorated=N
    "$root/scripts/wine-run" "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' \
        /v Decorated /d "$decorated" /f >/dev/null 2>&1 || true
    run_program "$root/scripts/wine-run" "$prefix" "$build/orvane.exe"
    echo "orvane.exe ended with status $status"
else
    run_program "$build/orvane"
    echo "orvane ended with status $status"
fi
exit "$status"
