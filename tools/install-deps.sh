#!/usr/bin/env bash
# Installs what the build needs from Debian's packages. Quick when everything is already there.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config make ccache
          libgtest-dev libgmock-dev libbenchmark-dev
          libbullet-dev libopenimageio-dev libosmesa6-dev
          libsisl-dev clang libclang-rt-dev lld)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
