#!/usr/bin/env bash
# Fuzzes the headless game with event streams for a bounded time.
#
#   bash scripts/fuzz.sh [SECONDS]        (default 120)
#
# Builds a separate tree of the project without Qt, with clang (the headless model, the
# rules and the windows, instrumented for libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer),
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

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPANYON_QT=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DPANYON_FUZZ_ENGINE=ON -DBUILD_TESTING=OFF \
  -DPANYON_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target panyon-fuzz panyon-fuzz-replay

work=$build/corpus          # what the fuzzer finds worth keeping; grows from run to run
artifacts=$build/artifacts  # this run's crashing inputs
minimised=$build/minimised
log=$build/fuzz.log
totals=$build/totals  # a line per fuzzing process: inputs, battle steps, most in one, rank, ...
rm -rf "$artifacts" "$minimised" "$totals"
mkdir -p "$work" "$artifacts" "$minimised" "$root/fuzz/corpus"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export PANYON_FUZZ_TOTALS=$totals
fuzzer=(
  "$build/fuzz/panyon-fuzz"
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

# Every new crashing input into the kept corpus under a name from its content: crashes and
# leaks minimised first; inputs that ran too long or too big as they are (minimising them
# takes a full time limit per try), and not replayed here.
findings=0
shopt -s nullglob
for input in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
  kind=$(basename "$input" | cut -d- -f1)
  small=$minimised/$(basename "$input")
  cp "$input" "$small"
  if [ "$kind" = crash ] || [ "$kind" = leak ]; then
    PANYON_FUZZ_TOTALS= timeout 300 "$build/fuzz/panyon-fuzz" -minimize_crash=1 -max_total_time=60 -timeout=60 \
      -exact_artifact_path="$small" "$input" >"$small.log" 2>&1 || true
    [ -s "$small" ] || cp "$input" "$small"
  fi
  kept=$root/fuzz/corpus/$kind-$(sha1sum "$small" | cut -c1-12).stream
  if [ ! -e "$kept" ]; then
    cp "$small" "$kept"
    findings=$((findings + 1))
    echo "finding: $kept ($(stat -c %s "$kept") bytes)"
    if [ "$kind" = crash ] || [ "$kind" = leak ]; then
      replay=$( ("$build/fuzz/panyon-fuzz-replay" "$kept") 2>&1 || true)
      grep -m 3 -E 'check failed|ERROR|runtime error|SUMMARY' <<<"$replay" | sed 's/^/  /' || true
    fi
  fi
done

executions=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
echo "executions: ${executions:-unknown}"
if [ -s "$totals" ]; then
  awk '{ n += $1; s += $2; if ($3 > m) m = $3; if ($4 > r) r = $4; b += $5; g += $6; c += $7; e += $8; w += $9 }
       END { printf "battle steps run: %d in %d inputs (most in one %d), highest rank %d; inputs reaching the boss phase %d, game over %d, stage clear %d, ending %d, a clock wrap in battle %d\n", s, n, m, r, b, g, c, e, w }' "$totals"
fi
echo "grown corpus: $(find "$work" -type f | wc -l) streams"
"$build/fuzz/panyon-fuzz-replay" --quiet "$work" | tail -n 1
echo "new findings: $findings"
[ "$findings" -eq 0 ]
