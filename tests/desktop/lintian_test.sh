#!/usr/bin/env bash
# Builds the Debian package and runs Debian's lintian on it: no error and no warning (the
# informational tags are printed, for the record). The changelog's newest entry must name
# the package's own version.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
package=$(ls "$work"/panyongame_*.deb)

status=0
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$package" >"$work/lintian.log" 2>&1 || status=$?
# Lintian warns when it runs as root; that line says nothing of the package.
grep -v '^running with root privileges is not recommended!$' "$work/lintian.log" || true
if [ "$status" -ne 0 ]; then
  echo "lintian found errors or warnings in $(basename "$package") (status $status)"
fi

version=$(dpkg-deb --field "$package" Version)
mkdir "$work/unpacked"
dpkg-deb -x "$package" "$work/unpacked"
newest=$(zcat "$work/unpacked/usr/share/doc/panyongame/changelog.gz" | head -n 1)
case $newest in
  "panyongame ($version) "*) ;;
  *) echo "the changelog's newest entry is \"$newest\", not version $version"; status=1 ;;
esac
[ "$status" -eq 0 ] && echo "lintian: no errors, no warnings; changelog at $version"
exit "$status"
