#!/usr/bin/env bash
# Builds orvane.exe (the Windows program, cross-compiled with mingw-w64) and starts it under
# Wine with code page 932. Until the Linux desktop front end exists, this is how to run it
# here. Without a display it starts a private Xvfb and says so.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
here="$(pwd)"

"$root/scripts/deps.sh" --run
cmake --preset windows -S "$root" >/dev/null
cmake --build "$root/build/windows" --target orvane

if [ -z "${DISPLAY:-}" ]; then
    displayfile="$(mktemp)"
    Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$displayfile" 2>/dev/null &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null; rm -f "$displayfile"' EXIT
    for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$displayfile")"
    echo "No display: started Xvfb on $DISPLAY (take a screenshot with: DISPLAY=$DISPLAY import -window root shot.png)"
fi

# A prefix of its own, apart from the tests'. Without a window manager (a private Xvfb) Wine
# draws the caption and frame itself.
prefix="$root/build/windows/wineprefix-run"
decorated=Y
[ -n "${xvfb:-}" ] && decorated=N
"$root/scripts/wine-run" "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' \
    /v Decorated /d "$decorated" /f >/dev/null 2>&1 || true

cd "$here"
status=0
"$root/scripts/wine-run" "$prefix" "$root/build/windows/orvane.exe" || status=$?
echo "orvane.exe ended with status $status"
exit "$status"
