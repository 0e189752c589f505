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

# Quiet unless it fails.
if ! output="$(cmake --preset fuzz -B "$build" 2>&1 && cmake --build "$build" --target fuzz_preset_split 2>&1)"; then
    echo "$output"
    exit 1
fi

work="$build/fuzz-corpus/preset"
artifacts="$build/fuzz-artifacts/"
mkdir -p "$work" "$artifacts"

# Inputs a little past the 1000-byte limit, so that refusals are tried too. libFuzzer's
# running commentary goes to a log in the build folder; the summary and any finding are
# printed here.
log="$build/fuzz-preset-split.log"
status=0
"$build/fuzz/fuzz_preset_split" \
    -max_total_time="$seconds" -max_len=1100 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts" "$work" "$root/fuzz/corpus/preset" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    echo "Fuzzing the preset split failed (status $status). The finding, from $log:"
    # The report starts at libFuzzer's or a sanitizer's "==PID==" line, or at its own "ERROR".
    finding="$(sed -n '/^==[0-9]*==\|^ERROR\|^SUMMARY\|Test unit written/,$p' "$log")"
    if [ -n "$finding" ]; then
        head -n 200 <<<"$finding"
    else
        tail -n 50 "$log"
    fi
    exit "$status"
fi
grep -E '^(Done |stat::number_of_executed_units|stat::peak_rss_mb|stat::new_units_added)' "$log" || true
echo "Fuzzing the preset split for ${seconds} s found nothing (log: $log)."
