#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# this machine lacks. Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
    cmake make g++ clang libclang-rt-14-dev llvm pkg-config
    qtbase5-dev qtdeclarative5-dev qtquickcontrols2-5-dev qtmultimedia5-dev
    qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-window2
    qml-module-qtquick-layouts qml-module-qtquick-dialogs qml-module-qtmultimedia qml-module-qtqml-models2
    zlib1g-dev libssl-dev libbenchmark-dev tzdata python3
    xvfb xauth xdotool imagemagick fonts-dejavu-core
    fonts-wine
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
