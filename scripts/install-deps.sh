#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Kivo need, only when missing.
set -euo pipefail

packages=(
    cmake g++ clang libclang-rt-14-dev clang-format make pkg-config
    libgtest-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools
    fonts-ipafont-gothic
    librsvg2-bin
    xvfb xauth
    time
    desktop-file-utils appstream dpkg-dev file
    imagemagick xdotool
)

missing=()
for pkg in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
