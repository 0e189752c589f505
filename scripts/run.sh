#!/usr/bin/env bash
# Builds and starts Orvane:
#   scripts/run.sh              the native Linux program (Qt 6), build/run-linux/orvane
#   scripts/run.sh --windows    orvane.exe, cross-compiled with mingw-w64, under Wine with
#                               code page 932
# Without a display either one starts a private Xvfb and says so. Installs what it needs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
here="$(pwd)"

windows=0
if [ "${1:-}" = "--windows" ]; then
    windows=1
fi

if [ "$windows" = 1 ]; then
    "$root/scripts/deps.sh" --run-windows
    cmake --preset windows -S "$root" >/dev/null
    cmake --build "$root/build/windows" --target orvane
else
    "$root/scripts/deps.sh" --run
    # A build folder of its own, without tests: the linux-qt preset's folder keeps them.
    cmake --preset linux-qt -S "$root" -B "$root/build/run-linux" \
        -DORVANE_TESTS=OFF -DORVANE_BENCH=OFF >/dev/null
    cmake --build "$root/build/run-linux" --target orvane
fi

if [ -z "${DISPLAY:-}" ] && { [ "$windows" = 1 ] || [ -z "${WAYLAND_DISPLAY:-}" ]; }; then
    displayfile="$(mktemp)"
    Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$displayfile" 2>/dev/null &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null; rm -f "$displayfile"' EXIT
    for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$displayfile")"
    echo "No display: started Xvfb on $DISPLAY (take a screenshot with: DISPLAY=$DISPLAY import -window root shot.png)"
fi

cd "$here"
status=0
if [ "$windows" = 1 ]; then
    # A prefix of its own, apart from the tests'. Without a window manager (a private Xvfb)
    # Wine draws the caption and frame itself.
    prefix="$root/build/windows/wineprefix-run"
    decorated=Y
    [ -n "${xvfb:-}" ] && decorated=N
    "$root/scripts/wine-run" "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' \
        /v Decorated /d "$decorated" /f >/dev/null 2>&1 || true
    "$root/scripts/wine-run" "$prefix" "$root/build/windows/orvane.exe" || status=$?
    echo "orvane.exe ended with status $status"
else
    # On a private Xvfb there is no window manager: Alt+F4 or "閉じる" ends the program.
    "$root/build/run-linux/orvane" || status=$?
    echo "orvane ended with status $status"
fi
exit "$status"
