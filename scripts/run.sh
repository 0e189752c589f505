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

cd "$here"
status=0
"$root/scripts/wine-run" "$root/build/windows/wineprefix" "$root/build/windows/orvane.exe" || status=$?
echo "orvane.exe ended with status $status"
exit "$status"
