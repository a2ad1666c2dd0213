#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, skipping
# everything already present. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-scxml-dev qt6-svg-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-qpa-plugins libgl-dev
  libxcb1-dev libudev-dev libusb-1.0-0-dev libssl-dev
  fonts-liberation xvfb xauth x11-utils dbus-daemon at-spi2-core python3-pyatspi orca openbox zenity
  mutter qt6-wayland
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  umockdev libumockdev-dev nginx-light openssl dfu-util libspdlog-dev clang lld
  dpkg-dev lintian desktop-file-utils appstream
)
if [ "${1:-}" = "--run-only" ]; then
  packages=(cmake ninja-build g++ pkg-config ccache qt6-base-dev qt6-base-dev-tools
    qt6-multimedia-dev qt6-scxml-dev qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools
    qt6-l10n-tools qt6-qpa-plugins libgl-dev libxcb1-dev libudev-dev libusb-1.0-0-dev libssl-dev
    fonts-liberation xvfb xauth nginx-light openssl)
elif [ "${1:-}" = "--package" ]; then
  packages=(cmake ninja-build g++ pkg-config ccache qt6-base-dev qt6-base-dev-tools
    qt6-multimedia-dev qt6-scxml-dev qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools
    qt6-l10n-tools qt6-qpa-plugins libgl-dev libxcb1-dev libudev-dev libusb-1.0-0-dev libssl-dev
    dpkg-dev lintian desktop-file-utils appstream)
fi

# One question to dpkg for them all (one per package took seconds).
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
