# shellcheck shell=bash
# Sourced by the scripts that need an X display of their own:
#   start_xvfb GEOMETRY [LOG]   starts Xvfb on a free display (never a fixed number: other
#                               runs on the machine have theirs), waits until it accepts
#                               clients, exports DISPLAY and sets xvfb_pid; the server's
#                               messages go to LOG (default: nowhere). Returns 1, with the
#                               log on stderr, when the server did not start.
#   stop_xvfb                   ends that server and waits for it; safe to call twice.

xvfb_pid=""

start_xvfb() {
    local geometry="$1" log="${2:-/dev/null}" displayfile
    displayfile="$(mktemp)"
    # -displayfd: the server picks the display and writes its number once it listens.
    Xvfb -displayfd 9 -screen 0 "${geometry}x24" -nolisten tcp 9>"$displayfile" 2>"$log" &
    xvfb_pid=$!
    # Up to a minute: a loaded machine may take its time, and a dead Xvfb ends the wait at once.
    for _ in $(seq 1200); do
        [ -s "$displayfile" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -s "$displayfile" ]; then
        rm -f "$displayfile"
        echo "Xvfb did not start" >&2
        [ "$log" != /dev/null ] && cat "$log" >&2
        stop_xvfb
        return 1
    fi
    export DISPLAY=":$(head -n1 "$displayfile")"
    rm -f "$displayfile"
}

stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}
