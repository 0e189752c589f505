#!/usr/bin/env bash
# Formats the tracked C++ files with the repository's .clang-format:
#   scripts/format.sh            rewrites them in place
#   scripts/format.sh --check    changes nothing; fails, naming each file, when one differs
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
    if ! clang-format --dry-run --Werror "${files[@]}"; then
        echo "Unformatted C++ files (scripts/format.sh formats them)." >&2
        exit 1
    fi
    echo "All ${#files[@]} tracked C++ files are formatted."
else
    clang-format -i "${files[@]}"
fi
