#!/usr/bin/env bash
# Builds the Debian package, installs it with apt as a user's system would (pulling in its
# Qt dependencies; it carries its fonts and needs none of the system's), starts the installed program under Xvfb, sees the title
# window, quits it, and removes the package again. Needs root; skipped (77) otherwise.
set -euo pipefail
build=$1
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "skipped: installing a package needs root and apt"
  exit 77
fi
# The package is installed machine-wide: another run of this test on the machine (a second
# clone's CI) waits until the first has removed it again, and apt waits for its own lock if
# anything else is installing.
exec 9>/run/lock/panyongame-package-test.lock
flock --timeout 500 9 || { echo "another run of this test held the machine's package lock for 500 s"; exit 1; }
apt_wait=(-o DPkg::Lock::Timeout=300)
if dpkg-query -W -f='${Status}' panyongame 2>/dev/null | grep -q 'install ok installed'; then
  echo "skipped: a panyongame package is already installed on this machine"
  exit 77
fi
work=$(mktemp -d)
display_file=$work/display
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null || true
  DEBIAN_FRONTEND=noninteractive apt-get "${apt_wait[@]}" remove -y -q panyongame >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
package=$(ls "$work"/panyongame_*.deb)
dpkg-deb --field "$package" Depends | tr ',' '\n' | sed 's/^ *//' > "$work/depends"
for needed in libqt6widgets6 qt6-qpa-plugins; do
  grep -q "^$needed" "$work/depends" || { echo "the package does not depend on $needed"; exit 1; }
done
if grep -q '^fonts-' "$work/depends"; then
  echo "the package depends on a font package: $(grep '^fonts-' "$work/depends" | tr '\n' ' ')"
  exit 1
fi
DEBIAN_FRONTEND=noninteractive apt-get "${apt_wait[@]}" install -y -q "$package" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
test -x /usr/games/panyongame
test -s /usr/share/man/man6/panyongame.6.gz
test -s /usr/share/applications/io.github.panyongame.panyongame.desktop
test -s /usr/share/icons/hicolor/256x256/apps/io.github.panyongame.panyongame.png

exec 3>"$display_file"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
server=$!
exec 3>&-
# Bounded polls, with limits far above what a loaded machine takes.
for _ in $(seq 600); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$display_file")
QT_QPA_PLATFORM=xcb /usr/games/panyongame >"$work/game.log" 2>&1 &
game=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^タイトル$' | head -n 1)
[ -n "$window" ] || { echo "the installed program showed no title window"; cat "$work/game.log"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 348 ] && [ "$HEIGHT" = 209 ] || { echo "title window is ${WIDTH}x${HEIGHT}"; exit 1; }
# The quit button, then the message box's OK through the keyboard.
xdotool mousemove --sync $((X + 240)) $((Y + 96)) click 1
box=$(timeout 120 xdotool search --sync --onlyvisible --name '^やめとくよ$' | head -n 1)
xdotool windowfocus --sync "$box" key Return
wait "$game"
status=$?
game=
[ "$status" -eq 0 ] || { echo "the installed program ended with status $status"; exit 1; }
echo "installed, started, quit with status 0"
