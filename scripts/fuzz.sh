#!/usr/bin/env bash
# Fuzzes the headless game with event streams for a bounded time.
#
#   bash scripts/fuzz.sh [SECONDS]        (default 120)
#
# Builds a separate tree with clang (the headless model, the rules and the windows,
# instrumented for libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer; no Qt),
# fuzzes from the seeds in fuzz/seeds and the kept streams in fuzz/corpus, then:
#   - minimises every new crashing input and copies it into fuzz/corpus, where ctest
#     replays it (so the replay fails until the game is mended);
#   - prints the executions, the battle steps the grown corpus reaches, and the findings.
# Exits 1 when there are new findings.
#
# Environment: PANYON_FUZZ_BUILD  build tree (default build-fuzz)
#              PANYON_FUZZ_JOBS   fuzzing processes (default 2)
#              PANYON_FUZZ_CXX    the clang++ to build with (default clang++-14)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
build=${PANYON_FUZZ_BUILD:-$root/build-fuzz}
jobs=${PANYON_FUZZ_JOBS:-2}
cxx=${PANYON_FUZZ_CXX:-$(command -v clang++-14 || command -v clang++)}

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

work=$build/corpus          # what the fuzzer finds worth keeping; grows from run to run
artifacts=$build/artifacts  # this run's crashing inputs
minimised=$build/minimised
log=$build/fuzz.log
rm -rf "$artifacts" "$minimised"
mkdir -p "$work" "$artifacts" "$minimised" "$root/fuzz/corpus"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fuzzer=(
  "$build/panyon-fuzz"
  -max_total_time="$seconds" -max_len=8192 -timeout=60 -rss_limit_mb=2048
  -print_final_stats=1 -artifact_prefix="$artifacts/"
  -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1
)
echo "fuzzing for $seconds s with $jobs processes; log in $log"
status=0
"${fuzzer[@]}" "$work" "$root/fuzz/seeds" "$root/fuzz/corpus" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "the fuzzer stopped with status $status; the end of its log:"
  tail -n 30 "$log"
fi

# Every crashing input, minimised, into the kept corpus under a name from its content.
findings=0
shopt -s nullglob
for input in "$artifacts"/crash-* "$artifacts"/timeout-* "$artifacts"/oom-* "$artifacts"/leak-*; do
  kind=$(basename "$input" | cut -d- -f1)
  small=$minimised/$(basename "$input")
  "$build/panyon-fuzz" -minimize_crash=1 -max_total_time=60 -timeout=60 -exact_artifact_path="$small" \
    "$input" >"$small.log" 2>&1 || true
  [ -s "$small" ] || cp "$input" "$small"
  kept=$root/fuzz/corpus/$kind-$(sha1sum "$small" | cut -c1-12).stream
  if [ ! -e "$kept" ]; then
    cp "$small" "$kept"
    findings=$((findings + 1))
    echo "finding: $kept ($(stat -c %s "$kept") bytes)"
    "$build/panyon-fuzz-replay" "$kept" 2>&1 | grep -m 3 -E 'check failed|ERROR|runtime error|SUMMARY' | sed 's/^/  /' || true
  fi
done

executions=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
echo "executions: ${executions:-unknown}"
echo "grown corpus: $(find "$work" -type f | wc -l) streams"
"$build/panyon-fuzz-replay" --quiet "$work" | tail -n 1
echo "new findings: $findings"
[ "$findings" -eq 0 ]
