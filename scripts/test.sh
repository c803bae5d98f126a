#!/usr/bin/env bash
# Builds the game and runs every test: the page built for the web browser first, then the
# ordinary build and its tests together with the page's (the WebAssembly replay tool against
# the native one, the page in headless Chromium and Firefox), then the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer (the tests that drive the desktop program
# in real windows run there only: the same play under the sanitizers proves all the ordinary
# build's run would, and more), then everything that needs no Qt
# configured with Qt out of reach, then a bounded fuzzing run of the headless game
# (PANYON_FUZZ_SECONDS, default 120). At the end it prints how long each stage took.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

# stage NAME COMMAND...: runs one stage and notes its time; the times are printed at the end,
# also when a stage fails.
stage_names=()
stage_times=()
current=
started=$SECONDS
stage() {
  current=$1
  shift
  local start=$SECONDS
  "$@"
  stage_names+=("$current")
  stage_times+=($((SECONDS - start)))
  current=
}
print_times() {
  local status=$?
  echo
  echo "stage times:"
  for i in "${!stage_names[@]}"; do
    printf '  %-22s %4d s\n' "${stage_names[$i]}" "${stage_times[$i]}"
  done
  [ -n "$current" ] && printf '  %-22s failed\n' "$current"
  printf '  %-22s %4d s (%d CPUs)\n' "all" $((SECONDS - started)) "$jobs"
  exit "$status"
}
trap print_times EXIT

# shellcheck source=scripts/compiler_cache.sh
source scripts/compiler_cache.sh

ordinary_build() {
  cmake -S . -B build -G Ninja "${compiler_launcher[@]}" -DCMAKE_BUILD_TYPE=Release -DPANYON_WEB_BUILD_DIR="$PWD/build-web"
  cmake --build build -j "$jobs"
}

ordinary_tests() {
  ctest --test-dir build --output-on-failure -j "$jobs" --label-exclude end_to_end
}

# The sanitizers' own advice: light optimisation, which runs the tests several times faster
# than none and keeps every report's stack whole (frame pointers are kept).
sanitized_build() {
  cmake -S . -B build-sanitize -G Ninja "${compiler_launcher[@]}" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
    -DPANYON_SANITIZE=ON -DPANYON_BENCHMARKS=OFF
  cmake --build build-sanitize -j "$jobs"
}

sanitized_tests() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/leak_suppressions.txt:print_suppressions=0 \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
}

# Without Qt: Qt may not even be looked for, and no build rule may name it. What this proves
# is that everything that needs no Qt builds and passes without it: it is built with light
# optimisation and no debugging information, which builds and runs its tests in less time
# than either the ordinary flags or none.
build_without_qt() {
  cmake -S . -B build-noqt -G Ninja "${compiler_launcher[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O1 -DPANYON_QT=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DPANYON_BENCHMARKS=OFF
  if grep -qiE 'qt6|libqt' build-noqt/build.ninja; then
    echo "the build without Qt names Qt" >&2
    return 1
  fi
  cmake --build build-noqt -j "$jobs"
}

# The page first: the ordinary build's web tests need it.
stage "page (WebAssembly)" bash scripts/web.sh --build-only
stage "build" ordinary_build
stage "tests" ordinary_tests
stage "sanitized build" sanitized_build
stage "sanitized tests" sanitized_tests
stage "build without Qt" build_without_qt
stage "tests without Qt" ctest --test-dir build-noqt --output-on-failure -j "$jobs"
stage "fuzzing" bash scripts/fuzz.sh "${PANYON_FUZZ_SECONDS:-120}"
