#!/usr/bin/env bash
# Takes a screenshot of the native Linux window as a Wayland client: orvane (Qt 6, its Wayland
# plugin qt6-wayland) under a private headless weston (pixman renderer, the debug protocol on
# for its screenshooter), with no X display, Qt choosing its platform from the session type.
#   tests/qt/screenshot-wayland.sh [BUILD_DIR] [OUTPUT]
# BUILD_DIR is a linux-qt build (default build/linux-qt, configured and built as needed);
# OUTPUT defaults to /tmp/orvane-wayland.png. The window is weston's whole screen, 1280x900.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${1:-$root/build/linux-qt}")"
output="$(realpath -m "${2:-/tmp/orvane-wayland.png}")"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset linux-qt -S "$root" -B "$build" >/dev/null
fi
cmake --build "$build" --target orvane >/dev/null

scratch="$(mktemp -d /tmp/orvane-wayland.XXXX)"
chmod 700 "$scratch"
weston="" program=""
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    [ -n "$weston" ] && kill "$weston" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/home/Photos"

export XDG_RUNTIME_DIR="$scratch"
weston --backend=headless-backend.so --use-pixman --width=1280 --height=900 \
    --socket=orvane-wayland --debug --idle-time=0 --no-config --log="$scratch/weston.log" \
    2>>"$scratch/weston.log" &
weston=$!
for _ in $(seq 100); do [ -S "$scratch/orvane-wayland" ] && break; sleep 0.1; done

(cd "$scratch/home/Photos" && exec env -u DISPLAY -u QT_QPA_PLATFORM HOME="$scratch/home" \
    XDG_CONFIG_HOME="$scratch/home/.config" XDG_SESSION_TYPE=wayland \
    WAYLAND_DISPLAY=orvane-wayland LANG=ja_JP.UTF-8 "$build/orvane") \
    >"$scratch/orvane.log" 2>&1 &
program=$!
# The window is up once weston has mapped a client's surface; its screenshooter then draws it.
sleep 3
kill -0 "$program" 2>/dev/null || { cat "$scratch/orvane.log" >&2; exit 1; }
(cd "$scratch" && WAYLAND_DISPLAY=orvane-wayland weston-screenshooter)
cp "$scratch"/wayland-screenshot*.png "$output"
echo "Wrote $output"
