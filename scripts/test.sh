#!/usr/bin/env bash
# Builds the game and runs every test: first the ordinary build, then the same suite built
# with AddressSanitizer and UndefinedBehaviorSanitizer, then everything that needs no Qt
# configured with Qt out of reach, then a bounded fuzzing run of the headless game
# (PANYON_FUZZ_SECONDS, default 120), then the page built for the web browser and its tests.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPANYON_SANITIZE=ON -DPANYON_BENCHMARKS=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/leak_suppressions.txt:print_suppressions=0 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# Without Qt: Qt may not even be looked for, and no build rule may name it.
cmake -S . -B build-noqt -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPANYON_QT=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DPANYON_BENCHMARKS=OFF
if grep -qiE 'qt6|libqt' build-noqt/build.ninja; then
  echo "the build without Qt names Qt" >&2
  exit 1
fi
cmake --build build-noqt -j "$jobs"
ctest --test-dir build-noqt --output-on-failure -j "$jobs"

bash scripts/fuzz.sh "${PANYON_FUZZ_SECONDS:-120}"

# The game in a web browser: the page built with Emscripten, then the web tests of the
# ordinary build against it (the WebAssembly replay tool against the native one, and the
# page in headless Chromium and Firefox).
bash scripts/web.sh --build-only
cmake -S . -B build -DPANYON_WEB_BUILD_DIR="$PWD/build-web"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" -L web
