#!/usr/bin/env bash
# Builds the game's page with Emscripten into build-web/site/ (index.html, the script, the
# WebAssembly, the fonts) and serves it on http://127.0.0.1:8000/ with Python's http.server.
# Installs nothing: run bash scripts/setup.sh first.
#
#   bash scripts/web.sh               build, then serve until interrupted
#   bash scripts/web.sh --build-only  build and exit
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
case "${1:-}" in
  "") ;;
  --build-only) build_only=1 ;;
  *) echo "usage: bash scripts/web.sh [--build-only]" >&2; exit 2 ;;
esac

for tool in emcmake emcc node; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: run bash scripts/setup.sh first" >&2
    exit 1
  fi
done

# Emscripten's JavaScript optimiser finds Debian's acorn there.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
# shellcheck source=scripts/compiler_cache.sh
source scripts/compiler_cache.sh
emcmake cmake -S . -B build-web -G Ninja "${compiler_launcher[@]}" -DCMAKE_BUILD_TYPE=Release -DPANYON_QT=OFF -DPANYON_BENCHMARKS=OFF \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build build-web -j "$jobs" --target panyongame panyon_site panyon-replay panyon-battle-step-timing \
  panyon-shown-text panyon-rich-text-reading
# Beside each file a host sends compressed, its Brotli and gzip copies (Debian's python3
# has python3-brotli), for hosts that send precompressed files as they are.
/usr/bin/python3 platform/web/tools/finish_site.py build-web/site --compress

if [ "$build_only" -eq 1 ]; then
  exit 0
fi
echo "serving build-web/site/ on http://127.0.0.1:8000/ (Ctrl-C stops)"
exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/site
