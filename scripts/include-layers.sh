#!/usr/bin/env bash
# Checks which way the includes of the program and the platform run (docs/CONTRIBUTING.md,
# "Which way includes run"). Every tracked source of app/, dialog/, rename/, preset/ and
# platform/ stands in a layer, from the bottom:
#
#   1  the string and the system's constants      platform/cstring.*, platform/types.h
#   2  the system: its contract and backends      platform/{system,path_limits,runtime,file}.h,
#                                                 platform/{runtime,file,copy,native}.cpp,
#                                                 platform/system/**
#   3  the toolkit: its contract and backends     platform/toolkit/**, platform/picker.cpp,
#                                                 platform/dialog_template.h
#   4  what the program calls                     platform/toolkit.*, platform/filedialog.*
#   5  the program                                app/, dialog/, rename/, preset/
#
# A file includes those of its own layer and below. It fails when any include runs
# upward (each is printed), when the program includes a backend's contract or a backend
# (platform/system/, platform/toolkit/: the platform's own), or when the project's headers
# include one another in a cycle (the cycle is printed). A source in none of the layers fails
# too, so that a new file is placed on purpose.
set -euo pipefail
cd "$(dirname "$0")/.."

max_upward=0

# A check of no files proves nothing: outside a checkout, or without git, it fails.
if ! command -v git >/dev/null 2>&1; then
    echo "include-layers: the sources are listed with git, which is not installed" >&2
    exit 1
fi
if ! listing=$(git ls-files 'app/*' 'dialog/*' 'rename/*' 'preset/*' 'platform/*' 2>&1); then
    echo "include-layers: no sources to check: $(pwd) is no git checkout ($listing)" >&2
    exit 1
fi
if ! grep -E '\.(h|cpp)$' <<<"$listing" >/dev/null; then
    echo "include-layers: no tracked source in app/, dialog/, rename/, preset/ or platform/" >&2
    exit 1
fi

grep -E '\.(h|cpp)$' <<<"$listing" |
    while read -r file; do
        # One line per include of a project file: "<file> <included>".
        sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file" |
            while read -r included; do echo "$file $included"; done
        echo "$file"
    done | awk -v max="$max_upward" '
    function layer(path) {
        if (path ~ /^platform\/(cstring\.(h|cpp)|types\.h)$/) return 1
        if (path ~ /^platform\/(system|path_limits|runtime|file)\.h$/ ||
            path ~ /^platform\/(runtime|file|copy|native)\.cpp$/ || path ~ /^platform\/system\//) return 2
        if (path ~ /^platform\/toolkit\// || path ~ /^platform\/(picker\.cpp|dialog_template\.h)$/)
            return 3
        if (path ~ /^platform\/(toolkit|filedialog)\.(h|cpp)$/) return 4
        if (path ~ /^(app|dialog|rename|preset)\//) return 5
        return 0
    }
    NF == 1 {
        if (layer($1) == 0) { print "include-layers: " $1 " stands in no layer (scripts/include-layers.sh)"; bad = 1 }
        next
    }
    {
        from = $1; to = $2
        # Only the layered files count; resource.h, the generated table and the system
        # headers included in quotes stand outside the layers.
        if (layer(to) == 0) next
        if (layer(to) > layer(from)) {
            print "upward: " from " (layer " layer(from) ") includes " to " (layer " layer(to) ")"
            upward++
        }
        if (layer(from) == 5 && to ~ /^platform\/(system|toolkit)\//) {
            print "include-layers: " from " includes " to ", which only the platform includes"
            bad = 1
        }
        if (from ~ /\.h$/) { edges[from] = edges[from] " " to; headers[from] = 1 }
    }
    function visit(node,   n, i, next_node, list) {
        state[node] = 1
        stack[++depth] = node
        n = split(edges[node], list, " ")
        for (i = 1; i <= n; i++) {
            next_node = list[i]
            if (state[next_node] == 1) {
                cycle = next_node
                for (j = depth; j >= 1 && stack[j] != next_node; j--) cycle = stack[j] " -> " cycle
                print "include-layers: cycle " next_node " -> " cycle
                bad = 1
            } else if (state[next_node] == 0) visit(next_node)
        }
        depth--
        state[node] = 2
    }
    END {
        for (h in headers) if (state[h] == 0) visit(h)
        if (upward > max) {
            print "include-layers: " upward " includes run upward; at most " max " may"
            bad = 1
        }
        if (bad) exit 1
        print "The includes run down the layers: " upward + 0 " upward (at most " max "), no cycle."
    }'
