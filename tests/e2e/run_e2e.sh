#!/usr/bin/env bash
# Runs one end-to-end flow: a private Xvfb on a free display, then driver.exe under Wine in
# the build's prefix, which starts orvane.exe in a fresh working folder and drives it.
#   run_e2e.sh PREFIX DRIVER FLOW ORVANE WORKDIR
# Xvfb always goes when the flow ends. The prefix's wineserver (and with it Wine's desktop
# process, which holds a connection to this display) is stopped when no one else uses the
# prefix: other e2e runs, or Windows test programs running at the same time.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
. "$root/scripts/lib/xvfb.sh"
# Wine takes only an absolute prefix.
prefix="$(realpath -m "$1")" driver="$2" flow="$3" orvane="$4" workdir="$5"

wineserver=$(command -v wineserver || true)
[ -x /usr/lib/wine/wineserver64 ] && wineserver=/usr/lib/wine/wineserver64

users="$prefix.e2e-users"
mkdir -p "$users" "$(dirname "$workdir")"
rm -rf "$workdir"
mkdir -p "$workdir"
# Files that Win32 cannot make (names ending in a dot or a space) are made from the Linux side
# before the flow starts, by setup/FLOW.sh WORKDIR when the flow has one.
if [ -f "$here/setup/$flow.sh" ]; then
    bash "$here/setup/$flow.sh" "$workdir"
fi

display=""
outside_pid=""

# Wine programs of this prefix that belong to no one on this display, apart from Wine's own
# services (explorer, services, winedevice...), which end with the wineserver.
others_in_prefix() {
    local environ command
    for environ in $(grep -lzxF "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null); do
        grep -qzxF "DISPLAY=$display" "$environ" 2>/dev/null && continue
        command=$({ tr '\0' ' ' <"${environ%/environ}/cmdline"; } 2>/dev/null) || continue
        case "${command,,}" in
        *wineserver* | *'\explorer.exe'* | *'\services.exe'* | *'\winedevice.exe'* | \
            *'\plugplay.exe'* | *'\svchost.exe'* | *'\rpcss.exe'* | *'\conhost.exe'* | "") ;;
        *) return 0 ;;
        esac
    done
    return 1
}

stop_wineserver() {
    if [ -n "$wineserver" ]; then
        WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
        WINEPREFIX="$prefix" "$wineserver" -w 2>/dev/null || true
    fi
}

# A run that was killed leaves its mark behind: only live runs count.
prune_marks() {
    local mark
    for mark in "$users"/*; do
        [ -e "$mark" ] || continue
        kill -0 "$(basename "$mark")" 2>/dev/null || rm -f "$mark"
    done
}

release_prefix() {
    (
        flock 8
        rm -f "$users/$$"
        prune_marks
        if [ -z "$(ls -A "$users")" ] && ! others_in_prefix; then
            stop_wineserver
        fi
    ) 8>"$prefix.e2e-users.lock"
}

cleanup() {
    local status=$?
    trap - EXIT
    release_prefix || true
    if [ -n "$outside_pid" ]; then
        kill "$outside_pid" 2>/dev/null || true
        wait "$outside_pid" 2>/dev/null || true
    fi
    stop_xvfb
    exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# Alone in the prefix, the run starts with no wineserver, so that Wine's desktop opens on
# this run's display rather than on one left over from an earlier run.
(
    flock 8
    prune_marks
    touch "$users/$$"
    if [ "$(ls -A "$users")" = "$$" ] && ! others_in_prefix; then
        stop_wineserver
    fi
) 8>"$prefix.e2e-users.lock"

start_xvfb 1280x1024 "$workdir.xvfb.log"
display="$DISPLAY"
echo "flow $flow on display $DISPLAY, working folder $workdir"
# What the driver cannot do from Windows (drop files on the window by XDND) is done by
# outside/FLOW.sh when the flow has one: in the background on this display, answering the
# driver's requests in the working folder until the flow ends.
if [ -f "$here/outside/$flow.sh" ]; then
    bash "$here/outside/$flow.sh" "$workdir" "$(dirname "$driver")" "$$" \
        >"$workdir.outside.log" 2>&1 &
    outside_pid=$!
fi

# The flow's own time limit stays under ctest's (TIMEOUT in CMakeLists.txt), so that a hung
# flow is reported and cleaned up here rather than killed from outside.
limit="${ORVANE_E2E_TIMEOUT:-570}"
status=0
timeout --kill-after=10 "$limit" "$root/scripts/wine-run" "$prefix" "$driver" "$flow" "$orvane" \
    "$workdir" || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "FAIL flow $flow still running after $limit s: stopped"
fi
exit "$status"
