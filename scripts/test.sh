#!/usr/bin/env bash
# Builds the game and runs every test: first the ordinary build, then the same suite built
# with AddressSanitizer and UndefinedBehaviorSanitizer, then a bounded fuzzing run of the
# headless game (PANYON_FUZZ_SECONDS, default 120).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPANYON_SANITIZE=ON -DPANYON_BENCHMARKS=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/leak_suppressions.txt \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

bash scripts/fuzz.sh "${PANYON_FUZZ_SECONDS:-120}"
