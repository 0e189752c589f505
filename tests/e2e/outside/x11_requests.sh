#!/usr/bin/env bash
# The Linux side of a flow that acts on the window from outside, where the driver, a Windows
# program, cannot: run by run_e2e.sh in the background on the flow's display while the flow
# runs, it answers the requests the driver leaves in the working folder, one at a time.
#   x11_requests.sh WORKDIR TOOLDIR PARENT
# The driver writes WORKDIR/outside-N.request (N = 1, 2, ...; renamed into place whole), in
# UTF-8, one field a line; the first line is the request:
#   drop FX FY          then the items, paths relative to WORKDIR: they are dropped on the
#                       window titled "Orvane Ver" at the fractions FX, FY of its size, by
#                       TOOLDIR/xdnd_drop (XDND, as a file manager drops them);
#   screenshot NAME     the whole screen goes to WORKDIR.NAME.png, beside the working folder;
#   attributes          then the items, paths relative to WORKDIR: the attributes Wine keeps
#                       for each (the user.DOSATTRIB attribute of the host's file, as Windows
#                       would report them, without Wine's own rule that a dot name is
#                       hidden), in hexadecimal, one a line after the first, "none" for a file
#                       that has none of its own (normal).
# The answer is WORKDIR/outside-N.reply, renamed into place whole: "accepted", "refused" or
# "taken" on its first line, or "failed" and what went wrong. The helper ends with PARENT.
set -uo pipefail
workdir="$1" tooldir="$2" parent="$3"
tool="$tooldir/xdnd_drop"

answer() {
    printf '%s\n' "$2" >"$workdir/outside-$1.reply.part"
    mv "$workdir/outside-$1.reply.part" "$workdir/outside-$1.reply"
}

n=1
while kill -0 "$parent" 2>/dev/null; do
    request="$workdir/outside-$n.request"
    if [ ! -f "$request" ]; then
        # Polled, as the driver polls its windows: the request is there when it is there.
        sleep 0.05
        continue
    fi
    mapfile -t lines < <(tr -d '\r' <"$request")
    read -r -a command <<<"${lines[0]:-}"
    echo "request $n: ${lines[*]}"
    case "${command[0]:-}" in
    drop)
        if [ ! -x "$tool" ]; then
            answer "$n" "failed: no drag source $tool (built with the windows preset)"
        else
            items=()
            for item in "${lines[@]:1}"; do
                [ -n "$item" ] && items+=("$workdir/$item")
            done
            output=$("$tool" "Orvane Ver" "${command[1]}" "${command[2]}" "${items[@]}" 2>&1)
            status=$?
            echo "xdnd_drop: $output (status $status)"
            case "$status" in
            0 | 2) answer "$n" "$output" ;;
            *) answer "$n" "failed: $output" ;;
            esac
        fi
        ;;
    attributes)
        values=()
        for item in "${lines[@]:1}"; do
            [ -n "$item" ] || continue
            value=$(getfattr --only-values -n user.DOSATTRIB "$workdir/$item" 2>/dev/null) ||
                value=none
            values+=("$value")
        done
        printf '%s\n' taken "${values[@]}" >"$workdir/outside-$n.reply.part"
        mv "$workdir/outside-$n.reply.part" "$workdir/outside-$n.reply"
        ;;
    screenshot)
        shot="$workdir.${command[1]}.png"
        if output=$(import -window root "$shot" 2>&1); then
            answer "$n" "taken"
        else
            answer "$n" "failed: $output"
        fi
        ;;
    *) answer "$n" "failed: no such request: ${lines[0]:-}" ;;
    esac
    n=$((n + 1))
done
