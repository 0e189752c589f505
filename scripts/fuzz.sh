#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset: clang, libFuzzer, AddressSanitizer) and runs
# the preset split's target for a bounded time, default 60 seconds:
#   scripts/fuzz.sh [SECONDS]
# The seed corpus in fuzz/corpus/preset stays as it is; what the run finds goes to a
# working corpus in the build folder. Exits non-zero on any crash, leak or sanitizer report;
# the input that caused it is kept in the build folder's fuzz-artifacts/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

seconds="${1:-60}"
build="${ORVANE_FUZZ_BUILD:-$root/build/fuzz}"

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target fuzz_preset_split

work="$build/fuzz-corpus/preset"
artifacts="$build/fuzz-artifacts/"
mkdir -p "$work" "$artifacts"

# Inputs a little past the 1000-byte limit, so that refusals are tried too.
"$build/fuzz/fuzz_preset_split" \
    -max_total_time="$seconds" -max_len=1100 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts" "$work" "$root/fuzz/corpus/preset"
echo "Fuzzing the preset split for ${seconds} s found nothing."
