#!/usr/bin/env bash
# Builds everything and runs every test: the Linux debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer, the Linux release build, the Linux desktop program on Qt 6 with
# its offscreen window tests, the Windows cross build with its unit tests and end-to-end flows
# under Wine in Xvfb, the packages made and tried (installed, started and removed again:
# scripts/package-check.sh), and a bounded fuzz run, after a check that every tracked C++
# file is formatted. Installs what it needs first. Exits non-zero on the first failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/deps.sh

# Every tracked C++ file is as .clang-format writes it (scripts/format.sh formats them);
# checked first, since it takes a second.
scripts/format.sh --check
# The includes run down the layers of the platform and the program, with no cycle.
scripts/include-layers.sh

cmake --workflow --preset linux-debug
cmake --workflow --preset linux-release
cmake --workflow --preset linux-qt
# ORVANE_TEST_EXCLUDE (a ctest regular expression) leaves those Windows tests out, for a Wine
# that cannot run them as written (.ci/run says which, and why); they are named as left out.
if [ -n "${ORVANE_TEST_EXCLUDE:-}" ]; then
    cmake --preset windows
    cmake --build --preset windows
    echo "Left out of the Windows tests here: those matching '$ORVANE_TEST_EXCLUDE':"
    ctest --preset windows -N -R "$ORVANE_TEST_EXCLUDE" | grep 'Test *#' || true
    ctest --preset windows -E "$ORVANE_TEST_EXCLUDE"
else
    cmake --workflow --preset windows
fi
# The backend table in docs/CONTRIBUTING.md says what each toolkit library defines: checked
# against the three libraries just built, so that it cannot drift from them.
scripts/backend-table.sh --check
scripts/package-check.sh
if [ -x scripts/fuzz.sh ]; then
    scripts/fuzz.sh "${ORVANE_FUZZ_SECONDS:-60}"
fi
echo "All builds and tests passed."
