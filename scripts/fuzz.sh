#!/usr/bin/env bash
# Fuzzes the headless game and the replay tool for a bounded time.
#
#   bash scripts/fuzz.sh [SECONDS]        (default 120)
#
# Builds a separate tree of the project without Qt, with clang (the headless model, the
# rules, the windows and the replay tool, instrumented for libFuzzer with AddressSanitizer
# and UndefinedBehaviorSanitizer), then, all within SECONDS after the build:
#   - fuzzes, side by side, the game with event streams (from the seeds in fuzz/seeds and
#     the kept streams in fuzz/corpus), the replay script reader alone, and the whole replay
#     tool on scripts (from the scripts in tests/replay and fuzz/script_seeds, and the kept
#     ones in fuzz/script_corpus), for three quarters of the time;
#   - sorts the crashing inputs by what broke, minimises one of each kind in the time left
#     and copies it into fuzz/corpus or fuzz/script_corpus, where ctest replays it (so the
#     replay fails until the program is mended);
#   - prints the executions, the battle steps the grown corpus reaches, and the findings.
# Exits 1 when there are new findings.
#
# Environment: PANYON_FUZZ_BUILD  build tree (default build-fuzz)
#              PANYON_FUZZ_JOBS   fuzzing processes for the event streams (default 2; the two
#                                 script fuzzers take one each)
#              PANYON_FUZZ_CXX    the clang++ to build with (default clang++-14)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
budget=${1:-120}
build=${PANYON_FUZZ_BUILD:-$root/build-fuzz}
jobs=${PANYON_FUZZ_JOBS:-2}
cxx=${PANYON_FUZZ_CXX:-$(command -v clang++-14 || command -v clang++)}

# shellcheck source=scripts/compiler_cache.sh
source "$root/scripts/compiler_cache.sh"
cmake -S "$root" -B "$build" -G Ninja "${compiler_launcher[@]}" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPANYON_QT=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DPANYON_FUZZ_ENGINE=ON -DBUILD_TESTING=OFF \
  -DPANYON_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$((jobs + 2))" --target panyon-fuzz panyon-fuzz-replay panyon-fuzz-script \
  panyon-fuzz-script-run panyon-fuzz-script-replay

# From here on the clock runs against the budget.
started=$SECONDS
deadline=$((started + budget))
# Three quarters of the time for fuzzing, less the seconds a forking fuzzer takes to wind up;
# the rest for sorting and minimising what it found.
fuzz_seconds=$((budget * 3 / 4 - 5))
[ "$fuzz_seconds" -lt 5 ] && fuzz_seconds=5
left() { echo $((deadline - SECONDS)); }

artifacts=$build/artifacts  # this run's crashing inputs, a folder per fuzzer
minimised=$build/minimised
totals=$build/totals  # a line per event-stream fuzzing process: inputs, battle steps, most in one, rank, ...
script_seeds=$build/script-seeds
rm -rf "$artifacts" "$minimised" "$totals" "$script_seeds"
mkdir -p "$build/corpus" "$build/script-corpus" "$build/script-run-corpus" "$minimised" "$script_seeds" \
  "$root/fuzz/corpus" "$root/fuzz/script_corpus"
cp "$root"/tests/replay/*.replay "$root"/fuzz/script_seeds/* "$script_seeds/"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export PANYON_FUZZ_TOTALS=$totals  # read by the event-stream fuzzer only
common=(-max_total_time="$fuzz_seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1
        -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
# fuzz NAME PROGRAM FORKS ARGS...: runs one fuzzer in the background, its log in NAME.log.
pids=()
fuzz() {
  local name=$1 program=$2 forks=$3
  shift 3
  mkdir -p "$artifacts/$name"
  "$program" "${common[@]}" -fork="$forks" -artifact_prefix="$artifacts/$name/" "$@" >"$build/$name.log" 2>&1 &
  pids+=($!)
}
echo "fuzzing for $fuzz_seconds of $budget s: event streams with $jobs processes, the script reader and the" \
  "replay tool with one each; logs in $build/*.log"
fuzz_start=$(date +%s)
fuzz events "$build/fuzz/panyon-fuzz" "$jobs" -max_len=8192 \
  "$build/corpus" "$root/fuzz/seeds" "$root/fuzz/corpus"
fuzz script "$build/fuzz/panyon-fuzz-script" 1 -max_len=4096 -dict="$root/fuzz/script.dict" \
  "$build/script-corpus" "$script_seeds" "$root/fuzz/script_corpus"
fuzz script-run "$build/fuzz/panyon-fuzz-script-run" 1 -max_len=4096 -dict="$root/fuzz/script.dict" \
  "$build/script-run-corpus" "$script_seeds" "$root/fuzz/script_corpus"
# Each fuzzer is told its time, and stopped a little after it should it still run then.
( sleep $((fuzz_seconds + 3)) && kill -INT "${pids[@]}" 2>/dev/null ) &
watchdog=$!
for i in "${!pids[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  # 77: a forking fuzzer's way of saying that it kept crashing inputs.
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    name=$(sed -n "$((i + 1))p" <<<$'events\nscript\nscript-run')
    echo "the $name fuzzer stopped with status $status; the end of its log:"
    tail -n 20 "$build/$name.log"
  fi
done
kill "$watchdog" 2>/dev/null || true
fuzzed=$((SECONDS - started))

# What broke, in one line with its numbers taken out, from a replay of the input: the kind of
# a crash. A sanitizer's summary keeps its place in the code; a failed check that names itself
# (the rule checks: "real HP", "shot places", ...) is of the kind its name says.
replayer() { if [ "$1" = events ]; then echo "$build/fuzz/panyon-fuzz-replay"; else echo "$build/fuzz/panyon-fuzz-script-replay"; fi; }
kind_of() {
  local line limit
  limit=$(left)
  [ "$limit" -gt 30 ] && limit=30
  [ "$limit" -lt 1 ] && limit=1
  line=$( ( timeout "$limit" "$(replayer "$1")" "$2" ) 2>&1 | grep -m 1 -E 'check failed|SUMMARY:|runtime error|ERROR:' || true)
  local rule='^(panyon event stream: check failed after [^(]*)\(event [0-9]+, clock [0-9]+\): ([^:]+):'
  if [[ $line == *SUMMARY:* ]]; then
    sed -E 's/0x[0-9a-f]+/ADDRESS/g' <<<"$line"
  elif [[ $line =~ $rule ]]; then
    # A check that names itself: one kind whatever numbers it shows.
    echo "${BASH_REMATCH[1]% }: ${BASH_REMATCH[2]}"
  else
    sed -E 's/[0-9]+/N/g' <<<"$line"
  fi
}

# Crashes and leaks sorted by kind, the first found of each kept; inputs that ran too long or
# too big, one of each fuzzer as they are (minimising them takes a full time limit per try).
# A fault usually gives many inputs of one kind, so the first 25 of each fuzzer, in the order
# found, are sorted, while half of the time left lasts; the others are only counted.
declare -A first_of_kind count_of_kind
order=()
unsorted=0
sort_until=$((SECONDS + $(left) / 2))
for name in events script script-run; do
  sorted=0
  for input in $(cd "$artifacts/$name" && ls -1tr | grep -E '^(crash|leak|timeout|oom)-' | sed "s|^|$artifacts/$name/|"); do
    type=$(basename "$input" | cut -d- -f1)
    if [ "$type" = crash ] || [ "$type" = leak ]; then
      if [ "$sorted" -ge 25 ] || [ "$SECONDS" -ge "$sort_until" ]; then
        unsorted=$((unsorted + 1))
        continue
      fi
      sorted=$((sorted + 1))
      kind="$name $type: $(kind_of "$name" "$input")"
    else
      kind="$name $type"
    fi
    if [ -z "${first_of_kind[$kind]+set}" ]; then
      first_of_kind[$kind]=$input
      count_of_kind[$kind]=0
      order+=("$kind")
    fi
    count_of_kind[$kind]=$((count_of_kind[$kind] + 1))
  done
done

findings=0
remaining=${#order[@]}
for kind in "${order[@]}"; do
  input=${first_of_kind[$kind]}
  name=${kind%% *}
  type=$(basename "$input" | cut -d- -f1)
  small=$minimised/$name-$(basename "$input")
  cp "$input" "$small"
  # The time left, shared among the kinds still to minimise, at most 60 s each; the check
  # that the result breaks the same way takes a little of it.
  share=$(( ($(left) - 2 * remaining) / remaining ))
  [ "$share" -gt 60 ] && share=60
  remaining=$((remaining - 1))
  if { [ "$type" = crash ] || [ "$type" = leak ]; } && [ "$share" -ge 3 ]; then
    case $name in events) program=$build/fuzz/panyon-fuzz ;; script) program=$build/fuzz/panyon-fuzz-script ;;
                  *) program=$build/fuzz/panyon-fuzz-script-run ;; esac
    PANYON_FUZZ_TOTALS= timeout "$share" "$program" -minimize_crash=1 -max_total_time="$((share - 2))" -timeout=30 \
      -exact_artifact_path="$small.min" "$input" >"$small.log" 2>&1 || true
    # Kept only if it still breaks the same way.
    if [ -s "$small.min" ] && [ "$name $type: $(kind_of "$name" "$small.min")" = "$kind" ]; then
      mv "$small.min" "$small"
    fi
  fi
  if [ "$name" = events ]; then
    kept=$root/fuzz/corpus/$type-$(sha1sum "$small" | cut -c1-12).stream
  else
    kept=$root/fuzz/script_corpus/$type-$(sha1sum "$small" | cut -c1-12).replay
  fi
  if [ ! -e "$kept" ]; then
    cp "$small" "$kept"
    findings=$((findings + 1))
    echo "finding: $kept ($(stat -c %s "$kept") bytes; ${count_of_kind[$kind]} of the sorted inputs are of this" \
      "kind, the first found after $(($(stat -c %Y "$input") - fuzz_start)) s of fuzzing)"
    echo "  ${kind#* }"
  fi
done

[ "$unsorted" -gt 0 ] && echo "$unsorted more crashing inputs not sorted by kind (each fuzzer's first 25 are)"
for name in events script script-run; do
  executions=$(grep -oE '^#[0-9]+' "$build/$name.log" | tail -n 1 | tr -d '#')
  echo "$name: ${executions:-unknown} executions, $(find "$artifacts/$name" -name 'crash-*' | wc -l) crashing inputs"
done
if [ -s "$totals" ]; then
  awk '{ n += $1; s += $2; if ($3 > m) m = $3; if ($4 > r) r = $4; b += $5; g += $6; c += $7; e += $8; w += $9 }
       END { printf "battle steps run: %d in %d inputs (most in one %d), highest rank %d; inputs reaching the boss phase %d, game over %d, stage clear %d, ending %d, a clock wrap in battle %d\n", s, n, m, r, b, g, c, e, w }' "$totals"
fi
echo "grown corpus: $(find "$build/corpus" -type f | wc -l) streams, $(find "$build/script-corpus" "$build/script-run-corpus" -type f | wc -l) scripts"
if [ "$(left)" -ge 5 ]; then
  ( timeout "$(($(left) - 1))" "$build/fuzz/panyon-fuzz-replay" --quiet "$build/corpus" 2>&1 | tail -n 1 ) || true
fi
echo "fuzz step: $((SECONDS - started)) s of a budget of $budget s ($fuzzed s of fuzzing); new findings: $findings"
[ "$findings" -eq 0 ]
