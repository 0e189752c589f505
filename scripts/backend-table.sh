#!/usr/bin/env bash
# Prints which toolkit backend library defines each function of the toolkit contract, read
# from the built libraries with nm: one row per function, one column per backend, each cell
# the source file (its stem) that defines it, or "-". The table in docs/CONTRIBUTING.md
# ("What a toolkit backend defines") is this table with a column of what each function needs;
# --check compares the two and fails where they differ.
#
# Usage: scripts/backend-table.sh [--check] [model.a qt.a win32.a]
#   (defaults: build/linux-debug/liborvane_platform_model.a,
#    build/linux-qt/liborvane_platform_qt.a, build/windows/liborvane_platform_win32.a)
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi
libs=("${1:-build/linux-debug/liborvane_platform_model.a}"
      "${2:-build/linux-qt/liborvane_platform_qt.a}"
      "${3:-build/windows/liborvane_platform_win32.a}")

# The contract: every function platform/toolkit/backend.h declares, the two of
# platform/toolkit/process.h that the program calls by the system's names, and the view hooks
# of platform/toolkit/model/session.h that a session over the model's controls defines.
mapfile -t functions < <(
    sed -n '/^namespace backend {/,/^} \/\/ namespace backend/p' platform/toolkit/backend.h |
        grep -oE '^[A-Za-z_][A-Za-z0-9_:<>*& ]* \**([A-Za-z_][A-Za-z0-9_]*)\(' |
        sed -E 's/.*[ *]([A-Za-z_][A-Za-z0-9_]*)\($/backend::\1/'
    grep -oE '^[A-Za-z_][A-Za-z0-9_]* ([A-Za-z_][A-Za-z0-9_]*)\(' platform/toolkit/process.h |
        sed -E 's/^[^ ]+ ([A-Za-z_][A-Za-z0-9_]*)\($/sys::\1/'
    grep -oE '^void (View[A-Za-z]+)\(' platform/toolkit/model/session.h |
        sed -E 's/^void (View[A-Za-z]+)\($/model::\1/')

# "<function> <stem>" for every contract function the library defines (text symbols).
defined() {
    local nm=nm
    case "$1" in *win32*) command -v x86_64-w64-mingw32-nm >/dev/null && nm=x86_64-w64-mingw32-nm ;; esac
    [ -f "$1" ] || { echo "backend-table: no $1 (build its preset first)" >&2; exit 1; }
    "$nm" -C --defined-only "$1" | awk '
        /^[^ ]+\.o(bj)?:$/ { member = $0; sub(/\.cpp\.o(bj)?:$/, "", member); next }
        $2 == "T" { line = $0; sub(/^[^ ]+ T /, "", line); sub(/\(.*/, "", line); print line, member }'
}

table() {
    echo "| function | model | qt | win32 |"
    echo "|---|---|---|---|"
    local -a found
    for lib in "${libs[@]}"; do found+=("$(defined "$lib")"); done
    for f in "${functions[@]}"; do
        local row="| \`$f\` |"
        for i in 0 1 2; do
            local stem
            stem=$(printf '%s\n' "${found[$i]}" | awk -v f="$f" '$1 == f { print $2; exit }')
            if [ -n "$stem" ]; then row+=" \`$stem\` |"; else row+=" - |"; fi
        done
        echo "$row"
    done
}

if [ "$check" = 1 ]; then
    # The documented table without its "needs" column (the second).
    documented=$(awk '/^### What a toolkit backend defines/ { on = 1; next }
                      on && /^\|/ { n = split($0, c, "|"); row = "|";
                                    for (i = 2; i < n; i++) if (i != 3) row = row c[i] "|";
                                    gsub(/ +\|/, " |", row); print row; next }
                      on && /^#/ { exit }' docs/CONTRIBUTING.md)
    if diff <(table | sed 's/ *| */ | /g; s/^ //; s/ $//') \
            <(printf '%s\n' "$documented" | sed 's/ *| */ | /g; s/^ //; s/ $//'); then
        echo "docs/CONTRIBUTING.md matches the built libraries"
    else
        echo "docs/CONTRIBUTING.md and the built libraries differ (above: < built, > documented)" >&2
        exit 1
    fi
else
    table
fi
