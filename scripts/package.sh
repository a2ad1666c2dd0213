#!/usr/bin/env bash
# Makes the Debian package of the application from the release configuration
# (built in build/package, installed under /usr with the distribution's
# hardening flags, binaries stripped) and checks it with lintian, whose
# errors fail the script. Prints the package's path as its last line.
#
#   scripts/package.sh [output folder]     (default: build/package/deb)
#   scripts/package.sh --build-only        builds build/package and stops
#   scripts/package.sh --no-build [folder] packages build/package as it is
#                                          (built by --build-only before)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/stage.sh

scripts/install-deps.sh --package

build=build/package
build_only="" no_build=""
case "${1:-}" in
  --build-only) build_only=1; shift ;;
  --no-build) no_build=1; shift ;;
esac
out="$(realpath -m "${1:-$build/deb}")"
if [ -n "$no_build" ]; then
  [ -f "$build/CMakeCache.txt" ] || { echo "package.sh: $build has not been built" >&2; exit 1; }
else
  # A plain CMake release build, as a distribution would run it: the
  # distribution's flags, hardening included; the binaries are stripped, so
  # they are built without debug information, which halves the build time.
  # The files of each library are compiled sixteen to a unit (CMake's unity
  # build, as in the build the tests run on): Qt's widget headers, which
  # every window file includes, are most of a file's compile time, and are
  # parsed once a unit instead of once a file. No precompiled header.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
  # ORVALINDE_WERROR=ON in the environment makes warnings errors (the test
  # command's build: the one place GCC compiles the window code).
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 -DORVALINDE_PRECOMPILED_HEADERS=OFF -DORVALINDE_BUILD_TESTS=OFF \
    -DORVALINDE_WERROR="${ORVALINDE_WERROR:-OFF}" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO=-DNDEBUG -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-DNDEBUG \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
  # What the package installs, and nothing else (not the simulator's tools).
  stage "build: release (package)" cmake --build "$build" -j "${ORVALINDE_JOBS:-$(nproc)}" \
    --target orvalinde orvalinde_media orvalinde_icons orvalinde_manual
fi
[ -z "$build_only" ] || exit 0

package=orvalinde
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
arch="$(dpkg --print-architecture)"
maintainer="Zentaro Orvalinde maintainers <orvalinde@zentaro.com>"
date="$(sed -n 's/.*<release version="[^"]*" date="\([^"]*\)".*/\1/p' \
  "$build/packaging/com.zentaro.Orvalinde.metainfo.xml")"

work="$(mktemp -d "${TMPDIR:-/tmp}/orvalinde-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
root="$work/root"
DESTDIR="$root" cmake --install "$build" --strip >/dev/null

doc="$root/usr/share/doc/$package"
mkdir -p "$doc"
cat > "$doc/copyright" <<COPYRIGHT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Orvalinde
Upstream-Contact: $maintainer

Files: *
Copyright: ${date%%-*} Zentaro
License: proprietary
 All rights reserved. This software may be used with the maker's devices
 only under the terms the maker grants with them.
COPYRIGHT
# A native package's change log, compressed as the policy has it.
{
  printf '%s (%s) stable; urgency=medium\n\n' "$package" "$version"
  printf '  * Release %s.\n\n' "$version"
  printf ' -- %s  %s\n' "$maintainer" "$(date -u -R -d "$date")"
} | gzip -9n > "$doc/changelog.gz"

# Dependencies: the libraries the binaries link, as dpkg-shlibdeps finds
# them. The capture module takes the application's own symbols from the
# executable, so its "not found in any library" notes are left out.
mkdir -p "$work/debian" "$root/DEBIAN"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" > "$work/debian/control"
module="$(cd "$work" && find root -name orvalinde-media.so)"
(cd "$work" && dpkg-shlibdeps --warnings=6 -O root/usr/bin/orvalinde "$module") > "$work/substvars"
depends="$(sed -n 's/^shlibs:Depends=//p' "$work/substvars")"
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies" >&2; exit 1; }

installed_size="$(du -sk --exclude=DEBIAN "$root" | cut -f1)"
cat > "$root/DEBIAN/control" <<CONTROL
Package: $package
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $installed_size
Depends: $depends
Recommends: gstreamer1.0-plugins-good, qt6-wayland
Section: utils
Priority: optional
Description: manager for Zentaro USB conference devices
 Orvalinde finds the Zentaro USB conference devices (video bars, network
 cameras and small USB cameras) as they are plugged in, shows their status,
 reads and changes their settings, imports and exports their configuration
 and updates their firmware.
 .
 The package's udev rule gives the user at the seat access to the devices.
CONTROL

# The udev rule takes effect at once, also for devices already plugged in
# (postinst, on configure); on removal udev reads the rules again (postrm, on
# remove). The devices looked at again are those of the rule's product ids,
# read from the rule itself.
products="$(sed -n 's/.*ATTRS{idProduct}=="\([0-9a-f]*\)".*/\1/p' packaging/70-orvalinde.rules | tr '\n' ' ')"
[ -n "$products" ] || { echo "packaging/70-orvalinde.rules names no product id" >&2; exit 1; }
maintainer_script() {
  sed "s/@WHEN@/$2/; s/@PRODUCTS@/${products% }/" > "$root/DEBIAN/$1" <<'SCRIPT'
#!/bin/sh
set -e
if [ "$1" = @WHEN@ ] && command -v udevadm >/dev/null 2>&1; then
    udevadm control --reload-rules 2>/dev/null || true
    for device in /sys/bus/usb/devices/*; do
        [ "$(cat "$device/idVendor" 2>/dev/null)" = 1d5c ] || continue
        product="$(cat "$device/idProduct" 2>/dev/null)" || continue
        for wanted in @PRODUCTS@; do
            if [ "$product" = "$wanted" ]; then
                udevadm trigger --action=change --parent-match="$device" 2>/dev/null || true
            fi
        done
    done
fi
exit 0
SCRIPT
}
maintainer_script postinst configure
maintainer_script postrm remove
chmod 0755 "$root/DEBIAN/postinst" "$root/DEBIAN/postrm"
(cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z | xargs -0 md5sum) \
  > "$root/DEBIAN/md5sums"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f ! -path "*/DEBIAN/*" -exec chmod go-w {} +

mkdir -p "$out"
deb="$out/${package}_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null

# Errors fail; warnings are shown.
stage "lintian" lintian --fail-on error --tag-display-limit 0 "$deb" >&2
echo "$deb"
