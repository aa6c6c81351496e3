#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need; skips what is there.
#   bash scripts/deps.sh [--test] [PACKAGE...]   --test adds what the tests need; PACKAGEs are
#                                                 further packages a script of ours needs
set -euo pipefail

packages=(
  g++ cmake pkg-config googletest libgtest-dev
  tcl8.6-dev tk8.6-dev tkdnd
  libmagick++-6.q16-dev imagemagick
)
if [ "${1:-}" = "--test" ]; then
  shift
  # A virtual display, a keyboard/mouse driver, fonts for Tk, wish for a second drag-source
  # program, a voxel editor to open our files,
  # and a Windows cross compiler to check the Windows-only code.
  packages+=(xvfb xauth xdotool x11-utils fonts-dejavu-core tk8.6 goxel g++-mingw-w64-x86-64)
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
