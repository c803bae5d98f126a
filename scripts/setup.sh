#!/usr/bin/env bash
# Installs what building, playing and testing the game need on Debian 12, as root or
# through sudo. Packages already installed are left alone.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config python3 python3-fonttools
  qt6-base-dev qt6-base-dev-tools libgl-dev libfontconfig-dev
  fonts-ipafont-gothic fonts-kouzan-mouhitsu
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xfonts-base xdotool x11-utils imagemagick openbox wmctrl libxcb1-dev libxcb-shm0-dev
  icewm
  libxtst-dev libxdamage-dev
  weston qt6-wayland xwayland
  desktop-file-utils appstream dpkg-dev file devscripts lintian strace
  clang-14 libclang-rt-14-dev
  emscripten node-acorn chromium firefox-esr python3-websocket python3-pil python3-brotli
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
echo "installing: ${missing[*]}"
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
