#!/usr/bin/env bash
# Formats the tracked C++ files with the repository's .clang-format:
#   scripts/format.sh            rewrites them in place
#   scripts/format.sh --check    changes nothing; fails, naming each file, when one differs
# Always with clang-format 19 (scripts/deps.sh installs Debian's clang-format-19, on Debian 12
# and 13 alike): each major version formats some constructs its own way, so a check made with
# whichever one a machine has would pass on one machine and fail on the next.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

version=19
# clang-format-19, else a plain clang-format that is version 19.
formatter=""
for candidate in clang-format-$version clang-format; do
    if command -v "$candidate" >/dev/null 2>&1 &&
        "$candidate" --version 2>/dev/null | grep -E "version $version\." >/dev/null; then
        formatter="$candidate"
        break
    fi
done
if [ -z "$formatter" ]; then
    found=$(clang-format --version 2>/dev/null || true)
    echo "scripts/format.sh needs clang-format $version (Debian: clang-format-$version;" \
        "scripts/deps.sh installs it)${found:+, and found only: $found}" >&2
    exit 1
fi

# A check of no files proves nothing: outside a checkout, or without git, it fails.
if ! command -v git >/dev/null 2>&1; then
    echo "scripts/format.sh finds the files to format with git, which is not installed" >&2
    exit 1
fi
if ! listing=$(git ls-files -- '*.cpp' '*.h' 2>&1); then
    echo "scripts/format.sh finds no files: $root is no git checkout ($listing)" >&2
    exit 1
fi
mapfile -t files <<<"$listing"
if [ -z "$listing" ]; then
    echo "scripts/format.sh finds no tracked C++ file in $root" >&2
    exit 1
fi

if [ "${1:-}" = "--check" ]; then
    if ! "$formatter" --dry-run --Werror "${files[@]}"; then
        echo "Unformatted C++ files (scripts/format.sh formats them)." >&2
        exit 1
    fi
    echo "All ${#files[@]} tracked C++ files are formatted (clang-format $version)."
else
    "$formatter" -i "${files[@]}"
fi
