#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that a desktop finds the game there:
# the program where the system keeps its games, its launcher entry, its AppStream
# description, its icons, its manual page, and its copyright file and changelog.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
id=io.github.panyongame.panyongame
expected=(
  games/panyongame
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/32x32/apps/$id.png
  share/icons/hicolor/64x64/apps/$id.png
  share/icons/hicolor/128x128/apps/$id.png
  share/icons/hicolor/256x256/apps/$id.png
  share/man/man6/panyongame.6.gz
  share/doc/panyongame/copyright
  share/doc/panyongame/changelog.gz
)
status=0
for file in "${expected[@]}"; do
  if [ ! -s "$prefix/$file" ]; then
    echo "missing after install: $file"
    status=1
  fi
done
[ -x "$prefix/games/panyongame" ] || { echo "the program is not executable"; status=1; }
# Nothing but the game itself is installed: no test tools, benchmarks or libraries.
unexpected=$(cd "$prefix" && find . -type f | sed 's|^\./||' | grep -v -x -F "$(printf '%s\n' "${expected[@]}")" || true)
if [ -n "$unexpected" ]; then
  echo "installed but not expected:"
  echo "$unexpected"
  status=1
fi
# The entry's icon name resolves to the installed icons.
grep -q "^Icon=$id$" "$prefix/share/applications/$id.desktop" || { echo "the entry names another icon"; status=1; }
exit $status
