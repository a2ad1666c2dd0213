#!/usr/bin/env bash
# Makes the Debian package (scripts/package.sh, which fails on lintian
# errors; the arguments are its own) and checks what it ships: its files and
# dependencies, the desktop entry and the metainfo as validators see them,
# and the application installed into a temporary prefix, started headless on
# simulated devices, opening its capture module from its installed place.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "check-package: $*" >&2; exit 1; }

# The udev rule grants the products the application talks to and no other
# product of the vendor: one line per product id, each naming the vendor,
# and together exactly the run-mode and DFU-mode ids discovery matches.
rule=packaging/70-orvalinde.rules
code_ids="$(sed -n 's/.*k\(RunMode\|DfuMode\)ProductIds\[\] = {\(.*\)};.*/\2/p' \
  src/usbsdk/discovery/QOVADiscoveryRules.h | tr ',' '\n' | sed 's/ //g; s/^0[xX]//' | tr 'A-F' 'a-f' | sort)"
[ "$(wc -l <<<"$code_ids")" -eq 6 ] || fail "expected six product ids in the discovery rules, found: $(echo $code_ids)"
rule_lines="$(grep -v '^[[:space:]]*\(#\|$\)' "$rule")"
rule_ids="$(sed -n 's/.*ATTRS{idProduct}=="\([0-9a-f]*\)".*/\1/p' <<<"$rule_lines" | sort)"
[ "$rule_ids" = "$code_ids" ] || fail "$rule grants $(echo $rule_ids), the application uses $(echo $code_ids)"
[ "$(wc -l <<<"$rule_lines")" -eq 6 ] || fail "$rule has lines that name no single product: $rule_lines"
while IFS= read -r line; do
  grep -qF 'ATTRS{idVendor}=="1d5c"' <<<"$line" && grep -qF 'TAG+="uaccess"' <<<"$line" ||
    fail "$rule: this line does not grant vendor 1d5c's product alone: $line"
done <<<"$rule_lines"

deb="$(scripts/package.sh "$@" | tail -n 1)"
[ -f "$deb" ] || fail "no package was made"
echo "Package: $deb"

# What the package holds.
contents="$(dpkg-deb --contents "$deb" | awk '{print $6}')"
for path in \
  ./usr/bin/orvalinde \
  "./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/orvalinde/orvalinde-media.so" \
  ./usr/share/applications/com.zentaro.Orvalinde.desktop \
  ./usr/share/metainfo/com.zentaro.Orvalinde.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/com.zentaro.Orvalinde.svg \
  ./usr/share/icons/hicolor/16x16/apps/com.zentaro.Orvalinde.png \
  ./usr/share/icons/hicolor/32x32/apps/com.zentaro.Orvalinde.png \
  ./usr/share/icons/hicolor/48x48/apps/com.zentaro.Orvalinde.png \
  ./usr/share/icons/hicolor/64x64/apps/com.zentaro.Orvalinde.png \
  ./usr/share/icons/hicolor/128x128/apps/com.zentaro.Orvalinde.png \
  ./usr/share/icons/hicolor/256x256/apps/com.zentaro.Orvalinde.png \
  ./usr/share/man/man1/orvalinde.1.gz \
  ./usr/lib/udev/rules.d/70-orvalinde.rules \
  ./usr/share/doc/orvalinde/copyright; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
depends="$(dpkg-deb --field "$deb" Depends)"
names="$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")"
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 libqt6svg6 \
               libudev1 libusb-1.0-0; do
  grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: $depends"
done
for script in postinst postrm; do
  dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx "./$script" || fail "the package lacks its $script"
  # Its trigger looks again at the rule's products alone.
  body="$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO "./$script")"
  grep -q 'idProduct' <<<"$body" || fail "the $script triggers devices by vendor alone"
  for id in $rule_ids; do
    grep -qw "$id" <<<"$body" || fail "the $script does not trigger product $id"
  done
done
# Built without precompiled headers.
grep -qx 'ORVALINDE_PRECOMPILED_HEADERS:BOOL=OFF' build/package/CMakeCache.txt ||
  fail "the package was built with precompiled headers"

# Installed into a prefix of its own.
work="$(mktemp -d "${TMPDIR:-/tmp}/orvalinde-check.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install build/package --prefix "$prefix" >/dev/null
desktop-file-validate "$prefix/share/applications/com.zentaro.Orvalinde.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/com.zentaro.Orvalinde.metainfo.xml"

app="$prefix/bin/orvalinde"
version_lines="$("$app" --version)"
sed -n 1p <<<"$version_lines" | grep -qx "Zentaro Orvalinde [0-9.]*" &&
  sed -n 2p <<<"$version_lines" | grep -qx "Copyright © [0-9]\{4\} Zentaro\. All rights reserved\." ||
  fail "--version answers: $version_lines"
grep -q '<url type="homepage">https://[^<]*</url>' "$prefix/share/metainfo/com.zentaro.Orvalinde.metainfo.xml" ||
  fail "the metainfo names no home page"
# --help and the man page list the same environment variables, and the
# README documents each of them.
help_variables="$("$app" --help | sed -n 's/^  \(ORVALINDE_[A-Z_]*\)$/\1/p' | sort)"
man_variables="$(gzip -dc "$prefix/share/man/man1/orvalinde.1.gz" |
  sed -n '/^\.SH ENVIRONMENT/,/^\.SH FILES/s/^\.B \(ORVALINDE_[A-Z_]*\)$/\1/p' | sort)"
[ -n "$help_variables" ] || fail "--help lists no environment variables"
[ "$help_variables" = "$man_variables" ] || \
  fail "--help lists $(echo $help_variables), the man page $(echo $man_variables)"
for variable in $help_variables; do
  grep -qF "\`$variable" README.md || fail "README.md does not document $variable, which --help lists"
done

# Started as a user starts it, on simulated devices with no display, until
# it has saved its window and quit.
module="$(find "$prefix" -name orvalinde-media.so)"
[ -n "$module" ] || fail "the capture module was not installed"
shot="$work/installed.png"
status=0
env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work" XDG_DATA_HOME="$work/data" \
  XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen \
  ORVALINDE_SIM_DEVICES=orbrin:OR20240001,vasko:VS20240002.01,pirok:PK20240003 \
  ORVALINDE_SIM_SOCKET="$work/sim.socket" ORVALINDE_OPEN_CAPTURE_MODULE=1 \
  ORVALINDE_SCREENSHOT="$shot" ORVALINDE_QUIT_AFTER_SCREENSHOT=1 \
  timeout 120 "$app" > "$work/app.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/app.log" >&2; fail "the installed application ended with status $status"; }
grep -qF "The capture module was opened from $(realpath "$module")" "$work/app.log" || \
  { cat "$work/app.log" >&2; fail "the installed application did not open $module"; }
[ -s "$shot" ] || fail "the installed application saved no screenshot"

# On an X display the desktop ties the window to its entry by the window's
# class: the class the installed application's window carries is the one
# the entry names (StartupWMClass), so the dock shows its icon and name.
entry="$prefix/share/applications/com.zentaro.Orvalinde.desktop"
wm_class="$(sed -n 's/^StartupWMClass=//p' "$entry")"
[ -n "$wm_class" ] || fail "the desktop entry names no StartupWMClass"
command -v xprop >/dev/null && command -v xwininfo >/dev/null || fail "xprop and xwininfo (x11-utils) are needed"
cat > "$work/window-class.sh" <<'PROBE'
#!/usr/bin/env bash
# Starts the application, prints its main window's class once it is shown,
# and quits it as SIGTERM does.
"$@" > "$ORVALINDE_PROBE_LOG" 2>&1 &
pid=$!
found=""
for _ in $(seq 1 300); do
  found="$(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*(\("[^"]*" "[^"]*"\)).*/\1/p' | head -n 1)"
  [ -n "$found" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$found" ] && xprop -id "$found" WM_CLASS
kill "$pid" 2>/dev/null
wait "$pid" || true
PROBE
chmod +x "$work/window-class.sh"
class="$(env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work" XDG_DATA_HOME="$work/data" \
  XDG_CONFIG_HOME="$work/config" ORVALINDE_SIM_DEVICES=orbrin:OR20240001 \
  ORVALINDE_SIM_SOCKET="$work/sim-x.socket" ORVALINDE_PROBE_LOG="$work/app-x.log" \
  timeout 120 xvfb-run -a "$work/window-class.sh" "$app" | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')"
[ -n "$class" ] || { cat "$work/app-x.log" >&2; fail "the installed application showed no window under xvfb-run"; }
[ "$class" = "$wm_class" ] || fail "the window's class is $class, the desktop entry's StartupWMClass $wm_class"

echo "check-package: the package and the installed application are as they should be"
