#!/usr/bin/env bash
# Installs the Debian 12 packages that Kivo needs, only those that are missing:
#   scripts/install-deps.sh run    building, installing and running kivo and kivo-translate
#   scripts/install-deps.sh test   the same, and what the tests, the sanitizer and fuzzer builds,
#                                  the benchmarks, the Debian packages and their checks, the
#                                  Wayland test and the screenshot need
set -euo pipefail

run_packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools
    qt6-translations-l10n
    fonts-ipafont-gothic
    librsvg2-bin
)
test_packages=(
    clang libclang-rt-14-dev clang-format clang-tidy
    libgtest-dev libbenchmark-dev
    xvfb xauth
    weston qt6-wayland dbus-daemon at-spi2-core python3-pyatspi
    time filters
    desktop-file-utils appstream dpkg-dev file lintian
    imagemagick xdotool
)

case "${1-}" in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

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
